/*
 * Writes small XML exports, imports them and compares what the database then returns with the
 * expected rows. A test first adds the rows that the practice is to have beforehand, then writes
 * its files and only then imports, because the import reads the folder as it finds it. Beside the
 * tables, a run fills a context with the old ids and their new numbers, the values reported as
 * omissions and the diagnoses met, which some tests check too. The mapping tests load table by
 * table within one transaction; the last test runs the whole import, to see that a failure leaves
 * the data as they were.
 */
#include "core/dates.h"
#include "db/transaction.h"
#include "features/legacy_import/export_file.h"
#include "features/legacy_import/mapping.h"
#include "features/legacy_import/run.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using legacy_import::ImportContext;
using legacy_import::patient_mappings;

// In the expected rows, columns are joined by "|": NULL is spelt out and an empty text is nothing
// between two bars, so "k2|NULL||NULL" has an empty third column, not a missing one.
class PatientMapping : public CommandTest {
protected:
    PatientMapping() { fs::create_directories(folder); }

    fs::path folder = sandbox.home() / "export";
    // Outlives import_all, so that a test can look into the id maps, omissions and diagnoses of
    // its latest run.
    ImportContext context;

    // Loads the tables in the order of patient_mappings, all with one context, through which a
    // later table finds the new numbers of ids read earlier. A throw from any of them skips the
    // commit.
    void import_all() {
        const auto mappings = patient_mappings();
        // Comes before the transaction, since MariaDB commits an open transaction when a schema
        // statement runs.
        legacy_import::prepare_schema(db, mappings);
        // A test may import more than once; ids left from the run before would point to rows since
        // replaced.
        context = {};
        Transaction transaction(db);
        for (const auto& mapping : mappings) legacy_import::import_table(db, folder, mapping, context);
        transaction.commit();
    }
    // The path must lead to the same directory as folder, from which import_all reads. Each row
    // lists its values in the order of fields.
    void write(const std::string& file, const std::vector<std::string>& fields,
               const std::vector<std::vector<std::string>>& rows) {
        sandbox.write("export/" + file, export_xml(fields, rows));
    }
    // The diagnoses of the latest run as "code name", in the order in which the context keeps
    // them.
    std::vector<std::string> harvested() const {
        std::vector<std::string> codes;
        for (const auto& [code, name] : context.diagnoses.entries()) codes.push_back(code + " " + name);
        return codes;
    }
};

// Values are trimmed and brought to one form, and what can't be read becomes NULL: 7801211234
// gives 780121/1234, the height 172,46 gives 172.5, while 10000, "x" and 31.2.1978 give NULL. An
// empty RČ gives way to RČ10, and an empty insurer's code to Pojišťovna, then to 111; P3 has both
// and keeps its code 111, not 205. A marital status without a leading digit stays as written.
TEST_F(PatientMapping, PatientsAreNumberedInFileOrderAndTheirValuesNormalised) {
    write("Pacienti.xml",
          {"Id", "RČ", "RČ10", "Jméno", "Příjmení", "Pohlaví", "Rodinný stav", "Kód pojišťovny", "Pojišťovna",
           "Aktivní", "Pole1", "Registrace", "vyska", "Narození"},
          {{"p1", "7801211234", "", "Jana", "O'Neill", " Ž ", "1 - svobodná", "", "201", "ne", "modrá", "5.3.2019",
            "172,46", "21.1.1978"},
           {"", "", "785121/123", "Eva", "Malá", "ž", "2-vdaná", " ", "", "Ano", "", "", "x", "31.2.1978"},
           {"P3", " 12345 ", "", "", "", "M", "rozvedený", "111", "205", "NE", "", "", "", ""},
           {"P4", "", "785121123", "Petr", "Velký", "muž", "9", "", "", "", "", "", "10000", ""}});
    import_all();
    // A record without an id is still numbered; only the others can be referred to.
    EXPECT_THAT(rows("SELECT id, legacy_id, rodne_cislo, jmeno, prijmeni, pohlavi, rodinny_stav_kod, pojistovna_kod, "
                     "aktivni_stav, pole_1, datum_registrace, vyska_cm, datum_narozeni FROM pacienti ORDER BY id"),
                ElementsAre("1|p1|780121/1234|Jana|O'Neill|Z|1|201|Neaktivní|modrá|2019-03-05|172.5|1978-01-21",
                            "2|NULL|785121/123|Eva|Malá|Z|2|111|Aktivní|NULL|NULL|NULL|NULL",
                            "3|P3|12345|||M|rozvedený|111|Neaktivní|NULL|NULL|NULL|NULL",
                            "4|P4|785121/123|Petr|Velký|m|9|111|Aktivní|NULL|NULL|NULL|NULL"));
    // Old ids are matched without regard to case or blanks around them: the file has P4, the
    // lookup " p4 ".
    EXPECT_EQ(context.id_maps.at("pacienti").find(" p4 "), 4);
}

