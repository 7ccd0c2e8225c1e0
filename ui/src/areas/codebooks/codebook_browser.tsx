import { useEffect, useRef, useState } from 'preact/hooks';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { DataList, type Column } from '../../common/list';
import { badgeWord } from '../../common/code_words';
import { counted, nouns } from '../../common/plural';
import { codebookLoadHint } from '../../common/codebook_hint';
import { isAdmin, useSession } from '../../session/session';

type Result = Reply<'search_external_codebook'>;
type Hit = Result['rows'][number];

// An unknown key would quietly search another codebook, so only these are offered.
export const codebookKeys: [string, string][] = [
    ['cis_mkn10', 'Diagnózy MKN-10'],
    ['cis_vykony', 'Výkony'],
    ['cis_vzp_leky', 'Léčivé přípravky (VZP)'],
    ['cis_vzp_ambuleky', 'Ambulantní léčivé přípravky'],
    ['cis_vzp_pzt', 'Zdravotnické prostředky (PZT)'],
    ['cis_vzp_ivlp', 'Individuálně vyráběné přípravky'],
    ['cis_vzp_stomag', 'Stomatologické výrobky'],
    ['cis_sukl_lp', 'Léčivé přípravky SÚKL'],
    ['cis_odbornosti', 'Odbornosti'],
    ['cis_kraj_okres', 'Kraje a okresy'],
    ['cis_obce', 'Obce'],
    ['cis_uzis_stav', 'Rodinné stavy'],
    ['cis_uzis_ockovaci_latka', 'Očkovací látky'],
    ['cis_sukl_sarze', 'Šarže očkovacích látek'],
    ['cis_platna_icp', 'Platná IČP'],
    ['cis_doprava', 'Doprava'],
    ['cis_kody_ssz', 'Kódy správ sociálního zabezpečení'],
    ['cis_spravci_pojisteni', 'Správci pojištění'],
    ['cis_pobocky_vzp', 'Pobočky VZP'],
];

const cells = ['code', 'name', 'col1', 'col2', 'col3', 'col4', 'col5'] as const;
const widths = ['110px', '3fr', '1fr', '1fr', '1fr', '1fr', '1fr'];

/// The columns that the codebook captions; an empty caption hides its column, the badge has none.
export function resultColumns(result: Result | null): Column<Hit>[] {
    if (!result) return [{ key: 'code', label: 'Kód', width: widths[0], value: (row) => row.code }];
    const shown: Column<Hit>[] = [];
    cells.forEach((cell, index) => {
        const label = result.columns[index]?.trim();
        if (label) shown.push({ key: cell, label, width: widths[index], value: (row) => row[cell] });
    });
    if (result.rows.some((row) => row.badge)) shown.push({ key: 'badge', label: '', width: '90px', value: (row) => badgeWord(row.badge) });
    return shown;
}

/// Any codebook of the fixed list, searched as the person types.
export function CodebookBrowser() {
    const session = useSession();
    const [key, setKey] = useState(codebookKeys[0]![0]);
    const [query, setQuery] = useState('');
    const [result, setResult] = useState<Result | null>(null);
    const [error, setError] = useState('');
    const [loading, setLoading] = useState(true);
    const serial = useRef(0);
    useEffect(() => {
        const mine = ++serial.current;
        setLoading(true);
        const timer = window.setTimeout(() => {
            invoke('search_external_codebook', { codebookKey: key, query: query.trim(), limit: 100 }).then(
                (found) => {
                    if (mine !== serial.current) return;
                    setResult(found);
                    setError('');
                    setLoading(false);
                },
                (failure) => {
                    if (mine !== serial.current) return;
                    setError(errorText(failure));
                    setLoading(false);
                },
            );
        }, query ? 150 : 0);
        return () => clearTimeout(timer);
    }, [key, query]);
    const title = codebookKeys.find(([each]) => each === key)?.[1] ?? key;
    const shown = result && result.codebookKey === key ? result : null;
    return (
        <div class="area-main codebook-browser" id="codebook-browser">
            <div class="toolbar">
                <label for="codebook-key">Číselník</label>
                <select id="codebook-key" value={key} onChange={(event) => setKey(event.currentTarget.value)}>
                    {codebookKeys.map(([value, label]) => <option value={value}>{label}</option>)}
                </select>
                <label for="codebook-query">Hledat</label>
                <input id="codebook-query" type="search" value={query} autocomplete="off" placeholder="kód nebo název (% a _ zastupují znaky)"
                    onInput={(event) => setQuery(event.currentTarget.value)} />
                <span class="count" id="codebook-count">
                    {shown && !loading ? `Zobrazeno ${shown.rows.length} · číselník má ${counted(shown.totalCount, nouns.record, shown.totalCount.toLocaleString('cs-CZ'))}` : ''}
                </span>
            </div>
            {shown && shown.totalCount === 0 && !loading && (
                <p class="warning" id="codebook-empty">Číselník {title} je prázdný. {codebookLoadHint(isAdmin(session))}</p>
            )}
            <DataList id="codebook-rows" label={`Číselník ${title}`} rows={loading && !shown ? null : shown?.rows ?? null} error={error}
                columns={resultColumns(shown)} rowKey={(row) => `${row.code}|${row.name}|${row.col1}`}
                empty={query.trim() ? 'Nic nenalezeno.' : 'Číselník je prázdný.'} />
        </div>
    );
}
