import { useState } from 'preact/hooks';
import { errorText, invoke, type Reply } from '../../common/bridge';
import type { Values } from '../../common/form';
import type { Catalogue } from './catalogue_table';

export type Device = Reply<'get_medical_devices'>[number];

export const devicePlaceholders: [string, string][] = [
    ['<JME>', 'jméno'], ['<PRI>', 'příjmení'], ['<RC>', 'rodné číslo bez lomítka'], ['<RC11>', 'rodné číslo s lomítkem'],
    ['<POJ>', 'kód pojišťovny'], ['<DG>', 'diagnóza'],
];

export const nameMissing = 'Zadejte název přístroje (např. Ultrazvuk, EKG, Spirometr...).';
export const pathMissing = 'Zadejte úplnou cestu k ovládacímu programu přístroje.';

/// The program's and the folder's dialogs: a choice fills the field, a cancel keeps it.
function PathPickers(props: { values: Values; setMany: (changes: Values) => void; readOnly: boolean }) {
    const [busy, setBusy] = useState(false);
    const [error, setError] = useState('');
    if (props.readOnly) return null;
    const pick = async (which: 'programPath' | 'workingDir') => {
        if (busy) return;
        setBusy(true);
        setError('');
        try {
            const current = String(props.values[which] ?? '').trim() || undefined;
            const chosen = which === 'programPath'
                ? await invoke('pick_medical_device_exe', { initialPath: current })
                : await invoke('pick_medical_device_dir', { initialDir: current ?? (String(props.values.programPath ?? '').trim() || undefined) });
            if (chosen) props.setMany({ [which]: chosen });
        } catch (failure) {
            setError(errorText(failure));
        } finally {
            setBusy(false);
        }
    };
    return (
        <div class="cell wide">
            <div class="actions">
                <button type="button" id="pick-device-program" disabled={busy} onClick={() => void pick('programPath')}>Vybrat program…</button>
                <button type="button" id="pick-device-folder" disabled={busy} onClick={() => void pick('workingDir')}>Vybrat složku „Spustit v“…</button>
            </div>
            {error && <p class="error" role="alert">{error}</p>}
        </div>
    );
}

/// The device as its save takes it.
const deviceItem = (row: Device) => ({
    id: row.id, name: row.name, programPath: row.programPath, workingDir: row.workingDir, parameters: row.parameters, encoding: row.encoding, notes: row.notes,
});

export const devices: Catalogue<Device> = {
    id: 'devices',
    title: 'Zdravotnické přístroje',
    noun: 'přístroj',
    load: () => invoke('get_medical_devices'),
    columns: [
        { key: 'name', label: 'Přístroj', width: '1.5fr', value: (row) => row.name },
        { key: 'programPath', label: 'Program', width: '2.5fr', value: (row) => row.programPath },
        { key: 'parameters', label: 'Parametry', width: '1.5fr', value: (row) => row.parameters },
        { key: 'encoding', label: 'Kódování', width: '80px', value: (row) => row.encoding },
    ],
    rowKey: (row) => row.id,
    empty: 'Žádné přístroje. Prázdný číselník se při příštím načtení doplní z exportu přístrojů starého programu, je-li k dispozici.',
    fields: () => [
        { key: 'name', column: 'pristroje.nazev', label: 'Název přístroje', wide: true },
        { key: 'programPath', column: 'pristroje.cesta', label: 'Ovládací program (úplná cesta)', wide: true },
        { key: 'workingDir', column: 'pristroje.spustit_v', label: 'Spustit v (složka)', wide: true, hint: 'Prázdné: složka programu.' },
        { key: 'parameters', column: 'pristroje.parametry', label: 'Parametry', wide: true,
            hint: `Za značky se dosadí údaje pacienta: ${devicePlaceholders.map(([mark, meaning]) => `${mark} ${meaning}`).join(', ')} (i malými písmeny).` },
        { key: 'encoding', label: 'Kódování', kind: 'select', options: [['UTF-8', 'UTF-8'], ['CP1250', 'CP1250'], ['CP852', 'CP852']] },
        { key: 'notes', column: 'pristroje.poznamky', label: 'Poznámka', kind: 'area' },
    ],
    blank: { id: 0, name: '', programPath: '', workingDir: '', parameters: '', encoding: 'UTF-8', notes: '' },
    check: (row): Record<string, string> | null => {
        if (!row.name.trim()) return { name: nameMissing };
        if (!row.programPath.trim()) return { programPath: pathMissing };
        return null;
    },
    save: (row, _stored, _rows, read) => invoke('save_medical_device', { item: deviceItem(row), read: read ? deviceItem(read) : undefined }),
    remove: (row) => invoke('delete_medical_device', { id: row.id, read: deviceItem(row) }),
    describe: (row) => `přístroj ${row.name}`,
    extra: (props) => <PathPickers {...props} />,
    extraAfter: true,
};
