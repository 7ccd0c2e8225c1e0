import { refusalKind } from './bridge';
import { useInView } from './focus_in_view';
import { systemCause, withDetail } from './outside_causes';
import './lost_connection.css';

/// Whether the connection to the database broke off, or could not be made again, with no more said than the
/// client's own words: the program tells it by the client's error number.
export const isLostConnection = (failure: unknown) => refusalKind(failure) === 'noConnection';

/// The refusal of a long task, beside what started it. When the connection to the database broke, or the system
/// refused a file or folder in its own English, it says first in Czech what failed, why and what stays in use (and,
/// for a file or folder, what to do); the program's own text follows as its detail.
export function WorkRefusal(props: { text: string; refused?: unknown; failed: string; stays: string; id?: string; placeTodo?: string }) {
    // A refusal answers a press: it is seen even when it appears below what the box shows.
    const line = useInView<HTMLParagraphElement & HTMLDivElement>(props.text);
    if (!props.text) return null;
    const { said, detail } = withDetail(props.text, props.refused);
    // Where the program said in Czech what became of the data, the refusal is of another kind.
    const lost = isLostConnection(props.refused);
    // What the program said in Czech itself is not said again from the system's words.
    const place = lost || detail ? null : systemCause(props.refused);
    if (!lost && !place)
        return <p class="error" role="alert" id={props.id} ref={line}>{said}{detail && <> <span class="refusal-detail">Podrobnosti: {detail}</span></>}</p>;
    return (
        <div class="error work-refusal" role="alert" id={props.id} ref={line}>
            <p class="work-refusal-cause">
                {[props.failed, lost ? 'Spojení s databází se přerušilo.' : place, props.stays, place ? props.placeTodo : ''].filter(Boolean).join(' ')}
            </p>
            <p class="work-refusal-detail">Podrobnosti: {props.text}</p>
        </div>
    );
}
