/*
 * Finds by trial which unshare options give a program mount and network namespaces of its own
 * here, or the reason why none do.
 */
#include "support/namespaces.h"

#include <unistd.h>

#include "core/text.h"
#include "platform/files.h"
#include "platform/process.h"

namespace talvoran::test {
namespace {

NamespaceEntry find_entry() {
    std::vector<std::string> arguments{"--mount", "--net"};
    // Without root, the other namespaces can be made only inside a user namespace, where the
    // caller is mapped to root.
    if (geteuid() != 0) arguments.insert(arguments.begin(), {"--user", "--map-root-user"});
    const auto tried = [](std::vector<std::string> entry) {
        entry.push_back("true");
        return platform::run_process({.path = "unshare", .arguments = entry});
    };
    auto outcome = tried(arguments);
    if (outcome.succeeded()) return {arguments, ""};
    if (outcome.errors.find("propagation") != std::string::npos) {
        // Binds over /etc would then reach every other program that shares the mount.
        if (platform::read_file("/proc/self/mountinfo").find(" shared:") != std::string::npos) {
            return {{},
                    "the root folder here is no mount point of its own, and mounts here propagate to the rest "
                    "of the system: " +
                        std::string(trim_view(outcome.errors))};
        }
        // By default unshare changes the root's mount propagation, which fails where the root is
        // no mount point; "unchanged" leaves that step out.
        arguments.insert(arguments.end(), {"--propagation", "unchanged"});
        outcome = tried(arguments);
        if (outcome.succeeded()) return {arguments, ""};
    }
    return {{}, "unshare " + join(arguments, " ") + ": " + std::string(trim_view(outcome.errors))};
}

}  // namespace

const NamespaceEntry& own_mount_and_network() {
    // The trial starts processes, so its result is kept for the rest of the run.
    static const NamespaceEntry entry = find_entry();
    return entry;
}

}  // namespace talvoran::test
