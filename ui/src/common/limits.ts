// What a column takes, so that a form refuses beside its field what the database would refuse or cut.
import { columns, type Column } from './columns';
import { counted } from './plural';

export type { Column };

/// The most bytes of a text column; a VARCHAR or CHAR counts characters instead.
const textBytes: Record<string, number> = { tinytext: 255, text: 65_535, mediumtext: 16_777_215, longtext: 4_294_967_295 };
/// The largest value of each signed integer type.
const integerMax: Record<string, bigint> = {
    tinyint: 127n, smallint: 32_767n, mediumint: 8_388_607n, int: 2_147_483_647n, bigint: 9_223_372_036_854_775_807n,
};

const grouped = (value: bigint | number) => String(value).replace(/\B(?=(\d{3})+(?!\d))/g, '\u00a0');
const chars = ['znak', 'znaky', 'znaků'] as const;
const bytes = ['bajt', 'bajty', 'bajtů'] as const;

/// A text of more characters than `limit`, in Czech naming the limit; null when it fits.
export function lengthRefusal(text: string, limit: number): string | null {
    const length = [...text].length;
    return length > limit ? `Nejvýše ${counted(limit, chars, grouped(limit))} (zadáno ${grouped(length)}).` : null;
}

/// A text longer than the column takes, in Czech naming the limit; null when it fits.
export function textRefusal(text: string, column: Column): string | null {
    const type: string = columns[column];
    const sized = /^(?:var)?char\((\d+)\)/.exec(type);
    if (sized) return lengthRefusal(text, Number(sized[1]));
    const limit = textBytes[type];
    if (limit === undefined) return null;
    const length = new TextEncoder().encode(text).length;
    return length > limit
        ? `Text je delší, než pole pojme: nejvýše ${counted(limit, bytes, grouped(limit))}, písmeno s diakritikou zabere dva (zadáno ${grouped(length)}).`
        : null;
}

/// A number, as "-1234.5" with a point, beyond the column's range or places; null when it fits.
export function numberRefusal(plain: string, column: Column): string | null {
    const type: string = columns[column];
    const integer = /^(tinyint|smallint|mediumint|int|bigint)\b/.exec(type);
    if (!/^-?\d+(\.\d+)?$/.test(plain)) return integer ? 'Zadejte celé číslo.' : 'Zadejte číslo, desetinná místa za čárkou.';
    const unsigned = type.endsWith(' unsigned');
    const negative = plain.startsWith('-');
    const [whole, fraction = ''] = plain.replace(/^[-+]/, '').split('.');
    const decimal = /^decimal\((\d+),(\d+)\)/.exec(type);
    if (decimal) {
        const [places, digits] = [Number(decimal[2]), Number(decimal[1]) - Number(decimal[2])];
        if (unsigned && negative && /[1-9]/.test(plain)) return 'Nejméně 0.';
        if (fraction.replace(/0+$/, '').length > places)
            return places === 0 ? 'Zadejte celé číslo.' : `Nejvýše ${counted(places, ['desetinné místo', 'desetinná místa', 'desetinných míst'])}.`;
        if (whole.replace(/^0+/, '').length > digits) {
            const largest = `${digits ? grouped(BigInt('9'.repeat(digits))) : '0'}${places ? ',' + '9'.repeat(places) : ''}`;
            return negative ? `Nejméně -${largest}.` : `Nejvýše ${largest}.`;
        }
        return null;
    }
    if (!integer) return null;
    if (fraction) return 'Zadejte celé číslo.';
    const max = integerMax[integer[1]];
    const [low, high] = unsigned ? [0n, max * 2n + 1n] : [-max - 1n, max];
    const value = BigInt(plain);
    if (value < low) return `Nejméně ${low < 0n ? '-' + grouped(-low) : grouped(low)}.`;
    return value > high ? `Nejvýše ${grouped(high)}.` : null;
}

/// Whether the column holds a number rather than a text.
export const isNumberColumn = (column: Column) => /^(decimal|tinyint|smallint|mediumint|int|bigint)\b/.test(columns[column]);
