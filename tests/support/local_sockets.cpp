#include "support/local_sockets.h"

#include <sys/un.h>

#include <algorithm>

#include "core/failure.h"

namespace talvoran::test {

fs::path parent_for_socket(std::string_view below) {
    // The session bus refuses a path longer than 99 characters, shorter than the system's own limit.
    constexpr std::size_t longest = std::min<std::size_t>(99, sizeof(sockaddr_un::sun_path) - 1);
    for (const fs::path& parent : {fs::temp_directory_path(), fs::path("/tmp")}) {
        if ((parent / below).string().size() <= longest) return parent;
    }
    fail("a socket's path may be at most {} characters long, and /tmp/{} is longer", longest, below);
}

}  // namespace talvoran::test
