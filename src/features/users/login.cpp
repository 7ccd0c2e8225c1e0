#include "features/users/login.h"

#include <algorithm>
#include <functional>

#include "core/text.h"
#include "crypto/passwords.h"
#include "db/data_generation.h"
#include "features/connection/connect.h"
#include "features/users/rights.h"
#include "platform/installation_settings.h"

namespace talvoran::users {
namespace {

/// The account as the login reads it.
struct LoginAccount {
    std::int64_t id = 0;
    std::string username;
    std::string password_hash;
    std::string full_name;
    std::string role;
    std::int64_t default_prac_id = 1;
    std::string default_card_type;
    std::string horni_zalozka;
    std::string dolni_zalozka;
    std::string rychla_sestava;
    std::string prava;

    void describe(Fields& f) {
        f.column_only("id", id);
        f.column_only("username", username);
        f.column_only("password_hash", password_hash);
        f.column_only("full_name", full_name);
        f.column_only("role", role);
        f.column_only("default_prac_id", default_prac_id);
        f.column_only("default_card_type", default_card_type);
        f.column_only("horni_zalozka", horni_zalozka);
        f.column_only("dolni_zalozka", dolni_zalozka);
        f.column_only("rychla_sestava", rychla_sestava);
        f.column_only("prava", prava);
    }
};

/// The account as the login options read it: no password, no rights.
struct NamedAccount {
    std::int64_t id = 0;
    std::string username;
    std::string full_name;
    std::string role;
    std::int64_t default_prac_id = 1;

