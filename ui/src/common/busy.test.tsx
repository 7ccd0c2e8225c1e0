import { render, screen } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { BusyMark } from './busy';

describe('a busy mark', () => {
    it('counts the seconds from the start, its ring standing still through the first and turning after it', async () => {
        vi.useFakeTimers();
        try {
            render(<BusyMark busy startedAt={Date.now()} label="Počítám" />);
            const ring = () => screen.getByRole('status').querySelector('.spinner')!;
            expect(screen.getByRole('status').textContent).toBe('Počítám… 0 s');
            expect(ring().classList.contains('turning')).toBe(false);
            await vi.advanceTimersByTimeAsync(1000);
            expect(screen.getByRole('status').textContent).toBe('Počítám… 1 s');
            expect(ring().classList.contains('turning')).toBe(true);
        } finally {
            vi.useRealTimers();
        }
    });
});
