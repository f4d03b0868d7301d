#include "engine/PlayerPrefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "engine/Log.h"
#include "engine/WallClock.h"

namespace engine {

namespace {

// [SECTION] File format
// {"version":1,"values":[{"key":"LEVEL","int":3},{"key":"name","string":"..."}, ...]}
// A key or string that is not valid UTF-8 is written as "keyHex" / "stringHex" instead, because
// JSON text cannot carry it. The file ends with its closing brace, so any truncation fails to parse.
constexpr int kFormatVersion = 1;

using Json = nlohmann::ordered_json;

// RFC 3629, as the JSON writer checks it: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (s.size() - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            auto b = static_cast<unsigned char>(s[i + k]);
            if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return false;
        }
        i += len;
    }
    return true;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

std::string FromHex(std::string_view hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw std::runtime_error("hex text with a character other than 0-9a-f");
    };
    if (hex.size() % 2 != 0) throw std::runtime_error("hex text of odd length");
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2)
        out += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
    return out;
}

void PutText(Json& entry, const char* field, const std::string& text) {
    if (IsValidUtf8(text))
        entry[field] = text;
    else
        entry[std::string(field) + "Hex"] = ToHex(text);
}

// The text stored under `field` or its hex twin; nullopt when neither is present.
std::optional<std::string> GetText(const Json& entry, const std::string& field) {
    for (const std::string& name : {field, field + "Hex"}) {
        if (!entry.contains(name)) continue;
        const Json& value = entry.at(name);
        if (!value.is_string()) throw std::runtime_error("\"" + name + "\" is not a JSON string");
        const auto& text = value.get_ref<const std::string&>();
        return name == field ? text : FromHex(text);
    }
    return std::nullopt;
}

int GetIntValue(const Json& value) {
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)) return value.get<int>();
    } else if (value.is_number_integer()) {
        auto v = value.get<int64_t>();
        if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
    } else {
        throw std::runtime_error("\"int\" is not an integer");
    }
    throw std::runtime_error("\"int\" is out of range");
}

// [SECTION] System calls

std::string ErrorText(int error) {
    return std::strerror(error);
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // close() reports write-back errors on some file systems, so its result counts.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

enum class ReadStatus { Ok, Missing, Unreadable };

struct ReadResult {
    ReadStatus status;
    std::string bytes;
    std::string error;
};

ReadResult ReadWholeFile(const std::filesystem::path& path) {
    // O_NONBLOCK: a FIFO in the file's place must not hang the start-up.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) return {ReadStatus::Missing, {}, {}};
        return {ReadStatus::Unreadable, {}, ErrorText(errno)};
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return {ReadStatus::Unreadable, {}, ErrorText(errno)};
    if (!S_ISREG(st.st_mode)) return {ReadStatus::Unreadable, {}, "not a regular file"};
    ReadResult result{ReadStatus::Ok, {}, {}};
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {ReadStatus::Unreadable, {}, ErrorText(errno)};
        }
        if (n == 0) break;
        result.bytes.append(buffer, static_cast<size_t>(n));
    }
    return result;
}

// Renames without ever replacing an existing `to` (fails with EEXIST instead).
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) != 0) {
        int error = errno;
        ::unlink(to.c_str());
        errno = error;
        return false;
    }
    return true;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    auto dir = file.parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

std::string TemporaryPrefix(const std::filesystem::path& file) {
    return "." + file.filename().string() + ".tmp-";
}

constexpr std::string_view kTemporarySuffix = "XXXXXX";

std::string UtcStamp() {
    auto t = static_cast<std::time_t>(std::floor(WallClock::Now()));
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

// [SECTION] PreferenceStore

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {}

std::string PreferenceStore::Serialize() const {
    // The same text as dumping {"version": .., "values": [entries]} at once, built from the kept
    // fragments of the entries that did not change.
    std::string out = "{\"version\":" + std::to_string(kFormatVersion) + ",\"values\":[";
    bool first = true;
    for (const auto& [key, value] : values_) {
        auto cached = fragments_.find(key);
        if (cached == fragments_.end()) {
            Json entry;
            PutText(entry, "key", key);
            if (const auto* text = std::get_if<std::string>(&value))
                PutText(entry, "string", *text);
            else
                entry["int"] = std::get<int>(value);
            cached = fragments_.emplace(key, entry.dump(-1, ' ', false, Json::error_handler_t::strict)).first;
        }
        if (!first) out += ',';
        first = false;
        out += cached->second;
    }
    out += "]}";
    return out;
}

std::map<std::string, PreferenceStore::Value> PreferenceStore::Parse(const std::string& text) {
    Json doc = Json::parse(text);
    if (!doc.is_object()) throw std::runtime_error("the document is not a JSON object");
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || *version != kFormatVersion)
        throw std::runtime_error("unknown or missing \"version\" (this build reads version " +
                                 std::to_string(kFormatVersion) + ")");
    auto entries = doc.find("values");
    if (entries == doc.end() || !entries->is_array()) throw std::runtime_error("\"values\" is not an array");
    if (doc.size() != 2) throw std::runtime_error("unexpected fields beside \"version\" and \"values\"");

    std::map<std::string, Value> values;
    size_t index = 0;
    for (const auto& entry : *entries) {
        try {
            if (!entry.is_object()) throw std::runtime_error("not a JSON object");
            auto key = GetText(entry, "key");
            if (!key) throw std::runtime_error("no \"key\"");
            Value value;
            if (auto string = GetText(entry, "string"))
                value = std::move(*string);
            else if (entry.contains("int"))
                value = GetIntValue(entry.at("int"));
            else
                throw std::runtime_error("no \"string\" or \"int\" value");
            if (entry.size() != 2) throw std::runtime_error("unexpected fields");
            if (!values.emplace(std::move(*key), std::move(value)).second)
                throw std::runtime_error("the key appears twice");
        } catch (const std::exception& e) {
            throw std::runtime_error("entry " + std::to_string(index) + ": " + e.what());
        }
        ++index;
    }
    return values;
}

