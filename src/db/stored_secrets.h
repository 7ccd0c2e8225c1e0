#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "db/db.h"

// Passwords of outside services, which the program must be able to read back. They are sealed under a key of the
// practice that lies in the same database, so that every workstation and a restored backup can open them. That keeps
// them out of query results and partial exports; it does not hold against someone who has the whole database.
namespace talvoran {

/// What a sealed text begins with.
inline constexpr std::string_view sealed_secret_marker = "aesgcm:";

/// Creates the key if need be. Call it before a transaction in which `protect_secret` is used.
void ensure_secret_key(const Db& db);
/// Creates the key if need be, inside the open transaction that replaces the data, so that it goes if they do. Seal
/// there with `seal_secret`.
void add_secret_key(const Db& db);
/// A blank text stays as it is. One of more than `longest` characters is refused; the columns that hold sealed texts
/// take the sealed form of any shorter one.
std::string protect_secret(const Db& db, std::string_view secret, std::size_t longest);
/// `protect_secret` under the key that `add_secret_key` made in the same transaction.
std::string seal_secret(const Db& db, std::string_view secret, std::size_t longest);
/// A clear value of an older database is taken as it is. One sealed under another key reads as empty.
std::string open_secret(const Db& db, std::string_view stored);

}  // namespace talvoran