// Blanks, dots and dashes between the digits are separators; a letter is not, and its digits alone would be another
// person's number: the value stays as written and the summary names it with its patient.
TEST_F(PatientMapping, ABirthNumberWithALetterIsKeptAsWrittenAndNamedWithItsPatient) {
    // Of the four, p2 and p3 have only separators to drop and become 780121/1234 and 780121/123;
    // p1 and p4 hold a letter.
    write("Pacienti.xml", {"Id", "RČ", "RČ10", "Příjmení", "Jméno"},
          {{"p1", "80010A7002", "", "Novák", "Jan"},
           {"p2", " 780121 1234 ", "", "Malá", "Eva"},
           {"p3", "", "78-01-21.123", "Velký", "Petr"},
           {"p4", "", "7801211234x", "", ""}});
    import_all();
    EXPECT_THAT(rows("SELECT rodne_cislo FROM pacienti ORDER BY id"),
                ElementsAre("80010A7002", "780121/1234", "780121/123", "7801211234x"));
    // Omissions are kept apart by field, so one letter in RČ and one in RČ10 make two entries.
    ASSERT_EQ(context.omissions.list().size(), 2U);
    const auto& letters = context.omissions.list()[0];
    EXPECT_EQ(letters.file, "Pacienti.xml");
    EXPECT_EQ(letters.field, "RČ");
    EXPECT_EQ(letters.reason, "rodné číslo obsahuje jiné znaky než číslice a oddělovače: převzato, jak je zapsáno");
    // The patient is named surname first, then by the old id; p4 has no name, and its example
    // below gives the id alone.
    EXPECT_THAT(letters.examples, ElementsAre("„80010A7002“ (Novák Jan, Id p1)"));
    EXPECT_EQ(context.omissions.list()[1].field, "RČ10");
    EXPECT_THAT(context.omissions.list()[1].examples, ElementsAre("„7801211234x“ (Id p4)"));
}

