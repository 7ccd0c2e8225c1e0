#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/process.h"

namespace talvoran::test {

/// An FTP server on 127.0.0.1 with one writable account, serving `folder`; stopped with its scope.
class FtpPeer {
public:
    FtpPeer(const fs::path& folder, const std::string& user, const std::string& password);

    std::uint16_t port() const { return port_; }

private:
    platform::TemporaryFolder work_{"ftp-peer-"};
    std::unique_ptr<platform::Process> process_;
    std::uint16_t port_ = 0;
};

}  // namespace talvoran::test
