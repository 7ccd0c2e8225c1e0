/*
 * Runs the insurer's Java checker on one batch file and returns the PDF protocol it writes, or
 * opens the checker's own window. Both entry points first locate or unpack the checker under a
 * shared mutex, then try one Java runtime after another until one starts. A check writes the
 * encoded content into a private working folder, runs the checker there to the end and takes the
 * existence of the PDF as the sign of success.
 */
#include "features/billing/insurer_check.h"

#include <fmt/format.h>

#include <mutex>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "features/billing/export_encoding.h"
#include "formats/insurer_checker.h"
#include "platform/files.h"
#include "platform/installation_settings.h"
#include "platform/process.h"
#include "platform/temporary_copies.h"

namespace talvoran::billing {
namespace {

/// One check or unpacking at a time: they share the working folder and the checker folder.
std::mutex checker_mutex;

/// `java` on the search path, then every installed runtime.
std::vector<fs::path> java_candidates() {
    // The bare name is resolved through the search path and is tried before the runtimes found on
    // disk.
    std::vector<fs::path> candidates{"java"};
    std::error_code error;
    // If the folder cannot be opened, the error code is set and the loop has no entries, leaving
    // just the bare name.
    for (const auto& entry : fs::directory_iterator("/usr/lib/jvm", error)) {
        const fs::path java = entry.path() / "bin" / "java";
        if (fs::is_regular_file(java, error)) candidates.push_back(java);
    }
    return candidates;
}

// Exactly three leading digits or nothing: "205" gives "205", while "20" and "TXT" give an empty
// string.
std::string three_digit_code(std::string_view part) {
    const std::string digits = leading_digits_max(part, 3);
    return digits.size() == 3 ? digits : std::string();
}

std::string decoded_output(std::string_view bytes) {
    return trim(bytes_to_text_lossy(bytes));
}

}  // namespace

// Goes from the cheapest source to the last resort and tests for a usable checker after each
// stage. Both callers here hold checker_mutex, which this function does not take itself, because
// std::mutex cannot be locked twice by one thread.
fs::path ensure_vzpkontrol_installed() {
    const fs::path folder = formats::shared_checker_folder();
    // The result is dropped; what counts is whether the shared folder holds a checker afterwards,
    // which the next test looks at.
    if (!formats::holds_checker(folder)) formats::vzpkontrol_paths(folder);
    if (!formats::holds_checker(folder)) {
        const fs::path local_archive = installation::codebook_folder() / "vzpkontrol.zip";
        const fs::path places[] = {platform::program_data_dir() / "ciselniky_cache" / "vzpkontrol.zip",
                                   platform::user_config_dir() / "ciselniky_cache" / "vzpkontrol.zip", local_archive};
        bool unpacked = false;
        // The order of places is the order of preference, and the first archive that exists ends
        // the search. Failures of the unpacking are held back here; the holds_checker tests
        // further down decide the outcome.
        for (const fs::path& archive : places) {
            if (!platform::is_file(archive)) continue;
            failure_of([&] { formats::unpack_vzpkontrol_zip(archive); });
            unpacked = true;
            break;
        }
        if (!unpacked) {
            // With no archive at hand, a checker folder among the codebooks serves as the source
            // of one. The archive is unpacked only if it is really there afterwards.
            if (const auto found = formats::find_vzp_checker_folder(installation::codebook_folder())) {
                failure_of([&] { formats::vzpkontrol_version_and_zip(*found, local_archive, "", false); });
                if (platform::is_file(local_archive))
                    failure_of([&] { formats::unpack_vzpkontrol_zip(local_archive); });
            }
        }
    }
    // Last choices in order: the shared folder, then the folder vzpkontrol_dir names, then a
    // checker lying in the codebook folder, which is used in place. Only when all three fail does
    // the user get the refusal.
    if (formats::holds_checker(folder)) return folder;
    if (const auto own = formats::vzpkontrol_dir(); own && formats::holds_checker(*own)) return *own;
    if (const auto found = formats::find_vzp_checker_folder(installation::codebook_folder())) return *found;
    fail_as(RefusalKind::missing_here,
            fmt::format("Program VZPKontrol nebyl nalezen ve složce {}. Spusťte prosím nejprve „Aktualizovat "
                        "číselníky“ v sekci Číselníky → Externí číselníky.",
                        folder.string()));
}

std::string checker_file_name(std::string_view filename) {
    const std::string name = trim(sanitize_file_name(trim(filename)));
    const std::string upper = to_upper(name);
    // The prefix is compared in upper case, so "fdavka.205" is recognised and comes back as
    // "FDAVKA.205".
    if (upper.size() >= 6 && (upper.starts_with("KDAVKA") || upper.starts_with("FDAVKA"))) {
        const std::string prefix = upper.starts_with("FDAVKA") ? "FDAVKA." : "KDAVKA.";
        const auto last_dot = upper.rfind('.');
        // The part after the last dot is tried first. For "kdavka.205.txt" that is "TXT", which
        // yields no code, so the part between the first and second dot is tried and gives "205".
        std::string code = three_digit_code(last_dot == std::string::npos ? upper : upper.substr(last_dot + 1));
        if (code.empty()) {
            const auto first_dot = upper.find('.');
            if (first_dot != std::string::npos) {
                const auto second_dot = upper.find('.', first_dot + 1);
                code = three_digit_code(upper.substr(
                    first_dot + 1, second_dot == std::string::npos ? std::string::npos : second_dot - first_dot - 1));
            }
        }
        // A recognised name without a three-digit code, such as "KDAVKA", becomes "KDAVKA.111".
        return prefix + (code.empty() ? "111" : code);
    }
    return name.empty() ? "KDAVKA.111" : name;
}

VzpKontrolCheckResult check_billing_batch_vzp_kontrol(Call&, const CheckBatchVzpKontrolInput& input) {
    // Held until the checker has finished and its protocol was looked for: the clean-up below
    // deletes every PDF in the shared folder, so an overlapping check would lose its protocol. The
    // guard on the input file is declared later and is therefore destroyed before the lock is
    // released.
    const std::lock_guard serialised(checker_mutex);
    const fs::path checker = ensure_vzpkontrol_installed();
    const std::string file_name = checker_file_name(input.filename);

    // Only this user may enter the folder: the checker reads the file from it.
    fs::path folder;
    on_failure(
        fmt::format("Nelze vytvořit dočasnou složku {}: ", (fs::temp_directory_path() / checker_work_folder).string()),
        [&] { folder = platform::claimed_temp_dir(checker_work_folder); });
    const fs::path input_path = folder / file_name;
    // It holds the patients' birth numbers and is needed only while the checker runs.
    const platform::RemovedAtEnd input_removed(input_path);
    // A missing encoding means CP852, and so does any name not listed here. UTF-8 content is
    // written byte for byte, without conversion.
    const std::string encoding = to_upper(trim(input.encoding.value_or("CP852")));
    const std::string bytes = encoding == "UTF8" || encoding == "UTF-8" ? input.content
                              : encoding == "CP1250" || encoding == "WIN1250" || encoding == "WINDOWS-1250"
                                  ? encode_cp1250(input.content)
                                  : encode_cp852(input.content);
    on_failure(fmt::format("Chyba při zápisu dočasného souboru KDAVKA {}: ", input_path.string()),
               [&] { platform::write_file(input_path, bytes); });
    // The seconds in the name tell the protocols of successive checks of the same file apart.
    const fs::path pdf_path = folder / fmt::format("Protokol_{}_{}.pdf", sanitize_token_underscore(file_name),
                                                   std::max<std::int64_t>(unix_time_ms() / 1000, 0));
    // Opened in the desktop's program, which reads it after this call.
    platform::remove_at_exit(pdf_path);
    std::error_code error;
    // Clears protocols of earlier checks, whatever the case of their extension. It has to come
    // before the run, since afterwards it would delete the new protocol too.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (to_lower(entry.path().extension().string()) == ".pdf") fs::remove(entry.path(), error);
    }

