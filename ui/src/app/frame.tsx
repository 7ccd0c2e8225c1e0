import { useEffect, useState } from 'preact/hooks';
import { PatientCard } from '../areas/clinical_card/patient_card';
import { PatientList } from '../areas/patients/patient_list';
import { listenAreaOpen } from '../common/app_events';
import { usePlace } from '../common/notices';
import { mayLeave } from '../common/unsaved';
import { accessTo, menuAreas, type MenuArea } from '../session/areas';
import { areas } from './areas';
import { useSession } from '../session/session';

export type Route = { kind: 'patients' } | { kind: 'patient'; patientId: number; tab?: string } | { kind: 'area'; key: string; item?: string };

/// The window after login: the header with the main menu, and the screen that the menu or a patient opened.
export function Frame(props: { title: string; onLogout: () => void }) {
    const session = useSession();
    const [route, setRoute] = useState<Route>({ kind: 'patients' });
    const [adminOpen, setAdminOpen] = useState(false);
    const practice = menuAreas(session, areas, 'practice');
    const administration = menuAreas(session, areas, 'administration');

    const go = async (next: Route) => {
        setAdminOpen(false);
        if (await mayLeave()) setRoute(next);
    };
    const openPatient = (patientId: number, tab?: string) => void go({ kind: 'patient', patientId, tab });
    useEffect(() => listenAreaOpen((key, item) => void go({ kind: 'area', key, item })), []);
    usePlace('screen', route.kind === 'patient' ? `patient ${route.patientId}` : route.kind === 'area' ? `area ${route.key} ${route.item ?? ''}` : 'patients');

    // Alt and a digit reach the menu's entries in their order, from anywhere.
    const entries: Route[] = [{ kind: 'patients' }, ...practice.map((area): Route => ({ kind: 'area', key: area.key }))];
    useEffect(() => {
        const onKey = (event: KeyboardEvent) => {
            if (!event.altKey || event.ctrlKey || !/^[1-9]$/.test(event.key)) return;
            const entry = entries[Number(event.key) - 1];
            if (!entry) return;
            event.preventDefault();
            void go(entry);
        };
        window.addEventListener('keydown', onKey);
        return () => window.removeEventListener('keydown', onKey);
    });

    const current = route.kind === 'area' ? [...practice, ...administration].find((area) => area.key === route.key) : undefined;
    const isCurrent = (area: MenuArea) => route.kind === 'area' && route.key === area.key;
    let body;
    if (route.kind === 'patient')
        body = <PatientCard key={route.patientId} patientId={route.patientId} tab={route.tab} onClose={() => void go({ kind: 'patients' })} />;
    else if (current) {
        const Screen = current.screen;
        const item = route.kind === 'area' ? route.item : undefined;
        body = <Screen key={item} readOnly={accessTo(session, current) === 'read'} openPatient={openPatient} item={item} />;
    } else body = <PatientList onOpen={(patientId) => openPatient(patientId)} />;

    return (
        <>
            <header class="top">
                {/* A narrow window names the program by its short name, so that the user and the workplace keep their room. */}
                <span class="brand" title={props.title}>
                    <span class="brand-long">{props.title}</span><span class="brand-short">{props.title.split(' – ')[0]}</span>
                </span>
                <nav class="menu" aria-label="Hlavní nabídka">
                    <button type="button" id="menu-patients" title="Alt+1" aria-current={route.kind !== 'area' ? 'page' : undefined}
                        onClick={() => void go({ kind: 'patients' })}>Pacienti</button>
                    {practice.map((area, index) => (
                        <button type="button" id={`menu-${area.key}`} title={`Alt+${index + 2}`}
                            aria-current={isCurrent(area) ? 'page' : undefined}
                            onClick={() => void go({ kind: 'area', key: area.key })}>{area.title}</button>
                    ))}
                    {administration.length > 0 && (
                        <div class="menu-group" onKeyDown={(event) => event.key === 'Escape' && setAdminOpen(false)}
                            // The popup closes once the focus moves past it, so that it never covers what Tab reached.
                            onFocusOut={(event) => !event.currentTarget.contains(event.relatedTarget as Node | null) && setAdminOpen(false)}>
                            <button type="button" id="menu-administration" aria-haspopup="true" aria-expanded={adminOpen}
                                aria-current={administration.some(isCurrent) ? 'page' : undefined}
                                onClick={() => setAdminOpen(!adminOpen)}>Správa ▾</button>
                            {adminOpen && (
                                <div class="menu-popup" role="menu">
                                    {administration.map((area) => (
                                        <button type="button" role="menuitem" id={`menu-${area.key}`}
                                            onClick={() => void go({ kind: 'area', key: area.key })}>{area.title}</button>
                                    ))}
                                </div>
                            )}
                        </div>
                    )}
                </nav>
                <span class="who" id="session-user" title={`${session.fullName || session.username} · ${session.workplaceName}`}>
                    <span class="who-name">{session.fullName || session.username}</span>
                    <span class="who-place">{session.workplaceName}</span>
                </span>
                <button type="button" class="quiet" id="logout" onClick={() => void mayLeave().then((yes) => yes && props.onLogout())}>Odhlásit</button>
            </header>
            <main class="screen">{body}</main>
        </>
    );
}
