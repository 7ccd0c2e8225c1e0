#include "db/error.h"

#include <errmsg.h>
#include <mysqld_error.h>

namespace talvoran {

bool DbError::is_duplicate_key() const {
    return code_ == ER_DUP_ENTRY;
}

bool DbError::is_missing_table_or_column() const {
    return code_ == ER_NO_SUCH_TABLE || code_ == ER_BAD_FIELD_ERROR;
}

bool DbError::is_connection_lost() const {
    const bool is_client_error = code_ >= CR_MIN_ERROR && code_ <= CR_MAX_ERROR;
    return is_client_error || code_ == ER_SERVER_SHUTDOWN || code_ == ER_CONNECTION_KILLED ||
           code_ == ER_NET_PACKET_TOO_LARGE;
}

bool DbError::found_no_server() const {
    return code_ == CR_CONNECTION_ERROR || code_ == CR_CONN_HOST_ERROR;
}

bool DbError::ended_transaction() const {
    return code_ == ER_LOCK_DEADLOCK || is_connection_lost();
}

}  // namespace talvoran
