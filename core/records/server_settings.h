// Where a line's record server is: the settings a station keeps and the
// PostgreSQL store (adapters/postgres) connects with.
#pragma once

#include <string>
#include <string_view>

namespace lumivex {

struct ServerSettings {
    std::string host;  // name or address; empty: libpq's default
    int port = 5432;
    std::string database;
    std::string user;
    std::string service;        // a pg_service.conf entry, used instead of the above when set
    int connect_timeout_s = 3;  // libpq waits at least 2 s
    // The address is a pooler's (PgBouncer in transaction mode): the station
    // keeps its connection between sends. Otherwise it connects only while
    // it has records to send.
    bool through_pooler = false;
};

// A server address as messages may show it: a password in a URL
// ("postgresql://user:secret@host/db", "...?password=secret") or in a
// connection string ("password=secret") is replaced by "***".
std::string redacted_address(std::string_view address);

}  // namespace lumivex
