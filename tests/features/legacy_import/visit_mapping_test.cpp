/*
 * Imports visits with their procedures and materials, prescriptions, sick leave, trips and
 * vaccinations from small XML files and checks the stored rows. The fixture adds two patients and
 * enters them in the context's id maps, as the patient import would; visits and prescriptions add
 * their own ids during the import, and later tables resolve their references through them. The
 * context also collects diagnoses, which tests read after import_care has run. The last test makes
 * a whole run through import_fm_export, which does not use the fixture's context.
 */
#include <array>

#include "db/transaction.h"
#include "features/legacy_import/export_file.h"
#include "features/legacy_import/mapping.h"
#include "features/legacy_import/run.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using legacy_import::ImportContext;
using legacy_import::TableMapping;

class VisitMapping : public CommandTest {
protected:
    fs::path folder = sandbox.home() / "export";
    std::int64_t novak = add_patient("Novák", "780121/1234");
    std::int64_t svoboda = add_patient("Svoboda", "800101/0006");
    // A member rather than a local of import_care, because the constructor fills it beforehand and
    // harvested() reads it afterwards.
    ImportContext context;

    VisitMapping() {
        fs::create_directories(folder);
        // The patients as their own mapping leaves them.
        context.id_maps["pacienti"].set("P1", novak);
        // Records below write "p1" or " P2 " and still find these entries, so a lookup ignores
        // case and outer spaces.
        context.id_maps["pacienti"].set("P2", svoboda);
    }

    // Returns the number of imported records by table name. The visit mappings stay at the front
    // of the list, and order matters: a record can only be linked to a visit or prescription whose
    // id is already in the context.
    std::map<std::string, std::int64_t> import_care() {
        std::vector<TableMapping> mappings = legacy_import::visit_mappings();
        // The elements of an initializer list are const, so each vector is copied into the loop
        // variable and its mappings are moved out of that copy.
        for (auto more : {legacy_import::prescription_mappings(), legacy_import::sick_leave_mappings()})
            std::ranges::move(more, std::back_inserter(mappings));
        legacy_import::prepare_schema(db, mappings);
        std::map<std::string, std::int64_t> counts;
        Transaction transaction(db);
        for (const auto& mapping : mappings)
            counts[std::string(mapping.table)] = legacy_import::import_table(db, folder, mapping, context);
        transaction.commit();
        return counts;
    }

    std::vector<std::string> harvested() const {
        std::vector<std::string> codes;
        for (const auto& [code, name] : context.diagnoses.entries()) codes.push_back(code + " " + name);
        return codes;
    }
};

