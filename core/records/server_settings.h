// Where a line's record server is: the settings a station keeps and the
// PostgreSQL store (adapters/postgres) connects with.
#pragma once

#include <string>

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

}  // namespace lumivex
