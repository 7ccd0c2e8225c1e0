#pragma once

#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/process.h"

namespace talvoran::test {

/// A web server on 127.0.0.1 that serves a folder, in a process of its own. Below "/cut/" it sends only half of
/// each file and hangs up. With TLS its certificate, made for the test, is in `certificate()`.
class CodebookPeer {
public:
    CodebookPeer(const fs::path& folder, bool tls);
    ~CodebookPeer();

    std::string url(std::string_view path = "") const;
    const fs::path& certificate() const { return certificate_; }
    /// The paths asked for, in order.
    std::vector<std::string> requests() const;

private:
    platform::TemporaryFolder work_{"codebook-peer-"};
    fs::path certificate_;
    std::unique_ptr<platform::Process> process_;
    std::string base_;
};

}  // namespace talvoran::test
