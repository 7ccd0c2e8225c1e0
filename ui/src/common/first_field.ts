import type { RefObject } from 'preact';
import { useEffect } from 'preact/hooks';

const typed = 'input:not([disabled]):not([type="hidden"]):not([type="checkbox"]):not([type="radio"]), select:not([disabled]), textarea:not([disabled])';

/// Puts the cursor in the first field of the element, where typing starts.
export function focusFirstField(element: HTMLElement | null | undefined) {
    element?.querySelector<HTMLElement>(typed)?.focus();
}

/// The same as the element appears, and again whenever `screen` names another screen drawn in it: the page may reuse
/// the inputs of the screen before, and the cursor would stay where it was.
export function useFirstField(element: RefObject<HTMLElement>, screen: unknown = null) {
    useEffect(() => focusFirstField(element.current), [screen]);
}
