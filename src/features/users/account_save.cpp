/*
 * Saves a user account in one of three ways: a user's own personal data, an administrator's change
 * to an existing account, or a new account. save_app_user_access finds the actor, prepares the
 * shared values and chooses the way inside one transaction, so the account, its password, rights,
 * workplace links and service credentials are stored together. Updates go through a comparison
 * with what was read before editing, using the same column expressions as the users' list. Blank
 * passwords and certificates, and optional values that are absent, leave the stored ones alone.
 */
#include "features/users/account_save.h"

#include <algorithm>

#include "core/text.h"
#include "crypto/passwords.h"
#include "db/compared_list.h"
#include "db/compared_save.h"
#include "db/error.h"
#include "db/stored_secrets.h"
#include "db/transaction.h"
#include "features/users/acting_user.h"
#include "features/users/rights.h"
#include "features/users/workplaces.h"

namespace talvoran::users {
namespace {

/// As long as the older program let them be.
constexpr std::size_t longest_password = 255;

/// What every kind of save derives from the input alike.
struct Prepared {
    // May be empty, and each save takes that differently: the own account refuses it, an update
    // leaves the personal columns alone, and a new account uses the login instead.
    std::string full_name;
    // Never blank, because defaults are filled in. Whether the form sent any tabs can therefore be
    // told only from the raw input.
    std::string upper_tab;
    std::string lower_tab;
    std::string card_type;
    std::string phone;
    std::string email;
};

/// The service passwords and certificates that this save brings; blank ones keep what is stored.
void save_user_sukl_credentials(const Db& db, const SaveAppUserAccessInput& input, std::int64_t user_id) {
    // The column name becomes part of the SQL text, so it must stay a literal from the calls
    // below; the values are bound. The password is trimmed and goes through protect_secret before
    // it is stored.
    const auto save_password = [&](std::string_view column, const std::string& typed, std::string_view failure) {
        if (is_blank(typed)) return;
        const Db described = db.on_failure(std::string(failure));
        described.execute(fmt::format("UPDATE uzivatele SET {} = ? WHERE id = ?", column),
                          protect_secret(described, trim(typed), longest_password), user_id);
    };
    const auto save_certificate = [&](std::string_view name_column, std::string_view data_column,
                                      const std::string& name, const std::string& base64, std::string_view fallback,
                                      std::string_view failure) {
        // Base64 may arrive broken into lines, so all whitespace goes before the test for
        // emptiness. Name and data are written together: a name without data changes nothing, and
        // data without a name gets the fallback name.
        const std::string content = remove_whitespace(base64);
        if (content.empty()) return;
        db.on_failure(std::string(failure))
            .execute(fmt::format("UPDATE uzivatele SET {} = ?, {} = ? WHERE id = ?", name_column, data_column),
                     trim_or(name, fallback), content, user_id);
    };
    save_password("erp_heslo_uctu", input.erp_account_password, "Chyba uložení hesla SÚKL účtu: ");
    save_certificate("erp_nazev_ca", "erp_cert_ca_data", input.erp_ca_cert_name, input.erp_ca_cert_base64,
                     "Certifikat_CA.pfx", "Chyba uložení podpisového certifikátu CA: ");
    save_password("erp_heslo_ca", input.erp_ca_password, "Chyba uložení hesla certifikátu CA: ");
    save_certificate("erp_nazev_ssl", "erp_cert_ssl_data", input.erp_ssl_cert_name, input.erp_ssl_cert_base64,
                     "Certifikat_SSL.pfx", "Chyba uložení SSL certifikátu SÚKL: ");
    save_password("erp_heslo_ssl", input.erp_ssl_password, "Chyba uložení hesla SSL certifikátu: ");
}

// An absent value keeps the stored report, while a present but blank one clears it.
void save_quick_report(const Db& db, const SaveAppUserAccessInput& input, std::int64_t user_id) {
    // Only a preference: its failure does not stop the save.
    if (input.rychla_sestava)
        db.try_execute("UPDATE uzivatele SET rychla_sestava = ? WHERE id = ?", trim(*input.rychla_sestava), user_id);
}

/// The account as the users' list reads it, for a save to compare.
const std::vector<ComparedField>& compared_account_fields() {
    // Each entry holds the field's name, its Czech label and the SQL that reads it. The SQL
    // repeats the defaults of the users' list, so a NULL role and 'Lékař' compare as equal; if the
    // two drifted apart, an untouched field would look changed.
    static const std::vector<ComparedField> fields = {
        {"username", "Přihlašovací jméno (login)", "username"},
        {"fullName", "Celé jméno", "COALESCE(NULLIF(cele_jmeno, ''), username)"},
        {"role", "Role", "COALESCE(NULLIF(kategorie_role, ''), 'Lékař')"},
        {"phone", "Telefon", "COALESCE(telefon, '')"},
        {"email", "E-mail", "COALESCE(email, '')"},
        {"defaultWorkplaceId", "Výchozí pracoviště", "CAST(COALESCE(pracoviste_id, 1) AS SIGNED)"},
        {"defaultCardType", "Typ karty pacienta", "COALESCE(NULLIF(TRIM(vychozi_typ_karty), ''), 'Ortoped')"},
        {"horniZalozka", "Horní záložka karty", "COALESCE(TRIM(horni_zalozka), '')"},
        {"dolniZalozka", "Dolní záložka karty", "COALESCE(TRIM(dolni_zalozka), '')"},
        {"prava", "Práva", "COALESCE(prava, '')"},
        {"erpMode", "eRecept: režim", "COALESCE(NULLIF(erp_rezim, ''), 'Vypnuto')"},
        {"erpWorkplaceCode", "Kód pracoviště SÚKL", "COALESCE(erp_kod_pracoviste, '')"},
        {"erpDoctorCode", "UUID lékaře SÚKL", "COALESCE(erp_kod_lekare, '')"},
        {"suklRegionCode", "Kód kraje", "COALESCE(sukl_kraj_kod, '')"},
        {"epnMode", "eNeschopenka: režim", "COALESCE(NULLIF(epn_rezim, ''), 'Vypnuto')"},
        {"epnIcpe", "IČPE lékaře", "COALESCE(epn_icpe, '')"},
        {"epnSszCode", "Kód OSSZ", "COALESCE(epn_kod_ssz, '')"},
        {"rychlaSestava", "Rychlá sestava návštěvy", "COALESCE(TRIM(rychla_sestava), '')"},
    };
    return fields;
}

// Writes personal columns, password, quick report and service credentials. A login, role, rights,
// service codes or workplaces in the input are passed over, so users cannot raise their own access
// this way.
void save_own_account(const Db& db, const SaveAppUserAccessInput& input, const Prepared& prepared,
                      const ActingUser& actor, const std::optional<SaveAppUserAccessInput>& read) {
    // An id below 1 asks for a new account, which is refused here just like another user's id.
    if (input.user_id < 1 || input.user_id != actor.id)
        fail("Přístup odepřen: pouze uživatel s rolí Správce může spravovat ostatní uživatele a povolená pracoviště.");
    if (prepared.full_name.empty()) fail("Vyplňte prosím celé jméno uživatele.");
    StoredComparison(input, read, compared_account_fields())
        .update(db.on_failure("Chyba uložení osobních údajů: "), "uzivatele",
                {{"cele_jmeno", prepared.full_name},
                 {"telefon", prepared.phone},
                 {"email", prepared.email},
                 {"vychozi_typ_karty", prepared.card_type},
                 {"horni_zalozka", prepared.upper_tab},
                 {"dolni_zalozka", prepared.lower_tab}},
                "id = ?", {input.user_id});
    // A blank field means that the password stays. Spaces around a new one are trimmed before
    // hashing, as in the administrator's saves.
    if (!is_blank(input.new_password))
        db.on_failure("Chyba změny hesla: ")
            .execute("UPDATE uzivatele SET password_hash = ? WHERE id = ?",
                     hash_user_password(trim(input.new_password)), input.user_id);
    save_quick_report(db, input, input.user_id);
    save_user_sukl_credentials(db, input, input.user_id);
}

/// The links of an account: the allowed workplaces in the order given, the default one among them.
void link_workplaces(const Db& db, std::int64_t user_id, const std::vector<std::int64_t>& allowed,
                     std::int64_t default_workplace) {
    // This only adds links, so a caller that replaces them must delete the old ones first. With
    // workplaces 3 and 5 and the default 5, it writes 3 as ordinary and 5 as default. IGNORE lets
    // a pair that is already linked pass instead of failing the save.
    const Db linking = db.on_failure("Chyba přiřazení pracoviště: ");
    for (const std::int64_t workplace : allowed)
        linking.execute(
            "INSERT IGNORE INTO uzivatele_pracoviste (uzivatel_id, pracoviste_id, je_vychozi) VALUES (?, ?, ?)",
            user_id, workplace, workplace == default_workplace);
}

/// What an administrator's save writes alike to a new and an existing account.
struct AdministeredAccount {
    // At least 1: an input of 0 or below becomes workplace 1.
    std::int64_t default_workplace;
    /// The default workplace is always among them.
    std::vector<std::int64_t> allowed;
    std::string role;
    // May be blank; creating an account refuses that, while an update then leaves the stored login
    // alone.
    std::string login;
    // Columns and values kept as a list, so that an update can add them for the full form alone
    // and a new account can always take them.
    Assignments services;

