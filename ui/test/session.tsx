import type { ComponentChildren } from 'preact';
import { areas } from '../src/app/areas';
import { AreaTableContext } from '../src/session/areas';
import { SessionContext, type Session } from '../src/session/session';
import { QuestionBox } from '../src/common/question';

/// A login reply as the program gives it, for a screen's tests.
export function session(changes: Partial<Session> = {}): Session {
    return {
        userId: 1, username: 'talvoran', fullName: 'Správce systému', role: 'Správce', workplaceId: 1, workplaceName: 'Ambulance',
        icz: '12345000', icp: '12345001', specialtyCode: '001', department: 'Ambulance (odbornost 001)',
        availableWorkplaces: [], defaultCardType: 'Ortoped', horniZalozka: '', dolniZalozka: '', rychlaSestava: '', prava: '',
        mustChangePassword: false, ...changes,
    };
}

/// The screen under a login, with the page's question box.
export function LoggedIn(props: { as?: Session; children: ComponentChildren }) {
    return (
        <SessionContext.Provider value={props.as ?? session()}>
            <AreaTableContext.Provider value={areas}>
                {props.children}
                <QuestionBox />
            </AreaTableContext.Provider>
        </SessionContext.Provider>
    );
}
