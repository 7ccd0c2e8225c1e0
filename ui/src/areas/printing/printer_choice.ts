// The workstation's own print choices: no command stores them, and another workstation has other printers.
import { useEffect, useState } from 'preact/hooks';
import { errorText, invoke, type Reply } from '../../common/bridge';

export interface PrintChoice {
    printerName: string;
    paperSize: string;
    visualTemplate: string;
}

export const paperSizes: [string, string][] = [
    ['A6_PORTRAIT', 'A6 na výšku'], ['A6_LANDSCAPE', 'A6 na šířku'], ['A5_PORTRAIT', 'A5 na výšku'], ['A4_PORTRAIT', 'A4 na výšku'],
];
export const visualTemplates: [string, string][] = [['CLASSIC_VZP', 'Klasický tiskopis'], ['MODERN_CLEAN', 'Moderní']];

const storeKey = (job: string) => `talvoran.print.${job}`;
const fallback: PrintChoice = { printerName: '', paperSize: 'A5_PORTRAIT', visualTemplate: 'CLASSIC_VZP' };

export function loadChoice(job: string): PrintChoice {
    try {
        return { ...fallback, ...(JSON.parse(localStorage.getItem(storeKey(job)) ?? '{}') as Partial<PrintChoice>) };
    } catch {
        return fallback;
    }
}

export function keepChoice(job: string, choice: PrintChoice) {
    localStorage.setItem(storeKey(job), JSON.stringify(choice));
}

/// The printers of this workstation, asked once per dialog; the listing starts the print program, so it may take a while.
export function usePrinters() {
    const [printers, setPrinters] = useState<Reply<'get_system_printers'> | null>(null);
    const [error, setError] = useState('');
    const [askedAt] = useState(Date.now);
    useEffect(() => {
        invoke('get_system_printers').then(setPrinters, (failure) => setError(errorText(failure)));
    }, []);
    return { printers, error, askedAt };
}
