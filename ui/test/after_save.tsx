import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import commandTable from '../src/generated/commands.ts?raw';
import { AreaUnderTest } from './area';
import { answer, answerOthers, drawDelaysFor, replied, resetProgram, sent } from './program';
import { LoggedIn } from './session';
import { hasUnsaved } from '../src/common/unsaved';
import { storedRecords } from './stored';
import { leavePage } from './page_left';
import type { Area } from '../src/session/areas';
import { areas } from '../src/app/areas';

// Every form that a row of an area's lists opens in a panel, found by opening each list's first row: what it shows after
// its save when another station changed the fields that it left alone, and what a late answer of its save, or of what
// the save reads after it, does to a panel that the person opened meanwhile. A screen whose lists are not among the
// stored records (test/stored) answers „Neznámý příkaz“ and shows none; its forms come in once its lists are there.

type Row = Record<string, unknown>;
declare const process: { env: Record<string, string | undefined> };

/// What each command answers, by the program's own table: a save answers with nothing, its record, its list or what a
/// screen reads.
const replyTypes = new Map([...commandTable.matchAll(/^ {4}(\w+): \{ args: .*; reply: (.+) \};$/gm)].map((found) => [found[1]!, found[2]!]));

interface Shown {
    stored: ReturnType<typeof storedRecords>;
    root: HTMLElement;
}

async function show(area: Area): Promise<Shown> {
    const stored = storedRecords();
    for (const [command, read] of Object.entries(stored.reads)) answer(command, (args) => read(args));
    render(<LoggedIn><AreaUnderTest area={area} /></LoggedIn>);
    const root = document.getElementById('area-under-test')!;
    if (area.place === 'patient') await waitFor(() => expect(document.getElementById('patient-card')).not.toBeNull());
    await replied();
    return { stored, root };
}

/// The screen's own tabs and the sections of its own menu (a card's tab is the area itself), or the screen alone.
const placesOf = (area: Area, root: HTMLElement) =>
    area.place === 'patient' ? [null] : [null, ...[...root.querySelectorAll<HTMLElement>('[role=tab], nav button[id]')].map((tab) => tab.id)];

async function enter(root: HTMLElement, place: string | null) {
    if (place) fireEvent.click(document.getElementById(place)!);
    await replied();
    // Until every list of the place has come, also one that waits for what its screen reads first.
    await waitFor(() => expect([...root.querySelectorAll('.list-state:not(.empty)')].filter((state) => /^Načítám/.test(state.textContent ?? ''))).toEqual([]));
}

// A list is a listbox whose row opens by a double click or, once chosen, by the „Upravit“ of its detail beside the list,
// or one whose rows each open by their own button (data-edit): a visit's, a diary entry's.
const editOf = (row: HTMLElement) => row.querySelector<HTMLElement>('button[data-edit]');
const listsOf = (root: HTMLElement) => [...root.querySelectorAll<HTMLElement>('[role=listbox]'),
    ...new Set([...root.querySelectorAll<HTMLElement>('button[data-edit]')].map((edit) => edit.closest('article, li, tr, [data-event]')?.parentElement))]
    .filter((list): list is HTMLElement => !!list && !list.closest('.workspace'));
const rowsOf = (list: HTMLElement) =>
    list.getAttribute('role') === 'listbox' ? [...list.querySelectorAll<HTMLElement>('[role=option]')] : [...list.children].filter((row): row is HTMLElement => !!editOf(row as HTMLElement));
const detailEdit = (root: HTMLElement) => [...root.querySelectorAll<HTMLButtonElement>('button:not([data-edit]):not(:disabled)')]
    .find((button) => button.textContent === 'Upravit' && !button.closest('.workspace'));
