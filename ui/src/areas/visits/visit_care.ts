import type { ClinicalCard } from '../../session/areas';

export type VisitRow = ClinicalCard['visits'][number];

/// Whether any care of the visit was already billed to an insurer.
export function billedIn(card: ClinicalCard, visitId: number): boolean {
    return [...card.procedures, ...card.zulpItems].some((item) => item.visitId === visitId && item.billingStatus === 'U');
}