TEST_F(PatientMapping, VisitsAndDiagnosesReadFirstGiveTheLatestVisitAndThePrimaryDiagnosis) {
    write("Pacienti.xml", {"Id"}, {{"a"}, {"b"}, {"c"}});
    // The latest visit is the greatest date, not the last row, and "A" counts as patient a:
    // 2019-11-02 wins. For b, "nikdy" is no date, so the procedure of 7.7.2020 decides.
    write("Navstevy.xml", {"Id pacienta", "Datum"},
          {{"a", "5.3.2019"}, {"A", "2019-11-02"}, {"a", "1.1.2018"}, {"b", "nikdy"}, {"", "1.1.2024"}});
    // Secondary codes are put in capitals: j45 is added as J45, while i10 adds nothing, I10 being
    // there already with its name.
    write("Ambulantni_vykony.xml", {"Id pacienta", "Datum", "Vedlejší diagnóza"},
          {{"b", "7.7.2020", "j45"}, {"a", "1.1.2019", "i10"}});
    // d2 and d6 have an end date and are left out, also from the gathered codes. For a, d3 is the
    // first marked Hlavní, so d1 and d4 become secondary. For b, d5 has its code in Dg alone, so
    // d7 is primary. The patient x of d8 is unknown: the row stays, with no patient.
    write("Diagnozy.xml",
          {"Id", "Id pacienta", "IdPacienta", "Kód", "Diagnóza", "Dg", "Název", "Typ", "Do", "Datum do"},
          {{"d1", "a", "", "J06", "", "", "Rýma", "", "", ""},
           {"d2", "a", "", "E11", "", "", "Cukrovka", "", "1.1.2020", ""},
           {"d3", "", "a", "", "I10", "", "Hypertenze", "Hlavní", "", ""},
           {"d4", "a", "", "K29", "", "", "", "hlavní", "", ""},
           {"d5", "b", "", "", "", "M54", "", "", "", ""},
           {"d6", "b", "", "M54.5", "", "", "Bolest zad", "", "", "2.2.2020"},
           {"d7", "b", "", "Z00", "", "", "", "", "", ""},
           {"d8", "x", "", "R51", "", "", "", "Hlavní", "", ""}});
    import_all();
    EXPECT_THAT(rows("SELECT legacy_id, posledni_navsteva FROM pacienti ORDER BY id"),
                ElementsAre("a|2019-11-02", "b|2020-07-07", "c|NULL"));
    // The first diagnosis marked primary wins over the patient's first; one found by "Dg" alone is never primary.
    EXPECT_THAT(rows("SELECT legacy_id, pacient_id, kod_mkn10, nazev_diagnozy, typ_diagnozy FROM pacient_diagnozy "
                     "ORDER BY id"),
                ElementsAre("d1|1|J06|Rýma|Vedlejší", "d3|1|I10|Hypertenze|Hlavní", "d4|1|K29|NULL|Vedlejší",
                            "d5|2|M54|NULL|Vedlejší", "d7|2|Z00|NULL|Hlavní", "d8|NULL|R51|NULL|Hlavní"));
    // Codes are gathered in the order first met, the procedures' secondary ones without a name.
    EXPECT_THAT(harvested(), ElementsAre("J06 Rýma", "I10 Hypertenze", "K29 Diagnóza K29", "Z00 Diagnóza Z00",
                                         "R51 Diagnóza R51", "J45 Diagnóza J45", "M54 Diagnóza M54"));
}

TEST_F(PatientMapping, RelativesComeBeforeTheContactsAndDiabetesUpdatesOnlyKnownPatients) {
    // A relative needs a surname: Petr of patient b has a blank one and makes no contact, while
    // Dvořák needs no more than his.
    write("Pacienti.xml", {"Id", "Příbuzný Příjmení", "Příbuzný Jméno", "Příbuzný Spojení"},
          {{"a", " Nováková ", "Eva", "602 111 222"}, {"b", " ", "Petr", ""}, {"c", "Dvořák", "", ""}});
    // Contacts from this file keep their status as it is, an empty one as NULL, whereas relatives
    // get Aktivní. The unknown patient zz leaves k2 without a patient but does not drop it.
    write("Kontakty.xml", {"Id", "Id pacienta", "Příjmení", "Mail", "Status"},
          {{"k1", "b", "Malý", "maly@example.cz", ""}, {"k2", "zz", "", "", "Neaktivní"}});
    // " C " finds patient c, and zz adds no patient. The field name is spelt "aputace" here; its x
    // arrives as 1 in dia_kompl_noha_amputace.
    write("Diabet.xml", {"Id pacienta", "Rok vzniku", "Typ II", "Zařazení", "Komplikace Noha aputace"},
          {{" C ", "2015", "ano", "1.2.2016", "x"}, {"zz", "2001", "ano", "", ""}, {"a", "", "ne", "", ""}});
    import_all();
    EXPECT_THAT(rows("SELECT legacy_id, pacient_id, prijmeni, jmeno, telefon, email, status FROM pacient_kontakty "
                     "ORDER BY id"),
                ElementsAre("NULL|1|Nováková|Eva|602 111 222|NULL|Aktivní", "NULL|3|Dvořák|NULL|NULL|NULL|Aktivní",
                            "k1|2|Malý|NULL|NULL|maly@example.cz|NULL", "k2|NULL||NULL|NULL|NULL|Neaktivní"));
    // Patient b has no row in Diabet.xml, yet its flags read 0 and not NULL; the year and the date
    // stay NULL.
    EXPECT_THAT(rows("SELECT legacy_id, dia_rok_vzniku, dia_typ_2, dia_zarazeni, dia_kompl_noha_amputace FROM pacienti "
                     "ORDER BY id"),
                ElementsAre("a|NULL|0|NULL|0", "b|NULL|0|NULL|0", "c|2015|1|2016-02-01|1"));
}