async function openRow(row: HTMLElement) {
    const edit = editOf(row);
    if (edit) return void fireEvent.click(edit);
    // Chosen first, as a person's click does; where the list's detail then offers „Upravit“, that opens the form.
    fireEvent.click(row);
    await new Promise((drawn) => setTimeout(drawn, 0));
    const root = row.closest<HTMLElement>('#area-under-test')!;
    const detail = detailEdit(root);
    if (detail) fireEvent.click(detail);
    else fireEvent.dblClick(row);
}
const keyOfRow = (row: HTMLElement) => row.dataset.key ?? editOf(row)?.dataset.edit;
const panel = () => document.querySelector<HTMLElement>('.workspace');
const formOf = () => panel()?.querySelector<HTMLFormElement>('form:has(button[type=submit]:not(:disabled))') ?? null;
const fieldOf = (name: string) => formOf()?.querySelector<HTMLInputElement>(`[name="${name}"]`) ?? null;
const textFields = (form: HTMLFormElement) => [...form.querySelectorAll<HTMLInputElement>('input[name]:not([type]), input[name][type=text], textarea[name]')]
    .filter((field) => !field.disabled && !field.readOnly && !field.closest('[role=combobox], .picker'));
/// A row's key is its id, code or key, whichever the list keys it by.
const keysOf = (row: Row) => [row.id, row.code, row.key].filter((key) => key !== undefined && key !== null).map(String);
const letters = /^[\p{L} ]+$/u;

interface Found {
    place: string | null;
    list: number;
    /// The list's label and the form's, for the messages.
    name: string;
}

/// Opens the first row of the list; the record that it shows, or null where it opens no form that saves.
async function openFirst(shown: Shown, found: Found, row = 0): Promise<Row | null> {
    const list = listsOf(shown.root)[found.list];
    const option = list && rowsOf(list)[row];
    if (!option) return null;
    await openRow(option);
    await replied();
    const form = formOf();
    if (!form) return null;
    // Of the stored records under the row's key, the one whose fields the form shows; a row keyed by more than one of
    // its fields (a workplace's diagnosis) by those fields.
    const shows = (one: Row) => textFields(form).filter((field) => field.value === one[field.name]).length;
    const key = keyOfRow(option) ?? '';
    const keyed = (one: Row) => keysOf(one).includes(key)
        || (key.includes('|') && key.split('|').every((part) => Object.values(one).map(String).includes(part)));
    const records = shown.stored.rows.filter(keyed).sort((a, b) => shows(b) - shows(a));
    return records[0] && shows(records[0]) ? records[0] : null;
}

/// The forms of the area: the first row of each list with two rows, in each of the screen's tabs.
async function formsOf(area: Area): Promise<Found[]> {
    const found: Found[] = [];
    const first = await show(area);
    const places = placesOf(area, first.root);
    for (const place of places) {
        await enter(first.root, place);
        const lists = listsOf(first.root).map((list) => [list.getAttribute('aria-label') || list.id, rowsOf(list).length] as const);
        for (const [index, [label, count]] of lists.entries()) {
            if (count < 2) continue;
            const again = await fresh(area);
            await enter(again.root, place);
            if (await openFirst(again, { place, list: index, name: label })) found.push({ place, list: index, name: `${label} › ${formOf()!.id || 'form'}` });
        }
    }
    await fresh(area);
    if (process.env.TALVORAN_WALK_LIST) console.log(`${area.title}: ${found.map((one) => one.name).join('; ')}`);
    return found;
}

async function fresh(area: Area) {
    await replied();
    cleanup();
    resetProgram();
    return show(area);
}

/// What the save answers, from the record as stored after it.
function answerSaves(shown: Shown, record: Row, after: (args: Row, command: string) => void, held: () => Promise<void> = async () => {}) {
    answerOthers(async (command, args) => {
        const type = replyTypes.get(command);
        if (type === undefined) throw `Neznámý příkaz: ${command}`;
        // A read that the stored records do not answer is no save.
        if (/^(get|search)_/.test(command)) throw `Neznámý příkaz: ${command}`;
        after(args, command);
        await held();
        if (type === 'null') return null;
        if (type.endsWith('[]')) return shown.stored.rows.filter((one) => Object.keys(one).join() === Object.keys(record).join());
        const read = Object.keys(shown.stored.reads).find((name) => replyTypes.get(name) === type);
        return read ? shown.stored.reads[read]!() : record;
    });
}

