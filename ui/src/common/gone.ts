import type { RefObject } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { errorText, namesLine, Refused, refusalKind, refusedFields } from './bridge';

/// A record that another workstation deleted meanwhile, or that a command no longer found: a screen then leaves the
/// row and offers its list. A refusal that names lines says that those lines are gone, and the record stays.
export const isGone = (failure: unknown) => refusalKind(failure) === 'deletedElsewhere' && !refusedFields(failure).some(namesLine);

// What a save of a record gone means where the program said only a clause of it („záznam už v databázi není“).
const goneWhole = 'Záznam mezitím smazala jiná stanice; nic se neuložilo.';

/// The program's sentence of a record gone, as its kind says it whole („Záznam mezitím smazala jiná stanice; nic se
/// neuložilo.“, „Pacienta mezitím smazala jiná stanice; …“), without the words of the steps that led it („Chyba při
/// ukládání…: “), or what a save of a record gone means where the program did not say what became of the record.
export function goneSentence(failure: unknown): string {
    const said = failure instanceof Refused ? failure.sentence.trim() : '';
    return said ? said.charAt(0).toUpperCase() + said.slice(1) : goneWhole;
}

/// What a screen says when its save or delete found the record deleted at another workstation, with what it reads
/// again without the record („Seznam poplatků“, „Diář“). Without a list, the program's words where it said no sentence.
export function goneRefusal(failure: unknown, list?: string): string {
    if (list) return `${goneSentence(failure)} ${list} je načten znovu.`;
    return failure instanceof Refused && failure.sentence.trim() ? goneSentence(failure) : errorText(failure);
}

// What the person pressed last, while its press is being handled: a run started by it acts on the record of the form
// or panel that holds it.
let pressed: Element | null = null;
if (typeof document !== 'undefined') {
    const hold = (event: Event) => void (pressed = event.target instanceof Element ? event.target : null);
    const drop = () => void (pressed = null);
    for (const kind of ['click', 'keydown', 'submit']) {
        document.addEventListener(kind, hold, true);
        // Once every handler of the press has run.
        window.addEventListener(kind, drop);
    }
}

/// Where a run started now was asked for from: the control pressed, or `within` (a form that saves itself on a key)
/// where the press lay outside it.
export function pressedWithin(within?: Element | null): Element | null {
    return within && !(pressed && within.contains(pressed)) ? within : pressed;
}

const goneEvent = 'talvoran-record-gone';

/// Tells the form and the panel that hold `from` that their record is gone.
export function recordGone(from: Element | null) {
    if (from?.isConnected) from.dispatchEvent(new Event(goneEvent, { bubbles: true }));
}

/// Whether a refusal inside the element said that its record is gone; `of` names the record, and another one shown in
/// the same place is not. A form or panel so marked offers no action on the record, only the way out (`data-leaves`),
/// keeps what was typed, and saves nothing more. A part of a record (a line of it) that `keepsItsOwn` tells no panel
/// around it: the record that it is part of is still there.
export function useRecordGone(element: RefObject<HTMLElement>, of?: unknown, keepsItsOwn = false): boolean {
    const [gone, setGone] = useState<{ of: unknown } | null>(null);
    const latest = useRef(of);
    latest.current = of;
    useEffect(() => {
        const target = element.current;
        if (!target) return;
        const mark = (event: Event) => {
            setGone({ of: latest.current });
            if (keepsItsOwn) event.stopPropagation();
        };
        target.addEventListener(goneEvent, mark);
        return () => target.removeEventListener(goneEvent, mark);
    }, []);
    const isGone = gone !== null && gone.of === of;
    // The control pressed is offered no more: the focus goes to the way out, so that a key still leads somewhere.
    useLayoutEffect(() => {
        const now = document.activeElement;
        if (!isGone || (now && now !== document.body && now.isConnected && !(now.closest('.record-gone') && now.matches('button:not([data-leaves])'))))
            return;
        element.current?.querySelector<HTMLElement>('[data-leaves]')?.focus({ preventScroll: true });
    }, [isGone]);
    return isGone;
}

/// The row that a detail under a list shows: the chosen one as the list has it, or, once a refusal inside `place` said
/// that another station deleted it and the list read again no longer has it, the one that the detail showed, so that
/// the refusal stays in view where the person looked, with the way out, until the person leaves it or chooses another
/// row. `of` names the chosen row. `place` is drawn whether or not a row is chosen, so that it hears the refusal.
export function useShownUntilLeft<T>(place: RefObject<HTMLElement>, listed: T | null, of: unknown): { row: T | null; gone: boolean } {
    const gone = useRecordGone(place, of);
    const last = useRef<{ row: T; of: unknown } | null>(null);
    if (listed) last.current = { row: listed, of };
    else if (!gone || last.current?.of !== of) last.current = null;
    return { row: listed ?? last.current?.row ?? null, gone };
}

/// Whether an element stands in a form or panel whose record is gone.
export const inGoneRecord = (element: Element | null) => Boolean(element?.closest('.record-gone'));
