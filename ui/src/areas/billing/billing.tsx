import { useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { mayLeave } from '../../common/unsaved';
import { Workspace } from '../../common/workspace';
import { BatchDetailScreen } from './batch_detail';
import { BatchForm } from './batch_form';
import { BatchList } from './batch_list';
import { MonthEnd } from './month_end';
import { YearEnd } from './year_end';
import './billing.css';

type Panel = 'month-end' | 'single' | 'year-end' | null;

/// The practice's billing batches: the month's end, the list, and one batch with its documents.
export function Billing({ readOnly }: MenuAreaProps) {
    const [openId, setOpenId] = useState<number | null>(null);
    const [panel, setPanel] = useState<Panel>(null);
    // Bumped after a change, so that the list asks for its page again.
    const [version, setVersion] = useState(0);
    const changed = () => setVersion((n) => n + 1);
    // Another panel in place of one with typed changes asks first.
    const show = async (next: Panel) => {
        if (await mayLeave()) setPanel(next);
    };
    const open = async (batchId: number) => {
        if (!(await mayLeave())) return;
        setPanel(null);
        setOpenId(batchId);
    };

    if (openId !== null)
        return <BatchDetailScreen key={openId} batchId={openId} readOnly={readOnly} onOpen={(id) => void open(id)}
            onClose={() => { setOpenId(null); changed(); }} />;
    const titles = { 'month-end': 'Konec měsíce', single: 'Nová dávka', 'year-end': 'Vyřazení starých dávek z fakturace' };
    return (
        <div class="area-with-panel" id="billing">
            <div class="area-main">
                {!readOnly && (
                    <div class="actions">
                        <button type="button" id="open-month-end" onClick={() => void show('month-end')}>Konec měsíce…</button>
                        <button type="button" id="open-single-batch" onClick={() => void show('single')}>Nová dávka…</button>
                        <button type="button" class="quiet" id="open-year-end" onClick={() => void show('year-end')}>Vyřadit staré dávky z fakturace…</button>
                    </div>
                )}
                <BatchList version={version} readOnly={readOnly} onOpen={(id) => void open(id)} onChanged={changed} />
            </div>
            {panel && (
                <Workspace id={`${panel}-panel`} title={titles[panel]} onClose={() => setPanel(null)}>
                    {panel === 'month-end' && <MonthEnd onCreated={changed} onOpen={(id) => void open(id)} />}
                    {panel === 'single' && <BatchForm onCreated={changed} onOpen={(id) => void open(id)} />}
                    {panel === 'year-end' && <YearEnd onDone={changed} />}
                </Workspace>
            )}
        </div>
    );
}
