import { fireEvent, screen, waitFor } from '@testing-library/preact';
import { expect } from 'vitest';
import { answer, refusal, replied, sent } from './program';

/// A screen with a list and, beside it, the form of one of its rows, whose save another workstation's change refuses.
export interface ListBesideForm {
    /// The list's command and its reply over the rows stored now.
    list: string;
    reply: (stored: Record<string, unknown>) => unknown;
    /// Other commands that answer over the same row, such as its detail.
    alsoReplying?: Record<string, (stored: Record<string, unknown>) => unknown>;
    /// The row as the form opens it, and what another workstation stores over it meanwhile: the field that the person
    /// types too, and one that the person leaves alone.
    row: Record<string, unknown>;
    elsewhere: Record<string, unknown>;
    show: () => unknown;
    open: () => Promise<unknown>;
    /// The field that the person types into, and what.
    field: () => HTMLInputElement;
    typed: string;
    save: string;
    command: string;
    refusal: string;
    /// The fields that the refusal names, each with what is stored now.
    fields?: Parameters<typeof refusal>[2];
    /// The reply of a save that goes through.
    saved: (args: Record<string, unknown>) => unknown;
    /// Where the list stands, and what it shows of the other workstation's row.
    listed: () => HTMLElement;
    shows: string;
    /// From a save's arguments: the field that the person left alone, as sent to be stored.
    untouched: (args: Record<string, unknown>) => unknown;
    untouchedNow: unknown;
    /// The program keeps what is stored in the field left alone: the page sends it as it read it.
    keptByProgram?: boolean;
}

/// After the refusal the list shows the row as stored without being opened again; the form keeps what was typed; and
/// saving again sends the field left alone as read beside what was read, for the program to keep the other
/// workstation's value, or (a save still laid over a fresh read here) that value as it is stored.
export async function refusedBesideList(screenCase: ListBesideForm) {
    let stored = screenCase.row;
    answer(screenCase.list, () => screenCase.reply(stored));
    for (const [command, reply] of Object.entries(screenCase.alsoReplying ?? {})) answer(command, () => reply(stored));
    screenCase.show();
    await screenCase.open();
    fireEvent.input(screenCase.field(), { target: { value: screenCase.typed } });
    stored = { ...screenCase.row, ...screenCase.elsewhere };
    answer(screenCase.command, () => { throw refusal(screenCase.refusal, 'changedElsewhere', screenCase.fields); });
    fireEvent.click(screen.getByRole('button', { name: screenCase.save }));
    await waitFor(() => expect(screen.getAllByRole('alert').some((alert) => alert.textContent?.includes(screenCase.refusal))).toBe(true));
    await waitFor(() => expect(screenCase.listed().textContent).toContain(screenCase.shows));
    expect(screenCase.field().value).toBe(screenCase.typed);
    const saves = () => sent.filter((call) => call.command === screenCase.command);
    answer(screenCase.command, screenCase.saved);
    fireEvent.click(screen.getByRole('button', { name: screenCase.save }));
    await waitFor(() => expect(saves()).toHaveLength(2));
    const again = saves()[1]!.args;
    if (screenCase.keptByProgram) {
        expect(screenCase.untouched(again)).toEqual(screenCase.untouched({ ...again, input: again.read, item: again.read }));
        expect(screenCase.untouched(again)).not.toEqual(screenCase.untouchedNow);
    } else expect(screenCase.untouched(again)).toEqual(screenCase.untouchedNow);
    await replied();
}
