import { render, screen } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { cardOf, Doctor } from '../../../test/card';
import { showDiagnoses, showDiagnosis } from '../../common/code_words';
import { DocumentLines } from '../billing/document_lines';
import { StandingDiagnoses } from './standing_diagnoses';
import { Visits } from './visits';

describe('a diagnosis code', () => {
    it.each([['J069', 'J06.9'], ['j069', 'J06.9'], ['J06.9', 'J06.9'], ['I10', 'I10'], ['Z2710', 'Z27.10'], ['', '']])('%s reads as %s', (stored, shown) =>
        expect(showDiagnosis(stored)).toBe(shown));

    it('reads with its dot in every code of a list', () => expect(showDiagnoses('J069, I10; R05 E780')).toBe('J06.9, I10; R05 E78.0'));

    it('reads one way in the visits and the standing diagnoses, however it was stored', () => {
        const card = cardOf({
            visits: [{ id: 1, workplaceId: 1, workplaceName: 'Ordinace', date: '28.12.2026', time: '08:30', primaryDiagnosis: 'J069', secondaryDiagnoses: 'R05, E780',
                dekurz: '', procedures: [], zulpItems: [] } as never],
            permanentDiagnoses: [{ id: 4, codeMkn10: 'I109', name: 'Hypertenze', isMain: true } as never],
        });
        const { unmount } = render(<Doctor><Visits card={card} reload={async () => {}} closeCard={() => {}} readOnly /></Doctor>);
        expect(screen.getByText('J06.9, R05, E78.0')).toBeTruthy();
        unmount();
        render(<Doctor><StandingDiagnoses card={card} reload={async () => {}} closeCard={() => {}} readOnly /></Doctor>);
        expect(screen.getByText('I10.9')).toBeTruthy();
    });

    it("reads with its dot on a batch document's lines", () => {
        render(<DocumentLines document={{ documentNumber: 1, secondaryDiagnoses: ['R05', 'E780'],
            procedures: [{ id: 5, date: '2026-12-01', code: '09513', name: 'Kontrola', count: 1, points: 150, diagnosis: 'J069' }],
            zulpItems: [], transportRows: [], registrationRows: [] } as never} />);
        expect(screen.getByText('J06.9')).toBeTruthy();
        expect(screen.getByText('Vedlejší diagnózy: R05, E78.0')).toBeTruthy();
    });
});
