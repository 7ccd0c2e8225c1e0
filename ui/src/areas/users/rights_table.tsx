import { rightName } from '../../common/code_words';
import type { Level } from '../../session/session';
import { catalogue } from './account_fields';

const levelNames: [Level, string][] = [['0', 'Bez přístupu'], ['R', 'Čtení'], ['W', 'Zápis']];

/// The page's rights catalogue as a table of levels, one row a right.
export function RightsTable(props: { levels: Record<string, Level>; onChange: (levels: Record<string, Level>) => void }) {
    return (
        <table class="data rights">
            <thead><tr><th>Právo</th>{levelNames.map(([, name]) => <th>{name}</th>)}</tr></thead>
            <tbody>
                {catalogue.map((label, index) => (
                    <tr>
                        <td>{rightName(label)}</td>
                        {levelNames.map(([level, name]) => (
                            <td>
                                <input type="radio" name={`right-${index}`} aria-label={`${rightName(label)}: ${name}`} checked={props.levels[label] === level}
                                    onChange={() => props.onChange({ ...props.levels, [label]: level })} />
                            </td>
                        ))}
                    </tr>
                ))}
            </tbody>
        </table>
    );
}

/// Whether the levels grant every right of the catalogue, as an empty rights text does.
export const grantsEverything = (levels: Record<string, Level>) => catalogue.every((label) => levels[label] === 'W');
