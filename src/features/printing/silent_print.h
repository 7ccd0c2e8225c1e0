#pragma once

#include <chrono>

#include "platform/window.h"

namespace talvoran::printing {

/// How long a print waits for the print service to name a printer: one that takes the connection and never answers
/// must not leave the person waiting for the whole print's limit.
inline constexpr std::chrono::seconds printer_limit{5};

/// The displayed page on the default printer, A4 portrait without margins; waits at most 25 seconds.
void print_displayed_page(platform::Window& window);

}  // namespace talvoran::printing
