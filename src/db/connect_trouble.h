#pragma once

#include <string>

#include "db/error.h"
#include "db/server_login.h"

namespace talvoran {

/// Why the program has no database, classified where the connect failed, so that the connect screen says it in
/// Czech with what to do by the cause alone, never by the client's words.
struct ConnectTrouble {
    /// "" where nothing is known to be wrong (connected, or a failure of no kind below);
    /// the server not reached, as the program told it: "notInstalledHere", "notRunningHere", "refusedAt" (nothing
    /// listens at the host's port), "unreachable" (no way to the host), "noAnswer" (the host kept silent);
    /// "noServer" (the client reached no server, and the program could tell no more), "hostUnknown", "handshake"
    /// (something answered that is no database server), "accessDenied", "unknownDatabase", "schemaUpdate" (connected,
    /// but the database could not be brought up to date), "other" (any other error of the server or the client).
    std::string kind;
    /// The host as the client was given it.
    std::string host;
    std::string account;
    std::string database;
    /// The program's own Czech clause of the cause, where it told one; empty where the client's words are all.
    std::string clause;

    template <class Fields>
    void describe(Fields& f) {
        f.record("ConnectTrouble");
        f.field("kind", kind);
        f.field("host", host);
        f.field("account", account);
        f.field("database", database);
        f.field("clause", clause);
    }
};

/// What `error`, met while connecting with `login`, tells by its number.
ConnectTrouble connect_trouble_of(const DbError& error, const ServerLogin& login);

}  // namespace talvoran
