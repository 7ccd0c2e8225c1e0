/*
 * Drives save_app_user_access through its input parsing, the creation of accounts, the
 * administrator's edits, users' edits of themselves and conflicts between stations, then reads the
 * tables back with SQL. A save may carry `read`, the account as the station last saw it; a field
 * that was changed both here and in the database since then is refused, while changes to different
 * fields are merged. Failed saves are checked by taking checksums of the tables before and after,
 * with failures forced in the middle of a save. Secrets are compared by opening the stored text,
 * as it is not the clear password.
 */
#include "db/stored_secrets.h"
#include "support/command_test.h"
#include "users_fixture.h"

namespace talvoran::test {
namespace {

class AccountSaveTest : public UsersTest {
protected:
    // Sends no `read`, so nothing is compared with an earlier state of the account. Tests about
    // changes from several stations pass `read` themselves or go through save_over.
    void save(json input) { call("save_app_user_access", {{"input", std::move(input)}}); }
    std::string save_error(json input) { return error_of("save_app_user_access", {{"input", std::move(input)}}); }

    // Gives one "workplace|default" text for each link, ordered by workplace: "3|1" is workplace 3
    // marked as the default, "2|0" is workplace 2 without the mark.
    std::vector<std::string> links_of(std::int64_t id) const {
        return rows(fmt::format(
            "SELECT pracoviste_id, je_vychozi FROM uzivatele_pracoviste WHERE uzivatel_id = {} ORDER BY pracoviste_id",
            id));
    }
    /// The nurse's account Marie Nová as a station read it, saved by `actor`.
    static json nurse_as_read(std::int64_t id, std::string_view actor) {
        // These values must match what add_user stored, or the save would take the difference for
        // a change made by the user. A test that stores another login, other workplaces or rights
        // overwrites those keys in its copy.
        return {{"actorUsername", actor},
                {"userId", id},
                {"username", "sestra"},
                {"fullName", "Marie Nová"},
                {"role", "Sestra"},
                {"phone", ""},
                {"email", ""},
                {"rychlaSestava", ""},
                {"defaultWorkplaceId", 1},
                {"allowedWorkplaceIds", {1}}};
    }
    // The column text is pasted into the query, so it may also be an expression such as
    // CONCAT(...). A stored NULL reads as the text "NULL", and an id without a row makes at(0)
    // throw.
    std::string column_of(std::int64_t id, std::string_view column) const {
        return rows(fmt::format("SELECT {} FROM uzivatele WHERE id = {}", column, id)).at(0);
    }
    /// Every table but the practice's key, which the first sealed secret creates before the save begins.
    std::map<std::string, std::int64_t> accounts_checksums() const {
        // Call this before and after a failed save and compare the maps. The key table is matched
        // by the end of its name because the map's keys have a prefix before the dot.
        auto sums = checksums();
        std::erase_if(sums, [](const auto& entry) { return entry.first.ends_with(".sifrovaci_klic"); });
        return sums;
    }
    // Checks both ends of the message: the command's own description in front and the text of the
    // forced database error at the end. What stands between them is left open.
    static testing::Matcher<const std::string&> forced(const std::string& description) {
        return testing::AllOf(StartsWith(description), EndsWith("forced failure"));
    }
    std::int64_t id_of(std::string_view username) const {
        return db.one<std::int64_t>("SELECT CAST(id AS SIGNED) FROM uzivatele WHERE username = ?", username);
    }
};

TEST_F(AccountSaveTest, ReadsTheInputByKeyOrByPosition) {
    const std::string prefix = "invalid args `input` for command `save_app_user_access`: ";
    struct Case {
        json input;
        std::string error;
    };
    // A whole number written as 12.0 is still refused, and 9223372036854775808 is one more than a
    // signed 64-bit integer holds. Where both `userId` and `allowedWorkplaceIds` are wrong, the
    // latter is reported, as it comes first by key and not by the order written here. For arrays
    // the length told is the position of the first element that is missing and has no default: the
    // actor at 0 may be absent, `userId` at 1 may not, so an empty array and an array of one both
    // say 1. Thirty empty texts fail on the type at position 1 before their number matters.
    for (const auto& [input, error] : std::initializer_list<Case>{
             {json::object(), "missing field `userId`"},
             {{{"userId", "12"}}, "invalid type: string \"12\", expected i64"},
             {{{"userId", 12.0}}, "invalid type: floating point `12.0`, expected i64"},
             {{{"userId", 9223372036854775808ull}}, "invalid value: integer `9223372036854775808`, expected i64"},
             {{{"userId", 1}, {"role", nullptr}}, "invalid type: null, expected a string"},
             {{{"userId", "x"}, {"allowedWorkplaceIds", nullptr}}, "invalid type: null, expected a sequence"},
             {{{"userId", 1}, {"allowedWorkplaceIds", {1, "2"}}}, "invalid type: string \"2\", expected i64"},
             {json::array(), "invalid length 1, expected struct SaveAppUserAccessInput with 29 elements"},
             {{"talvoran"}, "invalid length 1, expected struct SaveAppUserAccessInput with 29 elements"},
             {json(std::vector<json>(30, "")), "invalid type: string \"\", expected i64"},
             {"text", "invalid type: string \"text\", expected struct SaveAppUserAccessInput"},
         }) {
        EXPECT_EQ(save_error(input), prefix + error) << input.dump();
    }
    // Fifteen elements of the right type for their positions and fifteen empty texts make 30, one
    // more than the 29 fields. The types have to fit, or a type error would come before the length
    // is looked at.
    json too_long = {"talvoran", 0, "", "", "", "", "", "", 0, "", "", "", nullptr, nullptr, json::array()};
    too_long.insert(too_long.end(), 15, "");
    EXPECT_EQ(save_error(too_long), prefix + "invalid length 30, expected fewer elements in array");

    // Unknown keys, and keys that differ in case, are passed over whatever they hold.
    const auto before = accounts_checksums();
    EXPECT_EQ(save_error({{"userId", 0}, {"ActorUsername", "talvoran"}, {"actor_username", {{"x", 1}}}}),
              "Nepodařilo se ověřit oprávnění přihlášeného uživatele.");
    // Two elements are enough: the rest take their defaults, and a new account needs a login.
    EXPECT_EQ(save_error({"talvoran", 0}), "Zadejte uživatelské jméno (login).");
    EXPECT_EQ(accounts_checksums(), before);
}

TEST_F(AccountSaveTest, CreatesAnAccountThatCanLogIn) {
    // A `userId` of 0 asks for a new account. The input is deliberately untidy: padded texts, a
    // blank role, a workplace listed twice, a default workplace missing from the allowed ones and
    // a certificate broken into lines.
    save({{"actorUsername", " Talvoran "},
          {"userId", 0},
          {"username", " novak "},
          {"newPassword", " Nove heslo 1 "},
          {"role", " "},
          {"phone", " 777 123 456 "},
          {"defaultWorkplaceId", 3},
          {"defaultCardType", "praktický lékař"},
          {"prava", " -- Pacienti:W \n"},
          {"rychlaSestava", "Zpráva"},
          {"allowedWorkplaceIds", {2, 2}},
          {"erpDoctorCode", " 123 "},
          {"erpAccountPassword", " ucet "},
          {"erpCaCertBase64", "QUJD\r\nREVG\n"},
          {"erpSslPassword", "tls heslo"}});
    const std::int64_t id = id_of("novak");
    // The login, phone and doctor code are trimmed, the blank role becomes "Lékař" and the card
    // type is reduced to "Praktik", but the rights keep their blanks and line end exactly. The
    // certificate loses its line breaks, so "QUJD\r\nREVG\n" is stored as "QUJDREVG", and gets a
    // default name because none was sent. The quick report stays NULL on a creation even though
    // one was sent.
    EXPECT_THAT(
        rows(fmt::format("SELECT cele_jmeno, kategorie_role, telefon, pracoviste_id, vychozi_typ_karty, "
                         "horni_zalozka, dolni_zalozka, prava, rychla_sestava, erp_rezim, erp_kod_lekare, "
                         "epn_rezim, erp_nazev_ca, erp_cert_ca_data, erp_heslo_ca FROM uzivatele WHERE id = {}",
                         id)),
        ElementsAre("novak|Lékař|777 123 456|3|Praktik|Karta|Návštěvy| -- Pacienti:W \n|NULL|Vypnuto|123|Vypnuto|"
                    "Certifikat_CA.pfx|QUJDREVG|NULL"));
    // The repeated 2 gives one link, and the default workplace 3 is linked although the allowed
    // list did not name it.
    EXPECT_THAT(links_of(id), ElementsAre("2|0", "3|1"));

    // The service passwords lie sealed, and every workstation opens them.
    for (const auto& [column, clear] : {std::pair{"erp_heslo_uctu", "ucet"}, std::pair{"erp_heslo_ssl", "tls heslo"}}) {
        const std::string stored = column_of(id, column);
        EXPECT_THAT(stored, Not(HasSubstr(clear)));
        // Opening the secret over another station's connection shows that nothing kept only by the
        // saving station is needed for it.
        EXPECT_EQ(open_secret(another_workstation()->state().database.get().pool->acquire(), stored), clear);
    }
    // The password was sent with blanks at both ends and is accepted without them; the blanks
    // inside it count.
    EXPECT_THAT(call("login_user", {{"username", "novak"}, {"password", "Nove heslo 1"}}),
                Has({{"userId", id}, {"workplaceId", 3}, {"prava", " -- Pacienti:W \n"}}));
    // The certificate counts as not present because its 8 characters are far below the length from
    // which one is reported. The default workplace 3 is listed before 2.
    const std::string listed = workstation.run("get_app_users_access", {{"actorUsername", "novak"}}).text;
    EXPECT_THAT(json::parse(listed), Has({{{"erpAccountPasswordSet", true},
                                           {"erpCaCertName", "Certifikat_CA.pfx"},
                                           {"erpCaCertPresent", false},
                                           {"erpCaPasswordSet", false},
                                           {"erpSslPasswordSet", true},
                                           {"allowedWorkplaceIds", {3, 2}}}}));
    EXPECT_THAT(listed, Not(HasSubstr("QUJD")));

    // A blank full name becomes the login.
    save({{"actorUsername", "talvoran"}, {"userId", -5}, {"username", "sestra"}, {"newPassword", "x"}});
    // A negative `userId`, here -5, creates an account just as 0 does.
    EXPECT_EQ(column_of(id_of("sestra"), "cele_jmeno"), "sestra");
}

TEST_F(AccountSaveTest, ACreationThatFailsLeavesNothing) {
    // The stored login is in lower case and the one sent below in upper case, so the clash shows
    // that case does not tell logins apart.
    add_user("novak", hash_user_password("h"));
    const auto before = accounts_checksums();
    const json input = {{"actorUsername", "talvoran"}, {"userId", 0}, {"username", "NOVAK"}, {"newPassword", "x"}};
    EXPECT_EQ(save_error(input), "Přihlašovací jméno „NOVAK“ už má jiný uživatel; nic se neuložilo.");

    // A link names the id of its account, so the account's row is already written when this insert
    // fails. The save has to undo that row too, or the checksums below would differ.
    fail_on("INSERT ON uzivatele_pracoviste", "NEW.pracoviste_id = 3");
    json linked = input;
    linked["username"] = "dvorak";
    linked["allowedWorkplaceIds"] = {2, 3};
    EXPECT_THAT(save_error(linked), forced("Chyba přiřazení pracoviště: "));
    stop_failing();

    // The login "dvorak" is used a second time. Had the failed save above left its account behind,
    // the answer here would be about a taken login and not about the password, which at 256
    // characters is one over the limit.
    json long_password = linked;
    long_password["erpCaPassword"] = std::string(256, 'p');
    EXPECT_EQ(save_error(long_password), "Chyba uložení hesla certifikátu CA: heslo je příliš dlouhé");

    // A password made of blanks counts as none, and a new account cannot do without one.
    EXPECT_EQ(save_error({{"actorUsername", "talvoran"}, {"userId", 0}, {"username", "x"}, {"newPassword", "  "}}),
              "Zadejte výchozí heslo pro nového uživatele.");
    EXPECT_EQ(accounts_checksums(), before);

    // The same of an account renamed to another's login.
    const std::int64_t nurse = add_user("sestra", hash_user_password("h"), "Sestra", "Marie Nová", {1});
    // The rest of the input equals what was read, so the login is the one thing this save tries to
    // change.
    json renamed = nurse_as_read(nurse, "talvoran");
    renamed["username"] = "novak";
    EXPECT_EQ(save_error(renamed), "Přihlašovací jméno „novak“ už má jiný uživatel; nic se neuložilo.");
    EXPECT_EQ(column_of(nurse, "username"), "sestra");
}

TEST_F(AccountSaveTest, TheAdministratorsFormsWriteWhatTheySend) {
    const std::int64_t id = add_user("lekar", hash_user_password("stare"), "Lékař", "MUDr. Petr Starý", {1});
    // Gives the account values that the saves below mostly leave out, so that a field overwritten
    // by its default would be noticed.
    db.execute(
        "UPDATE uzivatele SET telefon = '111', horni_zalozka = 'Dekurz', prava = 'x:W', erp_kod_lekare = '77', "
        "erp_heslo_uctu = 'puvodni', erp_rezim = 'Test' WHERE id = ?",
        id);

    // A role change from the users table: the card type follows, nothing else.
    save({{"actorUsername", "talvoran"},
          {"userId", id},
          {"role", "Sestra"},
          {"defaultWorkplaceId", 0},
          {"allowedWorkplaceIds", {3}}});
    // A default workplace of 0 means none was chosen, so the stored 1 stays. The new role "Sestra"
    // brings the card type "Ortoped".
    EXPECT_THAT(rows(fmt::format("SELECT kategorie_role, pracoviste_id, vychozi_typ_karty, cele_jmeno, telefon, "
                                 "horni_zalozka, prava, erp_kod_lekare, erp_heslo_uctu, erp_rezim FROM uzivatele "
                                 "WHERE id = {}",
                                 id)),
                ElementsAre("Sestra|1|Ortoped|MUDr. Petr Starý|111|Dekurz|x:W|77|puvodni|Test"));
    // The allowed list held only 3, yet the default workplace 1 keeps its link: an account cannot
    // lose the workplace it starts in.
    EXPECT_THAT(links_of(id), ElementsAre("1|1", "3|0"));

    // The rights editor: tabs and rights, still without the personal data.
    save({{"actorUsername", "talvoran"},
          {"userId", id},
          {"role", "Sestra"},
          {"defaultWorkplaceId", 2},
          {"defaultCardType", "Gynekologie"},
          {"horniZalozka", "Anamnéza"},
          {"prava", "-- Smazat pacienta z amb.:W"},
          {"allowedWorkplaceIds", {3, 2, 3}}});
    // "Gynekologie" is stored as "Gynekolog", and the lower tab, which was not sent, gets
    // "Návštěvy". The phone stays 111 because no full name came with this save; personal data is
    // written together with the name.
    EXPECT_THAT(
        rows(fmt::format("SELECT vychozi_typ_karty, horni_zalozka, dolni_zalozka, prava, telefon FROM uzivatele "
                         "WHERE id = {}",
                         id)),
        ElementsAre("Gynekolog|Anamnéza|Návštěvy|-- Smazat pacienta z amb.:W|111"));
    EXPECT_THAT(links_of(id), ElementsAre("2|1", "3|0"));

    // The full form: login, personal data, modes and codes; blank secrets keep the stored ones.
    save({{"actorUsername", "talvoran"},
          {"userId", id},
          {"username", "lekar.novy"},
          {"fullName", "MUDr. Petr Nový"},
          {"phone", ""},
          {"newPassword", "nove"},
          {"erpMode", " "},
          {"erpDoctorCode", ""},
          {"epnIcpe", " 12345678 "},
          {"erpSslCertName", "tls.pfx"}});
    // An empty phone and doctor code clear what was stored, and a blank mode turns "Test" into
    // "Vypnuto". The service password and the rights were not sent and stay. A certificate name
    // without the certificate itself is not stored, hence the NULL.
    EXPECT_THAT(rows(fmt::format("SELECT username, cele_jmeno, telefon, erp_rezim, erp_kod_lekare, epn_icpe, "
                                 "erp_heslo_uctu, erp_nazev_ssl, prava FROM uzivatele WHERE id = {}",
                                 id)),
                ElementsAre("lekar.novy|MUDr. Petr Nový||Vypnuto||12345678|puvodni|NULL|-- Smazat pacienta z amb.:W"));
    EXPECT_THAT(call("login_user", {{"username", "lekar.novy"}, {"password", "nove"}}), Has({{"userId", id}}));
}

TEST_F(AccountSaveTest, AFieldChangedElsewhereSinceTheAdministratorReadItIsRefused) {
    const std::int64_t id = add_user("sestra", hash_user_password("heslo"), "Sestra", "Marie Nová", {1});
    const json read = nurse_as_read(id, "talvoran");
    // Changes the row after it was read, as another station would. From here on `read` is out of
    // date in the phone and the e-mail.
    db.execute("UPDATE uzivatele SET telefon = '602000111', email = 'sestra@ordinace.cz' WHERE id = ?", id);
    json input = read;
    input["phone"] = "777000222";
    // Three values meet here: the phone was read as empty, is stored as 602000111 and is sent as
    // 777000222. It differs from both others, so neither change may silently win; the message
    // shows the value stored now.
    EXPECT_THAT(error_of("save_app_user_access", {{"input", input}, {"read", read}}),
                StartsWith("Pole „Telefon“ mezitím změnila jiná stanice: nyní obsahuje „602000111“."));
    EXPECT_EQ(column_of(id, "telefon"), "602000111");
    // The e-mail left alone goes as stored now, beside the name that only this station changed.
    input = read;
    // The phone and e-mail differ from `read` but equal what is stored, which is no conflict. Only
    // the name is really new.
    input.update({{"fullName", "Marie Nováková"}, {"phone", "602000111"}, {"email", "sestra@ordinace.cz"}});
    call("save_app_user_access", {{"input", input}, {"read", read}});
    EXPECT_EQ(column_of(id, "CONCAT(cele_jmeno, '|', telefon, '|', email)"),
              "Marie Nováková|602000111|sestra@ordinace.cz");
}

// Each station allows or takes away workplaces, or changes a field, from one read of the account: every change stays.
TEST_F(AccountSaveTest, WorkplacesAndFieldsChangedAtSeveralStationsFromOneReadAllStay) {
    // `changes` holds one entry for each station, applied in order, and every entry starts from
    // the same read of the account.
    struct Case {
        std::string_view name;
        std::vector<std::int64_t> allowed_before;
        std::vector<json> changes;
        std::vector<std::string> links_after;
        std::string phone;
    };
    // In "one allowed at each" the second station sends 1, 3 because it never saw 2, and still 2
    // must stay: the list counts as what was added to or removed from the read one, not as the
    // final state. In "taken away at one" the read list still holds 2, and the later save of the
    // phone must not bring it back.
    for (const Case& each : {
             Case{"allowed at one, the phone at the other",
                  {1},
                  {{{"allowedWorkplaceIds", {1, 2}}}, {{"phone", "602000111"}}},
                  {"1|1", "2|0"},
                  "602000111"},
             Case{"one allowed at each",
                  {1},
                  {{{"allowedWorkplaceIds", {1, 2}}}, {{"allowedWorkplaceIds", {1, 3}}}},
                  {"1|1", "2|0", "3|0"},
                  ""},
             Case{"taken away at one, the phone at the other",
                  {1, 2},
                  {{{"allowedWorkplaceIds", {1}}}, {{"phone", "602000111"}}},
                  {"1|1"},
                  "602000111"},
             Case{"three stations",
                  {1},
                  {{{"allowedWorkplaceIds", {1, 2}}}, {{"allowedWorkplaceIds", {1, 3}}}, {{"phone", "602000111"}}},
                  {"1|1", "2|0", "3|0"},
                  "602000111"},
         }) {
        // The cases share one database, so the number of accounts, which grows by one with each
        // case, keeps the logins apart.
        const std::string username = fmt::format("sestra{}", count("uzivatele"));
        const std::int64_t id =
            add_user(username, hash_user_password("heslo"), "Sestra", "Marie Nová", each.allowed_before);
        json read = nurse_as_read(id, "talvoran");
        read["username"] = username;
        read["allowedWorkplaceIds"] = each.allowed_before;
        std::vector<std::unique_ptr<Workstation>> stations;
        // All stations exist before the first one saves, as they would when several people have
        // the same account open.
        for (std::size_t i = 0; i < each.changes.size(); ++i) stations.push_back(another_workstation());
        for (std::size_t i = 0; i < each.changes.size(); ++i) {
            const Reply reply = save_over(*stations[i], "save_app_user_access", read, each.changes[i]);
            EXPECT_TRUE(reply.ok) << each.name << ": " << reply.text;
        }
        EXPECT_EQ(links_of(id), each.links_after) << each.name;
        // A phone never set may be stored as NULL, which would read as the text "NULL"; COALESCE
        // makes it equal to the empty phone of the case.
        EXPECT_EQ(column_of(id, "COALESCE(telefon, '')"), each.phone) << each.name;
    }
}

// The rights and the quick report go beside the compared fields: one left as read keeps another station's change.
TEST_F(AccountSaveTest, RightsAndQuickReportLeftAsReadKeepAnotherStationsChange) {
    const std::int64_t id = add_user("sestra", hash_user_password("heslo"), "Sestra", "Marie Nová", {1});
    db.execute("UPDATE uzivatele SET prava = 'x:W', rychla_sestava = 'Dekurz' WHERE id = ?", id);
    json read = nurse_as_read(id, "talvoran");
    read["prava"] = "x:W";
    read["rychlaSestava"] = "Dekurz";
    const auto first = another_workstation();
    const auto second = another_workstation();
    // The second station changes only the phone and still holds the old rights "x:W" and report
    // "Dekurz". Writing these as they were read would undo the first station's "x:R" and "Recept".
    for (const auto& [station, changes] : {std::pair{first.get(), json{{"prava", "x:R"}, {"rychlaSestava", "Recept"}}},
                                           std::pair{second.get(), json{{"phone", "602000111"}}}}) {
        const Reply reply = save_over(*station, "save_app_user_access", read, changes);
        EXPECT_TRUE(reply.ok) << reply.text;
    }
    EXPECT_EQ(column_of(id, "CONCAT_WS('|', prava, rychla_sestava, telefon)"), "x:R|Recept|602000111");
}

TEST_F(AccountSaveTest, AnOwnSettingChangedElsewhereSinceItWasReadIsRefused) {
    const std::int64_t id = add_user("sestra", hash_user_password("heslo"), "Sestra", "Marie Nová", {1});
    // The actor is the account itself, so these saves take the way of a user's own settings and
    // not the administrator's.
    const json read = nurse_as_read(id, "sestra");
    json first = read;
    first["email"] = "marie@ordinace.cz";
    call("save_app_user_access", {{"input", first}, {"read", read}});

    json second = read;
    second["email"] = "nova@ordinace.cz";
    // The first save moved the stored e-mail on from the empty one in `read`, so a second,
    // different e-mail based on the same read is refused.
    EXPECT_THAT(error_of("save_app_user_access", {{"input", second}, {"read", read}}),
                StartsWith("Pole „E-mail“ mezitím změnila jiná stanice: nyní obsahuje „marie@ordinace.cz“."));
    // Starting again from `read` puts the e-mail back to its old value. That counts as left alone,
    // so the quick report is the field the message names.
    second = read;
    second["rychlaSestava"] = "Kontrola";
    db.execute("UPDATE uzivatele SET rychla_sestava = 'Vstupní' WHERE id = ?", id);
    EXPECT_THAT(error_of("save_app_user_access", {{"input", second}, {"read", read}}),
                StartsWith("Pole „Rychlá sestava návštěvy“ mezitím změnila jiná stanice: nyní obsahuje „Vstupní“."));
    EXPECT_EQ(column_of(id, "CONCAT(email, '|', rychla_sestava)"), "marie@ordinace.cz|Vstupní");
    // Another field from the same read still goes in, over the account as stored now.
    json other = first;
    // The e-mail and the report now equal the stored values, which leaves the phone as the only
    // change.
    other.update({{"phone", "602000111"}, {"rychlaSestava", "Vstupní"}});
    call("save_app_user_access", {{"input", other}, {"read", read}});
    EXPECT_EQ(column_of(id, "CONCAT(telefon, '|', email)"), "602000111|marie@ordinace.cz");
}

TEST_F(AccountSaveTest, ServicePasswordsAsLongAsTheColumnsEverHeldAreStoredSealed) {
    const std::int64_t id = add_user("lekar", hash_user_password("stare"), "Lékař", "MUDr. Petr Starý", {1});
    // Characters of four bytes each: the longest sealed form.
    std::string longest;
    // Makes 255 characters but 1020 bytes, so a limit counted in bytes would refuse what the user
    // sees as 255 characters.
    for (int i = 0; i < 255; ++i) longest += "\U0001F511";
    // The CA password is 257 characters long with its two blanks and still passes, so it is
    // trimmed before its length is checked.
    save({{"actorUsername", "lekar"},
          {"userId", id},
          {"fullName", "MUDr. Petr Starý"},
          {"erpAccountPassword", longest},
          {"erpCaPassword", " " + longest + " "},
          {"erpSslPassword", std::string(255, 'z')}});
    for (const auto& [column, expected] : {std::pair{"erp_heslo_uctu", longest}, std::pair{"erp_heslo_ca", longest},
                                           std::pair{"erp_heslo_ssl", std::string(255, 'z')}}) {
        SCOPED_TRACE(column);
        const std::string stored = column_of(id, column);
        // Random sealed text holds "zzz" now and then; the clear password never stands in it whole.
        EXPECT_THAT(stored, AllOf(StartsWith("aesgcm:"), Not(HasSubstr(expected))));
        EXPECT_EQ(open_secret(db, stored), expected);
    }

    // One more character makes 256 and is refused. The password sealed by the save above must
    // survive the refusal.
    EXPECT_EQ(save_error({{"actorUsername", "lekar"},
                          {"userId", id},
                          {"fullName", "MUDr. Petr Starý"},
                          {"erpAccountPassword", longest + "x"}}),
              "Chyba uložení hesla SÚKL účtu: heslo je příliš dlouhé");
    EXPECT_EQ(open_secret(db, column_of(id, "erp_heslo_uctu")), longest);
}

TEST_F(AccountSaveTest, AnUpdateThatFailsOrFindsNoAccountLeavesNothing) {
    const std::int64_t id = add_user("lekar", hash_user_password("stare"), "Lékař", "MUDr. Petr Starý", {1, 2});
    // Touches the personal data, login password, rights, links and a service password in one save,
    // so a failure in any of these steps has earlier writes to undo.
    const json input = {{"actorUsername", "talvoran"},
                        {"userId", id},
                        {"fullName", "Jiný"},
                        {"newPassword", "nove"},
                        {"prava", "x:0"},
                        {"allowedWorkplaceIds", {2, 3}},
                        {"erpAccountPassword", "nove heslo"}};
    const auto before = accounts_checksums();

    fail_on("INSERT ON uzivatele_pracoviste", "NEW.pracoviste_id = 3");
    EXPECT_THAT(save_error(input), forced("Chyba přiřazení pracoviště: "));
    stop_failing();
    // The trigger fires only when an update really changes the service password, so updates of
    // other columns in the same row pass. COALESCE is needed because the old value may be NULL,
    // and a comparison with NULL is never true.
    fail_on("UPDATE ON uzivatele", "NEW.erp_heslo_uctu <> COALESCE(OLD.erp_heslo_uctu, '')");
    EXPECT_THAT(save_error(input), forced("Chyba uložení hesla SÚKL účtu: "));
    stop_failing();

    json missing = input;
    missing["userId"] = id + 100;
    // Said in Czech, as the page knows it by: the account is gone, deleted by another workstation.
    EXPECT_EQ(save_error(missing), "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    // There is no workplace 9, so the database refuses the account's row itself and the message is
    // the one for saving the user.
    json nowhere = input;
    nowhere["defaultWorkplaceId"] = 9;
    EXPECT_THAT(save_error(nowhere), StartsWith("Chyba uložení uživatele: "));
    EXPECT_EQ(accounts_checksums(), before);

    // Saving what is already stored is no failure.
    json unchanged = input;
    // Both passwords are left out because each would be stored as new text every time, from a
    // fresh salt or fresh random bytes. Without them the second save writes what is already there.
    // MariaDB may then report no changed rows, which must not be taken for a deleted account.
    unchanged.erase("newPassword");
    unchanged.erase("erpAccountPassword");
    save(unchanged);
    save(unchanged);
}

TEST_F(AccountSaveTest, UsersChangeOnlyTheirOwnPersonalSettings) {
    const std::int64_t nurse = add_user("sestra", hash_user_password("stare"), "Sestra", "Jana Malá", {2});
    const std::int64_t other = add_user("lekar", hash_user_password("h"));
    // The rights and the doctor code belong to the administrator, the phone, e-mail and quick
    // report to the user, so the result below shows which of them a user's own save reaches.
    db.execute(
        "UPDATE uzivatele SET telefon = '111', email = 'jana@example.cz', prava = 'x:R', erp_kod_lekare = '9', "
        "rychla_sestava = 'Stará' WHERE id = ?",
        nurse);
    const auto before = accounts_checksums();
    const std::string denied =
        "Přístup odepřen: pouze uživatel s rolí Správce může spravovat ostatní uživatele a povolená pracoviště.";
    EXPECT_EQ(save_error({{"actorUsername", "sestra"}, {"userId", other}, {"fullName", "X"}}), denied);
    EXPECT_EQ(save_error({{"actorUsername", "sestra"}, {"userId", 0}, {"username", "nova"}, {"newPassword", "x"}}),
              denied);
    EXPECT_EQ(save_error({{"actorUsername", "sestra"}, {"userId", nurse}, {"fullName", " "}}),
              "Vyplňte prosím celé jméno uživatele.");
    // An actor who cannot be found is turned away before anything else is considered, even when
    // the target is the administrator's account.
    for (const json& actor : {json(" "), json("nikdo")})
        EXPECT_EQ(save_error({{"actorUsername", actor}, {"userId", administrator_id()}, {"fullName", "X"}}),
                  "Nepodařilo se ověřit oprávnění přihlášeného uživatele.");
    EXPECT_EQ(accounts_checksums(), before);

    // Base64 text wrapped after 76 characters, as many tools write it. It has to be stored as one
    // run of 116 characters.
    const std::string certificate = std::string(76, 'Q') + "\r\n" + std::string(40, 'R');
    // Beside the personal fields the nurse also sends a role, login, rights, workplaces and a
    // doctor code. These are passed over without an error, so the rest of the save still goes
    // through.
    save({{"actorUsername", " SESTRA "},
          {"userId", nurse},
          {"fullName", " Jana Nová "},
          {"role", "Správce"},
          {"username", "sef"},
          {"prava", ""},
          {"allowedWorkplaceIds", {1, 3}},
          {"defaultWorkplaceId", 3},
          {"erpDoctorCode", "1"},
          {"newPassword", " nove "},
          {"rychlaSestava", " Zpráva "},
          {"erpCaCertBase64", certificate},
          {"erpCaCertName", " podpis.pfx "},
          {"erpSslCertName", "bez obsahu.pfx"}});
    // The login, role, workplace, rights "x:R" and code 9 are as before. The phone and e-mail
    // become empty because they were not sent along with the full name.
    EXPECT_THAT(
        rows(fmt::format("SELECT username, cele_jmeno, kategorie_role, telefon, email, pracoviste_id, "
                         "vychozi_typ_karty, horni_zalozka, dolni_zalozka, prava, erp_kod_lekare, "
                         "rychla_sestava, erp_nazev_ca, erp_cert_ca_data, erp_nazev_ssl FROM uzivatele "
                         "WHERE id = {}",
                         nurse)),
        ElementsAre(fmt::format("sestra|Jana Nová|Sestra|||1|Ortoped|Karta|Návštěvy|x:R|9|Zpráva|podpis.pfx|{}{}|NULL",
                                std::string(76, 'Q'), std::string(40, 'R'))));
    EXPECT_THAT(links_of(nurse), ElementsAre("2|0"));
    EXPECT_THAT(call("login_user", {{"username", "sestra"}, {"password", "nove"}}), Has({{"userId", nurse}}));
}

TEST_F(AccountSaveTest, NeedsADatabase) {
    Workstation offline;
    // On a connected station this input would fail for want of an actor, so the text shows that
    // the connection is checked first.
    EXPECT_EQ(offline.error_of("save_app_user_access", {{"input", {{"userId", 0}}}}),
              "MariaDB databáze není připojena.");
}

}  // namespace
}  // namespace talvoran::test
