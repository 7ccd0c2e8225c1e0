/*
 * Lists and saves workplaces through the commands, starting from the two workplaces of the
 * fixture. Saves send either an item built by `facility` or a listed workplace with some members
 * changed, in places with the copy read earlier, against which a change by another station is
 * recognised. Stored rows are checked by SQL where the listing does not show the value, as with
 * the certificate and its password. Where a save has to fail as a whole, checksums taken before
 * and after must agree.
 */
#include "cash_fixture.h"
#include "db/stored_secrets.h"
#include "features/cash/eet_settings.h"

namespace talvoran::test {
namespace {

using ClinicFacilitiesTest = CashTest;

// Fills the eleven members a save cannot do without and leaves out the EET ones, so a test sends
// just those it names in `changes`. The spaces around the name and the empty type are there to be
// cleaned up: they are stored as "Nová" and "Ambulance".
json facility(std::int64_t id, const std::string& ico, const json& changes = json::object()) {
    json item = {{"id", id},
                 {"icz", "12345678"},
                 {"icp", "87654321"},
                 {"pcz", ""},
                 {"ico", ico},
                 {"specialtyCode", "001"},
                 {"specialtyPrescription", "001"},
                 {"name", " Nová "},
                 {"facilityType", ""},
                 {"variableSymbol", ""},
                 {"stampText", ""}};
    item.update(changes);
    return item;
}

TEST_F(ClinicFacilitiesTest, ListsWorkplacesWithTheirFallbacksAndNoSecrets) {
    // A database older than the capitation flag: the flag comes with the upkeep of an older version's data.
    db.execute("ALTER TABLE pracoviste DROP COLUMN zahrnout_do_kapitace");
    // The rows are given their types and specialties while the flag's column is gone, because its
    // first values are worked out from them when the column is added again.
    db.execute("UPDATE pracoviste SET typ_pracoviste = 'Lůžkové' WHERE id = 1");
    add_workplace(3, "Odběry", "33333333");
    db.execute("UPDATE pracoviste SET odbornost_kod = '014' WHERE id = 3");
    add_workplace(4, "Domácí", "44444444");
    db.execute("UPDATE pracoviste SET odbornost_kod = '603', typ_pracoviste = 'Domácí péče' WHERE id = 4");
    // Adds the dropped column back and fills it. It has to run after the rows are prepared, or
    // they would not get the first values checked below.
    cash::ensure_facility_eet_columns(db);
    const json listed = call("get_clinic_facilities");
    ASSERT_EQ(listed.size(), 4u);
    // The capitation flag's first values.
    EXPECT_EQ(listed[0].at("includeInCapitation"), false);
    // Workplace 3, of specialty 014, starts inside the capitation; workplace 1, with the type
    // "Lůžkové", and workplace 4, of home care, start outside.
    EXPECT_EQ(listed[2].at("includeInCapitation"), true);
    EXPECT_EQ(listed[3].at("includeInCapitation"), false);

    // Blank and empty settings must both be listed as their fallbacks: the playground, premises 11
    // and a till id made of "AMBULANCE-" and the workplace's number. The certificate and password
    // are filled in to show that the listing tells just that they exist.
    db.execute(
        "UPDATE pracoviste SET eet_rezim = ' ', eet_id_provozovny = '', eet_id_pokladny = ' ', "
        "eet_cert_base64 = 'CERT', eet_cert_heslo = 'tajne' WHERE id = 3");
    // A flag set by hand against its first value must survive the next listing, so the first
    // values may not be worked out again.
    db.execute("UPDATE pracoviste SET zahrnout_do_kapitace = 1 WHERE id = 1");
    const json third = call("get_clinic_facilities").at(2);
    EXPECT_THAT(third, Has({{"eetMode", "PLAYGROUND"},
                            {"eetIdProvozovny", "11"},
                            {"eetIdPokladny", "AMBULANCE-3"},
                            {"eetCertPresent", true},
                            {"eetCertBase64", ""},
                            {"eetCertPassword", ""},
                            {"eetCertPasswordSet", true}}));
    EXPECT_EQ(call("get_clinic_facilities").at(0).at("includeInCapitation"), true);
    // A listed workplace sent back unchanged keeps its certificate.
    EXPECT_EQ(call("save_clinic_facility", {{"item", third}}), nullptr);
    // The empty certificate and password in the listed item mean "keep", not "erase". The till id
    // is different: the fallback shown in the listing was sent back as a value, so it is now
    // stored in place of the blank.
    EXPECT_EQ(rows("SELECT CONCAT_WS('|', eet_cert_base64, eet_cert_heslo, eet_id_pokladny) FROM pracoviste WHERE id "
                   "= 3"),
              std::vector<std::string>{"CERT|tajne|AMBULANCE-3"});
}

TEST_F(ClinicFacilitiesTest, AFieldChangedElsewhereSinceTheListWasReadIsRefused) {
    // Both saves start from this one copy, as two stations with the same form open would.
    const json read = call("get_clinic_facilities").at(0);
    json first = read;
    first["eetDicPoplatnika"] = "CZ12345678";
    EXPECT_EQ(call("save_clinic_facility", {{"item", first}, {"read", read}}), nullptr);

    json second = read;
    second["eetDicPoplatnika"] = "CZ87654321";
    // The stored tax id is no longer the one in `read`, and the item wants a third value, so
    // saving would overwrite the other station's change. The message gives the field's label and
    // its present value.
    EXPECT_THAT(error_of("save_clinic_facility", {{"item", second}, {"read", read}}),
                StartsWith("Pole „DIČ poplatníka“ mezitím změnila jiná stanice: nyní obsahuje „CZ12345678“."));
    // Another field from the same read still goes in, over the workplace as stored now.
    json other = call("get_clinic_facilities").at(0);
    // The item is listed afresh while `read` stays old. Its tax id therefore differs from `read`,
    // yet equals the stored one, and that is no conflict; just the name changes.
    other["name"] = "Ordinace B";
    EXPECT_EQ(call("save_clinic_facility", {{"item", other}, {"read", read}}), nullptr);
    EXPECT_THAT(call("get_clinic_facilities").at(0), Has({{"name", "Ordinace B"}, {"eetDicPoplatnika", "CZ12345678"}}));
}

// The certificate is never read back, so the form sends it as typed beside what it read too: it is written as sent,
// while a field left as read keeps what another station stored.
TEST_F(ClinicFacilitiesTest, ACertificateSentAlsoAsReadIsStoredBesideAnotherStationsChange) {
    json read = call("get_clinic_facilities").at(0);
    // Plays the other station: the name changes in the database after the form was read.
    db.execute("UPDATE pracoviste SET nazev = 'Ordinace B' WHERE id = ?", read["id"].get<std::int64_t>());
    const json certificate = {{"eetCertBase64", "CERT"}, {"eetCertName", "pokladna.p12"}, {"eetCertPassword", "heslo"}};
    read.update(certificate);
    json item = read;
    // The one member in which the item differs from `read`. The name is the same in both, so the
    // stored "Ordinace B" must win over the older name the item still carries.
    item["eetDicPoplatnika"] = "CZ12345678";
    EXPECT_EQ(call("save_clinic_facility", {{"item", item}, {"read", read}}), nullptr);
    EXPECT_THAT(rows(fmt::format("SELECT CONCAT_WS('|', nazev, eet_dic_poplatnika, eet_cert_nazev, eet_cert_base64) "
                                 "FROM pracoviste WHERE id = {}",
                                 read["id"].get<std::int64_t>())),
                ElementsAre("Ordinace B|CZ12345678|pokladna.p12|CERT"));
}

TEST_F(ClinicFacilitiesTest, SavesANewWorkplaceUnderTheNextNumber) {
    // Id 0 asks for a new workplace, which gets 3 after the fixture's 1 and 2. The mode is trimmed
    // and put in capitals. With no till id sent, the saved one is "PRAC-" and the number, not the
    // "AMBULANCE-" form of the listing.
    call("save_clinic_facility", {{"item", facility(0, "55555555", {{"eetMode", " Prod "}})}});
    EXPECT_EQ(rows("SELECT CONCAT_WS('|', nazev, typ_pracoviste, eet_rezim, eet_id_provozovny, eet_id_pokladny) FROM "
                   "pracoviste WHERE id = 3"),
              std::vector<std::string>{"Nová|Ambulance|PROD|11|PRAC-3"});
    // Real registration needs the exact word PROD, apart from case and outer spaces. The row holds
    // PROD when the loop starts, so "production" shows that an unknown mode switches back to the
    // playground instead of keeping the stored mode.
    for (const std::string mode : {"production", "playground", ""}) {
        call("save_clinic_facility", {{"item", facility(3, "55555555", {{"eetMode", mode}})}});
        EXPECT_EQ(rows("SELECT eet_rezim FROM pracoviste WHERE id = 3").at(0), "PLAYGROUND") << mode;
    }
    EXPECT_THAT(error_of("save_clinic_facility", {{"item", json::object()}}),
                StartsWith("invalid args `item` for command `save_clinic_facility`: missing field `id`"));
    // A null is refused as the wrong kind; it does not count as a member left out.
    EXPECT_THAT(error_of("save_clinic_facility", {{"item", facility(3, "1", {{"eetMode", nullptr}})}}),
                HasSubstr("expected a string"));
}

TEST_F(ClinicFacilitiesTest, KeepsReplacesOrClearsTheCertificateAndSealsItsPassword) {
    call("save_clinic_facility",
         {{"item",
           facility(2, "22222222",
                    {{"eetCertBase64", "CERT"}, {"eetCertName", "pokladna.p12"}, {"eetCertPassword", " heslo "}})}});
    // The stored password is a sealed form, which opens to the typed one without its outer spaces.
    const std::string sealed = rows("SELECT eet_cert_heslo FROM pracoviste WHERE id = 2").at(0);
    EXPECT_NE(sealed, "heslo");
    EXPECT_EQ(open_secret(db, sealed), "heslo");

    call("save_clinic_facility", {{"item", facility(2, "22222222", {{"eetCertName", "nova.p12"}})}});
    // Saving a new name alone keeps the certificate, and the sealed password stays the same to the
    // byte: the comparison inside the query gives 1.
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT_WS('|', eet_cert_nazev, eet_cert_base64, eet_cert_heslo = ?) FROM "
                                  "pracoviste WHERE id = 2",
                                  sealed),
              "nova.p12|CERT|1");

