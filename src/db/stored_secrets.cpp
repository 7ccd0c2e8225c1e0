/*
 * Seals passwords with the key in row 1 of sifrovaci_klic and opens them again, telling sealed
 * text from clear by its marker. protect_secret() makes the key first; seal_secret() expects it to
 * be there.
 */
#include "db/stored_secrets.h"

#include "core/text.h"
#include "crypto/random.h"
#include "crypto/sealing.h"

namespace talvoran {
namespace {

constexpr std::string_view marker = sealed_secret_marker;
constexpr std::string_view select_key = "SELECT klic FROM sifrovaci_klic WHERE id = 1";

}  // namespace

void add_secret_key(const Db& db) {
    // IGNORE keeps a key that is already in row 1: a new one would make the texts sealed before
    // unreadable.
    db.execute("INSERT IGNORE INTO sifrovaci_klic VALUES (1, ?)", Blob{random_bytes(sealing_key_size)});
}

void ensure_secret_key(const Db& db) {
    db.run_once("secret key", [&] { add_secret_key(db); });
}

std::string seal_secret(const Db& db, std::string_view secret, std::size_t longest) {
    if (is_blank(secret)) return std::string(secret);
    if (char_count(secret) > longest) db.fail("heslo je příliš dlouhé");
    return std::string(marker) + seal(db.one<std::string>(select_key), secret);
}

std::string protect_secret(const Db& db, std::string_view secret, std::size_t longest) {
    if (!is_blank(secret)) ensure_secret_key(db);
    return seal_secret(db, secret, longest);
}

std::string open_secret(const Db& db, std::string_view stored) {
    if (!stored.starts_with(marker)) return std::string(stored);
    try {
        return unseal(db.first<std::string>(select_key).value_or(""), stored.substr(marker.size())).value_or("");
    } catch (const DbError& error) {
        // Without the key's table nothing can be unsealed, so the secret reads as empty; other
        // database errors go on to the caller.
        if (!error.is_missing_table_or_column()) throw;
        return "";
    }
}

}  // namespace talvoran