TEST_F(PatientMapping, RegistrationsAndPregnanciesFollowTheirPatients) {
    write("Pacienti.xml", {"Id"}, {{"a"}});
    // An empty workplace becomes 1, and DROK keeps only the whole part of 2,5. The row of the
    // unknown patient x is kept without a patient.
    write("Registrace.xml", {"Id pacienta", "Číslo pracoviště", "Datum registrace", "DPOB", "DROK"},
          {{"a", "", "1.1.2020", "1234", "2,5"}, {"x", "2", "", "", ""}});
    // g1 and G1 are the same id but for case, so the second is stored as G1#2 and both rows
    // survive. An empty order becomes 1, 125,555 is rounded to 125.56, and the height 10000 gives
    // NULL.
    write("SeznamGravidit.xml", {"Id", "IdPacienta", "Pořadí", "Hb", "Výška", "Zahájení"},
          {{"g1", "a", "", "125,555", "10000", "1.5.2023"}, {"G1", "a", "2", "x", "165", ""}});
    import_all();
    EXPECT_THAT(rows("SELECT pacient_id, pracoviste_id, datum_registrace, dpob, drok FROM registrace_kapitace ORDER "
                     "BY id"),
                ElementsAre("1|1|2020-01-01|1234|2", "NULL|2|NULL|NULL|NULL"));
    EXPECT_THAT(rows("SELECT id, legacy_id, pacient_id, poradi, hb, vyska, zahajeni FROM seznam_gravidit ORDER BY id"),
                ElementsAre("1|g1|1|1|125.56|NULL|2023-05-01", "2|G1#2|1|2|NULL|165.00|NULL"));
    // With a repeated id, the map leads to the later row.
    EXPECT_EQ(context.id_maps.at("seznam_gravidit").find("g1"), 2);
}

// Receipts and assessments are not in the export, and must not pass to whoever gets their patient's old id.
TEST_F(PatientMapping, KeptReceiptsAndAssessmentsFollowTheirPatientsByBirthNumber) {
    const auto novak = add_patient("Novák", "780121/1234");
    const auto twin = add_patient("Dvojník", "800101/0006");
    const auto gone = add_patient("Odešlý", "795101/0002");
    const auto nobody = add_patient("Bez čísla", "");
    // Each document bears its old patient's number as its own, so the result shows whose it was.
    // The number 999 does not come from add_patient.
    for (const auto patient : {novak, twin, gone, nobody, std::int64_t{999}}) {
        db.execute("INSERT INTO pokladni_doklady (pacient_id, datum_vystaveni, cislo_dokladu) VALUES (?, CURDATE(), ?)",
                   patient, std::to_string(patient));
        db.execute(
            "INSERT INTO npez_posudky_zadanky (pacient_id, datum_vystaveni, cislo_dokladu) VALUES (?, "
            "CURDATE(), ?)",
            patient, std::to_string(patient));
    }
    // New numbers follow the file, so Novák's documents must move to 4. Rows b and c are one birth
    // number written in two ways; with two candidates, Dvojník's documents go to neither and get
    // 0. So do those of Odešlý, who is not in the file, and of Bez čísla: two empty numbers are no
    // match.
    write("Pacienti.xml", {"Id", "RČ", "Příjmení"},
          {{"a", "", "Bez čísla"},
           {"b", "8001010006", "Dvojník"},
           {"c", "800101/0006", "Dvojník"},
           {"d", "7801211234", "Novák"}});
    import_all();
    const std::string expected[] = {std::to_string(novak) + "|4", std::to_string(twin) + "|0",
                                    std::to_string(gone) + "|0", std::to_string(nobody) + "|0", "999|0"};
    EXPECT_THAT(rows("SELECT cislo_dokladu, pacient_id FROM pokladni_doklady ORDER BY id"),
                ElementsAre(expected[0], expected[1], expected[2], expected[3], expected[4]));
    EXPECT_THAT(rows("SELECT cislo_dokladu, pacient_id FROM npez_posudky_zadanky ORDER BY id"),
                ElementsAre(expected[0], expected[1], expected[2], expected[3], expected[4]));
}

