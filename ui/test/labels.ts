/// The inputs under `root` that a reader of the screen would hear without a name: no label, no aria-label.
export function unlabelled(root: ParentNode = document): string[] {
    return [...root.querySelectorAll<HTMLElement>('input, select, textarea')]
        .filter((input) => input.getAttribute('type') !== 'hidden' && !input.hidden)
        .filter((input) => !(input.getAttribute('aria-label')?.trim() || input.getAttribute('aria-labelledby') || input.closest('label')
            || (input.id && root.querySelector(`label[for="${CSS.escape(input.id)}"]`))))
        .map((input) => input.outerHTML.slice(0, 160));
}
