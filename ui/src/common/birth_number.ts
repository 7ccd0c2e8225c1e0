// A Czech birth number read as the registry writes it: yymmdd/xxx(x), month +50 for women, +20 (or +70) from 2004
// when a day's series ran out, a check digit on ten-digit numbers.

export interface BirthNumber {
    /// The digits without the slash.
    digits: string;
    birthDate: string;
    sex: 'M' | 'Ž';
}

export type BirthNumberReading = { ok: true; number: BirthNumber } | { ok: false; warning: string };

export function readBirthNumber(typed: string): BirthNumberReading {
    const text = typed.trim();
    if (!/^\d{6}\/?\d{3,4}$/.test(text)) return { ok: false, warning: 'Rodné číslo má tvar RRMMDD/XXXX (9 nebo 10 číslic).' };
    const digits = text.replace('/', '');
    const yy = Number(digits.slice(0, 2));
    let month = Number(digits.slice(2, 4));
    const day = Number(digits.slice(4, 6));
    let year: number;
    if (digits.length === 9) {
        if (yy > 53) return { ok: false, warning: 'Devítimístné rodné číslo mohlo být přiděleno jen do roku 1953.' };
        year = 1900 + yy;
    } else {
        year = yy >= 54 ? 1900 + yy : 2000 + yy;
        if (year > new Date().getFullYear()) year -= 100;
        const whole = BigInt(digits);
        const rest = Number(BigInt(digits.slice(0, 9)) % 11n) % 10;
        if (whole % 11n !== 0n && Number(digits[9]) !== rest)
            return { ok: false, warning: 'Kontrolní číslice rodného čísla nesouhlasí.' };
    }
    let sex: 'M' | 'Ž' = 'M';
    if (month > 50) {
        sex = 'Ž';
        month -= 50;
    }
    if (month > 20) {
        if (year < 2004) return { ok: false, warning: 'Měsíc zvýšený o 20 se v rodném čísle používá až od roku 2004.' };
        month -= 20;
    }
    const date = new Date(year, month - 1, day);
    if (month < 1 || month > 12 || date.getMonth() !== month - 1 || date.getDate() !== day)
        return { ok: false, warning: 'Datum narození v rodném čísle neexistuje.' };
    const pad = (n: number) => String(n).padStart(2, '0');
    return { ok: true, number: { digits, birthDate: `${year}-${pad(month)}-${pad(day)}`, sex } };
}
