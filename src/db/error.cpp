/*
 * Sorts MariaDB/MySQL error numbers into causes and yes/no questions, and words some of them in
 * Czech for the person at the form. The classification looks at the number alone; only the
 * disk-space test also reads the server's words. The client library's own errors are recognised by
 * the range from CR_MIN_ERROR to CR_MAX_ERROR, the server's by name. Both functions that build
 * Czech text keep the server's words as the detail.
 */
#include "db/error.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>

#include "db/temporary_space.h"

namespace talvoran {
namespace {

// The server's own file errors, which the client's headers do not name.
constexpr unsigned cannot_create_file = 1;
constexpr unsigned cannot_read_file = 2;
constexpr unsigned cannot_write_file = 3;
constexpr unsigned file_not_found = 29;

bool among(unsigned code, std::initializer_list<unsigned> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

// The groups share no code, so their order does not matter. A code in none of them, such as
// ER_DUP_ENTRY or ER_NET_PACKET_TOO_LARGE, gives `other`.
DbError::Cause DbError::cause_of(unsigned code) {
    if (among(code, {ER_LOCK_WAIT_TIMEOUT, ER_LOCK_DEADLOCK})) return Cause::held_elsewhere;
    if (among(code, {cannot_create_file, cannot_read_file, cannot_write_file, file_not_found, ER_CANT_CREATE_FILE,
                     ER_CANT_OPEN_FILE, ER_FILE_NOT_FOUND, ER_DISK_FULL, ER_ERROR_ON_READ, ER_ERROR_ON_WRITE,
                     ER_GET_ERRNO, ER_RECORD_FILE_FULL, ER_TEMP_FILE_WRITE_FAILURE}))
        return Cause::server_file;
    if (among(code, {ER_OUTOFMEMORY, ER_OUT_OF_SORTMEMORY, ER_OUT_OF_RESOURCES, ER_LOCK_TABLE_FULL}))
        return Cause::server_memory;
    if (among(code, {ER_QUERY_INTERRUPTED, ER_STATEMENT_TIMEOUT})) return Cause::interrupted;
    if (among(code, {ER_DBACCESS_DENIED_ERROR, ER_ACCESS_DENIED_ERROR, ER_TABLEACCESS_DENIED_ERROR,
                     ER_SPECIFIC_ACCESS_DENIED_ERROR}))
        return Cause::access_denied;
    if (among(code, {ER_CON_COUNT_ERROR, ER_TOO_MANY_USER_CONNECTIONS})) return Cause::too_many_connections;
    if ((code >= CR_MIN_ERROR && code <= CR_MAX_ERROR) || among(code, {ER_SERVER_SHUTDOWN, ER_CONNECTION_KILLED}))
        return Cause::connection_lost;
    return Cause::other;
}

Detailed held_elsewhere(std::string_view not_done, std::string_view server_words) {
    // The clause `sent_not_stored` is recognised by its text and gets no advice to try again;
    // every other clause does.
    const std::string_view again = not_done == sent_not_stored ? "" : " Zkuste to prosím za chvíli znovu.";
    return with_detail(fmt::format("Se záznamem právě pracuje jiná stanice; {}{}", not_done, again), server_words);
}

// Gives nothing where the failure is neither a full disk nor a stopped server, so the caller keeps
// the original error. A full disk is told whatever `write` says; a stopped server only where a
// write was at stake.
std::optional<DbError> server_trouble(const DbError& cause, std::string_view not_done, WriteLeft write) {
    const unsigned code = cause.code();
    const std::string words = cause.server_words();
    const bool from_client = code >= CR_MIN_ERROR && code <= CR_MAX_ERROR;
    // Client errors and code 0 are kept out, so that only a numbered error of the server can be
    // told as its full disk.
    if (!from_client && code != 0 && ran_out_of_disk_space(code, words)) {
        return cause.told_as(with_detail(fmt::format("Disk databázového serveru je plný; {} Uvolněte na něm místo a "
                                                     "zkuste to znovu.",
                                                     not_done),
                                         words),
                             {.kind = RefusalKind::disk_full});
    }
    // Narrower than `cuts_connection`: a failure to connect or ER_CONNECTION_KILLED gives nothing
    // here.
    const bool stopped =
        among(code, {CR_SERVER_GONE_ERROR, CR_SERVER_LOST, CR_SERVER_LOST_EXTENDED, ER_SERVER_SHUTDOWN});
    if (!stopped || write == WriteLeft::nothing) return std::nullopt;
    // Only `undone` lets the text state that the write did not happen. With any other value left
    // here the COMMIT may have landed before the answer was lost, so the person is told to check
    // the record before repeating it.
    const std::string said =
        write == WriteLeft::undone
            ? fmt::format("Databázový server přestal odpovídat; {}", not_done)
            : std::string(
                  "Databázový server přestal odpovídat; není jisté, zda se zápis uložil. Než jej zopakujete, "
                  "ověřte stav záznamu.");
    return cause.told_as(with_detail(said, words), {.kind = RefusalKind::server_lost});
}

bool DbError::cuts_connection(unsigned code) {
    return (code >= CR_MIN_ERROR && code <= CR_MAX_ERROR) || code == ER_SERVER_SHUTDOWN || code == ER_CONNECTION_KILLED;
}

bool DbError::is_duplicate_key() const {
    return code_ == ER_DUP_ENTRY;
}

bool DbError::is_missing_table_or_column() const {
    return code_ == ER_NO_SUCH_TABLE || code_ == ER_BAD_FIELD_ERROR;
}

// Wider than `cuts_connection` by ER_NET_PACKET_TOO_LARGE, after which the server closes the
// connection too.
bool DbError::is_connection_lost() const {
    const bool is_client_error = code_ >= CR_MIN_ERROR && code_ <= CR_MAX_ERROR;
    return is_client_error || code_ == ER_SERVER_SHUTDOWN || code_ == ER_CONNECTION_KILLED ||
           code_ == ER_NET_PACKET_TOO_LARGE;
}

bool DbError::is_lock_wait_timeout() const {
    return code_ == ER_LOCK_WAIT_TIMEOUT;
}

bool DbError::found_no_server() const {
    return code_ == CR_CONNECTION_ERROR || code_ == CR_CONN_HOST_ERROR;
}

// A deadlock rolls back the whole transaction, and a lost connection takes its open transaction
// with it. A lock wait timeout is left out because by default InnoDB undoes only the statement:
// 1213 gives true, 1205 false.
bool DbError::ended_transaction() const {
    return code_ == ER_LOCK_DEADLOCK || is_connection_lost();
}

}  // namespace talvoran