std::optional<std::filesystem::path> PreferenceStore::Load() {
    values_.clear();
    fragments_.clear();
    // What is read is what the file holds; anything else (a missing or moved file) needs a save.
    dirty_ = true;
    saveRefusal_.clear();
    if (file_.empty()) return std::nullopt;
    RemoveStaleTemporaries();

    ReadResult read = ReadWholeFile(file_);
    if (read.status == ReadStatus::Missing) return std::nullopt;
    if (read.status == ReadStatus::Unreadable) {
        // It may hold the player's progress behind a fixable problem: keep it, and keep it unreplaced.
        saveRefusal_ = "it exists but could not be read (" + read.error + ")";
        Debug::LogError("PlayerPrefs: cannot read {}: {}; starting empty, and not saving over it",
                        file_.string(), read.error);
        return std::nullopt;
    }
    try {
        values_ = Parse(read.bytes);
        dirty_ = false;
        return std::nullopt;
    } catch (const std::exception& e) {
        return MoveAside(e.what());
    }
}

std::optional<std::filesystem::path> PreferenceStore::MoveAside(const std::string& reason) {
    const std::string base = file_.string() + ".corrupt-" + UtcStamp();
    int error = 0;
    for (int n = 0; n < 10000; ++n) {
        std::filesystem::path aside = n == 0 ? base : base + "-" + std::to_string(n);
        if (RenameNoReplace(file_, aside)) {
            // It may hold a login token: whatever its old mode, only the owner reads the kept copy.
            ::chmod(aside.c_str(), 0600);
            Debug::LogError("PlayerPrefs: {} is unreadable ({}); moved it to {} and starting empty",
                            file_.string(), reason, aside.string());
            return aside;
        }
        error = errno;
        if (error != EEXIST) break;
    }
    saveRefusal_ = "it could not be parsed and could not be moved aside";
    Debug::LogError("PlayerPrefs: {} is unreadable ({}) and cannot be moved aside ({}); starting empty",
                    file_.string(), reason, ErrorText(error));
    return std::nullopt;
}

// Left behind only by a process killed in the middle of Save().
void PreferenceStore::RemoveStaleTemporaries() const {
    const std::string prefix = TemporaryPrefix(file_);
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(FolderOf(file_), ec)) {
        std::string name = item.path().filename().string();
        if (name.size() == prefix.size() + kTemporarySuffix.size() && name.starts_with(prefix))
            ::unlink(item.path().c_str());
    }
}

