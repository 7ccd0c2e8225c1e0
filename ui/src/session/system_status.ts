import type { Reply } from '../common/bridge';

type SystemStatus = Reply<'get_system_status'>;

// What the program last said of its connection. A screen that shows the connection draws it at once and asks anew
// behind it, as the database's totals take the server a while to count.
let last: SystemStatus | null = null;

export const lastStatus = () => last;
export const keepStatus = (status: SystemStatus | null) => {
    last = status;
};