TEST_F(PatientMapping, DentalMarksAreMergedByKeyAndTheCrossKeepsTheLastOfEachLine) {
    // Key 01 is also in the export and takes all its values from there, while 99 is not and must
    // stay untouched.
    db.execute(
        "REPLACE INTO stom_znacky (klic, znak, nazev, ikona, poradi) VALUES ('01', 'x', 'Staré', 'old', 9), "
        "('99', 'v', 'Vlastní', 'custom', 99)");
    write("Pacienti.xml", {"Id"}, {{"a"}});
    // The older name of the file is read when the usual one is missing.
    write("Stom_znacka.xml", {"Key", "Znak", "Název"},
          {{" 01 ", "K", "Kaz"}, {"", "?", "Bez klíče"}, {"A", "*", "Vlastní značka"}, {"14", "G", "Gangréna"}});
    // An empty Kříž and Line count as 1, so z1 and z3 are the same line of the same cross, and z3,
    // the later, replaces z1 with its K. The "?" in ZB8 arrives as NULL.
    write("Zubni_kriz.xml", {"Id", "Id pacienta", "Kříž", "Line", "ZA1", "ZB8"},
          {{"z1", "a", "", "", "K", ""}, {"z2", "a", "1", "2", "", "X"}, {"z3", "a", "1", "1", "F", "?"}});
    import_all();
    // The order of 14 is 14, not its place in the file. The key A has no number and gets 2: the
    // row without a key before it is not counted.
    EXPECT_THAT(rows("SELECT klic, znak, nazev, ikona, poradi FROM stom_znacky WHERE klic IN ('01', '14', '99', 'A') "
                     "ORDER BY klic"),
                ElementsAre("01|K|Kaz|caries|1", "14|G|Gangréna|gangrene|14", "99|v|Vlastní|custom|99",
                            "A|*|Vlastní značka|custom|2"));
    EXPECT_THAT(rows("SELECT legacy_id, pacient_id, kriz, line, za1, zb8 FROM zubni_kriz ORDER BY line"),
                ElementsAre("z3|1|1|1|F|NULL", "z2|1|1|2|NULL|X"));
}

TEST_F(PatientMapping, PreparedTextsAreReplacedOnlyByAnExportThatHasSome) {
    db.execute("INSERT INTO texty (nazev, obsah) VALUES ('Vlastní', 'text praxe')");
    // The file has a row but no text, so nothing is replaced. As it exists, Text.xml beside it is
    // not read either.
    write("Texty.xml", {"Název", "Obsah", "XXXT6"}, {{"", "", ""}});
    write("Text.xml", {"Název", "Obsah"}, {{"Starý", "ze staršího souboru"}});
    const auto practice_texts = rows("SELECT nazev, obsah FROM texty ORDER BY nazev");
    import_all();
    EXPECT_EQ(rows("SELECT nazev, obsah FROM texty ORDER BY nazev"), practice_texts);
    // The older name of the file is read only when the usual one is missing.
    fs::remove(folder / "Texty.xml");
    import_all();
    // The query has no condition: a single row proves that the practice's own texts were replaced,
    // not added to.
    EXPECT_THAT(rows("SELECT nazev, obsah, poradi FROM texty"), ElementsAre("Starý|ze staršího souboru|1"));
    // Content of blanks still makes a text; a later one of the same name replaces an earlier.
    write("Texty.xml", {"Název", "Obsah", "XXXT6"},
          {{"Recept", "První", ""}, {" ", " ", ""}, {"", "Bez názvu", ""}, {"recept", "", "Druhý"}});
    import_all();
    // Order and substitute names come from the place in the file: the second row becomes text_2.
    // Names are compared without case, so the fourth row replaces Recept of the first, with its
    // content from XXXT6 because Obsah is empty.
    EXPECT_THAT(rows("SELECT nazev, obsah, poradi FROM texty ORDER BY poradi"),
                ElementsAre("text_2||2", "text_3|Bez názvu|3", "recept|Druhý|4"));
}

