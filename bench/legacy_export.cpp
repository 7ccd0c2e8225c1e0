/*
 * Generates a synthetic practice export as a folder of FMPXMLRESULT files whose volume follows the
 * given sizes. Each writer opens one or more export files, loops over counters and derives every
 * value from them, with no clock or random source, so equal sizes give equal content. Records
 * refer to one another by identifiers built from the same counters (a patient is "P" and its
 * number, a visit "N" and its number), so no writer reads another's output. Rows gather in memory,
 * go out in blocks, and a file is complete once its object is destroyed. The entry point runs the
 * writers and adds up the file sizes.
 */
#include "legacy_export.h"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace talvoran::bench {
namespace {

// These lists are read by counter through pick, so their lengths set how values repeat: eight last
// names and six first names give the same pair again after 24 patients.
constexpr std::array<std::string_view, 8> last_names = {"Novák",     "Svoboda",  "Dvořák", "Černá",
                                                        "Procházka", "Kučerová", "Veselý", "Horáková"};
constexpr std::array<std::string_view, 6> first_names = {"Jan", "Marie", "Petr", "Jana", "Jiří", "Eva"};
// Also decides the number of insurer rows, and of invoices and batches per month, in the files
// below.
constexpr std::array<std::string_view, 5> insurers = {"111", "201", "205", "207", "211"};
constexpr std::array<std::string_view, 6> diagnoses = {"J06.9", "I10", "E11.9", "M54.5", "K21.0", "Z00.0"};
constexpr std::array<std::string_view, 5> procedures = {"01021", "01022", "09513", "09543", "01023"};

// Repeated in full for every visit, which makes it a large share of the visit file's size.
constexpr std::string_view record_text =
    "Pacient přichází pro kašel a rýmu trvající tři dny, teploty do 37,8 °C, bez dušnosti. Objektivně: hrdlo "
    "prosáklé, poslech čistý, sklípkové dýchání. Doporučen klid, dostatek tekutin, kontrola při zhoršení.";
// The ampersand makes each visit row pass through the escaping in append_escaped.
constexpr std::string_view finding_text = "TK 130/85, P 72/min, váha beze změny; lab. bez odchylek & moč negativní.";

/// One export file: its fields once, then row after row, as the older program writes them.
class ExportFile {
public:
    // Composes the header in memory; nothing reaches the stream until a block is full or the
    // object is destroyed. The number of fields fixes how many columns each row gets. Binary mode
    // keeps line ends as a single newline on every platform.
    ExportFile(const fs::path& path, std::initializer_list<std::string_view> fields)
        : out_(path, std::ios::binary), fields_(fields.size()) {
        out_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        text_ = R"(<?xml version="1.0" encoding="UTF-8" ?>)"
                "\n<FMPXMLRESULT xmlns=\"http://www.filemaker.com/fmpxmlresult\"><ERRORCODE>0</ERRORCODE>"
                "<DATABASE DATEFORMAT=\"D.m.yyyy\" LAYOUT=\"\" NAME=\"Talvoran.fp7\" RECORDS=\"0\" "
                "TIMEFORMAT=\"k:mm:ss \"/><METADATA>";
        // Names go in without escaping, unlike row values, so they must not contain an ampersand,
        // a quote or an angle bracket. Columns carry no name of their own: the order here is what
        // gives each value its meaning.
        for (const auto field : fields)
            fmt::format_to(std::back_inserter(text_),
                           "<FIELD EMPTYOK=\"YES\" MAXREPEAT=\"1\" NAME=\"{}\" TYPE=\"TEXT\"/>", field);
        text_ += "</METADATA><RESULTSET FOUND=\"0\">\n";
    }
    // The stream is given a pointer into this object's own buffer and the destructor writes the
    // closing tags, so an object must stay in place and end its file once. Declaring these also
    // keeps the compiler from adding move operations.
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;
    ~ExportFile() {
        // Writes what is left since the last block along with the closing tags; the stream closes
        // afterwards, when the members are destroyed. Until then the file on disk is not
        // well-formed XML, and with few rows it may still be empty.
        text_ += "</RESULTSET></FMPXMLRESULT>\n";
        out_ << text_;
    }

