import { createContext } from 'preact';
import { useContext } from 'preact/hooks';

/// Whether the logged-in account loads the codebooks itself: only administrators see the codebook screen's update.
export const LoadsCodebooks = createContext(true);

/// What to do about an empty codebook: an administrator loads it from the codebook screen; anyone else asks one.
export const codebookLoadHint = (loads: boolean) =>
    loads ? 'Načtěte číselníky: Číselníky → Aktualizace číselníků.' : 'Číselníky načítá administrátor programu: požádejte jej o jejich aktualizaci.';

export function CodebookLoadHint() {
    return <>{codebookLoadHint(useContext(LoadsCodebooks))}</>;
}