TEST_F(PatientMapping, DocumentsNeedAFileWithAnExtension) {
    write("Pacienti.xml", {"Id"}, {{"a"}});
    // XXXT03 comes before C_Soubor, so d2 keeps lab.Jpeg and not jiny.pdf. d3 has no dot, d4 and
    // d7 have nothing after it once trimmed, and d5 has nothing before it: these four are left
    // out.
    write("Dokumenty.xml",
          {"Id", "IdPacienta", "Id pacienta", "Typ", "Nazev", "XXXT03", "C_Soubor", "XXXT02", "Porizeni",
           "PosledniZmena"},
          {{"d1", "", "a", "", "", "", "C:\\Dokumenty\\S1_zprava.pdf", "", "5.3.2019 8:05", ""},
           {"d2", "a", "", " Zpráva ", "Laboratoř", "dokumenty/lab.Jpeg ", "jiny.pdf", "2", "", "6.3.2019"},
           {"d3", "a", "", "", "", "", "C:\\Dokumenty\\zprava", "", "", ""},
           {"d4", "a", "", "", "", "", "zprava.", "", "", ""},
           {"d5", "a", "", "", "", "", ".pdf", "", "", ""},
           {"d6", "a", "", "", "", "", "C:\\slozka.d\\", "", "", ""},
           {"d7", "a", "", "", "", "", "zprava. ", "", "", ""}});
    // Taken before the import, as the lower bound for the time given to d2.
    const std::string before = local_now().sql();
    import_all();
    // The type falls back to the extension in capitals, the name to Dokument and the workplace to
    // 1. The content is NULL, as loading the tables does not read the documents' files.
    EXPECT_THAT(
        rows("SELECT legacy_id, pacient_id, typ_dokumentu, nazev, cesta_k_souboru, obsah_binarni, "
             "pracoviste_id FROM dokumenty ORDER BY id"),
        ElementsAre("d1|1|PDF|Dokument|C:\\Dokumenty\\S1_zprava.pdf|NULL|1",
                    "d2|1|Zpráva|Laboratoř|dokumenty/lab.Jpeg|NULL|2", "d6|1|D\\|Dokument|C:\\slozka.d\\|NULL|1"));
    // An empty time of last change is taken from the time of making.
    EXPECT_THAT(rows("SELECT porizeno, posledni_zmena FROM dokumenty WHERE legacy_id = 'd1'"),
                ElementsAre("2019-03-05 08:05:00|2019-03-05 08:05:00"));
    // Without a date of its own, a document is taken to be made now.
    const auto made = rows("SELECT porizeno, posledni_zmena FROM dokumenty WHERE legacy_id = 'd2'");
    ASSERT_EQ(made.size(), 1U);
    // The first 19 characters are the time of making down to seconds, without the bar and the
    // second column; in this form, order as text is order in time.
    EXPECT_GE(made.front().substr(0, 19), before);
    EXPECT_THAT(made.front(), EndsWith("|2019-03-06 00:00:00"));
}

