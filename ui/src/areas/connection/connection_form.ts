import type { Args, Reply } from '../../common/bridge';
import type { Errors, Field, Values } from '../../common/form';

export type DbConfig = Reply<'get_db_config'>;
export type DbConfigInput = Args<'save_db_config'>['config'];

/// The same hosts as the program's own test of "this computer".
export function isLocalHost(host: string): boolean {
    const name = host.trim().toLowerCase();
    return name === '' || name === 'localhost' || name === '127.0.0.1' || name === '::1' || name === '[::1]';
}

/// A password typed here is needed when the server or the account changes: the stored one belongs to the old pair.
export function passwordNeeded(stored: DbConfig, values: Values): boolean {
    const changed = (key: 'host' | 'username') => String(values[key] ?? '').trim() !== stored[key].trim();
    return (changed('host') || changed('username')) && !String(values.password ?? '');
}

/// The checks that an empty field cannot make for itself.
export function configErrors(stored: DbConfig, values: Values): Errors {
    return passwordNeeded(stored, values) ? { password: 'Při změně serveru nebo uživatele zadejte heslo.' } : {};
}

export function configFields(stored: DbConfig): Field[] {
    return [
        { key: 'host', column: null, label: 'Server (host)', hint: 'Prázdné = localhost' },
        { key: 'port', column: null, label: 'Port', kind: 'whole', min: 0, max: 65535, hint: '0 = 3306' },
        { key: 'database', column: null, label: 'Databáze', hint: 'Prázdné = talvoranais' },
        { key: 'username', column: null, label: 'Uživatel databáze', hint: 'Prázdné = talvoran' },
        {
            key: 'password', column: null, label: 'Heslo', kind: 'password',
            hint: stored.passwordSet ? 'Heslo je uloženo; prázdné pole je ponechá.' : 'Heslo není uloženo.',
        },
        { key: 'configPath', label: 'Konfigurační soubor', readOnly: true, wide: true },
    ];
}

/// The whole configuration goes back: the profiles as they stand, the typed fields over the stored ones.
export function configInput(stored: DbConfig, read: Values, profiles: DbConfig['profiles']): DbConfigInput {
    return {
        host: String(read.host ?? ''),
        port: typeof read.port === 'number' ? read.port : Number(read.port || 0),
        database: String(read.database ?? ''),
        username: String(read.username ?? ''),
        password: String(read.password ?? ''),
        configPath: stored.configPath,
        profiles: profiles.map((profile) => ({ label: profile.label, database: profile.database })),
    };
}
