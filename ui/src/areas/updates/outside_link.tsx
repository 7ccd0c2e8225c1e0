import type { ComponentChildren } from 'preact';
import { errorText, invoke } from '../../common/bridge';
import { notify } from '../../common/notices';

/// A link out of the program: the computer's browser opens it, never the window itself.
export function OutsideLink(props: { url: string; children: ComponentChildren }) {
    return (
        <a href={props.url} onClick={(event) => {
            event.preventDefault();
            invoke('open_external_url', { url: props.url }).catch((failure) => notify(errorText(failure), 'warning'));
        }}>{props.children}</a>
    );
}
