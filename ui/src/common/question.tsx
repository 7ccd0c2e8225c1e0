import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { holdFocusIn } from './modal';

// The page's own question box: the engine's native dialogs would stop the page and look foreign.
type Question = { text: string; yes: string; no: string; answer: (yes: boolean) => void };
let show: ((question: Question | null) => void) | null = null;

/// Asks a yes/no question; the safe answer (no) has the focus.
export function ask(text: string, labels: { yes?: string; no?: string } = {}): Promise<boolean> {
    return new Promise((resolve) => {
        if (!show) return resolve(false);
        show({ text, yes: labels.yes ?? 'Ano', no: labels.no ?? 'Ne', answer: resolve });
    });
}

export function QuestionBox() {
    const [question, setQuestion] = useState<Question | null>(null);
    const box = useRef<HTMLDivElement>(null);
    const no = useRef<HTMLButtonElement>(null);
    useEffect(() => {
        show = setQuestion;
        return () => (show = null);
    }, []);
    // While the question is open nothing behind it takes the focus or a click: Tab stays on its answers. Released as
    // the answer is drawn, before whatever the answer starts may want the focus.
    useLayoutEffect(() => (box.current ? holdFocusIn(box.current, no.current) : undefined), [question]);
    if (!question) return null;
    const answer = (yes: boolean) => {
        setQuestion(null);
        question.answer(yes);
    };
    return (
        <div ref={box} class="overlay" role="dialog" aria-modal="true" aria-labelledby="question-text"
            onKeyDown={(event) => {
                if (event.key !== 'Escape') return;
                // Esc ends the question only: nothing behind it sees the key.
                event.preventDefault();
                event.stopPropagation();
                answer(false);
            }}>
            <div class="dialog">
                <p id="question-text">{question.text}</p>
                <div class="actions">
                    <button type="button" id="question-yes" onClick={() => answer(true)}>{question.yes}</button>
                    <button type="button" id="question-no" ref={no} onClick={() => answer(false)}>{question.no}</button>
                </div>
            </div>
        </div>
    );
}
