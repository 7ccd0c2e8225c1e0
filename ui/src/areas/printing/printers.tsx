import { useEffect, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';
import { notify } from '../../common/notices';
import '../../common/settings_screen.css';

type Printers = Reply<'get_system_printers'>;

// The printer for direct printing belongs to this workstation, not to the account: kept in the page's own storage.
const storageKey = 'talvoran.directPrinter';

/// The printer that direct print jobs name, or blank for the system's default.
export function chosenPrinter(): string {
    try {
        return localStorage.getItem(storageKey) ?? '';
    } catch {
        return '';
    }
}

function choosePrinter(name: string) {
    if (name) localStorage.setItem(storageKey, name);
    else localStorage.removeItem(storageKey);
}

/// The printers of this computer, the system's default, this workstation's printer for direct printing, and the reset
/// of a printer to A4 portrait.
export function PrinterSettings(_props: MenuAreaProps) {
    const [printers, setPrinters] = useState<Printers | null>(null);
    const [error, setError] = useState('');
    const [chosen, setChosen] = useState(chosenPrinter());
    const [sent, setSent] = useState('');
    const reset = useSave();
    useEffect(() => {
        invoke('get_system_printers').then(setPrinters, (failure) => setError(errorText(failure)));
    }, []);
    const choose = (name: string) => {
        choosePrinter(name);
        setChosen(name);
        notify(name ? `Přímý tisk z této stanice půjde na ${name}.` : 'Přímý tisk z této stanice půjde na výchozí tiskárnu.');
    };
    const resetA4 = (name: string) =>
        reset.run(async () => {
            setSent('');
            await invoke('ensure_printer_a4_portrait', { printerName: name || null });
            // The program cannot tell whether the printer took it.
            setSent(`Požadavek odeslán: ${name || 'výchozí tiskárna'} – A4 na výšku.`);
        });
    const missing = chosen && printers && !printers.printers.includes(chosen);
    return (
        <section class="panel admin-screen" id="printers-screen">
            <h1>Tiskárny</h1>
            <ErrorLine text={error} />
            {!printers && !error && <p class="list-state">Načítám tiskárny…</p>}
            {printers && printers.printers.length === 0 && <p class="list-state empty">V tomto počítači není nainstalována žádná tiskárna.</p>}
            {printers && printers.printers.length > 0 && (
                <table class="data" id="printers">
                    <thead><tr><th>Tiskárna</th><th>Výchozí v systému</th><th>Přímý tisk z této stanice</th><th /></tr></thead>
                    <tbody>
                        {printers.printers.map((name) => (
                            <tr data-printer={name}>
                                <td>{name}</td>
                                <td>{name === printers.defaultPrinter ? 'ano' : ''}</td>
                                <td>
                                    <label class="check">
                                        <input type="radio" name="direct-printer" checked={chosen === name} onChange={() => choose(name)} />
                                        tisknout sem
                                    </label>
                                </td>
                                <td class="row-actions">
                                    <button type="button" class="quiet" disabled={reset.busy} onClick={() => void resetA4(name)}>Nastavit A4 na výšku</button>
                                </td>
                            </tr>
                        ))}
                        <tr>
                            <td class="muted">výchozí tiskárna systému</td>
                            <td />
                            <td>
                                <label class="check">
                                    <input type="radio" name="direct-printer" id="direct-default" checked={!chosen} onChange={() => choose('')} />
                                    tisknout sem
                                </label>
                            </td>
                            <td class="row-actions">
                                <button type="button" class="quiet" id="reset-default-a4" disabled={reset.busy} onClick={() => void resetA4('')}>Nastavit A4 na výšku</button>
                            </td>
                        </tr>
                    </tbody>
                </table>
            )}
            {missing && <p class="warning">Zvolená tiskárna {chosen} v tomto počítači není; přímý tisk by šel na výchozí.</p>}
            <BusyMark busy={reset.busy} startedAt={reset.startedAt} label="Nastavuji tiskárnu" />
            <ErrorLine text={reset.error} />
            {sent && <p class="note" id="a4-sent">{sent}</p>}
            <p class="hint">Každý přímý tisk nastaví tiskárnu na A4 na výšku i sám.</p>
        </section>
    );
}
