/*
 * Checks the reply that shows a patient's clinical card against rows that the tests insert with
 * SQL. The reply holds the patient's own record under `anamnesis` and, beside it, lists such as
 * visits, prescriptions and documents. Loading is more than a read: it can add a column, link
 * laboratory results that have no patient and take exported files into the database. Several tests
 * therefore look at the tables after a load, and the order of inserting, writing files and loading
 * matters in them. Two rules are also tested below the command, by calling the functions for
 * prescription validity and document contents directly.
 */
#include "core/encodings.h"
#include "features/clinical_card/document_contents.h"
#include "features/prescriptions/prescription_row.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using testing::AllOf;

/// The card's patient record, key by key, in the order that the interface reads.
const std::vector<std::string> patient_row_keys = {"id",
                                                   "legacyId",
                                                   "titleBefore",
                                                   "firstName",
                                                   "lastName",
                                                   "titleAfter",
                                                   "maidenName",
                                                   "birthNumber",
                                                   "birthDate",
                                                   "sex",
                                                   "rid",
                                                   "idCardNumber",
                                                   "passportNumber",
                                                   "citizenship",
                                                   "nationality",
                                                   "maritalStatus",
                                                   "insuranceCode",
                                                   "insurerType",
                                                   "street",
                                                   "city",
                                                   "zip",
                                                   "cityCodeZuj",
                                                   "contactAddress",
                                                   "phone",
                                                   "email",
                                                   "ereceptNotification",
                                                   "allergies",
                                                   "bloodGroup",
                                                   "heightCm",
                                                   "weightKg",
                                                   "bmi",
                                                   "oaOsobni",
                                                   "raRodinna",
                                                   "saSocialni",
                                                   "faFarmakologicka",
                                                   "vzAmbulantni",
                                                   "vdAmbulantni",
                                                   "pznAmbulantni",
                                                   "sexAmbulantni",
                                                   "hospitalizaceAmbulantni",
                                                   "noNynejsiOnemocneni",
                                                   "spStatusPraesens",
                                                   "epikriza",
                                                   "operace",
                                                   "dispenzarniSkupina",
                                                   "tetanusDatum",
                                                   "pole1",
                                                   "pole2",
                                                   "pole3",
                                                   "pole4",
                                                   "pole5",
                                                   "pole6",
                                                   "menses",
                                                   "porody",
                                                   "potraty",
                                                   "upt",
                                                   "diabetickaAnamneza",
                                                   "terapieDia",
                                                   "typDia",
                                                   "diabetOcniPozadi",
                                                   "diaRokVzniku",
                                                   "diaZarazeni",
                                                   "diaNoveDiagnostikovan",
                                                   "diaVyrazeni",
                                                   "diaZemrel",
                                                   "diaTyp1",
                                                   "diaTyp2",
                                                   "diaTypSekundarni",
                                                   "diaTypGestacni",
                                                   "diaTypPgt",
                                                   "diaLecbaDietou",
                                                   "diaLecbaPad",
                                                   "diaLecbaPadDerivaty",
                                                   "diaLecbaPadBiguanidy",
                                                   "diaLecbaPadKombinovana",
                                                   "diaInzulinyDepotni",
                                                   "diaInzulinyMono",
                                                   "diaInzulinyHm",
                                                   "diaInzulinyKombinovane",
                                                   "diaAplikaceInjekce",
                                                   "diaAplikacePero",
                                                   "diaAplikacePumpa",
                                                   "diaAplikace12x",
                                                   "diaAplikace3xVice",
                                                   "diaKomplNefropatie",
                                                   "diaKomplNefropatieInsuf",
                                                   "diaKomplRetinopatie",
                                                   "diaKomplRetinopatieProlif",
                                                   "diaKomplSlepota",
                                                   "diaKomplNoha",
                                                   "diaKomplNohaAmputace",
                                                   "diaKomplTuky",
                                                   "hygienaDutinyUstni",
                                                   "orthoanomalie",
                                                   "parodontopatie",
                                                   "onkologie",
                                                   "dpOd",
                                                   "dpDo",
                                                   "cilDp",
                                                   "osetrovatelskyPlan",
                                                   "praktickyLekarJmeno",
                                                   "praktickyLekarTelefon",
                                                   "praktickyLekarMobil",
                                                   "zamestnani",
                                                   "kzamKod",
                                                   "zamestnavatelNazev",
                                                   "zamestnavatelUlice",
                                                   "zamestnavatelCp",
                                                   "zamestnavatelCo",
                                                   "zamestnavatelObec",
                                                   "zamestnavatelPsc",
                                                   "zamestnavatelStat",
                                                   "zamestnavatelDodatek",
                                                   "datumRegistrace",
                                                   "datumUkonceniRegistrace",
                                                   "nepravidelnaPece",
                                                   "isFamily",
                                                   "vCekarne",
                                                   "stavKarty",
                                                   "poznamky",
                                                   "richTextMap"};