TEST_F(PatientMapping, CalendarEntriesNeedADayAndFindTheirPatientByBirthNumber) {
    write("Pacienti.xml", {"Id", "RČ"}, {{"a", "780121/1234"}, {"b", ""}, {"c", "8001010006"}});
    // k2 finds patient a by the number in Description, though it is written without a slash, and
    // loses only its impossible time 25:00. The "/" of k4 must not match patient b, who has no
    // number. In k5 the patient's id wins over another's birth number. k3 and k6 have no valid day
    // and are left out.
    write("Kalendar.xml", {"_id", "Id pacienta", "DateStart", "TimeStart", "Summary", "Description", "XXXT1"},
          {{"k1", "a", "5.3.2019", "8:05", " ", "", "ano"},
           {"k2", "", "6.3.2019", "25:00", "Kontrola", " 7801211234 ", ""},
           {"k3", "", "", "", "Bez dne", "", ""},
           {"k4", "", "7.3.2019", "", "Bez pacienta", "/", ""},
           {"k5", "c", "8.3.2019", "", "Jiný", "780121/1234", ""},
           {"k6", "", "31.2.2019", "", "Neplatný den", "", ""}});
    // Unlike a calendar entry, a laboratory result is kept even without a day or a patient.
    write("Laborky.xml", {"Id", "Id pacienta", "Datum", "Čas", "Výsledek"},
          {{"l1", "c", "1.2.2020", "7:30", "CRP 5"}, {"l2", "", "", "", ""}});
    import_all();
    EXPECT_THAT(rows("SELECT legacy_id, pacient_id, datum_od, cas_od, predmet, splneno FROM kalendar_udalosti ORDER "
                     "BY id"),
                ElementsAre("k1|1|2019-03-05|08:05:00|Objednání|1", "k2|1|2019-03-06|NULL|Kontrola|0",
                            "k4|NULL|2019-03-07|NULL|Bez pacienta|0", "k5|3|2019-03-08|NULL|Jiný|0"));
    EXPECT_THAT(rows("SELECT legacy_id, pacient_id, kategorie, datum, cas, vysledek_text FROM laborator_vysledky ORDER "
                     "BY id"),
                ElementsAre("l1|3|OBECNE|2020-02-01|07:30:00|CRP 5", "l2|NULL|OBECNE|NULL|NULL|NULL"));
}

// Runs the import as a whole instead of table by table. It does not use the fixture's context, so
// context and harvested() tell nothing about such a run.
class PatientImportRun : public PatientMapping {
protected:
    // Throws when the import fails, otherwise returns its counts.
    legacy_import::FmImportResult run() {
        Call call(workstation.state(), workstation.window());
        return legacy_import::import_fm_export(call, folder.string(), true);
    }
};

TEST_F(PatientImportRun, AFailureLateInTheRunLeavesThePatientsAndTheirReceiptsAsTheyWere) {
    const auto novak = add_patient("Novák", "780121/1234");
    db.execute("INSERT INTO pokladni_doklady (pacient_id, datum_vystaveni) VALUES (?, CURDATE())", novak);
    db.execute("INSERT INTO pacient_diagnozy (pacient_id, kod_mkn10) VALUES (?, 'J06')", novak);
    // Nový stands first and takes number 1, so Novák becomes 2 and his receipt has to move with
    // him.
    write("Pacienti.xml", {"Id", "RČ", "Příjmení"}, {{"x", "", "Nový"}, {"n", "7801211234", "Novák"}});
    // The text ends inside a COL, so the file is not well-formed XML.
    sandbox.write("export/Laborky.xml", "<R><METADATA><FIELD NAME='Id'/></METADATA><ROW><COL>");
    const auto before = checksums();
    // Should the run succeed, "(imported)" is compared with the expected beginning, and the test
    // fails with a readable value.
    EXPECT_THAT(failure_of([&] { run(); }).value_or("(imported)"),
                StartsWith("Chyba při zpracování XML souborů z FileMakeru: Soubor Laborky.xml není platné XML"));
    // Schema upkeep may add tables of its own; the rows of those there before stay as they were.
    auto after = checksums();
    std::erase_if(after, [&](const auto& table) { return !before.contains(table.first); });
    EXPECT_EQ(after, before);

    fs::remove(folder / "Laborky.xml");
    // A file that is missing altogether is no failure: the same export without Laborky.xml is
    // imported.
    const auto result = run();
    EXPECT_EQ(result.patients_count, 2);
    // The count covers what was imported: the export has no diagnoses, and the J06 added above
    // does not count.
    EXPECT_EQ(result.diagnoses_count, 0);
    EXPECT_THAT(rows("SELECT p.prijmeni FROM pokladni_doklady d JOIN pacienti p ON p.id = d.pacient_id"),
                ElementsAre("Novák"));
}

}  // namespace
}  // namespace talvoran::test
