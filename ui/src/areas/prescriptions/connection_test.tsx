import { useState } from 'preact/hooks';
import { useSession } from '../../session/session';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, useSave } from '../../common/form';

type Diagnostics = Reply<'test_user_sukl_connection'>;

function Certificate(props: { label: string; check: Diagnostics['caCert'] }) {
    return (
        <tr>
            <th>{props.label}</th>
            <td>{props.check.fileName || '—'}</td>
            <td class={props.check.valid ? '' : 'rx-bad'}>{props.check.valid ? 'platný' : 'neplatný'}</td>
            <td>{props.check.validTo}</td>
            <td>{props.check.statusMessage}</td>
        </tr>
    );
}

/// The logged-in doctor's own settings for the drug agency, tried; nothing is stored.
export function ConnectionTest() {
    const session = useSession();
    const [result, setResult] = useState<Diagnostics | null>(null);
    const save = useSave();
    const test = () => save.run(async () => setResult(await invoke('test_user_sukl_connection', { userId: session.userId })));
    return (
        <div id="sukl-connection-test">
            <p>Vyzkouší nastavení SÚKL přihlášeného uživatele ({session.fullName}): certifikáty a spojení se službou eRecept.</p>
            <div class="actions">
                <button type="button" id="run-connection-test" disabled={save.busy} onClick={() => void test()}>Otestovat spojení</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} label="Zkouším spojení" />
            </div>
            <ErrorLine text={save.error} />
            {result && (
                <div id="connection-result">
                    <p class={result.overallOk ? 'note' : 'warning'}><strong>{result.overallOk ? 'Předpoklady splněny.' : 'Předpoklady nesplněny.'}</strong> {result.summaryMessage}</p>
                    <dl class="rx-facts">
                        <dt>Režim</dt><dd>{result.erpMode}</dd>
                        <dt>Adresa služby</dt><dd>{result.endpointUrl}</dd>
                        <dt>Heslo účtu</dt><dd>{result.accountPasswordSet ? 'zadáno' : 'nezadáno'}</dd>
                    </dl>
                    <table class="data">
                        <thead><tr><th>Certifikát</th><th>Soubor</th><th>Stav</th><th>Platí do</th><th>Zpráva</th></tr></thead>
                        <tbody><Certificate label="Podpisový" check={result.caCert} /><Certificate label="Klientský SSL" check={result.sslCert} /></tbody>
                    </table>
                    {result.soapPingPreview && <details class="rx-log"><summary>Zkušební požadavek</summary><pre>{result.soapPingPreview}</pre></details>}
                </div>
            )}
        </div>
    );
}
