#pragma once
#include <optional>
#include <string>

#include "Server.h"

namespace bpserver {

struct ServerOptions {
    ListenOptions listen;
    std::string database = "blockpuzzle-server.db";
    std::string config;      // the operator's configuration file
    std::string secretFile;  // default: the database path + ".secret"
    int tokenDays = 30;
    std::string migrateFrom;  // an SQLite file to copy into the empty PostgreSQL database, then exit
    std::string report;       // "suspicious": list the refused journal batches, then exit
    // Set on the command line, they win over the operator file's "limits" (and its reloads).
    std::optional<std::int64_t> connectionsPerAddress;
    std::optional<std::int64_t> guestRate;

    ServerConfig LoadConfig() const;  // the operator file with the overrides above
};

// Parses the command line. Exits through `exitCode` for --help (0) and for a wrong line (1), with
// the text already written to standard output or error.
std::optional<ServerOptions> ParseOptions(int argc, char** argv, const std::string& defaultConfig,
                                          int& exitCode);

}  // namespace bpserver
