import { useEffect, useState } from 'preact/hooks';
import { forgetPatients } from '../areas/patients/patient_register';
import { listenApp, type Farewell } from '../common/app_events';
import { onCloseRequest, type Reply } from '../common/bridge';
import { LoadsCodebooks } from '../common/codebook_hint';
import { Notices } from '../common/notices';
import { QuestionBox } from '../common/question';
import { mayLeave } from '../common/unsaved';
import { AreaTableContext } from '../session/areas';
import { isAdmin, SessionContext, type Session } from '../session/session';
import { keepStatus } from '../session/system_status';
import { areas } from './areas';
import { Frame } from './frame';
import { Login } from './login';
import { Start } from './start';

type SystemStatus = Reply<'get_system_status'>;

/// Start, then login, then the frame; logging out returns to the login.
export function App() {
    const [status, setStatus] = useState<SystemStatus | null>(null);
    const [session, setSession] = useState<Session | null>(null);
    const [farewell, setFarewell] = useState<Farewell | null>(null);
    useEffect(() => keepStatus(status), [status]);
    // The window closes only when no form holds unsaved changes, or the person lets them go.
    useEffect(() => onCloseRequest(() => mayLeave()), []);
    // What one person's session held of the patients is not shown to the next, nor from another database.
    useEffect(() => {
        if (!session) forgetPatients();
    }, [session]);
    useEffect(() => listenApp({
        startAgain: (ended) => {
            setSession(null);
            setStatus(null);
            setFarewell(ended ?? null);
        },
        statusChanged: setStatus,
        sessionChanged: (changes) => setSession((now) => (now ? { ...now, ...changes } : now)),
    }), []);
    const title = status?.programTitle || 'Talvoran';
    let body;
    if (!status) body = <main class="screen"><Start onReady={setStatus} /></main>;
    else if (!session)
        body = (
            <main class="screen">
                <Login status={status} farewell={farewell} onLogin={(next) => { setFarewell(null); setSession(next); }} />
            </main>
        );
    else
        body = (
            <SessionContext.Provider value={session}>
                <LoadsCodebooks.Provider value={isAdmin(session)}>
                    <AreaTableContext.Provider value={areas}>
                        <Frame title={title} onLogout={() => setSession(null)} />
                    </AreaTableContext.Provider>
                </LoadsCodebooks.Provider>
            </SessionContext.Provider>
        );
    return (
        <>
            {!session && <header class="top"><span class="brand">{title}</span></header>}
            {body}
            <Notices />
            <QuestionBox />
        </>
    );
}
