import { useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { PatientCounts } from './patient_counts';
import { Registry } from './registry';
import { Statistics } from './statistics';
import { SystemStatus } from './system_status';
import { VisitFields } from './visit_fields';
import './reports.css';

const pages = [
    ['statistics', 'Statistika období', Statistics],
    ['counts', 'Kolik pacientů', PatientCounts],
    ['registry', 'Péče v období', Registry],
    ['visit-fields', 'Seznam pacientů', VisitFields],
    ['status', 'Stav systému', SystemStatus],
] as const;

/// The practice's reports: each asks for its period and shows its figures beside a picture of them.
export function Reports(_props: MenuAreaProps) {
    const [page, setPage] = useState<(typeof pages)[number][0]>('statistics');
    const Page = pages.find(([key]) => key === page)![2];
    return (
        <section class="list-screen" id="reports">
            <nav class="tabs" role="tablist" aria-label="Přehledy">
                {pages.map(([key, title]) => (
                    <button type="button" role="tab" id={`report-${key}`} aria-selected={key === page} onClick={() => setPage(key)}>{title}</button>
                ))}
            </nav>
            <div class="tab-body"><Page /></div>
        </section>
    );
}
