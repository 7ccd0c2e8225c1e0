import '../../common/settings_screen.css';
import { useEffect, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { useSession } from '../../session/session';
import { errorText, invoke } from '../../common/bridge';
import { ErrorLine } from '../../common/form';
import { AccountForm } from './account_form';
import type { AccountRow } from './account_input';
import { useCardTabs, useWorkplaces } from './users';
import './users.css';
import { useReadAgainAfterRefusal } from '../../common/fresh_row';

/// Every person's own account: name, contacts, the card's defaults, password, quick report, and the passwords and
/// certificates of their own service accounts.
export function PersonalSettings(_props: MenuAreaProps) {
    const session = useSession();
    const [row, setRow] = useState<AccountRow | null>(null);
    const [error, setError] = useState('');
    const workplaces = useWorkplaces();
    const cardTabs = useCardTabs();
    const load = async () => {
        try {
            const rows = await invoke('get_app_users_access', { actorUsername: session.username });
            const own = rows.find((candidate) => candidate.id === session.userId);
            if (!own) throw 'Vlastní účet se nepodařilo načíst.';
            setRow(own);
        } catch (failure) {
            setError(errorText(failure));
        }
    };
    useEffect(() => void load(), []);
    useReadAgainAfterRefusal(load);
    return (
        <section class="panel admin-screen personal" id="personal-settings">
            <h1>Osobní nastavení</h1>
            <ErrorLine text={error} />
            {!row && !error && <p class="list-state">Načítám…</p>}
            {row && (
                <>
                    <p class="muted">Login, roli, pracoviště, režimy a kódy služeb mění správce programu.</p>
                    <AccountForm row={row} rows={[row]} workplaces={workplaces} cardTabs={cardTabs} personal onSaved={load} />
                </>
            )}
        </section>
    );
}
