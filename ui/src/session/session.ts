import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { Reply } from '../common/bridge';

/// The whole login reply: role, rights, workplaces and the chosen workplace, kept for every screen.
export type Session = Reply<'login_user'>;

export const SessionContext = createContext<Session | null>(null);

export function useSession(): Session {
    const session = useContext(SessionContext);
    if (!session) throw new Error('no session');
    return session;
}

/// The same test as the program's own.
export function isAdmin(session: Session): boolean {
    return ['admin', 'spravce', 'správce', 'administrátor'].includes(session.role.trim().toLowerCase());
}

export type Level = '0' | 'R' | 'W';

/// A right's level in the rights text: lines "label:level"; an empty text grants every right, a right that the text
/// does not name is not granted, and a label without a level grants it whole.
export function rightLevel(rights: string, label: string): Level {
    if (!rights.trim()) return 'W';
    const wanted = label.trim().toLowerCase();
    for (const raw of rights.split('\n')) {
        const line = raw.replace(/\r$/, '').trim();
        const colon = line.lastIndexOf(':');
        const name = (colon < 0 ? line : line.slice(0, colon)).trim().toLowerCase();
        if (name !== wanted) continue;
        const level = colon < 0 ? 'W' : line.slice(colon + 1).trim().toUpperCase();
        return level === 'W' || level === 'R' ? level : '0';
    }
    return '0';
}
