import { useState } from 'preact/hooks';
import { accessTo, type MenuAreaProps } from '../../session/areas';
import { rights } from '../../session/rights';
import { useSession } from '../../session/session';
import { Facilities } from './facilities';
import { FeeTemplates } from './fee_templates';
import { ReceiptOverview } from './receipt_overview';
import './cash.css';

/// The practice's cash desk: every receipt with its EET state, the price list of fees, and the workplaces' EET.
export function PracticeCash(props: MenuAreaProps) {
    const session = useSession();
    // The price list and the workplaces have rights of their own.
    const level = (right: string) => accessTo(session, { right });
    const pages = [
        { key: 'receipts', title: 'Doklady', access: props.readOnly ? 'read' : 'write', screen: ReceiptOverview },
        { key: 'fees', title: 'Ceník poplatků', access: level(rights.feeTemplates), screen: FeeTemplates },
        { key: 'facilities', title: 'Pracoviště a EET', access: level(rights.facilities), screen: Facilities },
    ].filter((page) => page.access !== 'hidden');
    // Another screen may have sent the person to one workplace ("facility:3").
    const wanted = /^facility:(\d+)$/.exec(props.item ?? '');
    const [page, setPage] = useState(wanted && pages.some((each) => each.key === 'facilities') ? 'facilities' : pages[0]!.key);
    const shown = pages.find((each) => each.key === page) ?? pages[0]!;
    const Page = shown.screen;
    return (
        <section class="list-screen" id="practice-cash">
            <nav class="tabs" role="tablist" aria-label="Pokladna">
                {pages.map((each) => (
                    <button type="button" role="tab" id={`cash-${each.key}`} aria-selected={each.key === shown.key} onClick={() => setPage(each.key)}>{each.title}</button>
                ))}
            </nav>
            <div class="tab-body cash-page"><Page readOnly={shown.access === 'read'} openPatient={props.openPatient} item={shown.key === 'facilities' && wanted ? wanted[1] : undefined} /></div>
        </section>
    );
}
