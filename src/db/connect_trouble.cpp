#include "db/connect_trouble.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <algorithm>
#include <initializer_list>

namespace talvoran {
namespace {

bool among(unsigned code, std::initializer_list<unsigned> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::string kind_of(const DbError& error) {
    const unsigned code = error.code();
    if (code == CR_CONN_HOST_ERROR || code == CR_CONNECTION_ERROR) return "noServer";
    if (code == CR_UNKNOWN_HOST) return "hostUnknown";
    // The server's greeting or the login's packets never came, or came as no database server speaks them.
    if (among(code, {CR_SERVER_GONE_ERROR, CR_SERVER_HANDSHAKE_ERR, CR_SERVER_LOST, CR_SSL_CONNECTION_ERROR,
                     CR_MALFORMED_PACKET, CR_SERVER_LOST_EXTENDED}))
        return "handshake";
    if (among(code, {ER_ACCESS_DENIED_ERROR, ER_DBACCESS_DENIED_ERROR, ER_ACCESS_DENIED_NO_PASSWORD_ERROR}))
        return "accessDenied";
    if (code == ER_BAD_DB_ERROR) return "unknownDatabase";
    // A failure of this side with no number tells nothing of the server.
    return code == 0 ? "" : "other";
}

}  // namespace

ConnectTrouble connect_trouble_of(const DbError& error, const ServerLogin& login) {
    ConnectTrouble trouble{.kind = kind_of(error),
                           .host = login.bare_host(),
                           .account = login.username,
                           .database = login.database,
                           .clause = error.cause_at_connect()};
    return trouble;
}

}  // namespace talvoran
