// Any bytes as the store's file: Load() either reads them, leaving the file as it was, or moves
// them aside untouched and starts empty; what it read survives a Save() and a second Load(). The
// same bytes, stored as a key and as a string, survive a round trip too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    for (const auto& item : fs::directory_iterator(folder.path))
        fs::remove(item.path());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path file = folder.path / "prefs.json";
    std::ofstream(file, std::ios::binary) << bytes;

    engine::PreferenceStore store(file);
    if (auto aside = store.Load()) {
        Check(!fs::exists(file), "the bad file is gone from its place");
        Check(ReadBytes(*aside) == bytes, "the bad file is kept byte for byte");
        Check(store.values().empty(), "the store starts empty");
    } else {
        Check(ReadBytes(file) == bytes, "a file that loads is left as it was");
    }
    const auto loaded = store.values();
    Check(store.Save(), "what was loaded can be saved");
    engine::PreferenceStore again(file);
    Check(!again.Load().has_value(), "a saved file loads");
    Check(again.values() == loaded, "a saved file loads what was saved");

    again.SetString(bytes, bytes);
    auto expected = loaded;
    expected[bytes] = bytes;
    Check(again.Save(), "any bytes can be saved");
    engine::PreferenceStore third(file);
    Check(!third.Load().has_value(), "a file with any bytes loads");
    Check(third.values() == expected, "any bytes survive as key and value");
    return 0;
}
