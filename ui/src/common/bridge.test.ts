import { describe, expect, it } from 'vitest';
import { errorText, invoke, invokeInParts, invokeLater, onCloseRequest, readReply, refusalKind, refusedFields } from './bridge';
import { answer, closeAnswers, refusal, resetProgram, sendEvent, sent, unheardCalls, UnreadableReply } from '../../test/program';

const settled = () => new Promise((done) => setTimeout(done, 0));

describe('the bridge', () => {
    it('resolves with the reply and rejects with the refusal: its text, its kind and the fields it names', async () => {
        answer('get_patient_clinical_card', ({ patientId }) => ({ id: patientId, lastName: 'Nováková' }));
        answer('delete_patient', () => {
            throw 'Pacient má vyúčtovanou péči.';
        });
        answer('update_patient_card', () => {
            throw refusal('Chyba při ukládání: Text v poli „Pohlaví“ je delší, než databáze dovolí; nic se neuložilo.', 'valueRefused',
                [{ key: 'sex', label: 'Pohlaví' }]);
        });
        await expect(invoke('get_patient_clinical_card', { patientId: 7 })).resolves.toEqual({ id: 7, lastName: 'Nováková' });
        const plain = await invoke('delete_patient', { patientId: 7, actorUsername: 'talvoran' }).catch((failure: unknown) => failure);
        expect([errorText(plain), String(plain), `${plain}`, refusalKind(plain)]).toEqual(
            ['Pacient má vyúčtovanou péči.', 'Pacient má vyúčtovanou péči.', 'Pacient má vyúčtovanou péči.', 'other']);
        const refused = await invoke('update_patient_card', { input: {} as never }).catch((failure: unknown) => failure);
        expect(refusalKind(refused)).toBe('valueRefused');
        expect(refusedFields(refused)).toEqual([{ key: 'sex', label: 'Pohlaví', stored: null, changedHere: false, read: null }]);
        expect(sent.map((call) => call.command)).toEqual(['get_patient_clinical_card', 'delete_patient', 'update_patient_card']);
    });

    it('names a call whose reply is still to come, and gives the reply to no later test', async () => {
        let give = (_rows: unknown[]) => {};
        answer('get_patients', () => new Promise((resolve) => (give = resolve)));
        let heard = false;
        void invoke('get_patients').then(() => (heard = true));
        await settled();
        expect(unheardCalls()).toEqual(['get_patients']);
        // As between two tests: the reply that comes after it is dropped.
        resetProgram();
        give([]);
        await settled();
        expect(heard).toBe(false);
        expect(unheardCalls()).toEqual([]);
    });

    it('puts lists heard in parts together, each in its order', async () => {
        answer('get_patients', () => [1, 2, 3, 4, 5].map((id) => ({ id, note: `[${id}], "{}"` })));
        answer('get_insurance_companies', () => [[1, 2], [3], []]);
        const [patients, insurers] = await Promise.all([invoke('get_patients'), invoke('get_insurance_companies')]);
        expect(patients.map((row) => row.id)).toEqual([1, 2, 3, 4, 5]);
        expect(patients[4]!.note).toBe('[5], "{}"');
        expect(insurers).toEqual([[1, 2], [3], []]);
    });

    it('hands a long list over part by part as it comes, and then whole', async () => {
        answer('get_patients', () => [1, 2, 3, 4, 5].map((id) => ({ id })));
        const heard: number[][] = [];
        const whole = await invokeInParts('get_patients', ['id'], (rows) => heard.push(rows.map((row) => row.id)));
        expect(heard).toEqual([[1, 2], [3, 4]]);
        expect(whole.map((row) => row.id)).toEqual([1, 2, 3, 4, 5]);
        // A short list comes whole, with no parts to hear.
        answer('get_patients', () => [{ id: 9 }]);
        expect((await invokeInParts('get_patients', ['id'], () => heard.push([-1]))).map((row) => row.id)).toEqual([9]);
        expect(heard).toEqual([[1, 2], [3, 4]]);
    });

    it('hands a record over without its later members first, and then whole', async () => {
        answer('get_patient_clinical_card', () => ({ anamnesis: { id: 7 }, visits: [{ id: 1 }], prescriptions: [{ id: 2 }], vaccinations: [] }));
        const heard: unknown[] = [];
        const whole = invokeLater('get_patient_clinical_card', ['prescriptions'], (first) => heard.push(first), { patientId: 7 } as never);
        let resolved = false;
        void whole.then(() => (resolved = true));
        await expect(whole).resolves.toEqual({ anamnesis: { id: 7 }, visits: [{ id: 1 }], prescriptions: [{ id: 2 }], vaccinations: [] });
        expect(heard).toEqual([{ anamnesis: { id: 7 }, visits: [{ id: 1 }], vaccinations: [] }]);
        expect(resolved).toBe(true);
        // A refusal is a refusal, with nothing heard first.
        answer('get_patient_clinical_card', () => {
            throw refusal('Pacienta mezitím smazala jiná stanice.', 'deletedElsewhere');
        });
        const refused = await invokeLater('get_patient_clinical_card', ['prescriptions'], (first) => heard.push(first), { patientId: 7 } as never)
            .catch((failure: unknown) => failure);
        expect(refusalKind(refused)).toBe('deletedElsewhere');
        expect(heard).toHaveLength(1);
    });

    it('fails a call in Czech whose reply, error or part cannot be read, and keeps answering the calls after it', async () => {
        const cases: [string, UnreadableReply][] = [
            ['a reply cut off', new UnreadableReply('{"id": 7, "lastName": "Nová')],
            ['a list in rows form without its keys', new UnreadableReply('#{]')],
            ['a refusal cut off', new UnreadableReply('{"error": "Pacient', [], true)],
            ['a part of a long list', new UnreadableReply('[]', ['#[["id"], [1], [2]', '[[3]]'])],
        ];
        for (const [what, reply] of cases) {
            answer('get_patients', () => reply);
            const failure = await invoke('get_patients').then(() => 'read', (failed: unknown) => failed);
            expect(errorText(failure), what).toMatch(/^Odpověď programu se nepodařilo přečíst, takže není jisté, zda se akce provedla\. Podrobnosti: /);
            expect(refusalKind(failure), what).toBe('other');
        }
        answer('get_patients', () => [{ id: 1 }, { id: 2 }, { id: 3 }]);
        expect((await invoke('get_patients')).map((row) => row.id)).toEqual([1, 2, 3]);
        expect(unheardCalls()).toEqual([]);
    });

    it('reads a list of records in rows form into the same objects, and any other reply as it is', () => {
        const records = [
            { id: 1, name: '#1 "Nováková"', lines: [{ code: 'A' }], note: null, done: true },
            { id: 2, name: '', lines: [], note: '[]', done: false },
        ];
        const rows = '#' + JSON.stringify([Object.keys(records[0]!), ...records.map((record) => Object.values(record))]);
        expect(readReply(rows)).toEqual(records);
        expect(Object.keys(readReply(rows) as object[])).toEqual(['0', '1']);
        expect(Object.keys((readReply(rows) as object[])[1]!)).toEqual(['id', 'name', 'lines', 'note', 'done']);
        expect(readReply('#[["id","name"]]')).toEqual([]);
        // A value that every record shares stands once among the keys, in its place of the keys' order.
        const shared = readReply('#[["id",{"workplace":"Ambulance [\\"A\\"]"},"note",{"done":false}],[1,null],[2,"x"]]') as object[];
        expect(shared).toEqual([
            { id: 1, workplace: 'Ambulance ["A"]', note: null, done: false },
            { id: 2, workplace: 'Ambulance ["A"]', note: 'x', done: false },
        ]);
        expect(Object.keys(shared[1]!)).toEqual(['id', 'workplace', 'note', 'done']);
        expect(readReply('#[[{"id":0}],[],[]]')).toEqual([{ id: 0 }, { id: 0 }]);
        // A record's lists of records, each so; its other values as they stand.
        const card = { id: 7, visits: records, codes: [['A'], ['B']], note: { '#rows': 'jen text' } };
        const sent = '#' + JSON.stringify({ ...card, visits: { '#rows': JSON.parse(rows.slice(1)) } });
        expect(readReply(sent)).toEqual(card);
        for (const text of ['[[1,2],[3]]', '[]', '"#1"', '{"id":1}', 'null']) expect(readReply(text)).toEqual(JSON.parse(text));
    });

    it('lets the window close at once without a handler, and waits for the handler with one', async () => {
        sendEvent('close-requested');
        await settled();
        expect(closeAnswers).toEqual([true]);

        let agree = (_yes: boolean) => {};
        const stop = onCloseRequest(() => new Promise((resolve) => (agree = resolve)));
        closeAnswers.length = 0;
        sendEvent('close-requested');
        await settled();
        // A second request while the person is being asked only keeps the window waiting.
        sendEvent('close-requested');
        await settled();
        expect(closeAnswers).toEqual(['held', 'held']);
        agree(false);
        await settled();
        expect(closeAnswers).toEqual(['held', 'held', false]);

        stop();
        closeAnswers.length = 0;
        sendEvent('close-requested');
        await settled();
        expect(closeAnswers).toEqual([true]);
    });

    it('lets the window close when the handler fails', async () => {
        const stop = onCloseRequest(() => Promise.reject(new Error('chyba stránky')));
        const quiet = console.error;
        console.error = () => {};
        sendEvent('close-requested');
        await settled();
        await settled();
        console.error = quiet;
        stop();
        expect(closeAnswers).toEqual(['held', true]);
    });
});