// Keys that the save test fills with dates. `diaZarazeni` and `diaVyrazeni` have to be here
// because the other rule of that test would take them for flags by their beginning. A new date key
// belongs here too, or the test would send it as plain text.
const std::set<std::string> dates = {"birthDate",   "tetanusDatum",    "diabetOcniPozadi",
                                     "diaZarazeni", "diaVyrazeni",     "dpOd",
                                     "dpDo",        "datumRegistrace", "datumUkonceniRegistrace"};

class ClinicalCard : public CommandTest {
protected:
    json card(std::int64_t id) { return call("get_patient_clinical_card", {{"patientId", id}}); }
    std::string card_error(std::int64_t id) { return error_of("get_patient_clinical_card", {{"patientId", id}}); }

    // The laboratory test matches results against this number written in other ways, so its digits
    // are repeated there. The month part 53 is March plus 50, as in a woman's birth number.
    const std::int64_t patient = add_patient("Dvořáková", "785301/1234");
};

// A patient who is gone must give an error, not a card full of empty lists. The row is inserted
// and then deleted, so the id is one that was really in use.
TEST_F(ClinicalCard, FailsForAPatientWhoDoesNotExist) {
    db.insert("recepty", {{"pacient_id", patient}});
    db.execute("DELETE FROM pacienti WHERE id = ?", patient);
    EXPECT_EQ(card_error(patient), fmt::format("Nepodařilo se načíst kartu pacienta #{}: záznam už v databázi není "
                                               "(mezitím jej mohl smazat jiný uživatel)",
                                               patient));
    // This station has opened no database, so the same id gives the error about the connection and
    // not the one about a missing record.
    Workstation unconnected;
    EXPECT_EQ(unconnected.error_of("get_patient_clinical_card", {{"patientId", patient}}),
              "MariaDB databáze není připojena.");
    // A number sent as text is not converted but refused as an invalid argument. The comparison
    // ends at the colon, after which the detail of the error follows.
    EXPECT_THAT(error_of("get_patient_clinical_card", {{"patientId", "1"}}),
                StartsWith("invalid args `patientId` for command `get_patient_clinical_card`: "));
}

TEST_F(ClinicalCard, ShowsAPatientWithoutRecordsWithEveryKeyInOrder) {
    // Only four columns are given, so the other values in the reply come from defaults and from
    // the way the card shows an absent value.
    const std::int64_t bare =
        db.insert("pacienti", {{"jmeno", "Eva"}, {"prijmeni", "Malá"}, {"rodne_cislo", ""}, {"pojistovna_kod", "111"}});
    // In the order of the reply's text, which a plain map would sort.
    const auto keys_of = [](const nlohmann::ordered_json& object) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : object.items()) keys.push_back(key);
        return keys;
    };
    // Parsed from the reply's raw text, because the `card` helper hands over an object that has
    // already lost the order.
    const auto ordered =
        nlohmann::ordered_json::parse(workstation.run("get_patient_clinical_card", {{"patientId", bare}}).text);
    EXPECT_THAT(keys_of(ordered),
                ElementsAre("anamnesis", "contacts", "registrations", "gravidities", "dentalCross",
                            "permanentDiagnoses", "visits", "procedures", "zulpItems", "prescriptions", "vaccinations",
                            "sickLeaves", "npezDocuments", "labResults", "documents"));
    EXPECT_EQ(keys_of(ordered["anamnesis"]), patient_row_keys);

    const json reply = card(bare);
    for (const auto& [key, value] : reply.items()) {
        // The other fourteen keys are lists, and each must be an empty array rather than null.
        if (key != "anamnesis") {
            EXPECT_EQ(value, json::array()) << key;
        }
    }
    const json& row = reply["anamnesis"];
    EXPECT_EQ(row.size(), patient_row_keys.size());
    for (const auto& [key, value] : row.items()) {
        if (key == "id") {
            EXPECT_EQ(value, bare);
        } else if (value.is_boolean()) {
            EXPECT_FALSE(value.get<bool>()) << key;
        } else {
            // What is neither the id nor a flag must be a string, and an absent text, number or
            // date shows as an empty one. Two of the five exceptions were not inserted above:
            // insurer type 1 and card state Aktivní are what the card shows when nothing was
            // entered.
            const std::map<std::string, std::string> defaults = {{"firstName", "Eva"},
                                                                 {"lastName", "Malá"},
                                                                 {"insuranceCode", "111"},
                                                                 {"insurerType", "1"},
                                                                 {"stavKarty", "Aktivní"}};
            EXPECT_EQ(value, defaults.contains(key) ? defaults.at(key) : "") << key;
        }
    }
    // The loop alone would accept a flag that came as an empty string, or a text that came as
    // false. The count rules out both: 29 keys that begin with `dia`, with `nepravidelnaPece`,
    // `isFamily` and `vCekarne`, make 32.
    EXPECT_EQ(std::count_if(row.begin(), row.end(), [](const json& v) { return v.is_boolean(); }), 32);
}

