import { createContext } from 'preact';
import { useContext, useLayoutEffect, useRef } from 'preact/hooks';
import { ask } from './question';

// Every form with changes not yet saved holds a mark here, so that leaving anywhere asks first. A part of the page
// that can close alone (a workspace panel) keeps its own scope of marks as well.
export type Scope = Set<object>;
const everywhere: Scope = new Set();
export const UnsavedScope = createContext<Scope | null>(null);

/// Holds the form's mark while `dirty`; told at once, as an effect may wait for a frame. The returned function lets
/// the mark go at once, for a save that moves on before the form draws again.
export function useUnsaved(dirty: boolean): () => void {
    const mark = useRef({}).current;
    const scope = useContext(UnsavedScope);
    const release = () => {
        everywhere.delete(mark);
        scope?.delete(mark);
    };
    useLayoutEffect(() => {
        if (!dirty) return release();
        everywhere.add(mark);
        scope?.add(mark);
    }, [dirty]);
    useLayoutEffect(() => release, []);
    return release;
}

export const hasUnsaved = (scope: Scope = everywhere) => scope.size > 0;

/// Asks before what the forms (of one scope, or all) hold is lost; a yes lets them go.
export async function mayLeave(scope: Scope = everywhere): Promise<boolean> {
    if (scope.size === 0) return true;
    const yes = await ask('Neuložené změny budou ztraceny. Pokračovat?');
    if (yes) {
        for (const mark of scope) everywhere.delete(mark);
        scope.clear();
    }
    return yes;
}

/// Goes on at once where no form holds anything unsaved, else once the person lets it go: opening another record over
/// a form neither waits a turn nor drops what was typed unasked.
export function leaveThen(go: () => void, scope: Scope = everywhere): void {
    if (scope.size === 0) go();
    else void mayLeave(scope).then((yes) => yes && go());
}
