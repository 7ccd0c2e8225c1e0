import type { ConnectTrouble } from '../generated/commands';
import { connectionTrouble } from './outside_causes';

/// Why there is no database, said first in Czech with what to do (what lies below on the start screen); the
/// program's words stay as the detail. Elsewhere the cause alone comes first.
export function NotConnected(props: { id: string; message: string; trouble: ConnectTrouble; withTodo?: boolean }) {
    const meaning = connectionTrouble(props.trouble);
    if (!meaning) return <p id={props.id} class="status" data-state="disconnected">{props.message}</p>;
    return (
        <div id={props.id} class="status" data-state="disconnected">
            <p class="status-cause">{meaning.cause}</p>
            {props.withTodo !== false && <p>{meaning.todo}</p>}
            <p class="status-detail">Podrobnosti: {props.message}</p>
        </div>
    );
}
