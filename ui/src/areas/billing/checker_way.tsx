import { openArea } from '../../common/app_events';
import { refusalKind } from '../../common/bridge';
import { isAdmin, useSession } from '../../session/session';

/// The checker's refusal when it is not installed names the codebook screen: beside it, who loads the checker and the
/// way there. Only administrators see that screen's update.
export function CheckerWay(props: { refused: unknown }) {
    const session = useSession();
    if (refusalKind(props.refused) !== 'missingHere') return null;
    if (!isAdmin(session))
        return (
            <p class="note" id="checker-way">
                Kontrolní program pojišťovny přichází s číselníky a ty načítá administrátor programu: požádejte jej o aktualizaci číselníků.
            </p>
        );
    return (
        <p class="note" id="checker-way">
            Kontrolní program pojišťovny přichází s číselníky: načtěte je v části Správa → Číselníky tlačítkem Aktualizovat číselníky.{' '}
            <button type="button" class="quiet" id="open-codebooks" onClick={() => openArea('codebooks')}>Otevřít číselníky</button>
        </p>
    );
}