TEST_F(VisitMapping, VisitsAreNumberedAndTheirCareFindsThem) {
    // The second record holds values that cannot be stored: 31 February, 25:00, "?" and a weight
    // of 10000 all become NULL, while "1 234,567" is read as 1234.57. The third repeats the first
    // identifier in another case and becomes "N1#2"; its unreadable workplace falls back to 1.
    sandbox.write(
        "export/Navstevy.xml",
        export_xml({"Id", "Id pacienta", "Typ", "Datum", "Čas", "Pracoviště", "Záznam", "Váha", "GM", "TK"},
                   {{"n1", "p1", "", "5.3.2019", "8:05", "", "Kašel, O'Brien\r\nkontrola", "72,46", "5,5", "120/80"},
                    {"", "P1", "K", "31.2.2019", "25:00", "2", "?", "10000", "1 234,567", ""},
                    {"N1", " P2 ", "A", "2019-03-06", "", "x", "", "", "", ""}}));
    // A blank Kva gives way to Kvadrant, so the first record gets 2; the second has Kva 1, which
    // wins over Kvadrant 2. The count "2,5" is stored as 2. The unknown visit n2 and patient P9
    // leave NULL references, but the record is kept with the code 00000, a count of 1 and billing
    // switched on.
    sandbox.write("export/Ambulantni_vykony.xml",
                  export_xml({"Id", "Id návštěvy", "Id pacienta", "Kód výkonu", "Počet", "Kva", "Kvadrant",
                              "Účtovat pojišťovně", "Vedlejší diagnóza", "Hodnota bodu", "čas"},
                             {{"v1", "N1", "P2", "01021", "2,5", " ", "2", "ne", "j06.9", "1,15", "10:30"},
                              {"v1", "n2", "P9", "", "", "1", "2", "", "", "", ""}}));
    // "n1" leads to visit 3, the later holder of that identifier. An empty quantity becomes 1 and
    // an empty price 0, and a record without visit or patient is still imported.
    sandbox.write(
        "export/Ambulantni_ZULP.xml",
        export_xml({"Id", "Id návštěvy", "Id pacienta", "Kód Pzt", "Množství", "Cena", "Diagnóza"},
                   {{"z1", "n1", "P2", "0012345", "", "", " i10 "}, {"z2", "", "", "", "2,5", "1 234,5", ""}}));
    const auto counts = import_care();
    EXPECT_EQ(counts.at("navstevy"), 3);
    // Every record is numbered, also one without an identifier; a repeated identifier gets a suffix, and the later
    // visit holds it for the care that names it.
    EXPECT_THAT(
        rows("SELECT id, legacy_id, pacient_id, typ_navstevy, datum, cas, pracoviste_id, zaznam_dekurz, "
             "vaha_kg, glykemie, krevni_tlak FROM navstevy ORDER BY id"),
        ElementsAre(fmt::format("1|n1|{}|A|2019-03-05|08:05:00|1|Kašel, O'Brien\nkontrola|72.5|5.50|120/80", novak),
                    fmt::format("2|NULL|{}|K|NULL|NULL|2|NULL|NULL|1234.57|NULL", novak),
                    fmt::format("3|N1#2|{}|A|2019-03-06|NULL|1|NULL|NULL|NULL|NULL", svoboda)));
    EXPECT_THAT(rows("SELECT legacy_id, navsteva_id, pacient_id, kod_vykonu, pocet, kvadrant, uctovat_pojistovne, "
                     "vedlejsi_diagnoza, hodnota_bodu, cas FROM ambulantni_vykony ORDER BY id"),
                ElementsAre(fmt::format("v1|3|{}|01021|2|2|0|j06.9|1.1500|10:30:00", svoboda),
                            "v1#2|NULL|NULL|00000|1|1|1|NULL|NULL|NULL"));
    EXPECT_THAT(
        rows("SELECT legacy_id, navsteva_id, pacient_id, skupina, kod_polozky, mnozstvi, cena_uhrada, "
             "diagnoza_mkn10 FROM ambulantni_zulp_zum ORDER BY id"),
        ElementsAre(fmt::format("z1|3|{}|3|0012345|1.000|0.00|i10", svoboda), "z2|NULL|NULL|3||2.500|1234.50|NULL"));
    // The material's diagnosis is collected in upper case with a made-up name, although its row
    // keeps "i10". The secondary diagnosis j06.9 of the procedure is not collected.
    EXPECT_THAT(harvested(), ElementsAre("I10 Diagnóza I10"));
}

// "Poukaz" or "B" gives Poukaz-B with 30 days by default; an empty kind gives Recept with 14. The
// first number in the validity text replaces the default unless it is zero, and "na 1 ROK" counts
// as 365 days, not 1.
TEST_F(VisitMapping, PrescriptionsTakeTheirKindAndValidityFromFreeText) {
    // Kind, validity as the export gives them, and the days expected.
    const std::vector<std::array<std::string, 4>> cases = {
        {"", "", "Recept", "14"},
        {" recept ", "30 dní", "Recept", "30"},
        {"Poukaz", "", "Poukaz-B", "30"},
        {"B", "na 1 ROK", "Poukaz-B", "365"},
        {"", "0", "Recept", "14"},
        {"", "platí 7 dní, pak 3", "Recept", "7"},
        {"poukaz", "bez omezení", "Poukaz-B", "30"},
    };
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> expected;
    // Rows are numbered from 1 in file order, so case i is expected as row i + 1 with the
    // identifier "r" and the same number.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [kind, validity, type, days] = cases[i];
        records.push_back({"r" + std::to_string(i + 1), "P1", kind, validity});
        expected.push_back(fmt::format("{}|r{}|{}|{}", i + 1, i + 1, type, days));
    }
    sandbox.write("export/Rcp.xml", export_xml({"Id", "Id pacienta", "XXXT01", "Platnost"}, records));
    // "R3" finds the third prescription despite its case. No prescription is called r99, so that
    // item is kept with a NULL reference, the name Lék and a quantity of 1.
    sandbox.write("export/Rcp_polozky.xml",
                  export_xml({"Id", "Id Rcp", "Id pacienta", "Kód", "Název", "Množství", "Diagnóza",
                              "Nazaměňovat Překročení", "ExpOrig"},
                             {{"i1", "R3", "P1", "0012345", "Paralen 500 mg", "2", "m54.5", "N", "orig"},
                              {"i2", "r99", "", "", "", "", "", "", ""}}));
    import_care();
    EXPECT_THAT(rows("SELECT id, legacy_id, typ_dokladu, platnost_dnu FROM recepty ORDER BY id"),
                testing::ElementsAreArray(expected));
    EXPECT_THAT(rows("SELECT recept_id, pacient_id, kod_sukl, nazev, mnozstvi, diagnoza_mkn10, "
                     "nezamenovat_prekroceni, exp_orig FROM recept_polozky ORDER BY id"),
                ElementsAre(fmt::format("3|{}|0012345|Paralen 500 mg|2.000|m54.5|N|orig", novak),
                            "NULL|NULL||Lék|1.000|NULL|NULL|NULL"));
    EXPECT_THAT(harvested(), ElementsAre("M54.5 Diagnóza M54.5"));
}

