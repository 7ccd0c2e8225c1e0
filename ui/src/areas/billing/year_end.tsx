import { useEffect, useState } from 'preact/hooks';
import { invoke, type Reply } from '../../common/bridge';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { counted, nouns } from '../../common/plural';

/// At the year's end: the old batches that were never invoiced are marked not to be invoiced.
export function YearEnd(props: { onDone: () => void }) {
    const [insurers, setInsurers] = useState<Reply<'get_insurance_companies'>>([]);
    const [result, setResult] = useState('');
    const fields: Field[] = [
        { key: 'beforeYear', column: null, label: 'Dávky starší než rok', kind: 'whole', required: true, min: 2000, max: 2100 },
        { key: 'insurerCode', label: 'Pojišťovna', kind: 'select', options: [['', 'všechny'], ...insurers.map((i): [string, string] => [i.code.trim(), `${i.code} ${i.name}`])] },
    ];
    const form = useFormState(fields, { beforeYear: new Date().getFullYear() - 1, insurerCode: '' });
    const save = useSave();
    useEffect(() => void invoke('get_insurance_companies').then(setInsurers, () => setInsurers([])), []);

    const run = () =>
        save.run(async () => {
            const values = form.read();
            if (!values) return;
            const insurer = String(values.insurerCode ?? '');
            const whose = insurer ? ` pojišťovny ${insurer}` : '';
            if (!(await save.ask(`Označit všechny nefakturované dávky${whose} z let před ${values.beforeYear} jako „Nefakturovat“?`,
                { yes: 'Označit', no: 'Zpět' }))) return;
            const count = await invoke('bulk_exclude_old_unbilled_batches', { beforeYear: Number(values.beforeYear), insurerCode: insurer || null });
            form.saved();
            setResult(`Vyřazeno z fakturace: ${counted(count, nouns.batch)}.`);
            props.onDone();
        });

    return (
        <Form id="year-end-form" locked={save.busy} onSave={run}>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" id="run-year-end" disabled={save.busy}>Vyřadit z fakturace…</button></div>
            {result && <p class="note result" id="year-end-result">{result}</p>}
        </Form>
    );
}
