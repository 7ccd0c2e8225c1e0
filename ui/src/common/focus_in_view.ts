import { useLayoutEffect, useRef } from 'preact/hooks';
// The engine scrolls a focused field into view only when it lies outside its scrolled box; one that lies under a
// form's buttons or refusal, kept in view at the bottom, would stay hidden behind them.
export function keepFocusAboveStickyActions(event: FocusEvent) {
    if (event.target instanceof HTMLElement) bringAboveStickyBars(event.target);
}

export function bringAboveStickyBars(focused: HTMLElement) {
    const body = focused.closest<HTMLElement>('.tab-body, .workspace-body');
    if (!body) return;
    const bars = [...body.querySelectorAll<HTMLElement>('.actions, .error')].filter((bar) => getComputedStyle(bar).position === 'sticky');
    if (bars.some((bar) => bar.contains(focused))) return;
    const field = focused.getBoundingClientRect();
    // A bar that lies over the field or below it; one above it in the form's flow covers nothing.
    const below = bars.map((bar) => bar.getBoundingClientRect()).filter((bar) => bar.bottom > field.top).map((bar) => bar.top);
    if (!below.length) return;
    const top = Math.min(...below);
    const hidden = field.bottom - top;
    if (hidden > 0) body.scrollTop += hidden + 8;
}

/// Scrolls an answer to a press into view in its scrolled box, above a sticky bar of buttons that would cover it.
export function bringIntoView(element: HTMLElement) {
    element.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
    let box = element.parentElement;
    while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
    if (!box) return;
    const bar = [...box.querySelectorAll<HTMLElement>('.actions')]
        .find((actions) => getComputedStyle(actions).position === 'sticky' && !actions.contains(element));
    if (!bar) return;
    const covered = element.getBoundingClientRect().bottom - bar.getBoundingClientRect().top;
    if (covered > 0) box.scrollTop += covered + 8;
}

/// Whether the element lies whole inside its scrolled box and above every sticky button bar that lies over or below it.
export function wholeInView(element: HTMLElement) {
    const shown = element.getBoundingClientRect();
    let box = element.parentElement;
    while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
    const area = (box ?? document.documentElement).getBoundingClientRect();
    const bars = box ? [...box.querySelectorAll<HTMLElement>('.actions')]
        .filter((actions) => getComputedStyle(actions).position === 'sticky' && !actions.contains(element))
        .map((actions) => actions.getBoundingClientRect()).filter((bar) => bar.bottom > shown.top) : [];
    const bottom = Math.min(area.bottom, ...bars.map((bar) => bar.top));
    return shown.top >= area.top - 1 && shown.bottom <= bottom + 1;
}

/// A ref for what answers a press: whenever `answer` changes to something, the element comes into view.
export function useInView<T extends HTMLElement>(answer: unknown) {
    const element = useRef<T>(null);
    useLayoutEffect(() => {
        if (answer && element.current) bringIntoView(element.current);
    }, [answer]);
    return element;
}

/// Scrolls a refusal out from under the sticky bar of buttons that it stands beside, as far as `kept`, the refused
/// field, stays in view above it.
export function uncoverAboveBar(refusal: HTMLElement, kept: HTMLElement) {
    const body = refusal.closest<HTMLElement>('.tab-body, .workspace-body');
    const bar = body && [...body.querySelectorAll<HTMLElement>('.actions')]
        .find((actions) => getComputedStyle(actions).position === 'sticky' && !actions.contains(refusal));
    if (!body || !bar) return;
    const covered = refusal.getBoundingClientRect().bottom - bar.getBoundingClientRect().top;
    const room = kept.getBoundingClientRect().top - body.getBoundingClientRect().top;
    const shift = Math.min(covered + 8, room);
    if (covered > 0 && shift > 0) body.scrollTop += shift;
}

/// The sticky bars of buttons that forms keep at the bottom of a scrolled box.
const saveBars = (box: HTMLElement) => [...box.querySelectorAll<HTMLElement>('form > .actions')]
    .filter((bar) => bar.closest('.tab-body, .workspace-body') === box && getComputedStyle(bar).position === 'sticky');

/// Keeps the box's scroll padding at its bottom as deep as the deepest save bar in it, and a little more for a focus
/// ring, so that what the engine brings into view, by Tab or by a script, comes to rest above the bar. Gives back what
/// stops it.
export function padAboveSaveBars(form: HTMLElement): () => void {
    // The form's own bar is the one of its button, wherever a refusal or a log that follows it puts it.
    const own = [...form.querySelectorAll<HTMLElement>(':scope > .actions')].find((bar) => bar.querySelector('button[type="submit"]'));
    for (const bar of form.querySelectorAll<HTMLElement>(':scope > .actions')) bar.classList.toggle('save-bar', bar === own);
    const box = form.closest<HTMLElement>('.tab-body, .workspace-body');
    if (!box) return () => {};
    const measure = () => {
        const depth = Math.max(0, ...saveBars(box).map((bar) => bar.offsetHeight));
        if (depth) box.style.setProperty('--save-bar-depth', `${depth + 4}px`);
        else box.style.removeProperty('--save-bar-depth');
    };
    measure();
    // A bar that wraps in a narrower window, or gains a busy mark, grows.
    const sizes = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    for (const bar of saveBars(box)) sizes?.observe(bar);
    return () => {
        sizes?.disconnect();
        // Once the form has gone, the bars that stay.
        queueMicrotask(() => box.isConnected && measure());
    };
}
