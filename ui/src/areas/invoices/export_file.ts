// Saving an insurer's file exactly as the program gave its text, into the folder this workstation used last.
import { invoke } from '../../common/bridge';

const folderKey = 'talvoran.billing-export-directory';

export const lastExportFolder = () => localStorage.getItem(folderKey) ?? '';

/// Saves the invoice's text unchanged (never through a text field); `saved` false means the dialog was closed.
export async function saveExport(invoiceId: number, filename: string, content: string, useDialog: boolean) {
    const result = await invoke('save_billing_export_file', {
        input: { invoiceId, filename, content, encoding: 'CP852', targetDir: lastExportFolder() || null, useDialog },
    });
    if (result.saved && result.directory) localStorage.setItem(folderKey, result.directory);
    return result;
}
