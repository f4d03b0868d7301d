// Any bytes as the "prefs.json" of an earlier version beside no database: Load() either imports
// them whole in one go (the file kept as "prefs.json.imported", the database then holding exactly
// what the file held) or moves them aside untouched and starts empty. What was imported survives
// an export and a second load; any bytes, stored as a key and as a string, survive a round trip.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "engine/PlayerPrefs.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    Folder() {
        // tmpfs where there is one: this checks the logic, not the disk, and fsync costs nothing there.
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = base / ("bp_fuzz_prefs_" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void Check(bool ok, const char* invariant) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", invariant);
    std::abort();
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::optional<std::map<std::string, engine::PreferenceStore::Value>> TryParse(const std::string& bytes) {
    try {
        return engine::PreferenceStore::Parse(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    for (const auto& item : fs::directory_iterator(folder.path))
        fs::remove_all(item.path());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path json = folder.path / "prefs.json";
    const fs::path file = folder.path / engine::kPrefsFileName;
    std::ofstream(json, std::ios::binary) << bytes;
    const auto parsed = TryParse(bytes);

    std::map<std::string, engine::PreferenceStore::Value> imported;
    {
        engine::PreferenceStore store(file);
        auto aside = store.Load();
        Check(store.problem().empty(), "a folder that can hold the store is usable");
        Check(!fs::exists(json), "the JSON file is gone from its place");
        if (aside) {
            Check(!parsed, "only a file that does not parse is moved aside");
            Check(ReadBytes(*aside) == bytes, "the bad file is kept byte for byte");
            Check(store.values().empty(), "the store starts empty");
        } else {
            Check(parsed && store.values() == *parsed, "a file that parses is imported whole");
            Check(ReadBytes(folder.path / "prefs.json.imported") == bytes,
                  "the imported file is kept as it was");
        }
        imported = store.values();
        Check(engine::PreferenceStore::Parse(store.Serialize()) == imported, "the export reads back");
    }
    {
        engine::PreferenceStore again(file);
        Check(!again.Load().has_value(), "the database loads");
        Check(again.values() == imported, "the database holds what was imported");
        again.SetString(bytes, bytes);
        Check(again.Save() && again.Flush(), "any bytes can be saved");
    }
    engine::PreferenceStore third(file);
    Check(!third.Load().has_value(), "a store with any bytes loads");
    imported[bytes] = bytes;
    Check(third.values() == imported, "any bytes survive as key and value");
    return 0;
}
