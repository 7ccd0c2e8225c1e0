/*
 * Fills a patient's values into a catalogued device's parameter template and starts its program,
 * once this workstation has confirmed the command. A device is read fresh from the catalogue for
 * showing, confirming and launching, and all three use the pair of trimmed program and untouched
 * parameters, so a confirmation matches only if neither has changed. Launching builds two forms
 * from the same template: a readable command line for messages and results, and a separate
 * argument list, in the device's code page, that the program gets. The two pick functions only
 * open dialogs and touch no catalogue data.
 */
#include "features/catalogues/device_launch.h"

#include <algorithm>
#include <array>
#include <utility>

#include "commands/outside_failures.h"
#include "core/code_pages.h"
#include "core/text.h"
#include "db/record_gone.h"
#include "features/catalogues/device_confirmations.h"
#include "features/catalogues/medical_devices.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/window.h"

namespace talvoran::catalogues {
namespace {

// An allowlist for the one-byte code pages, compared by whole code point. A character outside it
// becomes "?" even where the page has a byte for it, as with "€" in CP1250.
constexpr std::u32string_view converted_letters = U"ÁÄÉÍÓÔÖÚÜÝßáäéíóôöúüýČčĎďĚěĹĺĽľŇňŔŕŘřŠšŤťŮůŽž";

// Points into `values`, which must outlive the returned array. Placeholders match in all capitals
// or all small letters only, so "<Rc>" stays as plain text.
std::array<std::pair<std::string_view, const std::string*>, 12> placeholders_of(const PatientValues& values) {
    return {{{"<RC11>", &values.birth_number_with_slash},
             {"<rc11>", &values.birth_number_with_slash},
             {"<RC>", &values.birth_number},
             {"<rc>", &values.birth_number},
             {"<JME>", &values.first_name},
             {"<jme>", &values.first_name},
             {"<PRI>", &values.last_name},
             {"<pri>", &values.last_name},
             {"<POJ>", &values.insurance_code},
             {"<poj>", &values.insurance_code},
             {"<DG>", &values.diagnosis},
             {"<dg>", &values.diagnosis}}};
}

// Inserted text is never scanned again: "-n<PRI>" with the last name "<RC>" gives "-n<RC>", not
// the birth number. Copying byte by byte leaves UTF-8 intact, since the placeholders are pure
// ASCII and cannot match inside a longer character.
std::string fill_in_one_pass(std::string_view word, const PatientValues& values) {
    const auto placeholders = placeholders_of(values);
    std::string filled;
    for (std::size_t at = 0; at < word.size();) {
        const auto found = std::find_if(placeholders.begin(), placeholders.end(),
                                        [&](const auto& p) { return word.substr(at).starts_with(p.first); });
        if (found == placeholders.end()) {
            filled += word[at++];
        } else {
            filled += *found->second;
            at += found->first.size();
        }
    }
    return filled;
}

// " cp1250 " gives "CP1250", while an empty or unknown name gives "UTF-8". A name already put
// through this comes out the same, so callers may pass either form.
std::string code_page_name(std::string_view encoding) {
    const std::string upper = to_upper(trim_view(encoding));
    return upper == "CP852" || upper == "CP1250" ? upper : "UTF-8";
}

/// The folder text that a dialog starts in, when that folder exists.
fs::path existing_folder(const std::string& folder) {
    return !folder.empty() && platform::is_folder(folder) ? fs::path(folder) : fs::path();
}

// No path from the dialog gives nullopt, not a failure; `failure` is the text for a dialog that
// cannot be opened.
std::optional<std::string> chosen(Call& call, const platform::FileDialog& dialog, std::string_view failure) {
    return on_failure(failure, [&]() -> std::optional<std::string> {
        const auto path = call.window().ask_for_path(dialog);
        if (!path) return std::nullopt;
        return trim_non_empty(path->string());
    });
}

/// The device as the catalogue holds it now; `gone` is said where it is no longer there.
MedicalDeviceItem catalogued_device(Call& call, std::int64_t device_id, std::string_view gone) {
    const auto devices = list_medical_devices(call.db());
    // The list is already in memory, so the database is released here, and the callers' file
    // checks and program start do not hold it.
    call.release_db();
    const auto device =
        std::find_if(devices.begin(), devices.end(), [&](const MedicalDeviceItem& d) { return d.id == device_id; });
    // fail_gone must not return, because the next line dereferences the iterator. The text goes in
    // as an argument, so braces in it are not read as a format.
    if (device == devices.end()) fail_gone("{}", gone);
    return *device;
}

// Showing, confirming and launching all take the program from here, so blanks around the stored
// path never make a confirmed command look changed.
std::string program_of(const MedicalDeviceItem& device) {
    std::string program = trim(device.program_path);
    if (program.empty()) fail("U přístroje '{}' není v číselníku vyplněna Cesta k programu.", device.name);
    return program;
}

}  // namespace

// Derives both forms of the birth number. "1234567890" gives itself and "123456/7890";
// "123456/7890" gives "1234567890" and keeps the slashed form as typed. Six characters or fewer
// without a slash get none, so both forms are then equal.
PatientValues patient_values_of(const LaunchMedicalDeviceInput& input) {
    PatientValues values{.first_name = trim(input.first_name),
                         .last_name = trim(input.last_name),
                         .insurance_code = trim(input.insurance_code),
                         .diagnosis = trim(input.diagnosis)};
    const std::string birth_number = trim(input.birth_number);
    values.birth_number = remove_whitespace_and_slashes(birth_number);
    if (contains(birth_number, "/")) {
        values.birth_number_with_slash = birth_number;
    } else if (char_count(values.birth_number) > 6) {
        // After six characters, so that no letter is cut in two.
        const std::string first = truncate_chars(values.birth_number, 6);
        // `first.size()` is the byte length of those six characters, which is what substr needs to
        // continue exactly after them.
        values.birth_number_with_slash = first + "/" + values.birth_number.substr(first.size());
    } else {
        values.birth_number_with_slash = values.birth_number;
    }
    return values;
}

// Serves display only. Replacing in turn means that a value which itself contains a later
// placeholder is replaced again here, which is why the real arguments come from device_arguments
// instead.
std::string substitute_device_placeholders(std::string_view parameters, const PatientValues& values) {
    std::string text(parameters);
    for (const auto& [placeholder, value] : placeholders_of(values)) text = replace_all(text, placeholder, *value);
    return trim(text);
}

// Quotes may open or close inside a word: `-n"<JME> <PRI>"x` is the single word `-n<JME> <PRI>x`.
// There is no escape character, so a backslash is ordinary text, and an unclosed quote runs to the
// end of the template, blanks included.
std::vector<TemplateWord> template_words(std::string_view parameters) {
    std::vector<TemplateWord> words;
    TemplateWord word;
    bool in_word = false;
    bool inside_quotes = false;
    const auto end_word = [&] {
        // Without the `in_word` check, a run of blanks would add empty words. The reset also
        // clears `quoted`, which would otherwise carry over to the next word.
        if (in_word) words.push_back(std::move(word));
        word = {};
        in_word = false;
    };
    for (std::string_view rest = parameters; !rest.empty();) {
        const std::string_view before = rest;
        const char32_t c = take_char(rest);
        if (c == '"') {
            inside_quotes = !inside_quotes;
            // The quote alone starts a word, so `""` yields an empty word marked as quoted.
            in_word = word.quoted = true;
        } else if (is_white_space(c) && !inside_quotes) {
            end_word();
        } else {
            // Copies the bytes that take_char has just consumed, so the character's encoding stays
            // as it was.
            word.text.append(before.substr(0, before.size() - rest.size()));
            in_word = true;
        }
    }
    // The last word has no blank after it to end it.
    end_word();
    return words;
}

std::vector<std::string> device_arguments(std::string_view parameters, const PatientValues& values,
                                          std::string_view code_page) {
    std::vector<std::string> arguments;
    for (const TemplateWord& word : template_words(parameters)) {
        const std::string filled = fill_in_one_pass(word.text, values);
        // An unquoted word left empty by a missing value is dropped, a quoted one is kept. With no
        // diagnosis, `-d <DG>` gives only "-d", while `-d "<DG>"` gives "-d" and an empty
        // argument.
        if (word.quoted || !filled.empty()) arguments.push_back(encode_text_for_code_page(filled, code_page));
    }
    return arguments;
}

// For the two code pages the result is no longer UTF-8, so it belongs in the program's arguments
// and not in messages. An accent stored as a separate combining character becomes its own "?": "c"
// followed by a combining caron gives "c?".
std::string encode_text_for_code_page(std::string_view text, std::string_view code_page) {
    const std::string name = code_page_name(code_page);
    if (name == "UTF-8") return std::string(text);
    const CodePage page = name == "CP852" ? CodePage::cp852 : CodePage::cp1250;
    std::string bytes;
    while (!text.empty()) {
        const char32_t c = take_char(text);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (converted_letters.find(c) != std::u32string_view::npos) {
            bytes += encode_char(c, page).value_or('?');
        } else {
            bytes += '?';
        }
    }
    return bytes;
}

// Returns what the person must see before confirming. `program` is already trimmed and
// `parameters` is exactly as stored; both have to come back unchanged to
// confirm_medical_device_command.
MedicalDeviceCommand get_medical_device_command(Call& call, std::int64_t device_id) {
    const MedicalDeviceItem device =
        catalogued_device(call, device_id, fmt::format("Přístroj (ID {}) nebyl v číselníku nalezen.", device_id));
    const std::string program = program_of(device);
    MedicalDeviceCommand command{.device_id = device.id,
                                 .device_name = device.name,
                                 .program = program,
                                 .parameters = device.parameters,
                                 .working_dir = trim(device.working_dir),
                                 .confirmed = is_confirmed_here({program, device.parameters})};
    // Placeholders stay unfilled here, and empty quoted words are listed too.
    for (TemplateWord& word : template_words(device.parameters)) command.arguments.push_back(std::move(word.text));
    return command;
}

// Either records the confirmation and returns true, or fails. Parameters are compared exactly, so
// even one added space needs a new look.
bool confirm_medical_device_command(Call& call, std::int64_t device_id, const std::string& program,
                                    const std::string& parameters) {
    const MedicalDeviceItem device = catalogued_device(call, device_id, naming_record("Přístroj", deleted_elsewhere));
    // What the person saw must be what would run: the catalogue may have changed since.
    if (program != program_of(device) || parameters != device.parameters)
        fail("Příkaz přístroje '{}' se mezitím v číselníku změnil. Prohlédněte si jej znovu a potvrďte.", device.name);
    confirm_here({program, parameters});
    return true;
}

MedicalDeviceLaunchResult launch_medical_device(Call& call, const LaunchMedicalDeviceInput& input) {
    // The person's data go to the device's program, so a device gone is one to which nothing was sent.
    const MedicalDeviceItem device =
        catalogued_device(call, input.device_id, naming_record("Přístroj", deleted_before_sending));
    const std::string program = program_of(device);
    // Comes before the patient's values are filled in and before the disk is searched, so an
    // unconfirmed command gets no further than this message.
    if (!is_confirmed_here({program, device.parameters})) {
        fail(
            "Příkaz přístroje '{}' nebyl na této stanici potvrzen, a proto nebyl spuštěn:\n{}\n\nSpusťte přístroj "
            "tlačítkem Přístroje na kartě pacienta: před prvním spuštěním ukáže celý příkaz a zeptá se.",
            device.name, trim(program + " " + device.parameters));
    }

    const PatientValues values = patient_values_of(input);
    const std::string parameters = substitute_device_placeholders(device.parameters, values);
    const std::string code_page = code_page_name(device.encoding);
    // A value with a blank, such as "Anna Marie" for an unquoted <JME>, looks like two words in
    // this text but is one argument in the list passed below.
    const std::string command_line = parameters.empty() ? program : program + " " + parameters;

    if (!platform::path_exists(program)) {
        fail("Ovládací program přístroje '{}' nebyl na tomto počítači nalezen na cestě:\n{}\n\nSestavený příkaz:\n{}",
             device.name, program, command_line);
    }
    std::string working_dir = trim(device.working_dir);
    if (!working_dir.empty()) {
        if (!platform::is_folder(working_dir)) {
            fail("Zadaný výchozí adresář 'Spustit v' u přístroje '{}' neexistuje:\n{}", device.name, working_dir);
        }
    } else {
        // With no folder given, the program's own folder is used. A bare file name has no parent,
        // and the working folder then stays empty.
        const fs::path parent = fs::path(program).parent_path();
        if (!parent.empty() && platform::is_folder(parent)) working_dir = parent.string();
    }

    // `command_line` only names the attempt in a failure. fs::absolute resolves a relative program
    // against this process's current folder, as the existence check did, and not against the
    // device's working folder.
    on_failure(launching_device_program(device.name, command_line), [&] {
        platform::start_detached({.path = fs::absolute(program),
                                  .arguments = device_arguments(device.parameters, values, code_page),
                                  .working_folder = working_dir});
    });
    return {.device_name = device.name,
            .command_line = command_line,
            .working_dir = working_dir,
            .encoding = code_page,
            .message = fmt::format("Spuštěn přístroj '{}': {}", device.name, command_line)};
}

// Starts in the given folder, or in the parent of a given file: "C:/dev/ekg.exe" opens "C:/dev". A
// blank path or a folder that does not exist leaves the start empty.
std::optional<std::string> pick_medical_device_exe(Call& call, const std::optional<std::string>& initial_path) {
    const std::string path = trim(initial_path.value_or(""));
    std::string folder;
    if (!path.empty()) folder = platform::is_folder(path) ? path : fs::path(path).parent_path().string();
    // Programs here seldom have an extension, so all files come first.
    return chosen(call,
                  {.kind = platform::FileDialog::open_file,
                   .title = "Vyberte ovládací program přístroje",
                   .start = existing_folder(folder),
                   .filters = {"Všechny soubory (*)", "Spustitelné programy (*.exe *.bat *.cmd *.com)"}},
                  "Nelze otevřít dialog výběru souboru: ");
}

// A path to a file is replaced by its folder; any other text is tried as a folder and dropped by
// existing_folder if there is none.
std::optional<std::string> pick_medical_device_dir(Call& call, const std::optional<std::string>& initial_dir) {
    const std::string path = trim(initial_dir.value_or(""));
    std::string folder = path;
    if (!path.empty() && platform::is_file(path)) {
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty()) folder = parent.string();
    }
    return chosen(call,
                  {.kind = platform::FileDialog::choose_folder,
                   .title = "Vyberte výchozí pracovní adresář ovládacího programu (Spustit v)",
                   .start = existing_folder(folder)},
                  "Nelze otevřít dialog výběru složky: ");
}

}  // namespace talvoran::catalogues
