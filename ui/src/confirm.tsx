import { useEffect, useRef, useState } from 'preact/hooks';

// The page's own question box: the engine's native dialogs would stop the page and look foreign.
type Question = { text: string; answer: (yes: boolean) => void };
let show: ((question: Question | null) => void) | null = null;

export function ask(text: string): Promise<boolean> {
    return new Promise((resolve) => {
        if (!show) return resolve(false);
        show({ text, answer: resolve });
    });
}

/// Asks before the user loses what a form holds.
export function mayLeave(dirty: boolean): Promise<boolean> {
    return dirty ? ask('Neuložené změny budou ztraceny. Pokračovat?') : Promise.resolve(true);
}

export function QuestionBox() {
    const [question, setQuestion] = useState<Question | null>(null);
    const no = useRef<HTMLButtonElement>(null);
    useEffect(() => {
        show = setQuestion;
        return () => (show = null);
    }, []);
    useEffect(() => no.current?.focus(), [question]);
    if (!question) return null;
    const answer = (yes: boolean) => {
        setQuestion(null);
        question.answer(yes);
    };
    return (
        <div class="overlay" role="dialog" aria-modal="true" aria-labelledby="question-text"
            onKeyDown={(event) => event.key === 'Escape' && answer(false)}>
            <div class="dialog">
                <p id="question-text">{question.text}</p>
                <div class="actions">
                    <button type="button" id="question-yes" onClick={() => answer(true)}>Ano</button>
                    <button type="button" id="question-no" ref={no} onClick={() => answer(false)}>Ne</button>
                </div>
            </div>
        </div>
    );
}
