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

// The page's rules that hide what they match. The test's document keeps an element's computed style until the element
// itself changes, not when a parent's class does, so the rules are matched here.
function hiding(): string[] {
    return [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
        .filter((rule): rule is CSSStyleRule => rule instanceof CSSStyleRule && rule.style.display === 'none')
        .map((rule) => rule.selectorText.replace(/\s+/g, ' '));
}

const drawn = (element: Element | null, rules: string[]): boolean =>
    !element || (!(element as HTMLElement).hidden && !rules.some((rule) => element.matches(rule)) && drawn(element.parentElement, rules));

/// The buttons that a person can press in the element, drawn and enabled, by their names: its tabs and the headers
/// that sort its lists aside.
export function offered(within: Element): string[] {
    const rules = hiding();
    return [...within.querySelectorAll('button:not([role=tab]):not(.head-cell)')]
        .filter((button) => !(button as HTMLButtonElement).disabled && drawn(button, rules))
        .map((button) => (button.getAttribute('aria-label') ?? button.textContent ?? '').trim());
}
