/*
 * Runs a separate print program, once per request, and turns its outcome into a result or a
 * failure. A print writes its job as JSON to an owner-only file, hands the path over behind a
 * switch, waits for the program and removes the file. Listing printers and setting A4 need no
 * file: the first parses the program's output, the second ignores how the run ended. Prints of one
 * kind wait for each other; the two kinds can run side by side.
 */
#include "features/printing/direct_print.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "core/failure.h"
#include "core/text.h"
#include "features/printing/print_preview.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "records/json.h"
#include "records/reader.h"
#include "records/writer.h"

namespace talvoran::printing {
namespace {

// A run that hangs would hold its job kind's lock for good.
constexpr std::chrono::seconds run_limit{120};

// What differs between the kinds of print. The three messages are prefixes put straight before a
// cause, hence their trailing spaces.
struct JobKind {
    std::string_view file_prefix;
    std::string_view print_switch;
    std::string_view write_failed;
    std::string_view start_failed;
    std::string_view print_failed;
};

constexpr JobKind prescription_kind{"print_job_", "--print", "Nelze zapsat dočasný tiskový soubor: ",
                                    "Chyba při volání přímého tisku: ", "Přímý tisk na tiskárnu selhal: "};
constexpr JobKind visit_kind{"visit_print_job_", "--print-visit", "Nelze zapsat dočasný tiskový soubor sestavy: ",
                             "Chyba při volání přímého tisku sestavy: ", "Přímý tisk sestavy na tiskárnu selhal: "};

struct Run {
    platform::Outcome outcome;
    std::string output;
    std::string errors;
};

// An unsuccessful exit is not thrown here: callers must check `outcome.succeeded()` themselves.
Run run_print_program(std::vector<std::string> arguments) {
    platform::Program program{.path = print_program_path(), .arguments = std::move(arguments)};
    Run run{platform::run_process(program, run_limit)};
    run.output = trim(bytes_to_text_lossy(run.outcome.output));
    run.errors = trim(bytes_to_text_lossy(run.outcome.errors));
    // The program's own error text wins over this one; without either, a timeout would be reported
    // with no cause.
    if (run.outcome.timed_out && run.errors.empty()) {
        run.errors = fmt::format("Tisk neskončil do {} s a byl ukončen.", run_limit.count());
    }
    return run;
}

/// Readable by its owner only, from the first byte on.
void write_private_file(const fs::path& path, std::string_view content) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (file < 0) fail("{}", std::strerror(errno));
    // The mode given to `open` counts only for a file it creates; this narrows a leftover one too,
    // before any content goes in.
    bool written = fchmod(file, S_IRUSR | S_IWUSR) == 0;
    // `write` may take only a part: if 4096 of 10000 bytes went, the next step starts at offset
    // 4096 with 5904 left.
    for (std::size_t done = 0; written && done < content.size();) {
        const ssize_t step = write(file, content.data() + done, content.size() - done);
        if (step < 0 && errno == EINTR) continue;
        written = step > 0;
        if (written) done += static_cast<std::size_t>(step);
    }
    // Kept because `close` may overwrite `errno`; the earlier cause is the one reported.
    const int saved = errno;
    if (close(file) != 0 && written) fail("{}", std::strerror(errno));
    if (!written) fail("{}", std::strerror(saved));
}

struct RemovedAtEnd {
    fs::path path;
    // The error code overload does not throw for a failed removal, which during unwinding would
    // end the process.
    ~RemovedAtEnd() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
};

void print_job(const JobKind& kind, std::mutex& lock, const std::string& content) {
    const fs::path folder = print_folder();
    // One file name per kind and process: two prints of one kind would otherwise share it.
    const std::lock_guard held(lock);
    // Process 4711 printing a prescription gets `print_job_4711.json`.
    const fs::path file = folder / fmt::format("{}{}.json", kind.file_prefix, platform::process_id());
    // Set before the write, so a half-written file goes too. Declared after `held`, it is
    // destroyed first: the file is gone before the next print of this kind may write its own.
    const RemovedAtEnd removed{file};
    on_failure(kind.write_failed, [&] { write_private_file(file, content); });
    const Run run = on_failure(kind.start_failed, [&] {
        return run_print_program({std::string(kind.print_switch), bytes_to_text_lossy(file.string())});
    });
    if (!run.outcome.succeeded()) fail("{}{} {}", kind.print_failed, run.errors, run.output);
    apply_webview_print_preview_defaults();
}

}  // namespace

fs::path print_folder() {
    return on_failure("Nelze vytvořit dočasnou složku pro tisk: ",
                      [] { return platform::private_temp_dir("TalvoranAIS_Print"); });
}

fs::path print_program_path() {
    if (const auto chosen = platform::non_blank_variable("TALVORAN_PRINT_PROGRAM")) return *chosen;
    return platform::executable_path().parent_path() / print_program_name;
}

SystemPrintersInfo list_printers() {
    const Run run =
        on_failure("Chyba při zjišťování tiskáren: ", [] { return run_print_program({"--list-printers"}); });
    if (!run.outcome.succeeded()) fail("Nelze načíst seznam tiskáren: {}", run.errors);
    return on_failure("Chyba při čtení seznamu tiskáren: ", [&] {
        Json value = parse_json(run.output);
        // Only whitespace may follow the parsed value: `{} x` is refused.
        if (run.output.find_first_not_of(" \t\r\n", value.end_offset) != std::string::npos) {
            fail("trailing characters");
        }
        return from_json<SystemPrintersInfo>(std::move(value));
    });
}

void print_prescription(const DirectPrintPrescriptionInput& job) {
    // One lock per kind for the whole process, so a visit report does not wait for a prescription.
    static std::mutex lock;
    print_job(prescription_kind, lock, to_json(job));
}

void print_visit_report(const DirectPrintVisitReportInput& job) {
    static std::mutex lock;
    print_job(visit_kind, lock, to_json(job));
}

void ensure_a4_portrait(const std::optional<std::string>& printer_name) {
    apply_webview_print_preview_defaults();
    std::vector<std::string> arguments{"--ensure-a4"};
    // " Tray " is passed as "Tray"; a missing or blank name leaves the switch alone.
    if (printer_name && !trim(*printer_name).empty()) arguments.push_back(trim(*printer_name));
    // Whatever the reset gives is no failure of the caller's.
    failure_of([&] { run_print_program(std::move(arguments)); });
}

}  // namespace talvoran::printing