    /// The values in the order of the fields; missing ones are empty.
    void row(const std::vector<std::string>& values) {
        // The counter is raised before use, so record numbers start at 1 in each file.
        fmt::format_to(std::back_inserter(text_), "<ROW MODID=\"1\" RECORDID=\"{}\">", ++records_);
        // Runs over the fields, not the values: with nine fields and seven values the last two
        // columns are empty, and values beyond the ninth would be dropped. A value left out in the
        // middle moves all later ones a column to the left.
        for (std::size_t i = 0; i < fields_; ++i) {
            text_ += "<COL><DATA>";
            if (i < values.size()) append_escaped(values[i]);
            text_ += "</DATA></COL>";
        }
        text_ += "</ROW>\n";
        // Past 1 MiB (1,048,576 bytes) the text is written out and emptied, so memory stays near
        // that size plus one row however long the file grows. The check follows a finished row, so
        // a block never ends inside one.
        if (text_.size() > (1 << 20)) {
            out_ << text_;
            text_.clear();
        }
    }

private:
    void append_escaped(std::string_view value) {
        // Works byte by byte, which suits UTF-8: the bytes of a multi-byte letter are all above
        // 127 and can't equal one of the three characters. Each input byte is handled once, so an
        // ampersand produced here is not escaped again. Quotes stay as they are, because values
        // stand in element text, not in attributes.
        for (const char c : value) {
            switch (c) {
                case '&':
                    text_ += "&amp;";
                    break;
                case '<':
                    text_ += "&lt;";
                    break;
                case '>':
                    text_ += "&gt;";
                    break;
                default:
                    text_ += c;
            }
        }
    }

