import { openArea } from '../../common/app_events';
import { refusalKind } from '../../common/bridge';
import { isAdmin, useSession } from '../../session/session';

/// The agency's refusal of a doctor whose mode is off names a place that these screens call otherwise: beside it, the
/// way there. Only an administrator switches the mode; a doctor sees it read-only in "Osobní nastavení".
export function AgencyModeWay(props: { refused: unknown }) {
    const session = useSession();
    if (refusalKind(props.refused) !== 'serviceOff') return null;
    if (isAdmin(session))
        return (
            <p class="note" id="agency-mode-way">
                Režim SÚKL se přepíná v účtu lékaře v části Správa → Uživatelé.{' '}
                <button type="button" class="quiet" id="open-doctor-account" onClick={() => openArea('users', session.username)}>Otevřít účet {session.username}</button>
            </p>
        );
    return (
        <p class="note" id="agency-mode-way">
            Režim SÚKL vašeho účtu přepne administrátor programu v části Správa → Uživatelé; v Osobním nastavení jej vidíte jen pro čtení.
        </p>
    );
}
