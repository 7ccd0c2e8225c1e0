import { useInView } from './focus_in_view';
import './lost_connection.css';

// The database client's own words for a connection that broke off, or that could not be made again.
const lostConnection =
    /error communicating with database|server has gone away|lost connection to|can't connect to|connection was killed|server shutdown in progress/i;

export const isLostConnection = (text: string) => lostConnection.test(text);

/// The refusal of a long task, beside what started it. When the connection to the database broke, it says first in
/// Czech what failed and what stays in use; the program's own text follows as its detail.
export function WorkRefusal(props: { text: string; failed: string; stays: string; id?: string }) {
    // A refusal answers a press: it is seen even when it appears below what the box shows.
    const line = useInView<HTMLParagraphElement & HTMLDivElement>(props.text);
    if (!props.text) return null;
    if (!isLostConnection(props.text)) return <p class="error" role="alert" id={props.id} ref={line}>{props.text}</p>;
    return (
        <div class="error work-refusal" role="alert" id={props.id} ref={line}>
            <p class="work-refusal-cause">{props.failed} Spojení s databází se přerušilo. {props.stays}</p>
            <p class="work-refusal-detail">Podrobnosti: {props.text}</p>
        </div>
    );
}
