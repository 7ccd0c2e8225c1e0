import { useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { invoke } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';
import { ask } from '../../common/question';
import '../../common/settings_screen.css';

/// Lets the maker's support staff onto this computer, once the person agrees.
export function RemoteSupport(_props: MenuAreaProps) {
    const [reply, setReply] = useState('');
    const start = useSave();
    const launch = async () => {
        const yes = !start.busy && await ask('Pracovník podpory uvidí obrazovku tohoto počítače a bude jej moci ovládat, dokud spojení neukončíte. Spustit vzdálenou pomoc?',
            { yes: 'Spustit', no: 'Zrušit' });
        if (!yes) return;
        await start.run(async () => {
            setReply('');
            setReply(await invoke('launch_remote_support'));
        });
    };
    return (
        <section class="panel admin-screen" id="remote-support">
            <h1>Vzdálená pomoc</h1>
            <p>Spustí program, přes který se k tomuto počítači připojí podpora. Při prvním spuštění se program stáhne.</p>
            <div class="actions">
                <button type="button" id="launch-remote-support" disabled={start.busy} onClick={() => void launch()}>Spustit vzdálenou pomoc</button>
                <BusyMark busy={start.busy} startedAt={start.startedAt} label="Spouštím vzdálenou pomoc" />
            </div>
            <ErrorLine text={start.error} />
            {reply && <p class="note" id="remote-support-reply">{reply}</p>}
        </section>
    );
}