bool PreferenceStore::Save() {
    if (file_.empty()) {
        Debug::LogError("PlayerPrefs: no store file set; {} values kept in memory only, not saved",
                        values_.size());
        return false;
    }
    if (!saveRefusal_.empty()) {
        Debug::LogError("PlayerPrefs: not saving over {}: {}", file_.string(), saveRefusal_);
        return false;
    }
    // The file holds these very values already: a second save in a row only keeps it owner-only.
    if (!dirty_) {
        struct stat st {};
        if (::stat(file_.c_str(), &st) == 0) {
            if ((st.st_mode & 077) != 0) ::chmod(file_.c_str(), S_IRUSR | S_IWUSR);
            return true;
        }
    }
    std::string text;
    try {
        text = Serialize();
    } catch (const std::exception& e) {
        Debug::LogError("PlayerPrefs: cannot save {}: {}", file_.string(), e.what());
        return false;
    }

    const auto dir = FolderOf(file_);
    std::string temporary = (dir / TemporaryPrefix(file_)).string();
    temporary += kTemporarySuffix;
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        Debug::LogError("PlayerPrefs: cannot save {}: cannot create a temporary file in {}: {}",
                        file_.string(), dir.string(), ErrorText(errno));
        return false;
    }
    auto fail = [&](const char* step) {
        int error = errno;
        ::unlink(temporary.c_str());
        Debug::LogError("PlayerPrefs: cannot save {}: {} {} failed: {}", file_.string(), step, temporary,
                        ErrorText(error));
        return false;
    };
    // mkostemp's mode is subject to the umask; the login token needs exactly owner-only.
    if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) return fail("chmod of");
    if (!WriteAll(fd.get(), text)) return fail("writing");
    if (::fsync(fd.get()) != 0) return fail("fsync of");
    if (!fd.Close()) return fail("closing");
    if (::rename(temporary.c_str(), file_.c_str()) != 0) return fail("renaming");

    // Without this the rename itself may not survive a power cut.
    FileDescriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || ::fsync(folder.get()) != 0) {
        Debug::LogError("PlayerPrefs: saved {} but cannot fsync its folder {}: {}", file_.string(),
                        dir.string(), ErrorText(errno));
        return false;
    }
    dirty_ = false;
    return true;
}

bool PreferenceStore::HasKey(const std::string& key) const {
    return values_.count(key) > 0;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto* text = std::get_if<std::string>(&it->second);
    return text ? *text : defaultValue;
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto* number = std::get_if<int>(&it->second);
    return number ? *number : defaultValue;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    auto it = values_.find(key);
    if (it != values_.end() && std::holds_alternative<std::string>(it->second) &&
        std::get<std::string>(it->second) == value)
        return;
    values_[key] = value;
    fragments_.erase(key);
    dirty_ = true;
}
void PreferenceStore::SetInt(const std::string& key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && std::holds_alternative<int>(it->second) && std::get<int>(it->second) == value)
        return;
    values_[key] = value;
    fragments_.erase(key);
    dirty_ = true;
}
void PreferenceStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) == 0) return;
    fragments_.erase(key);
    dirty_ = true;
}
void PreferenceStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    fragments_.clear();
    dirty_ = true;
}

// [SECTION] PlayerPrefs

namespace {
std::shared_ptr<PreferenceStore>& CurrentStore() {
    static auto* store = new std::shared_ptr<PreferenceStore>();  // never destroyed: used during exit
    return *store;
}
}  // namespace

void PlayerPrefs::Use(std::shared_ptr<PreferenceStore> store) {
    CurrentStore() = std::move(store);
}

PreferenceStore& PlayerPrefs::Store() {
    auto& store = CurrentStore();
    if (!store) {
        Debug::LogWarning("PlayerPrefs: no store set; values are kept in memory only");
        store = std::make_shared<PreferenceStore>(std::filesystem::path());
    }
    return *store;
}

// [SECTION] Data folder

namespace {
// Like create_directories, but every folder made here is owner-only whatever the umask.
void MakeOwnerOnlyFolders(const std::filesystem::path& dir) {
    std::filesystem::path partial;
    for (const auto& part : dir) {
        partial /= part;
        if (::mkdir(partial.c_str(), S_IRWXU) == 0) {
            if (::chmod(partial.c_str(), S_IRWXU) != 0)
                throw std::runtime_error("cannot set the mode of data folder " + partial.string() + ": " +
                                         ErrorText(errno));
            continue;
        }
        int error = errno;
        struct stat st {};
        if (error == EEXIST && ::stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        // The part that failed is named only when it is not the folder itself.
        const std::string where = partial == dir ? std::string() : partial.string() + ": ";
        throw std::runtime_error(
            "cannot create data folder " + dir.string() + ": " + where +
            (error == EEXIST ? std::string("exists and is not a folder") : ErrorText(error)));
    }
}

// An environment variable that names an absolute path, else nullopt.
std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}
}  // namespace

std::filesystem::path ResolveDataDirectory(const std::string& explicitDir, const std::string& gameName) {
    std::filesystem::path dir;
    if (!explicitDir.empty()) {
        dir = explicitDir;
    } else {
        if (gameName.empty() || gameName == "." || gameName == ".." ||
            gameName.find('/') != std::string::npos)
            throw std::invalid_argument("gameName must be a plain folder name, got \"" + gameName + "\"");
        if (auto xdg = AbsoluteFromEnvironment("XDG_DATA_HOME"))
            dir = *xdg / gameName;
        else if (auto home = AbsoluteFromEnvironment("HOME"))
            dir = *home / ".local" / "share" / gameName;
        else
            throw std::runtime_error(
                "no data folder: neither a folder was given nor XDG_DATA_HOME or HOME is an absolute path");
    }
    MakeOwnerOnlyFolders(dir);
    return dir;
}

}  // namespace engine
