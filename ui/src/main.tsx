import { render } from 'preact';
import { useState } from 'preact/hooks';
import { QuestionBox, mayLeave } from './confirm';
import { Start } from './screens/start';
import { Login } from './screens/login';
import { PatientList } from './screens/patient_list';
import { PatientCard } from './screens/patient_card';
import type { LoginResult as Session, SystemStatus } from './generated/commands';
import './style.css';

type Screen = { name: 'start' } | { name: 'login' } | { name: 'list' } | { name: 'card'; patientId: number };

function App() {
    const [screen, setScreen] = useState<Screen>({ name: 'start' });
    const [status, setStatus] = useState<SystemStatus | null>(null);
    const [session, setSession] = useState<Session | null>(null);
    const [dirty, setDirty] = useState(false);

    const logout = async () => {
        if (!(await mayLeave(dirty))) return;
        setSession(null);
        setScreen({ name: 'login' });
    };
    let body;
    if (screen.name === 'start' || !status)
        body = (
            <Start
                onReady={(ready) => {
                    setStatus(ready);
                    setScreen({ name: 'login' });
                }}
            />
        );
    else if (screen.name === 'login' || !session)
        body = (
            <Login
                status={status}
                onLogin={(user) => {
                    setSession(user);
                    setScreen({ name: 'list' });
                }}
            />
        );
    else if (screen.name === 'list')
        body = <PatientList session={session} onDirty={setDirty} onOpen={(patientId) => setScreen({ name: 'card', patientId })} />;
    else
        body = (
            <PatientCard session={session} patientId={screen.patientId} onDirty={setDirty} onClose={() => setScreen({ name: 'list' })} />
        );
    return (
        <>
            <header class="top">
                <span class="brand">{status?.programTitle || 'Talvoran'}</span>
                {session && (
                    <>
                        <span class="who" id="session-user">
                            {session.fullName || session.username} · {session.workplaceName}
                        </span>
                        <button type="button" class="quiet" id="logout" onClick={() => void logout()}>Odhlásit</button>
                    </>
                )}
            </header>
            <main class="screen">{body}</main>
            <QuestionBox />
        </>
    );
}

render(<App />, document.getElementById('app')!);
