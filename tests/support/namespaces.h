#pragma once

#include <string>
#include <vector>

namespace talvoran::test {

/// How `unshare` gives a program a mount and a network namespace of its own on this computer: the arguments that go
/// before the program, or, where it cannot (a container that refuses namespaces), why not.
struct NamespaceEntry {
    std::vector<std::string> arguments;
    std::string why_not;
};

/// Found once. The superuser needs no user namespace, which a chroot refuses; where the root of a chroot is no mount
/// point its propagation cannot be made private, so it stays as it is, provided that no mount here propagates to
/// the rest of the system.
const NamespaceEntry& own_mount_and_network();

}  // namespace talvoran::test
