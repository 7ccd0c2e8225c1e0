#include "features/invoices/commands.h"

namespace talvoran::invoices {

void add_commands(CommandTable&) {}

}  // namespace talvoran::invoices