// Fills the whole record, saves it and reads it back. Texts and dates all get different values, so
// a column that is left out or swapped with another shows as a difference. `sent` is what the save
// receives and `expected` is what the card shows afterwards; the two differ where a value is
// normalized on the way.
TEST_F(ClinicalCard, ShowsWhatTheCardSaved) {
    json sent = {{"id", patient}, {"richTextMap", "{\"poznamky\":\"<b>tučně</b>\"}"}};
    // `legacyId` is not part of what is sent and stays empty, so it appears only here.
    json expected = {{"id", patient}, {"legacyId", ""}, {"richTextMap", "{\"poznamky\":\"<b>tučně</b>\"}"}};
    int day = 1;
    int counter = 1;
    for (const auto& key : patient_row_keys) {
        if (sent.contains(key) || key == "legacyId") continue;
        // Picks the flags by name. `diabetickaAnamneza` and `diabetOcniPozadi` also begin with
        // `dia` but hold a text and a date, `diaRokVzniku` holds a year, and two more are dates.
        // Without these exceptions they would be sent as true.
        if (key.starts_with("dia") && !key.starts_with("diabet") && key != "diaRokVzniku" && !dates.contains(key)) {
            sent[key] = expected[key] = true;
        } else if (key == "nepravidelnaPece" || key == "isFamily" || key == "vCekarne") {
            sent[key] = expected[key] = true;
        } else if (dates.contains(key)) {
            sent[key] = fmt::format("{}.2.2001", day);
            // The day grows only here, after both strings have used it: birthDate is sent as
            // 1.2.2001 and expected as 01.02.2001, and tetanusDatum follows with 2.2.2001. There
            // are nine dates, so the day stays below 10 and each of them tests the added zero.
            expected[key] = fmt::format("{:02}.02.2001", day++);
        } else {
            // Three letters of the key and a running number make a short text that no other key
            // has: titleBefore gets tit-1 and firstName gets fir-2. The number is needed where
            // keys begin alike, as those of the employer do.
            sent[key] = expected[key] = key.substr(0, 3) + "-" + std::to_string(counter++);
        }
    }
    // Each pair is what is sent and what is shown. These fields take particular values or are
    // rewritten: the birth number gains its slash, the decimal comma becomes a point, and the
    // postal code loses its outer blanks but keeps the inner one. The BMI is sent empty and worked
    // out from height and weight: 60 / (1.725 × 1.725) = 20.16, shown as 20.2.
    const std::map<std::string, std::pair<json, json>> special = {{"birthNumber", {"7853011234", "785301/1234"}},
                                                                  {"sex", {"Z", "Z"}},
                                                                  {"insuranceCode", {"207", "207"}},
                                                                  {"insurerType", {"EU pojištěnec", "4"}},
                                                                  {"ereceptNotification", {"Mail", "EMAIL"}},
                                                                  {"heightCm", {"172,5", "172.5"}},
                                                                  {"weightKg", {"60", "60.0"}},
                                                                  {"bmi", {"", "20.2"}},
                                                                  {"diaRokVzniku", {"1999", "1999"}},
                                                                  {"zip", {" 602 00 ", "602 00"}}};
    // Has to follow the loop above, which gave these keys generated values as well.
    for (const auto& [key, values] : special) {
        sent[key] = values.first;
        expected[key] = values.second;
    }
    // The command returns nothing, so success is the JSON text null. An error text stops the test
    // here, before a record that was not saved is compared.
    ASSERT_EQ(workstation.run("update_patient_card", {{"input", sent}}).text, "null");
    // Compares the record as a whole, so a key too many or too few fails as a wrong value does.
    EXPECT_EQ(card(patient)["anamnesis"], expected);
}

