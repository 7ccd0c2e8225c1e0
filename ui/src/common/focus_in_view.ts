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
