// The engine scrolls a focused field into view only when it lies outside its scrolled box; one that lies under a
// form's buttons, kept in view at the bottom, would stay hidden behind them.
export function keepFocusAboveStickyActions(event: FocusEvent) {
    const focused = event.target;
    if (!(focused instanceof HTMLElement)) return;
    const body = focused.closest<HTMLElement>('.tab-body, .workspace-body');
    if (!body) return;
    const bar = [...body.querySelectorAll<HTMLElement>('.actions')].find((actions) => getComputedStyle(actions).position === 'sticky');
    if (!bar || bar.contains(focused)) return;
    const hidden = focused.getBoundingClientRect().bottom - bar.getBoundingClientRect().top;
    if (hidden > 0) body.scrollTop += hidden + 8;
}