TEST_F(ClinicalCard, ReadsStoredCodesAsTheInterfaceExpectsThem) {
    struct Case {
        const char* column;
        // An SQL literal with its own quotes, so that the table can also hold NULL and the bare
        // number 180.
        const char* stored;
        const char* key;
        json shown;
    };
    // Codes are read leniently: ' 2' gives 2, eu in small letters gives 4, and the insurer type 5
    // falls back to 1. A notification that is not recognized shows as empty. The family flag is
    // true for ANO and for y with blanks around it, and false for ne and NULL. The insurance code
    // is the contrast: it keeps its leading blank.
    const Case cases[] = {
        {"typ_pojisteni", "' 2'", "insurerType", "2"},
        {"typ_pojisteni", "'9'", "insurerType", "9"},
        {"typ_pojisteni", "'eu'", "insurerType", "4"},
        {"typ_pojisteni", "'5'", "insurerType", "1"},
        {"notifikace_erecept", "' sms '", "ereceptNotification", "SMS"},
        {"notifikace_erecept", "'e-mail'", "ereceptNotification", "EMAIL"},
        {"notifikace_erecept", "'pošta'", "ereceptNotification", ""},
        {"rodina", "'ANO'", "isFamily", true},
        {"rodina", "' y '", "isFamily", true},
        {"rodina", "'ne'", "isFamily", false},
        {"rodina", "NULL", "isFamily", false},
        {"pojistovna_kod", "' 207'", "insuranceCode", " 207"},
        {"datum_narozeni", "'1980-03-07'", "birthDate", "07.03.1980"},
        {"vyska_cm", "180", "heightCm", "180.0"},
    };
    // Without this load the updates of `rodina` below would name a column that may not exist yet.
    card(patient);  // adds the family column
    for (const Case& c : cases) {
        // A column name cannot be a bound parameter, so it is pasted in together with the literal,
        // and only the id is bound. The cases share one row, but each reads back just the column
        // that it has set.
        db.execute(fmt::format("UPDATE pacienti SET {} = {} WHERE id = ?", c.column, c.stored), patient);
        EXPECT_EQ(card(patient)["anamnesis"][c.key], c.shown) << c.column << " " << c.stored;
    }
}

TEST_F(ClinicalCard, GivesEachPrescriptionItsOwnItemsAndVoucherData) {
    const std::int64_t other = add_patient("Jiná", "");
    // Dated earlier than the next one, so it has to come second in the card. A validity of 0
    // counts as none given, and for this type of document 30 days take its place.
    const std::int64_t older =
        db.insert("recepty", {{"pacient_id", patient},
                              {"datum_vystaveni", "2024-01-05"},
                              {"typ_dokladu", "Poukaz na PZT"},
                              {"platnost_dnu", "0"},
                              {"epoukaz_json", "{\"stavPoukazu\":\"SCHVALENO\",\"pomuckaDocasna\":\"ano\"}"}});
    // The voucher data is an object followed by more text, which is not valid JSON. The card then
    // shows null for it and still lists the prescription. No document type is given, so Recept is
    // the default, and the validity of 1 rok becomes 365.
    const std::int64_t newer = db.insert("recepty", {{"pacient_id", patient},
                                                     {"datum_vystaveni", "2024-03-01"},
                                                     {"platnost_dnu", "1 rok"},
                                                     {"epoukaz_json", "{\"stavPoukazu\":\"X\"} navíc"}});
    const std::int64_t others = db.insert("recepty", {{"pacient_id", other}});
    // Each item gets this patient's id, whichever prescription it belongs to. The item of the
    // other patient's prescription can therefore be recognized only by its `recept_id`, not by its
    // patient.
    const auto item = [&](std::int64_t recept, const char* name) {
        db.insert("recept_polozky",
                  {{"recept_id", recept}, {"pacient_id", patient}, {"kod_sukl", "0001"}, {"nazev", name}});
    };
    // The two items of the older prescription are not inserted one after the other, so they come
    // together only if items are assigned by prescription. Within it, A must still stand before C.
    item(older, "A");
    item(newer, "B");
    item(older, "C");
    item(others, "cizí");

    const json prescriptions = card(patient)["prescriptions"];
    ASSERT_EQ(prescriptions.size(), 2u);
    EXPECT_THAT(prescriptions[0], Has({{"id", newer},
                                       {"docType", "Recept"},
                                       {"validityDays", "365"},
                                       {"epoukaz", nullptr},
                                       {"statusSukl", "NEODESLANO"}}));
    // The quantity was not inserted: 1.000 is the default, shown with three decimals.
    EXPECT_THAT(prescriptions[0]["items"],
                ElementsAre(Has({{"name", "B"}, {"receptId", newer}, {"quantity", "1.000"}})));
    // The flag inside the voucher data is stored as the text ano and must arrive as a real true.
    EXPECT_THAT(prescriptions[1], Has({{"id", older},
                                       {"issueDate", "05.01.2024"},
                                       {"validityDays", "30"},
                                       {"epoukaz", {{"stavPoukazu", "SCHVALENO"}, {"pomuckaDocasna", true}}}}));
    EXPECT_THAT(prescriptions[1]["items"], ElementsAre(Has({{"name", "A"}}), Has({{"name", "C"}})));
    // The stored text serves only to build `epoukaz` and must not go out beside it.
    EXPECT_FALSE(prescriptions[1].contains("epoukazJson"));
}

