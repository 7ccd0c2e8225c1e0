import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

/// The page's own style sheet on the test's document, so that what it hides is hidden here too.
export function withPageStyle() {
    if (document.getElementById('page-style')) return;
    const style = document.createElement('style');
    style.id = 'page-style';
    style.textContent = readFileSync(resolve('src/app/style.css'), 'utf8');
    document.head.append(style);
}

const drawn = (element: Element | null): boolean =>
    !element || (getComputedStyle(element).display !== 'none' && !(element as HTMLElement).hidden && drawn(element.parentElement));

/// The buttons that a person can press in the element, drawn and enabled, by their names: its tabs and the headers
/// that sort its lists aside.
export function offered(within: Element): string[] {
    return [...within.querySelectorAll('button:not([role=tab]):not(.head-cell)')]
        .filter((button) => !(button as HTMLButtonElement).disabled && drawn(button))
        .map((button) => (button.getAttribute('aria-label') ?? button.textContent ?? '').trim());
}
