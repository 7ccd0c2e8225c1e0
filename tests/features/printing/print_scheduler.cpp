#include "print_scheduler.h"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/failure.h"
#include "support/local_sockets.h"
#include "support/timing.h"

namespace talvoran::test {
namespace {

// The scheduler's tools and the readers of what it printed end on their own, the tools once the scheduler answered.
std::string checked_output(platform::Program program) {
    const platform::Outcome outcome = platform::run_process(program);
    if (!outcome.succeeded()) fail("{} failed: {}{}", program.path.string(), outcome.output, outcome.errors);
    return outcome.output;
}

}  // namespace

PrintScheduler::PrintScheduler(bool with_queue) {
    const fs::path root = root_.path();
    for (const char* folder : {"etc", "spool", "tmp", "cache", "state", "log", "out"})
        fs::create_directories(root / folder);
    // The filters run as the scheduler's own user.
    fs::permissions(root, fs::perms::all);
    for (const char* folder : {"tmp", "out", "log"}) fs::permissions(root / folder, fs::perms::all);
    // On a socket of its own folder, as this computer's scheduler listens for its own programs: a port chosen here
    // could be taken by another program before the scheduler binds it. A socket's path has a short limit, which a
    // long temporary folder passes.
    address_ = (socket_folder_.path() / "cups.sock").string();
    platform::write_file(root / "etc/cupsd.conf", fmt::format(R"(Listen {}
LogLevel warn
PreserveJobFiles Yes
DefaultAuthType None
<Location />
Order allow,deny
Allow all
</Location>
<Policy default>
<Limit All>
Order allow,deny
Allow all
</Limit>
</Policy>
)",
                                                              address_));
    platform::write_file(root / "etc/cups-files.conf",
                         fmt::format("FileDevice Yes\nServerRoot {0}/etc\nRequestRoot {0}/spool\nTempDir {0}/tmp\n"
                                     "CacheDir {0}/cache\nStateDir {0}/state\nErrorLog {0}/log/error_log\n"
                                     "AccessLog {0}/log/access_log\nPageLog {0}/log/page_log\n"
                                     "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n",
                                     root.string()));
    daemon_ = std::make_unique<platform::Process>(platform::Program{
        .path = "/usr/sbin/cupsd",
        .arguments = {"-f", "-c", (root / "etc/cupsd.conf").string(), "-s", (root / "etc/cups-files.conf").string()}});
    // As long as it runs: it has no bound of its own for its start.
    const auto gave_up = failure_of([&] {
        wait_until(
            "the print scheduler runs",
            [&] {
                if (!daemon_->is_running()) fail("it ended");
                // It answers with status 0 whether or not the scheduler runs.
                return platform::run_process({.path = "lpstat", .arguments = {"-h", address_, "-r"}})
                           .output.find("is running") != std::string::npos;
            },
            while_it_runs);
    });
    if (gave_up) {
        fail("the print scheduler did not start on {}: {}", address_,
             platform::try_read_file(root / "log/error_log").value_or("it wrote no log"));
    }
    if (!with_queue) return;
    checked_output({.path = "/usr/sbin/lpadmin",
                    .arguments = {"-h", address_, "-p", queue, "-E", "-v", "file://" + (root / "out/page.pdf").string(),
                                  "-P", "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"}});
    checked_output({.path = "/usr/sbin/lpadmin", .arguments = {"-h", address_, "-d", queue}});
}

PrintScheduler::~PrintScheduler() {
    // One that does not end soon when asked is killed: nothing of a test waits for it, and its folder goes with it.
    daemon_->ask_to_stop();
    daemon_->finish(std::chrono::seconds(10));
}

std::vector<fs::path> PrintScheduler::spooled(std::size_t expected) const {
    std::vector<fs::path> documents;
    // A print ends once the scheduler has its document: within the program's answer to the print.
    wait_until(fmt::format("{} documents are spooled", expected), [&] {
        documents.clear();
        for (const auto& entry : fs::directory_iterator(root_.path() / "spool")) {
            if (entry.path().filename().string().starts_with("d")) documents.push_back(entry.path());
        }
        return documents.size() >= expected;
    });
    std::sort(documents.begin(), documents.end());
    return documents;
}

std::string pdf_text(const fs::path& pdf) {
    return checked_output({.path = "pdftotext", .arguments = {"-layout", pdf.string(), "-"}});
}

std::string barcode_on(const fs::path& pdf) {
    const fs::path image = pdf.parent_path().parent_path() / "tmp" / (pdf.filename().string() + "-page");
    checked_output(
        {.path = "pdftoppm", .arguments = {"-r", "600", "-png", "-singlefile", pdf.string(), image.string()}});
    return checked_output({.path = "zbarimg", .arguments = {"-q", "--raw", image.string() + ".png"}});
}

}  // namespace talvoran::test