// Needs no database, because the function works on the stored text and the document type alone.
TEST(PrescriptionValidity, IsANumberOfDays) {
    // Each row is the stored text, the document type and the expected days. A text with rok, in
    // small or capital letters, is a year, so 1 rok gives 365 and not 1. Otherwise the first run
    // of digits counts, and 7-10 dní gives 7. With no number, or with 0, a default applies: 14 for
    // Recept, 30 for a type with a capital Poukaz. The capital matters, as 0 with poukaz gives 14.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"30", "Recept", "30"},      {"1 rok", "Recept", "365"},  {"ROK", "Recept", "365"},
        {"2 roky", "Recept", "365"}, {"3 měsíce", "Recept", "3"}, {"7-10 dní", "Recept", "7"},
        {"00", "Recept", "00"},      {"0", "Recept", "14"},       {"", "Recept", "14"},
        {"dní", "Poukaz", "30"},     {"0", "poukaz", "14"},       {" 14 ", "Poukaz na brýle", "14"},
    };
    for (const auto& [stored, doc_type, days] : cases) {
        EXPECT_EQ(prescriptions::normalize_validity_days(stored, doc_type), days) << stored << " " << doc_type;
    }
}

TEST_F(ClinicalCard, ListsTheOtherRecordsOfThePatientOnly) {
    const std::int64_t other = add_patient("Jiná", "");
    // Both patients get the same rows, so a list read without its condition on the patient would
    // show two entries and fail the checks for exactly one.
    for (const std::int64_t owner : {patient, other}) {
        db.insert("ockovani_isin",
                  {{"pacient_id", owner}, {"nazev_vakciny", "Tetavax"}, {"datum_aplikace", "2024-05-05"}});
        db.insert("npez_posudky_zadanky", {{"pacient_id", owner}, {"datum_vystaveni", "2024-02-01"}});
        db.insert("laborator_vysledky", {{"pacient_id", owner}, {"datum", "2024-02-01"}, {"vysledek_text", "CRP 5"}});
        db.insert("pacient_kontakty", {{"pacient_id", owner}, {"prijmeni", "Dvořák"}});
        db.insert("registrace_kapitace", {{"pacient_id", owner}, {"datum_registrace", "2020-01-01"}});
        db.insert("seznam_gravidit", {{"pacient_id", owner}, {"zahajeni", "2023-01-01"}});
        db.insert("zubni_kriz", {{"pacient_id", owner}, {"za8", "K"}});
        db.insert("pacient_diagnozy", {{"pacient_id", owner}, {"kod_mkn10", "J06.9"}});
        db.insert("navstevy", {{"pacient_id", owner}, {"datum", "2024-02-01"}, {"zaznam_dekurz", "kašel"}});
    }
    // The last two values are empty strings rather than NULL, to show that an empty text is
    // replaced by a default as well: Rodné číslo for the identifier and CZ for the country. The
    // walks have a first day without a last one, and an afternoon that has a start but no end.
    const std::int64_t leave = db.insert("neschopenky", {{"pacient_id", patient},
                                                         {"cislo_pn", "A1"},
                                                         {"adresa_ulice", "Dlouhá"},
                                                         {"adresa_cp", "12"},
                                                         {"adresa_co", "3"},
                                                         {"adresa_obec", "Brno"},
                                                         {"adresa_psc", "60200"},
                                                         {"vychazky_od", "2024-01-02"},
                                                         {"dopoledne_od", "09:00"},
                                                         {"dopoledne_do", "11:00"},
                                                         {"odpoledne_od", "14:00"},
                                                         {"identifikator_typ", ""},
                                                         {"adresa_kod_statu", ""}});
    // These flags are stored as text: ne reads as false, Ano as true, and a 0 with blanks around
    // it as false.
    db.execute("UPDATE neschopenky SET zmena_mp = 'ne', poruseni_rezimu = 'Ano', prevzeti_do_pece = ' 0 ' WHERE id = ?",
               leave);

    const json reply = card(patient);
    // A field or two is enough to recognize the row, since `Has` looks only at the keys named,
    // while `ElementsAre` makes sure that there is no second entry.
    const std::pair<const char*, json> own[] = {
        {"contacts", {{"lastName", "Dvořák"}, {"patientId", patient}}},
        {"registrations", {{"registrationDate", "01.01.2020"}, {"patientId", patient}}},
        {"gravidities", {{"zahajeni", "01.01.2023"}, {"patientId", patient}}},
        {"dentalCross", {{"za8", "K"}, {"patientId", patient}}},
        {"permanentDiagnoses", {{"codeMkn10", "J06.9"}}},
        {"visits", {{"dekurz", "kašel"}, {"date", "01.02.2024"}}},
    };
    for (const auto& [list, expected] : own) {
        EXPECT_THAT(reply[list], ElementsAre(Has(expected))) << list;
    }
    // Only the name and the date were inserted. The workplace, dose order, vaccination type and
    // payer are defaults.
    EXPECT_THAT(reply["vaccinations"], ElementsAre(Has({{"vaccineName", "Tetavax"},
                                                        {"date", "05.05.2024"},
                                                        {"workplaceId", 1},
                                                        {"doseOrder", 1},
                                                        {"vaccinationType", "PRIMO"},
                                                        {"selfPayer", false}})));
    EXPECT_THAT(reply["npezDocuments"], ElementsAre(Has({{"patientId", patient},
                                                         {"issueDate", "01.02.2024"},
                                                         {"category", "ELP"},
                                                         {"replacesId", 0},
                                                         {"statusNpez", "LOKALNI"}})));
    EXPECT_THAT(reply["labResults"], ElementsAre(Has({{"resultText", "CRP 5"}, {"category", "OBECNE"}})));
    ASSERT_EQ(reply["sickLeaves"].size(), 1u);
    const json& certificate = reply["sickLeaves"][0];
    // The check below looks only at the keys that it names, so the size is what notices a key
    // added to the certificate or lost from it.
    EXPECT_EQ(certificate.size(), 74u);
    // The address is joined from five columns: Dlouhá, 12 and 3 become Dlouhá 12/3, followed by
    // the town and the postal code. The walks show only a beginning, as no last day is stored, and
    // the afternoon is left out because 14:00 has no end to go with it.
    EXPECT_THAT(certificate, Has({{"id", leave},
                                  {"pnType", "standard"},
                                  {"identifierType", "Rodné číslo"},
                                  {"addressCountry", "CZ"},
                                  {"employerCountry", "CZ"},
                                  {"insuranceAdmin", "101"},
                                  {"stayAddress", "Dlouhá 12/3, Brno, 60200"},
                                  {"walksInfo", "Od: 02.01.2024 | 09:00–11:00"},
                                  {"stayChange", false},
                                  {"regimeViolation", true},
                                  {"takenOverCare", false},
                                  {"workInjury", false}}));
}

