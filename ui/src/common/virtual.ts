import { elementScroll, observeElementOffset, observeElementRect, Virtualizer } from '@tanstack/virtual-core';
import { useLayoutEffect, useReducer, useRef } from 'preact/hooks';

/// Draws only the rows in view of a scrolling element, so that a list of 20,000 answers a keystroke at once.
export function useVirtualRows(count: number, rowHeight: number) {
    const scroller = useRef<HTMLDivElement>(null);
    const [, redraw] = useReducer((n: number) => n + 1, 0);
    const virtualizer = useRef<Virtualizer<HTMLDivElement, Element>>();
    if (!virtualizer.current)
        virtualizer.current = new Virtualizer<HTMLDivElement, Element>({
            count,
            getScrollElement: () => scroller.current,
            estimateSize: () => rowHeight,
            scrollToFn: elementScroll,
            // A list not laid out (hidden, or in a document without layout) still draws a screenful.
            observeElementRect: (instance, report) =>
                observeElementRect(instance, (rect) => report(rect.height > 0 ? rect : { width: rect.width || 800, height: 600 })),
            observeElementOffset,
            overscan: 8,
            // Before the first measurement the list still draws a screenful, as a test without layout has none.
            initialRect: { width: 800, height: 600 },
            onChange: () => redraw(0),
        });
    const rows = virtualizer.current;
    rows.setOptions({ ...rows.options, count });
    useLayoutEffect(() => rows._didMount(), []);
    useLayoutEffect(() => rows._willUpdate());
    return { scroller, items: rows.getVirtualItems(), totalSize: rows.getTotalSize(), scrollTo: (index: number) => rows.scrollToIndex(index) };
}
