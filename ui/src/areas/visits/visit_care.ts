import type { ClinicalCard } from '../../session/areas';
import { counted, nouns } from '../../common/plural';

export type VisitRow = ClinicalCard['visits'][number];

/// Whether any care of the visit was already billed to an insurer.
export function billedIn(card: ClinicalCard, visitId: number): boolean {
    return [...card.procedures, ...card.zulpItems].some((item) => item.visitId === visitId && item.billingStatus === 'U');
}

/// What another workstation's deletion of the visit left to the patient: of the care this station knew under the visit,
/// what the card read now holds outside any visit. Said only where there is some, for a visit without care left none.
export function careLeftBy(before: ClinicalCard, now: ClinicalCard, visitId: number): string {
    const left = (was: { id: number; visitId: number }[], is: { id: number; visitId: number }[]) =>
        was.filter((item) => item.visitId === visitId && is.some((stored) => stored.id === item.id && !stored.visitId)).length;
    const procedures = left(before.procedures, now.procedures);
    const materials = left(before.zulpItems, now.zulpItems);
    if (!procedures && !materials) return '';
    const what = [procedures && counted(procedures, nouns.procedure), materials && counted(materials, nouns.materialItem)].filter(Boolean).join(' a ');
    return `její péče (${what}) zůstala pacientovi jako péče mimo návštěvu v záložce Výkony a materiál.`;
}