TEST_F(ClinicalCard, ListsALongCardsProceduresWholeAndInTheirOrder) {
    // A long list is read in two overlapping halves, each from a day: days shared across both days, procedures without
    // a date, a day among the undated, lists too short for one day or both, a list of one day, and another patient's
    // procedures beside.
    struct Case {
        int dated;
        int undated;
        int days;
    };
    // Each case has two new patients, so rows of the earlier cases do not count; they merely
    // remain in the table as more records of other people.
    for (const Case& each : {Case{1000, 20, 13}, Case{960, 0, 13}, Case{900, 80, 13}, Case{860, 0, 13}, Case{40, 3, 13},
                             Case{0, 5, 13}, Case{0, 0, 13}, Case{1000, 0, 1}}) {
        const std::int64_t owner = add_patient("Dlouhá", "");
        const std::int64_t other = add_patient("Jiná", "");
        // Dated later than all the procedures. If the list were sorted by the date of the visit,
        // the procedures linked to it would move to the front and the comparison would fail.
        const std::int64_t visit = db.insert("navstevy", {{"pacient_id", owner}, {"datum", "2024-03-02"}});
        // The step of 7 keeps the dates out of step with the ids. Over 13 days, seq 1 falls on 8
        // January, and seq 2 on 2 January, as 14 mod 13 is 1. With 1000 rows about 77 share each
        // day, so the id has to decide among them. Over one day the remainder is always 0 and all
        // fall on 1 January. Every fifth row belongs to the visit. The sequence ends at 1000, so a
        // larger `dated` would add no more rows.
        db.execute(
            "INSERT INTO ambulantni_vykony (pacient_id, navsteva_id, datum, kod_vykonu) SELECT ?, IF(seq % 5 "
            "= 0, ?, NULL), '2024-01-01' + INTERVAL (seq * 7 % ?) DAY, '01021' FROM seq_1_to_1000 WHERE seq "
            "<= ?",
            owner, visit, each.days, each.dated);
        // Inserted after the dated rows but expected at the end of the list, since MariaDB puts
        // NULL last in a descending order. The sequence here ends at 100, which limits `undated`.
        db.execute(
            "INSERT INTO ambulantni_vykony (pacient_id, datum, kod_vykonu) SELECT ?, NULL, '01022' FROM "
            "seq_1_to_100 WHERE seq <= ?",
            owner, each.undated);
        // 5 January lies within the 13 days, so these rows would mix with the owner's if either
        // half of the list were read without the patient.
        db.execute(
            "INSERT INTO ambulantni_vykony (pacient_id, datum, kod_vykonu) SELECT ?, '2024-01-05', '01021' FROM "
            "seq_1_to_50",
            other);
        const json reply = card(owner);
        std::vector<std::int64_t> listed;
        for (const json& procedure : reply["procedures"]) listed.push_back(procedure["id"]);
        // One plain query gives the expected ids. Comparing the full lists catches a procedure
        // that is lost where the halves meet, listed twice or out of place.
        EXPECT_EQ(listed, db.all<std::int64_t>("SELECT CAST(id AS SIGNED) FROM ambulantni_vykony WHERE pacient_id = ? "
                                               "ORDER BY datum DESC, id DESC",
                                               owner))
            << each.dated << " dated over " << each.days << " days, " << each.undated << " without a date";
    }
}