/// The field that the person types in, and what, so that its checks pass: a name, an empty note, ten days later, a number
/// one more, or a text one letter longer, of a field that the form shows as stored.
function typedIn(form: HTMLFormElement, record: Row, besides: string[] = []): [HTMLInputElement, string] | null {
    const fields = textFields(form).filter((field) => !besides.includes(field.name));
    const shown = fields.filter((field) => field.value && field.value === String(record[field.name] ?? ''));
    const ways: [(field: HTMLInputElement) => boolean, (value: string) => string][] = [
        [(field) => shown.includes(field) && letters.test(field.value), (value) => `${value} a`],
        [(field) => field.tagName === 'TEXTAREA' && !field.value, () => 'Poznámka'],
        [(field) => /^(0[1-9]|1[0-8])\.\d\d\.\d{4}$/.test(field.value), (value) => `${Number(value.slice(0, 2)) + 10}${value.slice(2)}`],
        [(field) => shown.includes(field) && /^[1-9]\d{0,5}$/.test(field.value), (value) => String(Number(value) + 1)],
        [(field) => shown.includes(field) && /\p{L}/u.test(field.value), (value) => `${value}a`],
    ];
    for (const [fits, next] of ways) {
        const field = fields.find(fits);
        if (field) return [field, next(field.value)];
    }
    return null;
}

/// What the save sent of the field, in the form that the program stores: the record's own, not what it read.
function sentValue(args: unknown, key: string): unknown {
    if (typeof args !== 'object' || args === null) return undefined;
    if (key in args) return (args as Row)[key];
    for (const [name, value] of Object.entries(args)) {
        if (/^read/.test(name)) continue;
        const found = sentValue(value, key);
        if (found !== undefined) return found;
    }
    return undefined;
}

/// What the save sent as read of the field: what it compares with the row as stored.
function readValue(args: unknown, key: string, within = false): unknown {
    if (typeof args !== 'object' || args === null) return undefined;
    if (within && key in args) return (args as Row)[key];
    for (const [name, value] of Object.entries(args)) {
        const found = readValue(value, key, within || /^read/.test(name));
        if (found !== undefined) return found;
    }
    return undefined;
}

/// A value as the record and the form's read both may write it: a date either way, nothing as empty.
const plain = (value: unknown) => String(value ?? '').replace(/^(\d{2})\.(\d{2})\.(\d{4})$/, '$3-$2-$1');

/// The fields that another station changes: those that the form shows as stored, dates and times aside, whose checks a
/// changed text might not pass; a text gets a word more, a number one more.
const changedElsewhere = (form: HTMLFormElement, typed: HTMLInputElement, record: Row) =>
    textFields(form).filter((field) => field !== typed && ['string', 'number'].includes(typeof record[field.name]) && field.value === String(record[field.name])
        && !/^\d+[.:/-]\d/.test(field.value))
        .map((field) => {
            const was = record[field.name] as string | number;
            return [field.name, String(was), typeof was === 'number' ? was + 1 : `${was || 'Text'} jinde`] as const;
        });

/// A question that the save asks first is answered yes.
function confirm() {
    const asked = screen.queryByRole('dialog');
    if (asked) fireEvent.click(within(asked).getAllByRole('button')[0]!);
}

const saveButton = () => formOf()!.querySelector<HTMLButtonElement>('button[type=submit]')!;
/// The panel that is open, by its title and what its form shows.
const identity = () => JSON.stringify([panel()?.getAttribute('aria-label') ?? null, ...valuesOf()]);
// A choice whose stored value is none of its options shows one that the page draws as it likes: the texts tell a record.
const valuesOf = () => [...(formOf()?.querySelectorAll<HTMLInputElement>('input[name]:not([type=checkbox]), textarea[name]') ?? [])].map((field) => `${field.name}=${field.value}`);

