#pragma once

// The web view remembers the last print preview's paper and orientation; every print of a page starts from A4
// portrait without header and footer. Never fails: a file that cannot be edited is left as it is.
namespace talvoran::printing {

void apply_webview_print_preview_defaults();
/// Twice, since the web view may still be writing its profile when the program starts.
void apply_print_preview_defaults_at_start();

}  // namespace talvoran::printing
