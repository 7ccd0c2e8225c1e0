import { useEffect, useRef, useState } from 'preact/hooks';
import type { ClinicalCard } from '../../session/areas';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { parseDate, today } from '../../common/dates';
import { ask } from '../../common/question';
import { devicePlaceholders, type Device } from './devices';
import './catalogues.css';

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

/// The diagnosis handed to a device: today's visit's main one, else the first standing one.
export function launchDiagnosis(card: ClinicalCard): string {
    const now = today();
    // A visit's date comes as the card shows it (d.m.yyyy), not as today's ISO date.
    const on = (date: string) => { const day = parseDate(date.trim().split(' ')[0] ?? ''); return day.ok && day.value === now; };
    const visit = card.visits.find((each) => on(each.date) && each.primaryDiagnosis.trim());
    return (visit?.primaryDiagnosis ?? card.permanentDiagnoses[0]?.codeMkn10 ?? '').trim();
}

/// The whole command line, each argument on a line of its own, as the program will get it.
export function commandQuestion(command: Reply<'get_medical_device_command'>): string {
    const lines = [
        `Přístroj „${command.deviceName}“ se na této stanici s tímto příkazem ještě nespouštěl. Spustí se:`,
        '',
        `Program: ${command.program}`,
        ...command.arguments.map((argument, index) => `Argument ${index + 1}: ${argument}`),
    ];
    if (command.workingDir) lines.push(`Spustit v: ${command.workingDir}`);
    const used = devicePlaceholders.filter(([mark]) => command.parameters.includes(mark) || command.parameters.includes(mark.toLowerCase()));
    if (used.length) lines.push('', `Značky se nahradí údaji pacienta: ${used.map(([mark, meaning]) => `${mark} ${meaning}`).join(', ')}.`);
    lines.push('', 'Spustit jej? Stanice si odpověď zapamatuje pro přesně tento příkaz; změněný se zeptá znovu.');
    return lines.join('\n');
}

/// "Přístroje" on the patient's banner: starts a device's program on this computer for this patient, only on a click.
export function DeviceLaunch(props: { card: ClinicalCard }) {
    const [open, setOpen] = useState(false);
    const [list, setList] = useState<Device[] | null>(null);
    const [diagnosis, setDiagnosis] = useState('');
    const [error, setError] = useState('');
    const [done, setDone] = useState('');
    const [busy, setBusy] = useState(false);
    const diagnosisField = useRef<HTMLInputElement>(null);
    // Opened from the keyboard, the choice goes on from the keyboard.
    useEffect(() => { if (open) diagnosisField.current?.focus(); }, [open]);
    const show = () => {
        setOpen(!open);
        if (open) return;
        setError('');
        setDone('');
        setDiagnosis(launchDiagnosis(props.card));
        setList(null);
        invoke('get_medical_devices').then(setList, (failure) => { setList([]); setError(errorText(failure)); });
    };
    const launch = async (device: Device) => {
        if (busy) return;
        setBusy(true);
        setError('');
        setDone('');
        const patient = props.card.anamnesis;
        try {
            // The catalogue comes from the shared database: what this station has not started before is shown first.
            const command = await invoke('get_medical_device_command', { deviceId: device.id });
            if (!command.confirmed) {
                if (!(await ask(commandQuestion(command), { yes: 'Spustit a zapamatovat', no: 'Nespouštět' }))) {
                    setDone('Přístroj nebyl spuštěn.');
                    return;
                }
                await invoke('confirm_medical_device_command', { deviceId: device.id, program: command.program, parameters: command.parameters });
            }
            const result = await invoke('launch_medical_device', {
                input: { deviceId: device.id, firstName: text(patient.firstName), lastName: text(patient.lastName),
                    birthNumber: text(patient.birthNumber), insuranceCode: text(patient.insuranceCode), diagnosis: diagnosis.trim() },
            });
            setDone(result.message);
        } catch (failure) {
            setError(errorText(failure));
        } finally {
            setBusy(false);
        }
    };
    return (
        <div class="device-launch">
            <button type="button" class="quiet" id="device-launch" aria-expanded={open} onClick={show}>Přístroje ▾</button>
            {open && (
                <div class="device-popup" id="device-launch-popup" role="dialog" aria-label="Spustit přístroj"
                    onKeyDown={(event) => { if (event.key === 'Escape') { event.stopPropagation(); setOpen(false); } }}>
                    <label for="device-diagnosis">Diagnóza pro přístroj</label>
                    <input id="device-diagnosis" ref={diagnosisField} value={diagnosis} onInput={(event) => setDiagnosis(event.currentTarget.value)} />
                    {list === null && <p class="list-state">Načítám…</p>}
                    {list && list.length === 0 && !error && <p class="list-state">Žádné přístroje. Přidejte je v Katalogy ambulance → Přístroje.</p>}
                    {list?.map((device) => (
                        <button type="button" class="device-choice" data-device={device.id} disabled={busy} onClick={() => void launch(device)}>
                            Spustit {device.name}
                        </button>
                    ))}
                    {error && <p class="error" role="alert">{error}</p>}
                    {done && <p class="note" id="device-launched">{done}</p>}
                </div>
            )}
        </div>
    );
}
