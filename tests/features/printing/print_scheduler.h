#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "support/local_sockets.h"

namespace talvoran::test {

/// A private print scheduler on a local socket with one PDF queue, which keeps every spooled document.
class PrintScheduler {
public:
    explicit PrintScheduler(bool with_queue = true);
    ~PrintScheduler();

    /// The path of its socket, for `CUPS_SERVER`.
    const std::string& address() const { return address_; }
    static constexpr const char* queue = "pdf";
    /// Where the scheduler keeps its state, which it writes on its own.
    const fs::path& folder() const { return root_.path(); }
    /// The documents that the scheduler took, oldest first, once it has taken the expected number.
    std::vector<fs::path> spooled(std::size_t expected) const;

private:
    platform::TemporaryFolder root_{"talvoran-cups-"};
    platform::TemporaryFolder socket_folder_{"talvoran-cups-", parent_for_socket("talvoran-cups-XXXXXX/cups.sock")};
    std::string address_;
    std::unique_ptr<platform::Process> daemon_;
};

/// The text of a PDF, and what `zbarimg` reads off its first page.
std::string pdf_text(const fs::path& pdf);
std::string barcode_on(const fs::path& pdf);

}  // namespace talvoran::test
