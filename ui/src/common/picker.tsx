import type { ComponentChildren } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { errorText, type Reply } from './bridge';
import { badgeWord } from './code_words';
import { useInView } from './focus_in_view';
import { useLater } from './later';
import { CodebookLoadHint } from './codebook_hint';

export type CodebookResult = Reply<'search_external_codebook'>;
export type CodebookHit = CodebookResult['rows'][number];

let nextPickerId = 1;

/// Searches a codebook as the person types. Arrows move through the hits, Enter picks one and Esc closes the list;
/// neither ever reaches the form around it. An empty codebook says so and where it is loaded.
export function CodePicker(props: {
    id?: string;
    label: string;
    search: (query: string) => Promise<CodebookResult>;
    onPick: (hit: CodebookHit) => void;
    /// The codebook's name in the notice that it is empty.
    codebook: string;
    placeholder?: string;
    disabled?: boolean;
    /// What a hit shows after its code and name, where these alone do not tell hits apart; else its badge.
    detail?: (hit: CodebookHit) => ComponentChildren;
}) {
    const id = useRef(props.id ?? `picker-${nextPickerId++}`).current;
    const [query, setQuery] = useState('');
    const [result, setResult] = useState<CodebookResult | null>(null);
    const [active, setActive] = useState(0);
    const [open, setOpen] = useState(false);
    const [error, setError] = useState('');
    // One search runs at a time: a keystroke while it runs waits, and only the newest of those is searched next.
    const running = useRef(false);
    const wanted = useRef('');
    // The words that the hits shown answer, and whether Enter came before the hits of the newest words did.
    const shownFor = useRef('');
    const pickWhenFound = useRef(false);
    const later = useLater();

    function searchNext() {
        const words = wanted.current;
        if (running.current || !words) return;
        running.current = true;
        props.search(words).then(
            (found) => {
                if (wanted.current !== words) return;
                shownFor.current = words;
                setError('');
                // Enter typed before these hits came picks the first of them, never one of an older search's.
                const first = found.rows[0];
                if (pickWhenFound.current && first) return pick(first);
                pickWhenFound.current = false;
                setResult(found);
                setActive(0);
                setOpen(true);
            },
            (failure) => {
                if (wanted.current !== words) return;
                pickWhenFound.current = false;
                setError(errorText(failure));
            },
        ).finally(() => {
            running.current = false;
            if (wanted.current !== words) searchNext();
        });
    }

    // Searched from the keystroke itself rather than after the next frame.
    function type(text: string) {
        setQuery(text);
        wanted.current = text.trim();
        pickWhenFound.current = false;
        if (!wanted.current) setResult(null);
        else searchNext();
    }

    const hits = result?.rows ?? [];
    // A hit can be picked when its search answers, after later renders: the newest handler takes it.
    const onPick = useRef(props.onPick);
    onPick.current = props.onPick;
    const pick = (hit: CodebookHit) => {
        onPick.current(hit);
        type('');
        setOpen(false);
    };
    function onKey(event: KeyboardEvent) {
        if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            if (!open) return setOpen(true);
            const step = event.key === 'ArrowDown' ? 1 : -1;
            setActive((now) => Math.max(0, Math.min(hits.length - 1, now + step)));
        } else if (event.key === 'Enter' && !event.ctrlKey) {
            // Enter belongs to the picker: it picks, and never saves the form; Ctrl+Enter still saves it.
            event.preventDefault();
            event.stopPropagation();
            if (wanted.current && shownFor.current !== wanted.current) pickWhenFound.current = true;
            else if (open && hits[active]) pick(hits[active]);
        } else if (event.key === 'Escape' && (open || query)) {
            event.preventDefault();
            event.stopPropagation();
            if (open) setOpen(false);
            else type('');
        }
    }
    const emptyCodebook = result && result.totalCount === 0;
    // What answers the typing comes into view as a refusal does, above a form's button bar.
    const emptyLine = useInView<HTMLParagraphElement>(emptyCodebook);
    const errorLine = useInView<HTMLParagraphElement>(error);
    return (
        <div class="picker">
            <label for={id}>{props.label}</label>
            <input id={id} value={query} autocomplete="off" role="combobox" aria-expanded={open && hits.length > 0}
                aria-controls={`${id}-hits`} aria-activedescendant={open && hits[active] ? `${id}-hit-${active}` : undefined}
                placeholder={props.placeholder ?? 'kód nebo název'} disabled={props.disabled}
                onInput={(event) => type(event.currentTarget.value)} onKeyDown={onKey}
                // Closed a moment later, so that a click on a hit lands; not when the focus has come back meanwhile.
                onBlur={(event) => {
                    const input = event.currentTarget;
                    later(() => document.activeElement !== input && setOpen(false), 150);
                }} />
            {error && <p class="error" role="alert" ref={errorLine}>{error}</p>}
            {emptyCodebook && (
                <p class="warning" id={`${id}-empty`} ref={emptyLine}>
                    Číselník {props.codebook} je prázdný. <CodebookLoadHint />
                </p>
            )}
            {open && result && !emptyCodebook && (
                <ul class="hits" id={`${id}-hits`} role="listbox" aria-label={props.label}>
                    {hits.length === 0 && <li class="muted">Nic nenalezeno.</li>}
                    {hits.map((hit, index) => (
                        <li id={`${id}-hit-${index}`} role="option" aria-selected={index === active}
                            class={index === active ? 'active' : ''}
                            onMouseDown={(event) => event.preventDefault()} onClick={() => pick(hit)}>
                            <span class="code">{hit.code}</span> {hit.name}
                            {props.detail ? <span class="hit-detail">{props.detail(hit)}</span> : hit.badge && <span class="badge">{badgeWord(hit.badge)}</span>}
                        </li>
                    ))}
                </ul>
            )}
        </div>
    );
}
