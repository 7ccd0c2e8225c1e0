#pragma once

#include "platform/window.h"

namespace talvoran::printing {

/// The displayed page on the default printer, A4 portrait without margins; waits at most 25 seconds.
void print_displayed_page(platform::Window& window);

}  // namespace talvoran::printing
