/*
 * Makes two small laboratory files of invented results, one in the version 3 shape of the Czech
 * DASTA exchange format and one in the version 4 shape, and writes them to the configured import
 * folder. generate_sample_dasta_files settles the patient, the folder and one time stamp, and
 * hands the patient and the stamp to both builders. The builders join the same patient head with
 * their own table of tests and differ in the wrapping elements and the character encoding. The
 * folder picker at the end stands apart and only returns the path that was chosen.
 */
#include "features/laboratory/sample_files.h"

#include <fmt/core.h>

#include "core/code_pages.h"
#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "core/xml_text.h"
#include "db/record_gone.h"
#include "platform/files.h"
#include "platform/window.h"

namespace talvoran::laboratory {
namespace {

constexpr std::string_view sample_sender = "Ukázková laboratoř (testovací data)";

// Every field is text because it goes into the XML as it stands, decimal comma included; `low` and
// `high` become the `s4` and `s5` limits.
struct SampleTest {
    std::string_view code;
    std::string_view name;
    std::string_view value;
    std::string_view unit;
    std::string_view low;
    std::string_view high;
};

// Invented values, each file its own: one within its range, one above and one below. Were the two files alike,
// the second would import as a copy of the first.
constexpr SampleTest tests_3[] = {
    {"01234", "Glukóza", "5,1", "mmol/l", "3,9", "5,6"},
    {"02345", "Cholesterol celkový", "6,2", "mmol/l", "2,9", "5,0"},
    {"03456", "Hemoglobin", "118", "g/l", "135", "175"},
};
constexpr SampleTest tests_4[] = {
    {"04567", "Kreatinin", "80", "umol/l", "64", "104"},
    {"05678", "CRP", "12", "mg/l", "0", "5"},
    {"06789", "Draslík", "3,1", "mmol/l", "3,8", "5,0"},
};

// The array length is deduced, so the tables may differ in size. Code, value and limits go in
// unescaped and must stay free of markup characters.
template <std::size_t N>
std::string tests_xml(const SampleTest (&tests)[N], std::string_view element, const std::string& moment) {
    std::string xml;
    for (const auto& test : tests) {
        xml += fmt::format(
            "<{0}><klic_nclp>{1}</klic_nclp><nazev_lclp>{2}</nazev_lclp><dat_du>{3}</dat_du>"
            "<vrn><hodnota>{4}</hodnota><jednotka>{5}</jednotka><skala><s4>{6}</s4><s5>{7}</s5></skala></vrn></{0}>\n",
            element, test.code, xml_escape(test.name), moment, test.value, xml_escape(test.unit), test.low, test.high);
    }
    return xml;
}

// Leaves the `ip` element open; both builders close it after the results, so the two ends must
// change together.
std::string patient_xml(const SamplePatient& patient) {
    return fmt::format("<ip rodcis=\"{}\"><jmeno>{}</jmeno><prijmeni>{}</prijmeni>\n", xml_escape(patient.birth_number),
                       xml_escape(patient.first_name), xml_escape(patient.last_name));
}

// The loop ends because take_char shortens `text` with each character. One that windows-1250
// cannot hold becomes "?", so an unusual letter in a name does not stop the file.
std::string to_windows_1250(std::string_view text) {
    std::string bytes;
    while (!text.empty()) bytes += encode_char(take_char(text), CodePage::cp1250).value_or('?');
    return bytes;
}

std::string sample_folder(const Db& db) {
    const std::string folder = lab_import_folder(db, std::nullopt);
    if (folder.empty()) fail("Není nastavena složka pro import laboratorních výsledků.");
    return folder;
}

}  // namespace

std::string sample_dasta_3(const SamplePatient& patient, const std::string& moment) {
    return to_windows_1250(
        fmt::format("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<!DOCTYPE dasta SYSTEM \"ds_v03.dtd\">\n"
                    "<dasta verze_ds=\"03.01\" "
                    "dat_vb=\"{}\">\n<is><a><jmeno>{}</jmeno></a>\n{}<v>\n{}</v>\n</ip>\n</is>\n</dasta>\n",
                    moment, xml_escape(sample_sender), patient_xml(patient), tests_xml(tests_3, "vr", moment)));
}

// No conversion is needed here, since the text is already in the UTF-8 that the header declares.
std::string sample_dasta_4(const SamplePatient& patient, const std::string& moment) {
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<dasta verze_ds=\"04.01\" dat_vb=\"{}\">\n<is><a><jmeno>{}</jmeno></a>\n{}<ku><ku_z>\n{}</ku_z></ku>\n</ip>\n"
        "</is>\n</dasta>\n",
        moment, xml_escape(sample_sender), patient_xml(patient), tests_xml(tests_4, "ku_z_lab", moment));
}

LabImportFolderStatus generate_sample_dasta_files(Call& call, std::optional<std::int64_t> patient_id) {
    const Db db = call.db();
    // Stands in when no patient is asked for.
    SamplePatient patient{"Ukázka", "Testovací", "000000/0000"};
    if (patient_id) {
        // The columns come in the order of SamplePatient's members, which are filled by position.
        // COALESCE is needed because the tuple holds plain strings, which have no place for NULL.
        const auto found = db.first<std::tuple<std::string, std::string, std::string>>(
            "SELECT COALESCE(jmeno, ''), COALESCE(prijmeni, ''), COALESCE(rodne_cislo, '') FROM pacienti WHERE id = ?",
            *patient_id);
        // A patient deleted in the meantime ends the call here, before a folder or file is
        // touched.
        if (!found) fail_as(RefusalKind::deleted_elsewhere, naming_record("Pacienta", deleted_before_file));
        patient = {std::get<0>(*found), std::get<1>(*found), std::get<2>(*found)};
    }
    const std::string folder = sample_folder(db);
    const std::string moment = local_now().format("%Y-%m-%dT%H:%M:%S");
    // Only this step creates the folder, so it must come before the second write. If that second
    // write fails, the first file stays behind.
    on_failure("Nelze zapsat ukázkový soubor DS3: ", [&] {
        platform::create_folders(folder);
        platform::write_file(fs::path(folder) / "ukazka_ds3.xml", sample_dasta_3(patient, moment));
    });
    on_failure("Nelze zapsat ukázkový soubor DS4: ",
               [&] { platform::write_file(fs::path(folder) / "ukazka_ds4.xml", sample_dasta_4(patient, moment)); });
    return folder_status(db, folder);
}

std::optional<std::string> pick_lab_import_folder(Call& call, std::optional<std::string> initial_path) {
    const auto chosen = on_failure("Nelze otevřít dialog výběru složky: ", [&] {
        return call.window().ask_for_path({.kind = platform::FileDialog::choose_folder,
                                           .title = "Vyberte složku pro import laboratorních výsledků",
                                           .start = trim(initial_path.value_or("")),
                                           .filters = {}});
    });
    if (!chosen) return std::nullopt;
    return chosen->string();
}

}  // namespace talvoran::laboratory