TEST_F(ClinicalCard, LinksOrphanResultsOnlyWhenTheNumberIsThePatientsAlone) {
    // Inserts a result without a patient. The number also serves as its text, so the row can be
    // recognized by what it shows.
    const auto orphan = [&](const char* number) {
        return db.insert("laborator_vysledky", {{"rodne_cislo", number}, {"vysledek_text", number}});
    };
    // The patient's number is stored as 785301/1234. The slash and blanks do not count in the
    // comparison, so the first two results are linked. The hyphen does count, and the third result
    // stays without a patient.
    const std::int64_t slashless = orphan("7853011234");
    const std::int64_t blanks = orphan(" 785301 / 1234");
    const std::int64_t hyphen = orphan("785301-1234");
    // Carries the same number but already belongs to someone else, and a matching number must not
    // take it from its owner.
    const std::int64_t owned =
        db.insert("laborator_vysledky", {{"pacient_id", add_patient("Jiná", "")}, {"rodne_cislo", "785301/1234"}});
    EXPECT_EQ(card(patient)["labResults"].size(), 2u);
    // Read from the table, because the load has to store the link and not merely show the results.
    // A missing patient reads as 0, so the unlinked row ends in |0.
    EXPECT_THAT(rows(fmt::format("SELECT id, COALESCE(pacient_id, 0) FROM laborator_vysledky WHERE id IN ({}, {}, {}) "
                                 "ORDER BY id",
                                 slashless, blanks, hyphen)),
                ElementsAre(fmt::format("{}|{}", slashless, patient), fmt::format("{}|{}", blanks, patient),
                            fmt::format("{}|0", hyphen)));
    EXPECT_THAT(rows(fmt::format("SELECT pacient_id FROM laborator_vysledky WHERE id = {}", owned)),
                Not(ElementsAre(std::to_string(patient))));

    // A filler, or a number that two patients share, could be anybody's.
    const std::int64_t filler = add_patient("Bez čísla", "785301/0000");
    // This patient and the next have the same number once the slash is ignored, although the two
    // stored texts differ.
    const std::int64_t twin = add_patient("Dvojče", "8001011234");
    add_patient("Dvojče 2", "800101/1234");
    const std::int64_t for_filler = orphan("7853010000");
    const std::int64_t for_twin = orphan("8001011234");
    // Loading each card gives it the chance to link a result, so the count below shows that
    // neither load did so.
    EXPECT_EQ(card(filler)["labResults"], json::array());
    EXPECT_EQ(card(twin)["labResults"], json::array());
    EXPECT_EQ(
        count(fmt::format("laborator_vysledky WHERE id IN ({}, {}) AND pacient_id IS NULL", for_filler, for_twin)), 2);
}

// A load looks for the files of documents that have no content, stores what it finds and from then
// on uses the database alone. The five documents cover a file with a prefixed name, an empty file,
// a missing one, a path outside the export folder and content that is already stored.
TEST_F(ClinicalCard, TakesExportedDocumentFilesIntoTheDatabaseOnce) {
    const auto document = [&](const char* path) {
        return db.insert("dokumenty", {{"pacient_id", patient}, {"nazev", path}, {"cesta_k_souboru", path}});
    };
    const std::int64_t prefixed = document("S12_zprava.pdf");
    const std::int64_t empty = document("prazdny.txt");
    const std::int64_t missing = document("chybi.pdf");
    // A path that a backup brought names a file of the user's, outside the export.
    sandbox.write(".ssh/id_rsa", "soukromý klíč");
    // The absolute path of a file that does exist. If the document stays without content, it is
    // because the path was not followed, not because nothing was there.
    const std::string key_path = (sandbox.home() / ".ssh/id_rsa").string();
    const std::int64_t key = document(key_path.c_str());
    // Once the prefix is taken off S12_zprava.pdf, both documents are called zprava.pdf. This one
    // already has content, which the exported file of that name must not replace.
    const std::int64_t stored = db.insert("dokumenty", {{"pacient_id", patient},
                                                        {"nazev", "uložený"},
                                                        {"cesta_k_souboru", "zprava.pdf"},
                                                        {"obsah_binarni", Blob{"jiný obsah"}}});
    // Has to run before the files are written. It shows that documents without content are still
    // listed when there is nowhere to look for their files.
    EXPECT_EQ(card(patient)["documents"].size(), 5u);  // no export folder yet

    sandbox.write("work/export/dokumenty/S12_zprava.pdf", "%PDF zpráva");
    // An empty file counts as no content, so its document keeps `hasBinary` false.
    sandbox.write("work/export/dokumenty/prazdny.txt", "");
    const json documents = card(patient)["documents"];
    // The id has to be in the list, because the iterator is dereferenced without a comparison with
    // end().
    const auto with_id = [&](std::int64_t id) {
        return *std::find_if(documents.begin(), documents.end(), [&](const json& d) { return d["id"] == id; });
    };
    // The size is in bytes, and á takes two of them in UTF-8: 5 for the first word with its blank
    // and 7 for zpráva make 12. The stored text further down comes to 11 in the same way, through
    // its ý.
    EXPECT_THAT(with_id(prefixed),
                Has({{"filePath", "zprava.pdf"}, {"fileSize", 12}, {"hasBinary", true}, {"docType", "PDF"}}));
    EXPECT_THAT(with_id(empty), Has({{"filePath", "prazdny.txt"}, {"hasBinary", false}}));
    EXPECT_THAT(with_id(missing), Has({{"filePath", "chybi.pdf"}, {"hasBinary", false}}));
    EXPECT_THAT(with_id(key), Has({{"filePath", key_path}, {"hasBinary", false}}));
    EXPECT_THAT(with_id(stored), Has({{"fileSize", 11}, {"hasBinary", true}}));
    EXPECT_THAT(
        rows(fmt::format("SELECT obsah_binarni FROM dokumenty WHERE id IN ({}, {}) ORDER BY id", prefixed, stored)),
        ElementsAre("%PDF zpráva", "jiný obsah"));

    // Once stored, the file is no longer read.
    sandbox.write("work/export/dokumenty/S12_zprava.pdf", "jiná verze");
    card(patient);
    EXPECT_THAT(rows(fmt::format("SELECT obsah_binarni FROM dokumenty WHERE id = {}", prefixed)),
                ElementsAre("%PDF zpráva"));
}

