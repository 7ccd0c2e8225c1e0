// Birth numbers for the tests: each valid one with the birth date and sex that it encodes.
export const birthNumberCases = {
    valid: [
        ['800101/0006', '1980-01-01', 'M'],
        ['8551010006', '1985-01-01', 'Ž'],
        ['045215/0006', '2004-02-15', 'Ž'],
        ['047210/0013', '2004-02-10', 'Ž'],
        ['042210/0019', '2004-02-10', 'M'],
        ['530101/123', '1953-01-01', 'M'],
    ] as [string, string, 'M' | 'Ž'][],
    // Too short, an impossible month, letters, a wrong check digit, +20 before 2004, nine digits after 1953, 30 February.
    invalid: ['123', '801332/1234', 'abcdefghij', '800101/0009', '802101/0008', '540101/123', '800230/0009'],
};