    // Two builds of the checker exist with different jars and switches. Both spellings of the
    // library folder are tested because file names may be case-sensitive.
    const bool modular =
        platform::is_file(checker / "Lib" / "sgkontrol.jar") || platform::is_file(checker / "lib" / "sgkontrol.jar");
    std::vector<std::string> arguments;
    if (modular) {
        // The checker's own jar names the class that starts it.
        const auto main_class = formats::modular_checker_main_class(checker);
        if (!main_class)
            fail("Program VZPKontrol ve složce {} je poškozený: chybí jeho spouštěcí třída.", checker.string());
        // The class path is relative and resolves only because the process is started with the
        // checker folder as its working folder. The java launcher itself expands the "*" entries
        // into the jars of those folders.
        arguments = {"-Xmx256m",
                     "-cp",
                     "sgkontrol-gui.jar:Lib/*:lib/*",
                     *main_class,
                     "/kontrola",
                     "/jen-pro-vzp:N",
                     "/unikatni-jmeno-souboru:" + file_name,
                     "/vstupni-soubor:" + input_path.string(),
                     "/vystupni-report-pdf:" + pdf_path.string()};
    } else {
        // Here the jar's manifest names the main class. The protocol switch also differs, and only
        // this build is given the facility and the doctor.
        arguments = {"-Xmx256m",
                     "-jar",
                     "sgkontrol-aplikace.jar",
                     "/kontrola",
                     "/vstupni-soubor:" + input_path.string(),
                     "/vystupni-protokol:" + pdf_path.string()};
        // Blank values add no argument, so the checker never gets a switch with nothing after the
        // colon.
        if (const std::string facility = trim(input.facility_name.value_or("")); !facility.empty()) {
            arguments.push_back("/pracoviste:" + facility);
        }
        if (const std::string doctor = trim(input.doctor_name.value_or("")); !doctor.empty()) {
            arguments.push_back("/vyrizuje:" + doctor);
        }
    }