    void describe(Fields& f) {
        f.column_only("id", id);
        f.column_only("username", username);
        f.column_only("full_name", full_name);
        f.column_only("role", role);
        f.column_only("default_prac_id", default_prac_id);
    }
};

constexpr std::string_view account_names =
    "CAST(id AS SIGNED) AS id, username, COALESCE(NULLIF(cele_jmeno, ''), username) AS full_name, "
    "COALESCE(NULLIF(kategorie_role, ''), 'Lékař') AS role, CAST(COALESCE(pracoviste_id, 1) AS SIGNED) AS "
    "default_prac_id";

// Users edit their own full name, so a full name must never win over another account's login.
constexpr std::string_view by_login_or_full_name =
    "FROM uzivatele WHERE LOWER(username) = LOWER(?) OR LOWER(cele_jmeno) = LOWER(?) "
    "ORDER BY LOWER(username) = LOWER(?) DESC, id LIMIT 1";

std::string account_lookup(std::string_view more_columns) {
    return fmt::format("SELECT {}{} {}", account_names, more_columns, by_login_or_full_name);
}

std::optional<LoginAccount> find_login_account(const Db& db, const std::string& name) {
    static const std::string sql = account_lookup(
        ", COALESCE(password_hash, '') AS password_hash, "
        "COALESCE(NULLIF(TRIM(vychozi_typ_karty), ''), 'Ortoped') AS default_card_type, "
        "COALESCE(TRIM(horni_zalozka), '') AS horni_zalozka, COALESCE(TRIM(dolni_zalozka), '') AS dolni_zalozka, "
        "COALESCE(TRIM(rychla_sestava), '') AS rychla_sestava, COALESCE(prava, '') AS prava");
    return db.first<LoginAccount>(sql, name, name, name);
}

std::optional<NamedAccount> find_named_account(const Db& db, const std::string& name) {
    static const std::string sql = account_lookup("");
    return db.first<NamedAccount>(sql, name, name, name);
}

/// The pool, connecting first when there is none: a failed start must not keep the practice from logging in.
bool reach_database(Call& call) {
    if (call.has_database()) return true;
    call.release_db();
    failure_of([&] { connection::connect_database(call.state()); });
    return call.has_database();
}

/// The login judged by the accounts of the data that `db` holds now. `checking` is called as an account's password is
/// about to be checked.
LoginResult admitted(const Db& db, const std::string& name, const std::string& typed,
                     std::optional<std::int64_t> workplace_id, const std::function<void()>& checking) {
    const auto account = find_login_account(db.on_failure("Chyba ověření uživatele v databázi: "), name);
    if (!account) fail("Neplatné uživatelské jméno nebo heslo.");
    checking();
    const PasswordVerdict verdict = verify_user_password(typed, account->password_hash);
    if (verdict == PasswordVerdict::refused) fail("Neplatné uživatelské jméno nebo heslo.");
    if (verdict == PasswordVerdict::accepted_from_clear_text) {
        // A later login tries again if this one cannot store the hash.
        failure_of([&] {
            db.execute("UPDATE uzivatele SET password_hash = ? WHERE id = ?", hash_user_password(typed), account->id);
        });
    }

    auto workplaces = load_user_workplaces(db, account->id, account->default_prac_id);
    if (workplaces.empty()) fail("Uživatel nemá v databázi přiřazené žádné povolené pracoviště.");
    auto chosen = workplaces.begin();
    if (workplace_id && *workplace_id > 0) {
        chosen = std::ranges::find(workplaces, *workplace_id, &WorkplaceRow::id);
        if (chosen == workplaces.end()) fail("K vybranému pracovišti nemá tento uživatel povolený přístup.");
    } else {
        chosen = std::ranges::find(workplaces, true, &WorkplaceRow::is_default);
        if (chosen == workplaces.end()) chosen = workplaces.begin();
    }
    const auto initial_password = installation::initial_admin_password();

    LoginResult result{
        .user_id = account->id,
        .username = account->username,
        .full_name = account->full_name,
        .role = account->role,
        .workplace_id = chosen->id,
        .workplace_name = chosen->name,
        .icz = chosen->icz,
        .icp = chosen->icp,
        .specialty_code = chosen->specialty_code,
        .department = fmt::format("{} (odbornost {})", chosen->name, chosen->specialty_code),
        .available_workplaces = {},
        .default_card_type = normalize_card_type(account->default_card_type),
        .horni_zalozka = account->horni_zalozka,
        .dolni_zalozka = account->dolni_zalozka,
        .rychla_sestava = account->rychla_sestava,
        .prava = account->prava,
        .must_change_password = initial_password && equals_ignoring_ascii_case(typed, *initial_password),
    };
    result.available_workplaces = std::move(workplaces);
    return result;
}

/// The session begun on the data whose accounts admit the login.
LoginResult begin_session(Call& call, const std::string& name, const std::string& typed,
                          std::optional<std::int64_t> workplace_id, const std::function<void()>& checking) {
    const Db db = call.db();

    const Db checked = db.on_failure("Chyba ověření uživatele v databázi: ");
    // The accounts are not read behind a swap that waits for the practice's tables.
    refuse_while_swap_waits(checked);
    // The mark of the data whose accounts are read; a restore's swap that waits, or a take-over that commits, may
    // replace them before the session begins.
    std::optional<std::string> read_on = stored_data_generation(checked);
    LoginResult result = admitted(db, name, typed, workplace_id, checking);
    // From here on a command of this session runs only while the database holds the data it began on, and the
    // login is judged by their accounts.
    for (int replaced = 0;; ++replaced) {
        const std::string data = data_generation(checked);
        if (read_on == data) {
            call.state().session_data.change([&](std::optional<std::string>& began_on) { began_on = data; });
            return result;
        }
        if (replaced == 3) fail_as(RefusalKind::data_replaced, data_replaced);
        read_on = data;
        if (const auto refused = failure_of([&] { result = admitted(db, name, typed, workplace_id, checking); })) {
            fail(
                "Data databáze během přihlášení nahradila jiná stanice (obnovou ze zálohy nebo převzetím dat staršího "
                "programu) a nová data toto přihlášení nepřijímají: {}",
                *refused);
        }
    }
}

}  // namespace

LoginResult login_user(Call& call, std::string username, std::string password,
                       std::optional<std::int64_t> workplace_id) {
    const std::string name = trim(username);
    const std::string typed = trim(password);
    if (name.empty() || typed.empty()) fail("Zadejte prosím uživatelské jméno i heslo.");
    if (!reach_database(call))
        fail(
            "Databáze MariaDB není připojena. Nejprve prosím dokončete instalaci lokální MariaDB nebo nastavte "
            "připojení k hlavnímu počítači v síti LAN.");
    // Where the page hears lists in parts, what its first screen shows is read while the password is checked; it
    // is kept only once the login holds and that screen follows, and dropped unseen otherwise.
    std::function<void(bool held)> first_screen;
    const auto checking = [&] {
        if (!first_screen && call.can_send_ahead() && call.state().read_while_login_checks)
            first_screen = call.state().read_while_login_checks(call.state());
    };
    try {
        LoginResult result = begin_session(call, name, typed, workplace_id, checking);
        // A password that must be changed first has the list read once it is.
        if (first_screen) first_screen(!result.must_change_password);
        return result;
    } catch (...) {
        if (first_screen) first_screen(false);
        throw;
    }
}

UserLoginOptions get_user_login_options(Call& call, std::string username) {
    UserLoginOptions options{.username = trim(username)};
    if (options.username.empty() || !reach_database(call)) return options;
    // Whatever goes wrong here, the answer is that no account was found.
    std::optional<NamedAccount> account;
    std::optional<Db> db;
    try {
        // While a restore's swap waits, the accounts are still those of the practice's data.
        db = call.db();
    } catch (const SwapBeingFinished&) {
        // The accounts come back with the data being finished: none is missing.
        throw;
    } catch (const std::runtime_error&) {
        return options;
    }
    failure_of([&] { account = find_named_account(*db, options.username); });
    if (!account) return options;

    options.found = true;
    options.username = account->username;
    options.full_name = account->full_name;
    options.role = account->role;
    options.workplaces = load_user_workplaces(*db, account->id, account->default_prac_id);
    const auto marked = std::ranges::find(options.workplaces, true, &WorkplaceRow::is_default);
    options.default_workplace_id = marked != options.workplaces.end() ? marked->id
                                   : options.workplaces.empty()       ? account->default_prac_id
                                                                      : options.workplaces.front().id;
    return options;
}

}  // namespace talvoran::users
