/*
 * Turns the command line into ServerOptions and lays two of its limits over the operator file.
 * ParseOptions lets the parser write straight into the options, then checks combinations that one
 * option's own validator cannot see, and last fills in the secret file path. LoadConfig runs on
 * the finished options and reads the file anew at each call, so the command-line limits win again
 * after every load.
 */
#include "Options.h"

#include <CLI/CLI.hpp>
#include <cstdlib>

#include "Database.h"

namespace bpserver {

// exitCode is written only when nullopt is returned; on success it keeps whatever the caller put
// there.
std::optional<ServerOptions> ParseOptions(int argc, char** argv, const std::string& defaultConfig,
                                          int& exitCode) {
    ServerOptions o;
    // Must come before the options are added, because capture_default_str copies the value the
    // variable holds at that moment into the help text.
    o.config = defaultConfig;
    CLI::App app{"blockpuzzle-server: the game's reference server (HTTP and WebSocket on one port)"};
    app.add_option("--address", o.listen.address, "IP address to listen on")->capture_default_str();
    app.add_option("--port", o.listen.port, "TCP port (0 picks a free one)")->capture_default_str();
    app.add_option("--db", o.database,
                   "SQLite database file (created when missing), or a PostgreSQL URL postgresql://…")
        ->capture_default_str();
    app.add_option("--migrate-from", o.migrateFrom,
                   "copy this SQLite database into the empty PostgreSQL database of --db, then exit");
    app.add_option("--report", o.report,
                   "print a report from the database of --db, then exit: \"suspicious\" lists the refused "
                   "journal batches, one a line (time, user, reason, first differing entry)")
        ->check(CLI::IsMember({"suspicious"}));
    app.add_option("--config", o.config, "operator configuration (JSON)")->capture_default_str();
    app.add_option("--secret-file", o.secretFile,
                   "file with the author-code signing secret, created owner-only when missing "
                   "(default: the database path + .secret; the environment variable BP_SERVER_SECRET wins)");
    app.add_option("--tls-cert", o.listen.tlsCert, "PEM certificate chain: serve https:// and wss://");
    app.add_option("--tls-key", o.listen.tlsKey, "PEM private key of the certificate");
    app.add_option("--public-host", o.listen.publicHost,
                   "host name written into the addresses clients are given (default: the listening address)");
    app.add_option("--token-days", o.tokenDays, "days a login token stays valid after its last use")
        ->check(CLI::Range(1, 3650))
        ->capture_default_str();
    app.add_option("--max-connections", o.listen.maxConnections, "connections served at once")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--threads", o.listen.threads,
                   "network threads (accept, TLS, HTTP and WebSocket framing, JSON); the commands and the "
                   "database run one at a time whatever this is (default: min(4, cores), here " +
                       std::to_string(DefaultThreads()) + ")")
        ->check(CLI::Range(1U, 64U));
    // This limit and the guest rate land in optionals, so an option left out stays distinct from
    // an explicit 0, which means no limit.
    app.add_option(
           "--connections-per-address", o.connectionsPerAddress,
           "connections at once from one IP address (0: no limit; default from the operator file, 64)")
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{1000000}));
    app.add_option("--guest-rate", o.guestRate,
                   "guest accounts one IP address may make per minute after a burst of 20 (0: no limit; "
                   "default from the operator file, 3)")
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{1000000}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help or the error and returns the parser's own code; every code
        // other than 0 is folded into 1.
        exitCode = app.exit(e) == 0 ? 0 : 1;  // --help is the only parse "error" that succeeds
        return std::nullopt;
    }
    // The two sides differ exactly when one of the options was given without the other; both or
    // neither pass.
    if (o.listen.tlsCert.empty() != o.listen.tlsKey.empty()) {
        std::cerr << "--tls-cert and --tls-key go together\n";
        exitCode = 1;
        return std::nullopt;
    }
    if (!o.migrateFrom.empty() && !Database::IsPostgresUrl(o.database)) {
        std::cerr << "--migrate-from needs --db postgresql://…\n";
        exitCode = 1;
        return std::nullopt;
    }
    // The check has to precede the default below, since a filled-in path no longer shows whether
    // the option was given. Runs with --migrate-from or --report end without serving, so they may
    // go without a secret.
    if (o.secretFile.empty()) {
        // Instances sharing one database must sign author codes with one secret.
        if (Database::IsPostgresUrl(o.database) && std::getenv("BP_SERVER_SECRET") == nullptr &&
            o.migrateFrom.empty() && o.report.empty()) {
            std::cerr << "--db postgresql://… needs --secret-file (the same file for every instance) or "
                         "BP_SERVER_SECRET\n";
            exitCode = 1;
            return std::nullopt;
        }
        // For the default database this gives blockpuzzle-server.db.secret.
        o.secretFile = o.database + ".secret";
    }
    return o;
}

}  // namespace bpserver

namespace bpserver {

ServerConfig ServerOptions::LoadConfig() const {
    ServerConfig c = ServerConfig::Load(config);
    // Tests whether the option was given, not its value, so a 0 from the command line does replace
    // the file's limit.
    if (connectionsPerAddress) c.MutableLimits().connectionsPerAddress = *connectionsPerAddress;
    if (guestRate) c.MutableLimits().guestRatePerMinute = *guestRate;
    return c;
}

}  // namespace bpserver
