import { useEffect, useState } from 'preact/hooks';

/// Says that an action runs and for how long, so that a slow service never looks like a frozen window.
/// A start of 0 is work that waits for the person's answer: nothing is shown until the answer starts it.
export function BusyMark(props: { busy: boolean; startedAt: number; label?: string }) {
    const [, tick] = useState(0);
    const running = props.busy && props.startedAt > 0;
    useEffect(() => {
        if (!running) return;
        const timer = window.setInterval(() => tick((n) => n + 1), 1000);
        return () => clearInterval(timer);
    }, [running]);
    if (!running) return null;
    const seconds = Math.max(0, Math.floor((Date.now() - props.startedAt) / 1000));
    // The ring turns from the first second on. Each frame of it is drawn again by the window's thread, which the
    // program's answers to the page wait behind, and most work ends within that second.
    return (
        <span class="busy" role="status">
            <span class={seconds > 0 ? 'spinner turning' : 'spinner'} aria-hidden="true" />
            {props.label ?? 'Probíhá'}… {seconds} s
        </span>
    );
}

/// The progress of a command that sends events.
export function ProgressBar(props: { percent: number; text: string }) {
    return (
        <div class="progress" role="status">
            <progress max={100} value={props.percent} />
            <span>{Math.round(props.percent)} % · {props.text}</span>
        </div>
    );
}