    // The clearing word counts in capitals only. In small letters it is stored like any other
    // certificate text.
    call("save_clinic_facility", {{"item", facility(2, "22222222", {{"eetCertBase64", "__clear__"}})}});
    EXPECT_EQ(rows("SELECT eet_cert_base64 FROM pracoviste WHERE id = 2").at(0), "__clear__");
    call("save_clinic_facility",
         {{"item", facility(2, "22222222",
                            {{"eetCertBase64", " __CLEAR__ "}, {"eetCertName", "x"}, {"eetCertPassword", "y"}})}});
    // Clearing wins over the name and password sent along with it. CONCAT_WS leaves out NULLs, so
    // the two bars also show that the three columns hold empty strings.
    EXPECT_EQ(rows("SELECT CONCAT_WS('|', eet_cert_nazev, eet_cert_base64, eet_cert_heslo) FROM pracoviste WHERE id "
                   "= 2"),
              std::vector<std::string>{"||"});

    // As long as the column ever let a password be, in characters of four bytes: the longest sealed form.
    std::string longest;
    // 120 characters of four bytes make 480 bytes before sealing, and the column has to hold the
    // sealed form whole or it would not open again.
    for (int i = 0; i < 120; ++i) longest += "\U0001F511";
    call("save_clinic_facility", {{"item", facility(2, "22222222", {{"eetCertPassword", longest}})}});
    EXPECT_EQ(open_secret(db, db.one<std::string>("SELECT eet_cert_heslo FROM pracoviste WHERE id = 2")), longest);
    const auto before = checksums();
    // One more character, 121 in all, is refused before anything is written, so a password is not
    // cut short.
    EXPECT_EQ(
        error_of("save_clinic_facility", {{"item", facility(2, "22222222", {{"eetCertPassword", longest + "x"}})}}),
        "Chyba při ukládání pracoviště: heslo je příliš dlouhé");
    EXPECT_EQ(checksums(), before);
}

