#pragma once

#include <cstdint>
#include <string>

#include "platform/process.h"
#include "support/loopback.h"

namespace talvoran::test {

/// An FTP server on 127.0.0.1 with one writable account, serving `folder`; stopped with its scope.
class FtpPeer {
public:
    FtpPeer(const fs::path& folder, const std::string& user, const std::string& password);

    std::uint16_t port() const { return port_; }

private:
    std::uint16_t port_ = free_port();
    platform::Process process_;
};

}  // namespace talvoran::test
