import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { accessTo, usePatientAreas, type ClinicalCard } from '../../session/areas';
import { useSession } from '../../session/session';
import { errorText, invoke, invokeLater } from '../../common/bridge';
import { useReadAgainAfterRefusal } from '../../common/fresh_row';
import { isGone } from '../../common/gone';
import { usePlace } from '../../common/notices';
import { mayLeave } from '../../common/unsaved';
import { DeviceLaunch } from '../catalogues/device_launch';
import { PatientBanner } from './patient_banner';

const patientGone = 'Pacienta mezitím smazala jiná stanice; karta ukazuje, co bylo načteno naposledy, a nic z ní se už neuloží.';

/// One patient: the banner always in view, and the card's areas as tabs under it.
export function PatientCard(props: { patientId: number; tab?: string; onClose: () => void }) {
    const session = useSession();
    const tabs = usePatientAreas();
    const [card, setCard] = useState<ClinicalCard | null>(null);
    const [loadError, setLoadError] = useState('');
    // The tab asked for, else the upper tab that the user chose in the account's settings.
    const [tab, setTab] = useState((tabs.find((area) => area.key === props.tab)
        ?? tabs.find((area) => area.title === session.horniZalozka.trim()) ?? tabs[0]!).key);

    // Only the card asked for last is shown: the opening's later part may come after a read asked since.
    const lastAsked = useRef(0);
    const load = (opening: boolean) => {
        const asking = ++lastAsked.current;
        const loaded = (read: ClinicalCard) => {
            if (asking !== lastAsked.current) return;
            setCard(read);
            setLoadError('');
        };
        const args = { patientId: props.patientId };
        // Opened on another tab, the card is drawn before its prescriptions cross, which only their own tab shows.
        const asked = opening && tab !== 'prescriptions'
            ? invokeLater('get_patient_clinical_card', ['prescriptions'], (first) => loaded({ ...first, prescriptions: null }), args)
            : invoke('get_patient_clinical_card', args);
        return asked.then(loaded,
            // A patient deleted at another workstation is told as such, without the number that a person never sees.
            (error) => {
                if (asking === lastAsked.current) setLoadError(isGone(error) ? patientGone : errorText(error));
            });
    };
    const reload = () => load(false);
    // Asked for before the frame that draws the card's frame, so that the program reads while the page draws.
    useLayoutEffect(() => void load(true), [props.patientId]);
    // The card's lists show what a refused save found stored, beside the form that keeps what was typed.
    useReadAgainAfterRefusal(reload);

    // A patient gone: the card shows what it read last, and no tab offers a new record or a save.
    const gone = loadError === patientGone;
    const area = tabs.find((each) => each.key === tab) ?? tabs[0]!;
    usePlace('tab', area.key);
    const Screen = area.screen;
    const choose = async (key: string) => {
        if (key !== tab && (await mayLeave())) setTab(key);
    };
    return (
        // The card counts as shown once its patient is loaded.
        <section class={gone ? 'card-screen record-gone' : 'card-screen'} id={card ? 'patient-card' : undefined}>
            {card ? <PatientBanner patient={card.anamnesis} onBack={props.onClose}>{!gone && <DeviceLaunch card={card} />}</PatientBanner>
                : <div class="banner"><button type="button" class="quiet" id="back-to-list" onClick={props.onClose}>← Pacienti</button></div>}
            <nav class="tabs" role="tablist" aria-label="Karta pacienta"
                onKeyDown={(event) => {
                    if (event.key !== 'ArrowRight' && event.key !== 'ArrowLeft') return;
                    const at = tabs.findIndex((each) => each.key === tab);
                    const next = tabs[(at + (event.key === 'ArrowRight' ? 1 : tabs.length - 1)) % tabs.length]!;
                    void choose(next.key).then(() => document.getElementById(`tab-${next.key}`)?.focus());
                }}>
                {tabs.map((each) => (
                    <button type="button" role="tab" aria-selected={each.key === area.key} id={`tab-${each.key}`}
                        tabIndex={each.key === area.key ? 0 : -1} onClick={() => void choose(each.key)}>{each.title}</button>
                ))}
            </nav>
            {loadError && <p class="error" role="alert">{loadError}</p>}
            {card ? <Screen card={card} reload={reload} readOnly={gone || accessTo(session, area) === 'read'} patientGone={gone} closeCard={props.onClose} />
                : !loadError && <p class="list-state">Načítám kartu…</p>}
        </section>
    );
}