    explicit AdministeredAccount(const SaveAppUserAccessInput& input)
        : default_workplace(std::max<std::int64_t>(input.default_workplace_id, 1)),
          allowed(input.allowed_workplace_ids),
          role(trim_or(input.role, "Lékař")),
          login(trim(input.username)),
          services{
              {"erp_rezim", trim_or(input.erp_mode, "Vypnuto")}, {"erp_kod_pracoviste", trim(input.erp_workplace_code)},
              {"erp_kod_lekare", trim(input.erp_doctor_code)},   {"sukl_kraj_kod", trim(input.sukl_region_code)},
              {"epn_rezim", trim_or(input.epn_mode, "Vypnuto")}, {"epn_icpe", trim(input.epn_icpe)},
              {"epn_kod_ssz", trim(input.epn_ssz_code)}} {
        // With a default of 0 and workplace 3 allowed, the default becomes 1 and the list 3, 1.
        if (std::ranges::find(allowed, default_workplace) == allowed.end()) allowed.push_back(default_workplace);
    }
};

/// Runs a write of the account's login, saying in Czech where another account has that login already.
template <class Write>
auto refusing_taken_login(const std::string& login, Write&& write) {
    // Only a duplicate key gets the friendly text; any other database error goes on unchanged. The
    // failure leaves before the commit, and on that rests the message's claim that nothing was
    // stored.
    try {
        return write();
    } catch (const DbError& error) {
        if (error.is_duplicate_key()) fail("Přihlašovací jméno „{}“ už má jiný uživatel; nic se neuložilo.", login);
        throw;
    }
}

void update_account(const Db& db, const SaveAppUserAccessInput& input, const Prepared& prepared,
                    const AdministeredAccount& administered, const std::optional<SaveAppUserAccessInput>& read,
                    const ComparedLines& workplaces) {
    // Which columns a save writes follows from the form that sent it: the users table sends neither a full name nor
    // tabs, the rights editor tabs only, the account form a full name, and with the login its services too.
    const bool personal = !prepared.full_name.empty();
    // A login sent without a full name does not rename the account, and the service codes are left
    // alone with it.
    const bool whole_form = personal && !administered.login.empty();
    // Looks at the raw input, because the prepared tabs already hold defaults and would overwrite
    // the stored ones on every save from the users table.
    const bool tabs = personal || !is_blank(input.horni_zalozka) || !is_blank(input.dolni_zalozka);
    Assignments account;
    if (whole_form) account.push_back({"username", administered.login});
    if (personal) account.push_back({"cele_jmeno", prepared.full_name});
    // Role, default workplace and card type are written whichever form sent the save, so each form
    // must send them; a blank role would be stored as 'Lékař'.
    account.insert(account.end(), {{"kategorie_role", administered.role},
                                   {"pracoviste_id", administered.default_workplace},
                                   {"vychozi_typ_karty", prepared.card_type}});
    // The tabs go as a pair: if only one was sent, the other is set to its default.
    if (tabs)
        account.insert(account.end(), {{"horni_zalozka", prepared.upper_tab}, {"dolni_zalozka", prepared.lower_tab}});
    if (personal) account.insert(account.end(), {{"telefon", prepared.phone}, {"email", prepared.email}});
    if (whole_form) account.insert(account.end(), administered.services.begin(), administered.services.end());
    // The login is among the written columns only for the full form, but the wrapper stands around
    // the update in every case.
    refusing_taken_login(administered.login, [&] {
        StoredComparison(input, read, compared_account_fields())
            .update(db.on_failure("Chyba uložení uživatele: "), "uzivatele", account, "id = ?", {input.user_id});
    });

    if (!is_blank(input.new_password))
        db.on_failure("Chyba změny hesla uživatele: ")
            .execute("UPDATE uzivatele SET password_hash = ? WHERE id = ?",
                     hash_user_password(trim(input.new_password)), input.user_id);
    // Absent rights keep the stored ones; an empty text is written and clears them.
    if (input.prava)
        db.on_failure("Chyba uložení práv uživatele: ")
            .execute("UPDATE uzivatele SET prava = ? WHERE id = ?", *input.prava, input.user_id);
    save_quick_report(db, input, input.user_id);
    const Db relinking = db.on_failure("Chyba aktualizace pracovišť uživatele: ");
    // Without an earlier reading there is nothing to merge with, so the submitted list replaces
    // the stored links as it stands.
    std::vector<std::int64_t> allowed = administered.allowed;
    if (read) {
        // A workplace that another station allowed or took away meanwhile stays so, unless this one changed it too.
        allowed = merge_declared_keys(relinking, workplaces, {input.user_id}, input.allowed_workplace_ids,
                                      read->allowed_workplace_ids)
                      .merged;
        // The merge works on the raw lists and may leave out the default. If the default is 2 and
        // another station has taken 2 away, it is added again, so that the workplace written to
        // the account above keeps its link.
        if (std::ranges::find(allowed, administered.default_workplace) == allowed.end())
            allowed.push_back(administered.default_workplace);
    }
    // Comes after the merge, which is given the table's links to work with. Deleting them all also
    // renews the default mark: INSERT IGNORE would leave an existing link with its old one.
    relinking.execute("DELETE FROM uzivatele_pracoviste WHERE uzivatel_id = ?", input.user_id);
    link_workplaces(db, input.user_id, allowed, administered.default_workplace);
    save_user_sukl_credentials(db, input, input.user_id);
}

// Refuses a missing login or password before anything is written, then inserts the account first,
// because rights, links and credentials all need the new id.
void create_account(const Db& db, const SaveAppUserAccessInput& input, const Prepared& prepared,
                    const AdministeredAccount& administered) {
    if (administered.login.empty()) fail("Zadejte uživatelské jméno (login).");
    if (is_blank(input.new_password)) fail("Zadejte výchozí heslo pro nového uživatele.");
    Assignments account{{"username", administered.login},
                        {"password_hash", hash_user_password(trim(input.new_password))},
                        {"cele_jmeno", prepared.full_name.empty() ? administered.login : prepared.full_name},
                        {"kategorie_role", administered.role},
                        {"pracoviste_id", administered.default_workplace},
                        {"vychozi_typ_karty", prepared.card_type},
                        {"horni_zalozka", prepared.upper_tab},
                        {"dolni_zalozka", prepared.lower_tab},
                        {"telefon", prepared.phone},
                        {"email", prepared.email}};
    account.insert(account.end(), administered.services.begin(), administered.services.end());
    // The wrapper hands back what the insert returns, the id that the steps below write to.
    const std::int64_t id = refusing_taken_login(
        administered.login, [&] { return db.on_failure("Chyba vytvoření uživatele: ").insert("uzivatele", account); });
    if (input.prava)
        db.on_failure("Chyba uložení práv nového uživatele: ")
            .execute("UPDATE uzivatele SET prava = ? WHERE id = ?", *input.prava, id);
    // A new account has no links to delete, and no earlier reading to merge with, so the prepared
    // list is used directly.
    link_workplaces(db, id, administered.allowed, administered.default_workplace);
    save_user_sukl_credentials(db, input, id);
}

}  // namespace

// The actor is looked up from the name in the input and their stored role decides what the save
// may do; the input's own role field is merely a value to be written.
void save_app_user_access(Call& call, SaveAppUserAccessInput input, std::optional<SaveAppUserAccessInput> read) {
    const Db db = call.db();
    const ActingUser actor = find_acting_user(db, input.actor_username);
    const Prepared prepared{.full_name = trim(input.full_name),
                            .upper_tab = trim_or(input.horni_zalozka, "Karta"),
                            .lower_tab = trim_or(input.dolni_zalozka, "Návštěvy"),
                            .card_type = normalize_card_type(input.default_card_type),
                            .phone = trim(input.phone),
                            .email = trim(input.email)};
    // The key table is DDL, which would end the transaction below.
    if (!is_blank(input.erp_account_password) || !is_blank(input.erp_ca_password) || !is_blank(input.erp_ssl_password))
        on_failure("Chyba uložení hesla SÚKL účtu: ", [&] { ensure_secret_key(db); });

    // Opened before the first write and committed after the last, so a certificate that fails at
    // the end also takes back the account data written before it.
    Transaction transaction(db);
    // The role is asked before the id, so a user who is no administrator reaches neither of the
    // other two ways, whatever id was sent.
    if (!actor.is_admin)
        save_own_account(db, input, prepared, actor, read);
    else if (input.user_id >= 1)
        update_account(db, input, prepared, AdministeredAccount(input), read, call.declared("allowedWorkplaceIds"));
    else
        create_account(db, input, prepared, AdministeredAccount(input));
    transaction.commit();
}

// Hands out the very list the saves use, so a comparison made elsewhere works with the same labels
// and defaults.
const std::vector<ComparedField>& account_compared_fields() {
    return compared_account_fields();
}

}  // namespace talvoran::users