    std::optional<platform::Outcome> outcome;
    // A candidate that fails to run leaves outcome empty and the next is tried. The first outcome
    // returned ends the search, and its exit code is not judged here.
    for (const fs::path& java : java_candidates()) {
        if (!failure_of([&] {
                outcome = platform::run_process({.path = java, .arguments = arguments, .working_folder = checker});
            })) {
            break;
        }
    }
    if (!outcome) {
        fail(
            "Nepodařilo se spustit VZPKontrol (nebylo nalezeno prostředí Java / java.exe). Pro běh kontroly prosím "
            "nainstalujte Java Runtime Environment (JRE).");
    }
    const std::string output = decoded_output(outcome->output);
    const std::string errors = decoded_output(outcome->errors);
    // With text in both streams the errors follow the output on a new line; with text in one, that
    // one is the log; with none, the log is empty.
    const std::string log = !output.empty() && !errors.empty() ? output + "\n" + errors
                            : errors.empty()                   ? output
                                                               : errors;
    // The exit code is only reported, not tested: a run without a PDF fails with the checker's
    // text, and a run with one succeeds whatever the code.
    if (!platform::is_file(pdf_path)) {
        fail("VZPKontrol doběhl (kód {}), ale PDF protokol nebyl vygenerován. Výstup programu:\n{}", outcome->exit_code,
             log.empty() ? "(bez textového výstupu)" : log);
    }
    // A failure to open the viewer does not fail the check, as the caller still receives the path.
    failure_of([&] { platform::open_with_desktop(pdf_path.string()); });
    return {.pdf_path = pdf_path.string(),
            .input_path = input_path.string(),
            .return_code = outcome->exit_code,
            .stdout_log = log,
            .message = fmt::format("Kontrola dávky dokončena — PDF protokol byl otevřen ({})", pdf_path.string())};
}

std::string launch_vzp_kontrol(Call&) {
    fs::path checker;
    {
        // The lock covers only the search and unpacking. The window may stay open for hours and
        // must not block checks meanwhile.
        const std::lock_guard serialised(checker_mutex);
        checker = ensure_vzpkontrol_installed();
    }
    for (const fs::path& java : java_candidates()) {
        // Success means that the process could be started; what the detached program does later is
        // not observed.
        const bool started = !failure_of([&] {
            platform::start_detached(
                {.path = java, .arguments = {"-Xmx192m", "-jar", "sgkontrol-gui.jar"}, .working_folder = checker});
        });
        if (started) return fmt::format("Program VZPKontrol byl spuštěn ({})", checker.string());
    }
    fail(
        "Nepodařilo se spustit VZPKontrol (nebylo nalezeno prostředí Java / javaw.exe). Pro běh programu VZPKontrol "
        "prosím nainstalujte Java Runtime Environment (JRE).");
}

}  // namespace talvoran::billing