TEST_F(VisitMapping, SickLeaveTripsAndVaccinationsFallBackToTheirDefaults) {
    // The nearly empty second record shows which fields fall back to an empty text, such as the
    // number and the first diagnosis, and which to NULL, such as the final diagnosis and the start
    // date.
    sandbox.write(
        "export/Neschopenky.xml",
        export_xml({"Id", "Id pacienta", "Číslo PN", "Dg", "Dg konečná", "Neschopnost Od", "Pracovní úraz",
                    "Dopoledne od", "Zaměstnání Název", "Převzetí do péče předal Ičpe", "XXXT03"},
                   {{"pn1", "P1", "A123", "j06", "J06.9", "1.2.2024", "ano", "9:00", "Pila, s.r.o.", "I1", "x"},
                    {"pn2", "", "", "", "", "", "?", "", "", "", ""}}));
    // "12,5" km is stored as 12 and missing km as 0. An empty address type becomes 1 and an empty
    // insurer 111.
    sandbox.write("export/Cesty.xml",
                  export_xml({"Id", "Id pacienta", "Km", "OTypAdresy", "KObec", "Pojišťovna"},
                             {{"c1", "P2", "12,5", "", "Brno", "211"}, {"c2", "", "", "2", "", ""}}));
    // The column names do not tell what they hold here: XXXN2 is the workplace, Id záznamu the
    // vaccine's name, XXXN3 the self-payer flag, XXXD3 the expiry date and Id hospitalizace the
    // vaccine's code.
    sandbox.write(
        "export/PrijemVydej.xml",
        export_xml({"Id", "Id pacienta", "XXXN2", "Id záznamu", "Výdej", "XXXN3", "XXXD3", "Id hospitalizace"},
                   {{"o1", "P1", "3", "Hexacima", "2", "ano", "31.12.2025", "J07CA09"},
                    {"o2", "P2", "", "", "", "", "", ""}}));
    import_care();
    EXPECT_THAT(
        rows("SELECT legacy_id, pacient_id, cislo_pn, typ_pn, diagnoza_vstupni, diagnoza_konecna, "
             "neschopnost_od, pracovni_uraz, druh_nemoci, adresa_kod_statu, dopoledne_od, zamestnani_nazev, "
             "prevzeti_predal_icpe, xxxt03 FROM neschopenky ORDER BY id"),
        ElementsAre(
            fmt::format("pn1|{}|A123|standard|j06|J06.9|2024-02-01|1|Nemoc|CZ|09:00:00|Pila, s.r.o.|I1|x", novak),
            "pn2|NULL||standard||NULL|NULL|0|Nemoc|CZ|NULL|NULL|NULL|NULL"));
    // Both diagnoses of a sick leave are collected, and the empty ones of the second record add
    // nothing.
    EXPECT_THAT(harvested(), ElementsAre("J06 Diagnóza J06", "J06.9 Diagnóza J06.9"));
    EXPECT_THAT(rows("SELECT legacy_id, pacient_id, km, odkud_typ_adresy, kam_typ_adresy, kam_obec, pojistovna_kod, "
                     "uctovat_pojistovne FROM cesty ORDER BY id"),
                ElementsAre(fmt::format("c1|{}|12|1|1|Brno|211|1", svoboda), "c2|NULL|0|2|1|NULL|111|1"));
    // The dispensed amount is both the dose's number and its quantity.
    EXPECT_THAT(rows("SELECT legacy_id, pacient_id, pracoviste_id, nazev_vakciny, poradi_davky, mnozstvi, samoplatce, "
                     "expirace, kod_ockovaci_latky FROM ockovani_isin ORDER BY id"),
                ElementsAre(fmt::format("o1|{}|3|Hexacima|2|2.00|1|2025-12-31|J07CA09", novak),
                            fmt::format("o2|{}|1|Vakcína|1|1.00|0|NULL|NULL", svoboda)));
}