/// The tests of every area in this place of the page (the patient's card, the practice, the administration) that opens
/// a form from its lists: the forms are found first, once for each area, and each is a test of its own, so that what
/// one test waits for is one form's calls, however many forms its area has. A file a place, run side by side.
export async function describeAfterSave(place: Area['place']) {
    const walked: [string, Area, (readonly [string, Found])[]][] = [];
    for (const area of areas.filter((each) => each.place === place)) {
        const name = `${area.place} › ${area.title}`;
        drawDelaysFor(`the area „${name}“ › its forms`);
        const forms = (await formsOf(area)).map((found) => [found.name, found] as const);
        await replied();
        const { unheard, timers } = leavePage();
        if (unheard.length || timers.length) throw new Error(`Hledání formulářů nechalo běžet: ${[...unheard, ...timers].join(', ')}`);
        if (forms.length) walked.push([name, area, forms]);
    }
    describe.each(walked)('the area „%s“', (_, area, forms) => {
        it.each(forms)('shows in „%s“ after its save what is stored, another station\'s change of the fields that it left alone included', async (_, found) => {
            const shown = await fresh(area);
            await enter(shown.root, found.place);
            const record = (await openFirst(shown, found))!;
            expect(record, found.name).toBeTruthy();
            const typed = typedIn(formOf()!, record);
            expect(typed, `${found.name}: žádné pole k psaní`).not.toBeNull();
            const [field, value] = typed!;
            const title = panel()!.getAttribute('aria-label') ?? '';
            fireEvent.input(field, { target: { value } });
            // Another station changed every other field that the form shows as stored.
            const theirs = changedElsewhere(formOf()!, field, record);
            for (const [name, , now] of theirs) record[name] = now;
            let saves = 0;
            answerSaves(shown, record, (args) => { saves += 1; record[field.name] = sentValue(args, field.name) ?? value; });
            const before = sent.length;
            fireEvent.click(saveButton());
            await replied();
            confirm();
            await replied();
            expect(saves, `${found.name}: uložení neodešlo (${sent.slice(before).map((call) => call.command).join(', ')}): ${formOf()?.textContent}`).toBe(1);
            // A form that closes after its save shows nothing stale.
            if (!formOf()) return;
            for (const [name, , now] of theirs) expect(fieldOf(name)?.value, `${found.name}: ${name}`).toBe(String(now));
            expect(fieldOf(field.name)?.value, `${found.name}: ${field.name}`).toBe(value);
            for (const [name, was, now] of theirs)
                if (/\p{L}{3}/u.test(was) && title.includes(was)) expect(panel()!.getAttribute('aria-label'), `${found.name}: nadpis po ${name}`).toContain(String(now));
        });

        it.each(forms)('keeps in „%s“ what was typed while its save ran, unsaved beside the stored record, and its next save stores both and closes a form that closes once saved', async (_, found) => {
            const shown = await fresh(area);
            await enter(shown.root, found.place);
            const record = (await openFirst(shown, found))!;
            expect(record, found.name).toBeTruthy();
            const [field, value] = typedIn(formOf()!, record)!;
            fireEvent.input(field, { target: { value } });
            // The keystroke while the save runs goes to another field, or where the form has one alone, to the same: a day
            // later, one more, or a letter more.
            const dayLater = /^(\d\d)(\.\d\d\.\d{4})$/.exec(value);
            const again = dayLater ? `${String(Number(dayLater[1]) + 1).padStart(2, '0')}${dayLater[2]}` : /^\d+$/.test(value) ? String(Number(value) + 1) : `${value} a`;
            const later = typedIn(formOf()!, record, [field.name]) ?? [field, again] as const;
            const [second, typedLater] = later;
            // The fields that the form shows as stored, which the save's answer and the list read again show as stored.
            const asStored = textFields(formOf()!).filter((one) => one !== second && one.value === String(record[one.name] ?? '')).map((one) => one.name);
            let release = () => {};
            const held = new Promise<void>((done) => { release = done; });
            const saves: Row[] = [];
            answerSaves(shown, record, (args) => {
                saves.push(args);
                record[field.name] = sentValue(args, field.name) ?? value;
                if (saves.length > 1) record[second.name] = sentValue(args, second.name) ?? typedLater;
            }, () => (saves.length === 1 ? held : Promise.resolve()));
            fireEvent.click(saveButton());
            await waitFor(() => expect(saves.length || screen.queryByRole('dialog') !== null, found.name).toBeTruthy());
            confirm();
            await waitFor(() => expect(saves.length, found.name).toBe(1));
            // A form that cannot keep it takes no typing while the save is under way, and shows so.
            if (second.readOnly) {
                expect(second.closest('form')?.getAttribute('aria-busy'), found.name).toBe('true');
                release();
                await replied();
                return;
            }
            // Typed while the save is under way.
            fireEvent.input(second, { target: { value: typedLater } });
            release();
            await replied();
            // A form that closes once saved stays open over what was typed since the press, as every other form does.
            expect(screen.queryByRole('dialog'), found.name).toBeNull();
            expect(formOf(), `${found.name}: formulář zůstane otevřený`).not.toBeNull();
            expect(fieldOf(second.name)?.value, `${found.name}: ${second.name} napsané během ukládání`).toBe(typedLater);
            expect(hasUnsaved(), `${found.name}: neuloženo`).toBe(true);
            if (second !== field) expect(fieldOf(field.name)?.value, `${found.name}: ${field.name}`).toBe(value);
            for (const name of asStored) expect(fieldOf(name)?.value, `${found.name}: ${name}`).toBe(String(record[name] ?? ''));
            const stored = { ...record };
            fireEvent.click(saveButton());
            await replied();
            confirm();
            await replied();
            expect(saves.length, `${found.name}: druhé uložení neodešlo: ${formOf()?.textContent}`).toBe(2);
            // It compares with the record as the first save stored it.
            for (const name of [field.name, ...asStored]) {
                const read = readValue(saves[1], name);
                if (read !== undefined) expect(plain(read), `${found.name}: přečteno ${name}`).toBe(plain(stored[name]));
            }
            expect(plain(record[second.name]), `${found.name}: uloženo ${second.name}`).toBe(plain(typedLater));
            if (second !== field) expect(plain(record[field.name]), `${found.name}: uloženo ${field.name}`).toBe(plain(stored[field.name]));
            if (formOf()) expect(hasUnsaved(), `${found.name}: uloženo vše`).toBe(false);
        });

        it.each(forms.flatMap(([name, found]) => (['save', 'reads after it'] as const).map((late) => [name, late, found] as const)))(
            'after the save of „%s“ leaves a panel that the person opened before the answer of the %s came as it is', async (_, late, found) => {
            const shown = await fresh(area);
            await enter(shown.root, found.place);
            const record = (await openFirst(shown, found))!;
            expect(record, found.name).toBeTruthy();
            const [field, value] = typedIn(formOf()!, record)!;
            let release = () => {};
            const held = new Promise<void>((done) => { release = done; });
            let saving = false;
            for (const [command, read] of Object.entries(shown.stored.reads))
                answer(command, async (args) => {
                    // What the form reads before its save answers at once.
                    if (saving && late === 'reads after it') await held;
                    return read(args);
                });
            let saved = '';
            answerSaves(shown, record, (_args, command) => { saving = true; saved = command; }, () => (late === 'save' ? held : Promise.resolve()));
            fireEvent.input(field, { target: { value } });
            await waitFor(() => expect(field.value).toBe(value));
            const first = identity();
            fireEvent.click(saveButton());
            await waitFor(() => expect(saving || screen.queryByRole('dialog') !== null, found.name).toBe(true));
            confirm();
            await waitFor(() => expect(saving, found.name).toBe(true));
            if (late === 'reads after it') await replied(saved);
            // The second row opens before the answer comes; what the first form held unsaved is let go when asked.
            await openRow(rowsOf(listsOf(shown.root)[found.list]!)[1]!);
            await waitFor(() => expect(identity() !== first || screen.queryByRole('dialog') !== null, found.name).toBe(true));
            const asked = screen.queryByRole('dialog');
            if (asked) fireEvent.click(within(asked).getAllByRole('button')[0]!);
            await waitFor(() => expect(panel() && formOf() && identity() !== first, `${found.name}: ${identity()}`).toBeTruthy());
            const opened = identity();
            release();
            await replied();
            expect(JSON.parse(identity()), found.name).toEqual(JSON.parse(opened));
        });
    });
}
