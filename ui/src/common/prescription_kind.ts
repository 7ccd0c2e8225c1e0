import type { Reply } from './bridge';

// What kind of document a prescription is: the prescriptions' forms and the prints both go by it.
export type PrescriptionRow = Reply<'save_patient_prescription'>;

export type Kind = 'recept' | 'konopi' | 'poukaz-b' | 'poukaz-o' | 'poukaz-f';

export function kindOf(docType: string): Kind {
    const type = (docType.trim() || 'Recept').toLowerCase();
    if (type.startsWith('poukaz')) return type === 'poukaz-o' ? 'poukaz-o' : type === 'poukaz-f' ? 'poukaz-f' : 'poukaz-b';
    return type.includes('konop') ? 'konopi' : 'recept';
}

export const isVoucher = (docType: string) => kindOf(docType).startsWith('poukaz');