    // Must stay declared before out_. Members are destroyed in reverse order, so the array is
    // still there when the stream flushes and closes.
    std::array<char, 1 << 16> buffer_{};
    std::ofstream out_;
    // Set from the constructor's field list and not changed later, so every row of a file has the
    // same number of columns.
    std::size_t fields_;
    std::string text_;
    std::int64_t records_ = 0;
};

// Turns a counter into a date without leading zeros, as the header's date format has it. Days stop
// at 28, so every month accepts them. 400 gives day 1 + 8, month 1 + 14 % 12 and year 2010 + 1,
// that is "9.3.2011". Dates start again at 1.1.2010 after 28 * 12 * 15 = 5,040 steps. The counter
// must not be negative: -1 would give day 0.
std::string day_of(int n) {
    return fmt::format("{}.{}.{}", 1 + n % 28, 1 + (n / 28) % 12, 2010 + (n / 336) % 15);
}

std::string birth_number_of(int patient) {
    // Even patients get 50 added to the month, the mark of a woman in Czech birth numbers, which
    // agrees with the even-means-woman rule in write_patients. Patient 4 gives "345505/0004" and
    // patient 5 "350606/0005". Years run from 30 to 99.
    const int year = 30 + patient % 70, month = 1 + patient % 12 + (patient % 2 == 0 ? 50 : 0), day = 1 + patient % 28;
    // The last four digits repeat after 10,000 patients, but the date part then differs: patient 0
    // starts with 30 and patient 10,000 with 90. The whole number first repeats after 210,000.
    return fmt::format("{:02}{:02}{:02}/{:04}", year, month, day, patient % 10'000);
}

// Wraps the counter round the list, so any non-negative number is a valid index: 7 in the five
// insurers gives entry 2, "205". The list must not be empty, as the remainder would divide by
// zero. Returns a string of its own because rows take strings, while the lists hold views.
template <class List>
std::string pick(const List& list, int n) {
    return std::string(list[static_cast<std::size_t>(n) % list.size()]);
}

void write_insurers(const fs::path& folder) {
    ExportFile file(folder / "Pojistovny.xml", {"Id", "Kód", "Název", "Adresa Město", "Hodnota bodu", "IČZ"});
    // The row count depends on the list alone, not on the requested size. The second column holds
    // the code by which patients, procedures, prescriptions and invoices name their insurer.
    for (std::size_t i = 0; i < insurers.size(); ++i) {
        file.row({fmt::format("POJ{}", i), std::string(insurers[i]), fmt::format("Pojišťovna {}", insurers[i]), "Praha",
                  "1,05", "12345678"});
    }
}

void write_patients(const fs::path& folder, const LegacyExportSize& size) {
    // The values below are matched to these 33 names by position alone, so a field added or
    // removed here needs the same change at the same place in the row.
    ExportFile file(folder / "Pacienti.xml", {"Id",
                                              "Idnew",
                                              "RČ",
                                              "Titul",
                                              "Jméno",
                                              "Příjmení",
                                              "Rodné příjmení",
                                              "Narození",
                                              "Pohlaví",
                                              "Kód pojišťovny",
                                              "TypPojištěnce",
                                              "Id pracoviště",
                                              "Ulice",
                                              "Obec",
                                              "PSČ",
                                              "Telefon pacienta",
                                              "Email pacienta",
                                              "Alergie",
                                              "Krev",
                                              "vyska",
                                              "vaha",
                                              "OA ambulantní",
                                              "RA ambulantní",
                                              "FA ambulantní",
                                              "Tetanus",
                                              "Datum registrace",
                                              "Rodinný stav",
                                              "Zaměstnání",
                                              "Aktivní",
                                              "Poznámky",
                                              "Příbuzný Příjmení",
                                              "Příbuzný Jméno",
                                              "Příbuzný Telefon"});
    for (int p = 0; p < size.patients; ++p) {
        // The same parity decides the month offset in birth_number_of, so the sex column and the
        // birth number agree only while both treat even numbers as women.
        const bool woman = p % 2 == 0;
        std::string last = pick(last_names, p);
        // Optional columns are filled at different intervals so that empty and filled cells mix.
        // Patient 20 has allergies (20 % 5 is 0) and a relative (20 % 4 is 0) but no title (20 % 9
        // is 2). The relative's three columns share one condition and are filled or empty
        // together. The workplace, 1 + p % 2, is worked out the same way for visits, procedures
        // and prescriptions, so a patient's records stay at one place.
        file.row({fmt::format("P{}", p),
                  std::to_string(p + 1),
                  birth_number_of(p),
                  p % 9 == 0 ? "Ing." : "",
                  pick(first_names, p),
                  last,
                  woman ? last : "",
                  day_of(p * 7),
                  woman ? "Ž" : "M",
                  pick(insurers, p),
                  "1",
                  std::to_string(1 + p % 2),
                  fmt::format("Dlouhá {}", 1 + p % 200),
                  "Praha",
                  fmt::format("1{:04}", p % 10'000),
                  fmt::format("+420 6{:08}", p),
                  fmt::format("p{}@example.cz", p),
                  p % 5 == 0 ? "PNC, jahody" : "",
                  "A+",
                  "178",
                  "82,5",
                  "Běžné dětské nemoci, appendektomie 1998, hypertenze léčená od roku 2012.",
                  "Otec IM v 60 letech, matka DM 2. typu.",
                  "Prestarium 5 mg 1-0-0, Euthyrox 50 1-0-0",
                  day_of(p * 11),
                  day_of(p * 3),
                  "2 - ženatý/vdaná",
                  "učitel",
                  "ano",
                  "",
                  p % 4 == 0 ? "Nováková" : "",
                  p % 4 == 0 ? "Alena" : "",
                  p % 4 == 0 ? "603111222" : ""});
    }
}

void write_diagnoses(const fs::path& folder, const LegacyExportSize& size) {
    ExportFile file(folder / "Diagnozy.xml",
                    {"Id", "Id pacienta", "Pracoviště", "Kód", "Název", "Typ", "Od", "Do", "Poznámka"});
    // Runs on across patients, which keeps the identifiers unique; d starts again for each
    // patient.
    int row = 0;
    for (int p = 0; p < size.patients; ++p) {
        for (int d = 0; d < size.diagnoses_per_patient; ++d, ++row) {
            // The first diagnosis of a patient is the main one and the rest are secondary. Adding
            // d moves along the list, so a patient's first six codes differ: patient 4 starts at
            // entry 4, and the third diagnosis wraps to entry 0. Only that third one has an end,
            // 30 steps after its start: row 2 runs from 3.1.2010 to 5.2.2010.
            file.row({fmt::format("DG{}", row), fmt::format("P{}", p), "1", pick(diagnoses, p + d),
                      fmt::format("Diagnóza {}", pick(diagnoses, p + d)), d == 0 ? "Hlavní" : "Vedlejší", day_of(row),
                      d == 2 ? day_of(row + 30) : "", ""});
        }
    }
}

void write_visits(const fs::path& folder, const LegacyExportSize& size) {
    // Both files stay open together because each visit is followed at once by its procedures,
    // which reuse its number, day and time.
    ExportFile visits(folder / "Navstevy.xml", {"Id",
                                                "Id pacienta",
                                                "Id seznam gravidit",
                                                "Typ",
                                                "Datum",
                                                "Čas",
                                                "Pracoviště",
                                                "Záznam",
                                                "Nález",
                                                "Pole 1",
                                                "Pole 2",
                                                "Pole 3",
                                                "Pole 4",
                                                "PM",
                                                "Váha",
                                                "TK",
                                                "GM",
                                                "FR",
                                                "SPIRO",
                                                "RTG",
                                                "Id OL",
                                                "Označení OL",
                                                "Icz OL",
                                                "Odb OL",
                                                "Datum žádosti OL",
                                                "Týden",
                                                "Moč B",
                                                "Moč C"});
    ExportFile care(folder / "Ambulantni_vykony.xml", {"Id",
                                                       "Id návštěvy",
                                                       "Id pacienta",
                                                       "Pracoviště",
                                                       "Pojišťovna",
                                                       "Datum",
                                                       "Kód výkonu",
                                                       "Počet",
                                                       "Vedlejší odbornost",
                                                       "Vedlejší diagnóza",
                                                       "Náhrada",
                                                       "Kva",
                                                       "Zub",
                                                       "Účtovat pojišťovně",
                                                       "U",
                                                       "Id dávky",
                                                       "Dávka",
                                                       "Doklad",
                                                       "čas",
                                                       "Body",
                                                       "Hodnota bodu",
                                                       "Pma",
                                                       "Cena celkem",
                                                       "Ctn",
                                                       "Id dokladu",
                                                       "Id položky",
                                                       "Dávka pojišťovně"});
    // Neither counter is reset per patient. Visit numbers therefore run in patient order, visit =
    // p * visits_per_patient + v, and write_billing relies on that to get from a visit back to its
    // patient.
    int visit = 0, procedure = 0;
    for (int p = 0; p < size.patients; ++p) {
        for (int v = 0; v < size.visits_per_patient; ++v, ++visit) {
            // The visits of one patient lie about 17 steps apart, with a slow shift as the total
            // grows. Patient 0's fourth visit gives 3 / 7 + 3 * 17 = 51, so "24.2.2010".
            const std::string day = day_of(visit / 7 + v * 17);
            // Hours run from 7 to 16 without a leading zero, minutes always with two digits: visit
            // 75 gives "12:15".
            const std::string time = fmt::format("{}:{:02}", 7 + visit % 10, visit % 60);
            // Every tenth visit of a patient, starting with the first, is of type "P", and every
            // third carries a GM value.
            visits.row({fmt::format("N{}", visit),
                        fmt::format("P{}", p),
                        "",
                        v % 10 == 0 ? "P" : "K",
                        day,
                        time,
                        std::to_string(1 + p % 2),
                        std::string(record_text),
                        std::string(finding_text),
                        "",
                        "",
                        "",
                        "",
                        "",
                        "82,5",
                        "130/85",
                        v % 3 == 0 ? "5,6" : "",
                        "72",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        ""});
            for (int c = 0; c < size.procedures_per_visit; ++c, ++procedure) {
                // The second column repeats the identifier of the visit row just written, which
                // ties the procedure to it. The code follows the running procedure counter, so it
                // rotates through the list across visits; the points lie between 100 and 599.
                care.row({fmt::format("V{}", procedure),
                          fmt::format("N{}", visit),
                          fmt::format("P{}", p),
                          std::to_string(1 + p % 2),
                          pick(insurers, p),
                          day,
                          pick(procedures, procedure),
                          "1",
                          "",
                          pick(diagnoses, p + c),
                          "",
                          "",
                          "",
                          "ano",
                          "U",
                          "",
                          "",
                          "",
                          time,
                          std::to_string(100 + procedure % 500),
                          "1,05",
                          "0",
                          "124,95",
                          "15",
                          "",
                          "",
                          ""});
            }
        }
    }
}

void write_prescriptions(const fs::path& folder, const LegacyExportSize& size) {
    // Prescriptions and their items are written side by side, since an item needs the number of
    // the prescription it belongs to.
    ExportFile prescriptions(folder / "Rcp.xml", {"Id", "Id pacienta", "Pracoviště", "Id uživatele", "Pojišťovna",
                                                  "XXXT01", "Datum", "Čas", "Id SÚKL", "XXXT2", "Počet opakování",
                                                  "Platnost", "XXXT05", "XXXT03", "Poznámka Rcp", "XXXT02"});
    ExportFile items(folder / "Rcp_polozky.xml",
                     {"Id", "Id Rcp", "Id pacienta", "Skupina", "Kód", "Název", "Doplněk", "DS", "Množství", "Úhrada",
                      "Způsob úhrady", "Diagnóza", "Nazaměňovat Překročení", "XXXT01", "XXXT02", "ExpOrig", "XXXT04"});
    int prescription = 0, item = 0;
    for (int p = 0; p < size.patients; ++p) {
        for (int r = 0; r < size.prescriptions_per_patient; ++r, ++prescription) {
            prescriptions.row({fmt::format("R{}", prescription), fmt::format("P{}", p), std::to_string(1 + p % 2), "U1",
                               pick(insurers, p), "R", day_of(prescription), "9:15",
                               fmt::format("EREC{:010}", prescription), "", "0", "14", "", "", "", ""});
            // Even prescriptions get one item and odd ones two, so 1,000 prescriptions make 1,500
            // items. The item counter runs on across all of them and keeps the identifiers unique.
            for (int i = 0; i < 1 + prescription % 2; ++i, ++item) {
                // The code is padded to seven digits and runs from "0100000" to "0108999", so
                // 9,000 different codes occur before they repeat.
                items.row({fmt::format("RP{}", item), fmt::format("R{}", prescription), fmt::format("P{}", p), "L",
                           fmt::format("{:07}", 100'000 + item % 9000), "PRESTARIUM NEO 5MG TBL FLM 30", "5MG", "1-0-0",
                           "1", "45,20", "P", pick(diagnoses, p), "", "", "", "", ""});
            }
        }
    }
}

void write_sick_leave(const fs::path& folder, const LegacyExportSize& size) {
    ExportFile file(folder / "Neschopenky.xml",
                    {"Id", "Id pacienta", "Pracoviště", "Číslo PN", "Typ", "Datum vystavení", "Neschopnost Od",
                     "Neschopnost Do", "Dg", "Dg konečná", "Druh nemoci", "Adresa Ulice", "Adresa Obec", "Adresa PSČ",
                     "Zaměstnání Název", "Ukončená"});
    // Takes every fourth patient, so 1,000 patients give 250 rows. The identifier uses the
    // patient's number and therefore has gaps: PN0, PN4, PN8. The leave ends 10 steps after it
    // starts.
    for (int p = 0; p < size.patients; p += 4) {
        file.row({fmt::format("PN{}", p), fmt::format("P{}", p), "1", fmt::format("E{:09}", p), "E", day_of(p),
                  day_of(p), day_of(p + 10), "J06.9", "J06.9", "1", "Dlouhá 5", "Praha", "11000", "Škola", "ano"});
    }
}

void write_calendar(const fs::path& folder, const LegacyExportSize& size) {
    ExportFile file(folder / "Kalendar.xml", {"_id", "Id pacienta", "DateStart", "TimeStart", "DateEnd", "TimeEnd",
                                              "Summary", "Description", "XXXT1", "Id uživatele"});
    // One appointment of a quarter of an hour for each patient, starting and ending on the same
    // day; the patient's number is enough for a unique identifier.
    for (int p = 0; p < size.patients; ++p) {
        file.row({fmt::format("K{}", p), fmt::format("P{}", p), day_of(p), "8:30", day_of(p), "8:45", "Kontrola tlaku",
                  "Přinést výsledky z laboratoře", p % 3 == 0 ? "ano" : "", "U1"});
    }
}

/// A month's invoice and batch for each insurer, and a batch document for every other visit with its procedures.
void write_billing(const fs::path& folder, const LegacyExportSize& size) {
    // With five insurers this gives 120 invoices and as many batches, whatever sizes are asked
    // for.
    constexpr int months = 24;
    ExportFile invoices(folder / "Faktury.xml", {"Id", "Číslo", "Typ faktury", "Pojišťovna", "IČZ", "IČO",
                                                 "Datum vystavení", "Datum splatnosti", "Datum od", "Datum do",
                                                 "CelkemZaDávky", "Částka", "Druh péče", "Splatnost ve dnech"});
    ExportFile batches(folder / "Davky.xml",
                       {"ID", "ID Faktury", "Pracoviště", "C_Poj", "TYP", "CHAR", "DTYP", "DICO", "DPOB", "DROK",
                        "DMES", "DCID", "DPOC", "DBODY", "DFIN", "DDPP", "Od data", "Do data", "Hodnota bodu"});
    for (int m = 0; m < months; ++m) {
        for (std::size_t i = 0; i < insurers.size(); ++i) {
            // Numbers the pairs of month and insurer without gaps: month 13 and insurer 2 give 13
            // * 5 + 2 = 67. Invoice and batch share the number, so batch B67 belongs to invoice
            // F67.
            const int n = m * static_cast<int>(insurers.size()) + static_cast<int>(i);
            // Months count from January 2022, so m = 13 gives "1.2.2023". The batch row splits the
            // same date into year and month and must use the same arithmetic.
            const std::string month = fmt::format("1.{}.{}", 1 + m % 12, 2022 + m / 12);
            invoices.row({fmt::format("F{}", n), std::to_string(20220000 + n), "D", std::string(insurers[i]),
                          "12345678", "87654321", month, month, month, month, "15 234,50", "15 234,50", "1", "30"});
            batches.row({fmt::format("B{}", n), fmt::format("F{}", n), "1", std::string(insurers[i]), "D", "1", "98",
                         "12345678", "0100", std::to_string(2022 + m / 12), std::to_string(1 + m % 12),
                         std::to_string(n), "100", "14510", "15234,50", "1", month, month, "1,05"});
        }
    }
    ExportFile documents(folder / "D98A.xml",
                         {"ID", "ID dávky", "ID dokladu", "HCID", "HSTR", "HPOC", "HPOR", "HCPO", "HTPP", "HICO",
                          "HVAR", "HODB", "HROD", "HZDG", "HICZ", "HCCEL", "HCBOD"});
    ExportFile records(folder / "D98V.xml", {"ID", "ID dokladu", "ID dávky", "VDAT", "VKOD", "VPOC", "VODB", "VBOD",
                                             "VDIA", "VROD", "VKVA", "VZUB"});
    // Must equal the number of visits that write_visits produces from the same sizes.
    const int visits = size.patients * size.visits_per_patient;
    const int batch_count = months * static_cast<int>(insurers.size());
    int record = 0;
    // The division rounds down, so with five visits there are two documents, for visits 0 and 2.
    // Without visits the loop doesn't run, which also keeps the division by visits_per_patient
    // below from meeting a zero.
    for (int d = 0; d < visits / 2; ++d) {
        // Document d stands for visit 2 * d, and dividing by the visits per patient gives the
        // patient: with 10 visits each, document 17 is visit 34 and belongs to patient 3.
        const int patient = d * 2 / size.visits_per_patient;
        // Spreads the documents over the existing batches in turn, so document 125 goes to B5 and
        // no document names a batch missing from Davky.xml.
        const std::string batch = fmt::format("B{}", d % batch_count);
        documents.row({fmt::format("DA{}", d), batch, "", std::to_string(d), "1", "1", std::to_string(1 + d % 100),
                       pick(insurers, patient), "", "12345678", "", "001", birth_number_of(patient),
                       pick(diagnoses, patient), "", "245,50", "234"});
        // The record counter runs on across documents, while r only shifts the diagnosis. Each
        // record repeats the identifiers of its document and batch, so it can be joined to either.
        for (int r = 0; r < size.procedures_per_visit; ++r, ++record) {
            records.row({fmt::format("DV{}", record), fmt::format("DA{}", d), batch, day_of(d),
                         pick(procedures, record), "1", "001", "117", pick(diagnoses, patient + r),
                         birth_number_of(patient), "", ""});
        }
    }
}

}  // namespace

std::uintmax_t write_legacy_export(const fs::path& folder, const LegacyExportSize& size) {
    // Comes first, because the writers open their files in this folder and don't create it
    // themselves.
    platform::create_folders(folder);
    write_insurers(folder);
    write_patients(folder, size);
    write_diagnoses(folder, size);
    write_visits(folder, size);
    write_prescriptions(folder, size);
    write_sick_leave(folder, size);
    write_calendar(folder, size);
    write_billing(folder, size);
    std::uintmax_t bytes = 0;
    // Sizes are right only after the writers have returned, since the last block of each file is
    // written when its object is destroyed. The sum takes in whatever the folder holds, so files
    // left from elsewhere count too.
    for (const auto& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
    return bytes;
}

}  // namespace talvoran::bench
