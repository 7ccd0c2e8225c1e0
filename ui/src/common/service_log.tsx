import type { ComponentChildren } from 'preact';
import './service_log.css';

/// A service's log, request or reply: plain text, never HTML, folded until a person asks for it.
export function ServiceLog(props: { id?: string; title: string; text: string }) {
    if (!props.text.trim()) return null;
    return (
        <details class="service-log" id={props.id}>
            <summary>{props.title}</summary>
            <pre>{props.text}</pre>
        </details>
    );
}

/// The outcome of an action that the program only records: its own text, and plainly beside it what really happened.
export function RecordedOnly(props: { id?: string; notice: string; message: string; children?: ComponentChildren }) {
    return (
        <section class="recorded-only" id={props.id} role="status">
            <p class="recorded-notice">{props.notice}</p>
            <p class="recorded-message">{props.message}</p>
            {props.children}
        </section>
    );
}