TEST_F(ClinicalCard, AnExportedFileFoundLateNeverReplacesContentUploadedMeanwhile) {
    const std::int64_t id =
        db.insert("dokumenty", {{"pacient_id", patient}, {"nazev", "Zpráva"}, {"cesta_k_souboru", "zprava.pdf"}});
    // The list as a slow load would hold it, read while the document had no content. Read after
    // the upload, it would already show the content and there would be nothing left to fill.
    const auto read_before = patients::load_patient_documents(db, patient);
    // The exported file has the same name as the uploaded one, so only the content can show which
    // of them was kept.
    sandbox.write("work/export/dokumenty/zprava.pdf", "%PDF z exportu");
    // Another workstation uploads the file while this one still holds the document without content.
    call("save_patient_document", {{"input",
                                    {{"id", id},
                                     {"patientId", patient},
                                     {"docType", ""},
                                     {"name", "Zpráva"},
                                     {"description", ""},
                                     {"date", ""},
                                     {"fileName", "zprava.pdf"},
                                     {"contentBase64", encode_base64("%PDF sken")}}}});
    // Called directly with the old list, because loading the card again would read the documents
    // anew. In that list the content is still missing, so only a look at the stored row at the
    // time of writing can keep the upload.
    clinical_card::fill_missing_document_contents(db, read_before);
    EXPECT_THAT(
        rows(fmt::format("SELECT CONCAT(cesta_k_souboru, '|', obsah_binarni) FROM dokumenty WHERE id = {}", id)),
        ElementsAre("zprava.pdf|%PDF sken"));
}

TEST_F(ClinicalCard, FailsRatherThanShowAListItCouldNotRead) {
    // Gives the patient a prescription, so that an empty list later in the test would be a wrong
    // answer.
    db.insert("recepty", {{"pacient_id", patient}, {"typ_dokladu", "Recept"}});
    // A table that an older database lacks leaves its list empty.
    db.execute("RENAME TABLE ockovani_isin TO ockovani_stare");
    // The missing table affects its own list only, and the rest of the card still loads.
    EXPECT_EQ(card(patient)["vaccinations"], json::array());
    EXPECT_EQ(card(patient)["prescriptions"].size(), 1u);

    // Anything else fails the card: an empty list would look like a patient without prescriptions.
    db.execute("ALTER TABLE recepty MODIFY typ_dokladu VARBINARY(30)");
    // The table and the column are both still there, but the column now holds bytes instead of
    // text. That is not the tolerated case of a missing table, so the whole card fails. Only the
    // beginning is compared, as the cause follows the colon.
    EXPECT_THAT(card_error(patient), StartsWith(fmt::format("Nepodařilo se načíst kartu pacienta #{}: ", patient)));
}

TEST_F(ClinicalCard, RunsNoSchemaUpkeepOnALaterLoad) {
    // The first load may still change the schema, for instance by adding the family column, so it
    // is kept out of the count.
    card(patient);
    const StatementCounts second = server.count_statements([&] { card(patient); });
    EXPECT_EQ(second.ddl, 0);
    // Shows that the counter saw the load at all. Without it, a counter that recorded nothing
    // would pass the check for no schema changes.
    EXPECT_GT(second.statements, 0);
}

}  // namespace
}  // namespace talvoran::test