TEST_F(ClinicFacilitiesTest, SharesTheSettingsWithTheOperatorsWorkplacesAndKeepsTheirCertificate) {
    // Shares its IČO with workplace 2 and so belongs to the same operator; workplace 4 has another
    // IČO and must stay untouched.
    add_workplace(3, "Pobočka", "22222222");
    add_workplace(4, "Jiný", "44444444");
    call("save_clinic_facility", {{"item", facility(2, "22222222",
                                                    {{"eetEnabled", true},
                                                     {"eetDicPoplatnika", "CZ1"},
                                                     {"eetIdPokladny", "P2"},
                                                     {"eetCertBase64", "CERT"},
                                                     {"eetCertPassword", "heslo"},
                                                     {"accountingHeader", "Ordinace s.r.o."}})}});
    // Activation, tax id, certificate and accounting header reach workplace 3, but the till id
    // does not: 2 has P2 while 3 keeps AMBULANCE-1, since each workplace names its own till.
    EXPECT_EQ(rows("SELECT CONCAT_WS('|', id, eet_aktivni, eet_dic_poplatnika, eet_id_pokladny, eet_cert_base64, "
                   "ucetni_hlavicka) FROM pracoviste WHERE id IN (2, 3, 4) ORDER BY id"),
              (std::vector<std::string>{"2|1|CZ1|P2|CERT|Ordinace s.r.o.", "3|1|CZ1|AMBULANCE-1|CERT|Ordinace s.r.o.",
                                        "4|0||AMBULANCE-1"}));

    // The settings of workplace 4 are its own; CONCAT_WS passes over its NULL certificate and header.
    // A new workplace of the operator comes without a certificate and takes theirs instead of wiping it.
    call("save_clinic_facility", {{"item", facility(0, " 22222222 ", {{"eetEnabled", true}})}});
    EXPECT_EQ(rows("SELECT CONCAT_WS('|', id, eet_cert_base64, eet_cert_heslo <> '') FROM pracoviste WHERE ico = "
                   "'22222222' ORDER BY id"),
              (std::vector<std::string>{"2|CERT|1", "3|CERT|1", "5|CERT|1"}));

    // Without an IČO the operator is known by the ICZ.
    db.execute("UPDATE pracoviste SET ico = '', icz = '999' WHERE id = 4");
    add_workplace(6, "Bez IČO", "");
    db.execute("UPDATE pracoviste SET icz = '999' WHERE id = 6");
    call("save_clinic_facility", {{"item", facility(6, "", {{"icz", "999"}, {"eetDicPoplatnika", "CZ9"}})}});
    EXPECT_EQ(rows("SELECT eet_dic_poplatnika FROM pracoviste WHERE id = 4").at(0), "CZ9");

    // Lets the save of workplace 2 succeed and the copying to workplace 3 fail. The checksums then
    // show that both belong to one transaction: the new tax id may not stay at 2 alone.
    fail_on("UPDATE ON pracoviste", "NEW.id = 3");
    const auto before = checksums();
    EXPECT_THAT(error_of("save_clinic_facility", {{"item", facility(2, "22222222", {{"eetDicPoplatnika", "CZ2"}})}}),
                forced_failure("Chyba při ukládání pracoviště: "));
    EXPECT_EQ(checksums(), before);
}

}  // namespace
}  // namespace talvoran::test
