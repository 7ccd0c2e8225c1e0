import { useState } from 'preact/hooks';
import { useSave } from './form';

/// Long steps of one screen that must not overlap (a backup, a restore and an import share the server): one runs at
/// a time, and its refusal is shown beside the part of the screen that started it.
export function useLongWork() {
    const save = useSave();
    const [owner, setOwner] = useState('');
    return {
        busy: save.busy,
        startedAt: save.startedAt,
        owner,
        run<T>(who: string, action: () => Promise<T>): Promise<T | undefined> {
            if (save.busy) return Promise.resolve(undefined);
            setOwner(who);
            return save.run(action);
        },
        ask: save.ask,
        person: save.person,
        errorFor: (who: string) => (owner === who ? save.error : ''),
        /// The refusal that `errorFor` says, whose kind the screen acts on.
        refusedFor: (who: string) => (owner === who ? save.refused : null),
        setError: (who: string, text: string) => {
            setOwner(who);
            save.setError(text);
        },
    };
}

export type LongWork = ReturnType<typeof useLongWork>;
