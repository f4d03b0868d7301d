// blockpuzzle-server: see README.md ("Game server") for how to start it and what it keeps.
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>

#include "Options.h"
#include "Report.h"
#include "Secret.h"
#include "Server.h"

namespace {

// Thousands of players each hold a socket; the default soft limit of open files is far too low.
void RaiseFileLimit() {
    rlimit lim{};
    // Raising the soft limit up to the hard one needs no privilege. A failure of either call is
    // ignored, so the server still starts with the limit it was given.
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
}

// Derives the default configuration path from where the binary lies. For /opt/bin/game it tries
// /opt/bin/data/server.json, then /opt/share/game/data/server.json.
std::string DefaultConfig(const char* argv0) {
    std::error_code ec;
    // canonical follows the link to the real binary, so the working directory and symlinks in the
    // command do not matter. A failure is reported through ec, and argv0 serves instead.
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    const auto path = ec ? std::filesystem::path(argv0) : exe;
    const auto beside = path.parent_path() / "data" / "server.json";
    // Installed: <prefix>/bin/<name> reads <prefix>/share/<name>/data.
    const auto shared = path.parent_path().parent_path() / "share" / path.filename() / "data" / "server.json";
    // The installed path is taken only when it alone exists; with neither present, the path beside
    // the binary is returned.
    return std::filesystem::exists(beside, ec) || !std::filesystem::exists(shared, ec) ? beside.string()
                                                                                       : shared.string();
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    const auto options = bpserver::ParseOptions(argc, argv, DefaultConfig(argv[0]), exitCode);
    if (!options) return exitCode;
    try {
        // Both process-wide settings come before a store is opened, since a file takes its
        // permissions from the mask in force when it is created.
        RaiseFileLimit();
        ::umask(077);  // the database holds players' records and token hashes: owner-only
        if (!options->migrateFrom.empty()) {
            // SQLite by default creates a missing file when it opens one, so a mistyped path is
            // refused here instead of being copied as an empty database.
            if (!std::filesystem::is_regular_file(options->migrateFrom))
                throw std::runtime_error("no SQLite database at " + options->migrateFrom);
            bpserver::Store source(options->migrateFrom);
            bpserver::Store target(options->database);
            target.CopyFrom(source);
            std::cout << "blockpuzzle-server: copied " << options->migrateFrom << " into "
                      << bpserver::Database::Shown(options->database) << ":";
            for (const auto& [table, rows] : target.RowCounts())
                std::cout << " " << table << " " << rows;
            std::cout << std::endl;
            return 0;
        }
        if (!options->report.empty()) {
            if (!bpserver::Database::IsPostgresUrl(options->database) &&
                !std::filesystem::is_regular_file(options->database))
                throw std::runtime_error("no database at " + options->database);
            auto store = bpserver::Store::ForReading(options->database);
            bpserver::WriteSuspiciousReport(store, std::cout);
            return 0;
        }
        // The backend holds references to store and codes, so they are declared first and
        // destroyed after it.
        bpserver::Store store(options->database);
        bpserver::AuthorCodes codes(bpserver::LoadOrCreateSecret(options->secretFile),
                                    bpserver::SystemSeconds);
        bpserver::BackendOptions backendOptions;
        // The cast makes the product 64-bit: 25000 days are 2160000000 seconds, more than a 32-bit
        // int holds.
        backendOptions.tokenLifetimeSeconds = static_cast<std::int64_t>(options->tokenDays) * 86400;
        bpserver::Backend backend(store, codes, options->LoadConfig(), bpserver::SystemSeconds,
                                  backendOptions);
        store.DropExpiredTokens(bpserver::SystemSeconds());
        bpserver::Server server(backend, options->listen);
        server.OnReload([&] {
            try {
                // LoadConfig finishes before ReplaceConfig is entered, so a file that fails to
                // load leaves the running configuration untouched.
                backend.ReplaceConfig(options->LoadConfig());
                std::cout << "blockpuzzle-server: configuration reloaded from " << options->config
                          << std::endl;
            } catch (const std::exception& e) {
                std::cerr << "blockpuzzle-server: configuration kept, the new one is unusable: " << e.what()
                          << "\n";
            }
        });
        server.Listen();
        std::cout << "blockpuzzle-server listening on " << backend.PublicBase() << " (database "
                  << bpserver::Database::Shown(options->database) << ")" << std::endl;
        server.Run();
        std::cout << "blockpuzzle-server stopped" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "blockpuzzle-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
