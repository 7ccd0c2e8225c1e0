#pragma once

namespace talvoran::shell {

/// Runs the program until its window closes, and gives its exit status. A failed start is thrown.
int run_app(int argc, char** argv);

}  // namespace talvoran::shell
