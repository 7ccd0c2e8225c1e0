/// Keeps the focus and the pointer inside `element`, as a dialog over the page needs: everything else is made inert
/// until the returned release is called. The release gives the focus back to where it was, unless it has moved on.
export function holdFocusIn(element: HTMLElement, first: HTMLElement | null): () => void {
    const before = document.activeElement;
    const made: Element[] = [];
    for (let inner: Element = element; inner.parentElement && inner !== document.body; inner = inner.parentElement) {
        for (const sibling of inner.parentElement.children) {
            if (sibling === inner || sibling.hasAttribute('inert')) continue;
            sibling.setAttribute('inert', '');
            made.push(sibling);
        }
    }
    first?.focus();
    return () => {
        for (const each of made) each.removeAttribute('inert');
        const now = document.activeElement;
        const lost = !now || now === document.body || element.contains(now);
        if (lost && before instanceof HTMLElement && before.isConnected) before.focus();
    };
}