TEST_F(VisitMapping, MissingFilesStillEmptyTheirTables) {
    sandbox.write("export/Navstevy.xml", export_xml({"Id", "Id pacienta"}, {{"n1", "P1"}}));
    sandbox.write("export/Rcp.xml", export_xml({"Id", "Id pacienta"}, {{"r1", "P1"}}));
    sandbox.write("export/Rcp_polozky.xml", export_xml({"Id", "Id Rcp", "Kód"}, {{"i1", "r1", "1"}}));
    sandbox.write("export/Neschopenky.xml", export_xml({"Id"}, {{"pn1"}}));
    sandbox.write("export/Cesty.xml", export_xml({"Id"}, {{"c1"}}));
    sandbox.write("export/PrijemVydej.xml", export_xml({"Id"}, {{"o1"}}));
    sandbox.write("export/Ambulantni_vykony.xml", export_xml({"Id", "Id návštěvy"}, {{"v1", "n1"}}));
    sandbox.write("export/Ambulantni_ZULP.xml", export_xml({"Id", "Id návštěvy"}, {{"z1", "n1"}}));
    import_care();
    const std::vector<std::string> tables = {"navstevy",       "ambulantni_vykony", "ambulantni_zulp_zum",
                                             "cesty",          "ockovani_isin",     "recepty",
                                             "recept_polozky", "neschopenky"};
    // Shows that each table really held a row, without which the zero counts at the end would
    // prove nothing.
    for (const auto& table : tables) EXPECT_EQ(count(table), 1) << table;
    for (const auto& file : fs::directory_iterator(folder)) fs::remove(file.path());
    // A fresh context keeps the ids of the first import out of the second, as in a separate run.
    // The folder itself still exists, only empty.
    context = ImportContext{};
    import_care();
    for (const auto& table : tables) EXPECT_EQ(count(table), 0) << table;
}

TEST_F(VisitMapping, TheImportRunCarriesTheCare) {
    sandbox.write("export/Pacienti.xml", export_xml({"Id"}, {{"p1"}}));
    sandbox.write("export/Navstevy.xml", export_xml({"Id", "Id pacienta"}, {{"n1", "p1"}, {"n2", "p1"}}));
    sandbox.write("export/Ambulantni_vykony.xml", export_xml({"Id", "Id návštěvy"}, {{"v1", "n2"}}));
    // None of these names a visit, yet all three must be counted.
    sandbox.write("export/Ambulantni_ZULP.xml", export_xml({"Id"}, {{"z1"}, {"z2"}, {"z3"}}));
    sandbox.write("export/Rcp.xml", export_xml({"Id"}, {{"r1"}}));
    // Removes the two patients the fixture added, so the run starts without patients and takes p1
    // from its own file.
    db.execute("DELETE FROM pacienti");
    Call call(workstation.state(), workstation.window());
    const auto result = legacy_import::import_fm_export(call, folder.string(), false);
    EXPECT_EQ(result.visits_count, 2);
    EXPECT_EQ(result.procedures_count, 1);
    EXPECT_EQ(result.zulp_count, 3);
    EXPECT_EQ(result.prescriptions_count, 1);
    // The procedure names n2, the second visit in the file, so it must point to row 2.
    EXPECT_THAT(rows("SELECT navsteva_id FROM ambulantni_vykony"), ElementsAre("2"));
}

}  // namespace
}  // namespace talvoran::test
