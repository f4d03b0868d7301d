/*
 * Holds preferences in a map in memory and saves them to a database file from a background thread.
 * Setters change the map and note the key; Save turns the noted keys into changes, queues them and
 * returns without waiting for the disk; the writer thread commits the queue and retries what
 * fails. Flush waits for an attempt, and Close also stops the thread. Load chooses the starting
 * state, and a refusal text set on the way blocks saving until the next load. The functions at the
 * end export and import a whole store as JSON and find the data folder.
 */
#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/prefs/Database.h"
#include "engine/prefs/Files.h"
#include "engine/prefs/JsonFormat.h"

namespace engine {

using prefs::Database;
using prefs::ErrorText;
using prefs::FolderOf;

namespace {
constexpr const char* kLegacyFileName = "prefs.json";
}

// [SECTION] Writer

// Commits what Save() queues, oldest first; saves queued while a commit runs are merged into the
// next one, which keeps every save whole. A failed batch goes back under what came after it. Once
// no save has come for a while, the -wal is emptied; leaving, the file is closed, which removes it.
struct PreferenceStore::Writer {
    std::filesystem::path file;
    // Used by the writer thread alone once that runs, which is why disk work needs no lock.
    std::unique_ptr<Database> db;  // not open: opened (made) on the first attempt

    // Guards the fields from here down to the logs, which the store's methods and the writer
    // thread share.
    std::mutex mutex;
    std::condition_variable wake, done;
    prefs::Changes queued;
    bool hasQueued = false, inFlight = false, retryNow = false, stop = false;
    Failure failing = Failure::None;
    bool idleCheckpointDue = false;
    // Each queued save and each waiting Flush takes the next ticket; attempted is the highest one
    // whose work has been tried, whether or not it succeeded.
    uint64_t ticket = 0, attempted = 0;
    std::chrono::duration<double> retryInterval{2.0}, idleInterval{30.0};
    std::vector<std::pair<LogLevel, std::string>> logs;  // for the main thread to write
    std::thread thread;

    // Does nothing after StopWriter, which has joined the thread already. Otherwise it must join
    // here, since destroying a joinable std::thread ends the process.
    ~Writer() {
        if (!thread.joinable()) return;
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }

    // Called without the mutex, so a slow disk does not hold up Save. A file that could not be
    // opened is tried again on each attempt.
    bool Attempt(const prefs::Changes& batch, std::string* error) {
        if (!db->isOpen()) {
            std::string why;
            if (db->Open(file, true, nullptr, &why) != Database::OpenResult::Ok) {
                *error = "cannot open it: " + why;
                return false;
            }
        }
        return db->Commit(batch, error);
    }

    // Waits for work; true when the wait ended because the store sat idle.
    bool Wait(std::unique_lock<std::mutex>& lock) {
        // After a failure, queued work alone no longer ends the loop: it waits out retryInterval,
        // so that new saves do not each hit a failing disk. A stop or a Flush (retryNow) still
        // gets through at once.
        const bool failed = failing != Failure::None;
        while (!stop && !retryNow && !(hasQueued && !failed)) {
            if (hasQueued) {
                if (wake.wait_for(lock, retryInterval) == std::cv_status::timeout) return false;
            } else if (idleCheckpointDue) {
                // Work or a stop that arrived just as the time ran out goes before the checkpoint.
                if (wake.wait_for(lock, idleInterval) == std::cv_status::timeout && !hasQueued && !stop)
                    return true;
            } else {
                wake.wait(lock);
            }
        }
        return false;
    }

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (Wait(lock)) {
                // One checkpoint per quiet spell: only the next successful commit makes another
                // due.
                idleCheckpointDue = false;
                lock.unlock();
                std::string ignored;  // a refused checkpoint loses nothing: the -wal stays
                db->Checkpoint(true, &ignored);
                lock.lock();
                continue;
            }
            retryNow = false;
            // Woken by a Flush or a stop with nothing left to commit: everything ticketed counts
            // as tried, which frees the waiters.
            if (!hasQueued) {
                attempted = ticket;
                done.notify_all();
                if (stop) return;
                continue;
            }
            prefs::Changes batch = std::move(queued);
            queued.clear();
            hasQueued = false;
            inFlight = true;
            // Taken together with the batch: a save that arrives during the commit gets a higher
            // ticket and is not reported as tried by this round.
            const uint64_t upTo = ticket;
            lock.unlock();
            std::string error;
            const bool ok = Attempt(batch, &error);
            const Failure why = ok ? Failure::None : db->lastFailure();
            lock.lock();
            inFlight = false;
            if (!ok) {
                // try_emplace leaves newer values alone: if volume=3 fails while volume=5 was
                // queued meanwhile, 5 stays and 3 is dropped.
                for (auto& [key, value] : batch)
                    queued.try_emplace(key, std::move(value));
                hasQueued = true;
                // Logged for the first failure in a row only, not for each retry. The text is
                // queued because the store's own thread writes it, in EmitLog.
                if (failing == Failure::None)
                    logs.emplace_back(LogLevel::Warning,
                                      "PlayerPrefs: cannot save " + file.string() + ": " + error +
                                          "; the values are kept in memory and saving is retried");
                failing = why == Failure::None ? Failure::DiskError : why;
            } else {
                if (failing != Failure::None)
                    logs.emplace_back(LogLevel::Info,
                                      "PlayerPrefs: saving to " + file.string() + " works again");
                failing = Failure::None;
                idleCheckpointDue = true;
            }
            // Set after a failure too, so that Flush returns with the bad news instead of waiting
            // for the disk to recover.
            attempted = upTo;
            done.notify_all();
            // Leaving: what can be committed is; a failing disk gets this one last try.
            if (stop && (!ok || !hasQueued)) return;
        }
    }
};

// A null db stands for one not opened yet; the first attempt opens it. Starting with a failure set
// means that the first save waits for the retry interval and that the error Load has just logged
// is not logged again.
void PreferenceStore::StartWriter(std::unique_ptr<Database> db, Failure failing) {
    writer_ = std::make_unique<Writer>();
    writer_->failing = failing;
    writer_->file = file_;
    writer_->idleInterval = std::chrono::duration<double>(idleCheckpoint_);
    writer_->retryInterval = std::chrono::duration<double>(retryInterval_);
    writer_->db = db ? std::move(db) : std::make_unique<Database>();
    writer_->db->SetWalLimit(walLimit_);
    // The thread knows the Writer and not the store, so a store can be moved while its writer
    // runs. Started last, when all the fields it reads are set.
    writer_->thread = std::thread([w = writer_.get()] { w->Run(); });
}

// Lets the thread try what is queued, then joins it. After the join no lock is needed to read the
// queue, and the last log lines can be collected before the writer goes.
void PreferenceStore::StopWriter() {
    if (!writer_) return;
    {
        std::lock_guard lock(writer_->mutex);
        writer_->stop = true;
    }
    writer_->wake.notify_all();
    writer_->thread.join();
    EmitLog();
    // What the disk refused is still in memory: a later save writes it again.
    for (const auto& [key, value] : writer_->queued)
        changed_.insert(key);
    writer_.reset();
}

// Brings the writer's messages and failure state over to the calling thread. The lines are written
// after the lock is released, so log listeners never run while holding up the writer.
void PreferenceStore::EmitLog() {
    if (!writer_) return;
    std::vector<std::pair<LogLevel, std::string>> logs;
    {
        std::lock_guard lock(writer_->mutex);
        logs.swap(writer_->logs);
        failure_ = writer_->failing;
        health_ = failure_ != Failure::None ? Health::Failing : Health::Saving;
    }
    for (const auto& [level, text] : logs)
        Debug::Write(level, text);
}

// [SECTION] PreferenceStore

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    // Not loaded: whatever the file holds, the first save writes every value this store has.
    wholeStoreOwed_ = true;
}

// Queued changes get a last attempt here; changes made since the last Save were not queued and are
// not written.
PreferenceStore::~PreferenceStore() {
    StopWriter();
}

PreferenceStore::PreferenceStore(PreferenceStore&&) noexcept = default;

PreferenceStore& PreferenceStore::operator=(PreferenceStore&& other) noexcept {
    if (this != &other) {
        // The old writer finishes first: what it has queued belongs to the old file.
        StopWriter();
        file_ = std::move(other.file_);
        values_ = std::move(other.values_);
        changed_ = std::move(other.changed_);
        wholeStoreOwed_ = other.wholeStoreOwed_;
        refusal_ = std::move(other.refusal_);
        problem_ = std::move(other.problem_);
        writer_ = std::move(other.writer_);
        health_ = other.health_;
        failure_ = other.failure_;
        walLimit_ = other.walLimit_;
        idleCheckpoint_ = other.idleCheckpoint_;
        retryInterval_ = other.retryInterval_;
    }
    return *this;
}

std::string PreferenceStore::Serialize() const {
    return prefs::ToJson(values_);
}

std::map<std::string, PreferenceStore::Value> PreferenceStore::Parse(const std::string& text) {
    return prefs::FromJson(text);
}

// A non-empty refusal_ is what makes Save and Flush give up at once. A failure_ that the caller
// has set already is kept, being more exact than DiskError.
void PreferenceStore::Refuse(std::string problem) {
    refusal_ = problem;
    problem_ = std::move(problem);
    health_ = Health::Failing;
    if (failure_ == Failure::None) failure_ = Failure::DiskError;
    Debug::LogError("PlayerPrefs: {}", problem_);
}

void PreferenceStore::Forget() {
    // Comes before the clearing: it puts unsaved keys back into changed_, which must not leak into
    // the state loaded next.
    StopWriter();
    values_.clear();
    changed_.clear();
    refusal_.clear();
    problem_.clear();
    wholeStoreOwed_ = false;
    health_ = Health::Saving;
    failure_ = Failure::None;
}

// Returns where an unreadable file was moved, or nullopt if none was. Every path that leaves
// refusal_ empty and has a file ends with a writer started, even when the disk cannot be written
// yet.
std::optional<std::filesystem::path> PreferenceStore::Load() {
    Forget();
    if (file_.empty()) return std::nullopt;

    const std::string where = "data folder " + FolderOf(file_).string() + ": " + file_.filename().string();
    std::optional<std::filesystem::path> aside;
    auto db = std::make_unique<Database>();
    db->SetWalLimit(walLimit_);
    std::string error;
    auto result = db->Open(file_, true, &values_, &error);
    // The damaged file is closed and renamed, and the second Open then makes a new one under the
    // old name. If the rename fails, MoveAside has already refused further saves.
    if (result == Database::OpenResult::Unreadable) {
        db->Close();
        aside = MoveAside(error);
        if (!aside) return std::nullopt;
        result = db->Open(file_, true, &values_, &error);
    }
    if (result != Database::OpenResult::Ok) {
        values_.clear();
        const Failure why = db->lastFailure() == Failure::None ? Failure::DiskError : db->lastFailure();
        struct stat st {};
        // Only a regular file with bytes in it can hold progress. Anything else falls through to
        // playing from memory.
        if (::lstat(file_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            // Read-only, or too full for the -shm index: play on from what it holds, and save
            // (only what changes) once the disk takes it.
            std::string readError;
            Database reader;
            if (reader.ReadOnly(file_, &values_, &readError) == Database::OpenResult::Ok) {
                problem_ = where + " cannot be written (" + error + ")";
                failure_ = why;
                health_ = Health::Failing;
                Debug::LogError("PlayerPrefs: {}; playing on from what it holds, saving is retried",
                                problem_);
                StartWriter(nullptr, why);
                return aside;
            }
            // Drops whatever a failed read may have filled in.
            values_.clear();
            // It may hold the player's progress behind a fixable problem: keep it, and unreplaced.
            failure_ = why;
            Refuse(where + " cannot be read (" + error +
                   "); it is left as it is and nothing is saved over it");
            return aside;
        }
        // Nothing is there to lose: play from memory, and make the file once the disk lets us.
        problem_ = where + ": " + error;
        health_ = Health::Failing;
        failure_ = why;
        wholeStoreOwed_ = true;
        Debug::LogError("PlayerPrefs: {}; progress is kept in memory until it can be saved", problem_);
        StartWriter(nullptr, why);
        return aside;
    }
    // The old JSON file is looked at only while the database holds nothing, so it cannot replace
    // newer values.
    if (values_.empty()) {
        const auto legacy = FolderOf(file_) / kLegacyFileName;
        struct stat st {};
        if (::lstat(legacy.c_str(), &st) == 0) {
            auto legacyAside = ImportLegacy(*db, legacy);
            if (legacyAside) aside = legacyAside;
            if (!refusal_.empty()) return aside;
        }
    }
    StartWriter(std::move(db));
    return aside;
}

// Commits the values before renaming the JSON file. If the process dies in between, the JSON keeps
// its name, but the database is no longer empty and Load does not import it over later progress.
// Returns a path only when the JSON was unreadable and moved aside.
std::optional<std::filesystem::path> PreferenceStore::ImportLegacy(Database& db,
                                                                   const std::filesystem::path& json) {
    prefs::ReadResult read = prefs::ReadWholeFile(json);
    if (read.status != prefs::ReadStatus::Ok) {
        // The database stays empty, so the next start tries again.
        Refuse("data folder " + FolderOf(json).string() + ": " + json.filename().string() +
               " cannot be read (" + read.error +
               "); it is left as it is and nothing is saved until it can be imported");
        return std::nullopt;
    }
    std::map<std::string, Value> imported;
    try {
        imported = prefs::FromJson(read.bytes);
    } catch (const std::exception& e) {
        auto aside = prefs::MoveAsideWithCompanions(json, ".corrupt-" + prefs::UtcStamp());
        if (!aside) {
            Refuse(json.string() + " is unreadable (" + e.what() + ") and cannot be moved aside (" +
                   ErrorText(errno) + ")");
            return std::nullopt;
        }
        Debug::LogError("PlayerPrefs: {} is unreadable ({}); moved it to {} and starting empty",
                        json.string(), e.what(), aside->string());
        return aside;
    }
    std::string error;
    // The game still gets the imported values, but saving is refused: a save of a few changed keys
    // would fill the database, and the next Load would then skip the import.
    if (!db.ReplaceAll(imported, &error)) {
        values_ = std::move(imported);
        Refuse("cannot import " + json.string() + " into " + file_.string() + ": " + error +
               "; playing on from it, and nothing is saved until the import succeeds");
        return std::nullopt;
    }
    values_ = std::move(imported);
    const std::string base = json.string() + ".imported";
    // Tries prefs.json.imported, then prefs.json.imported-1, -2 and so on. Only a name already
    // taken leads to the next one; any other error ends the search.
    for (int n = 0; n < 10000; ++n) {
        std::filesystem::path done = n == 0 ? base : base + "-" + std::to_string(n);
        if (prefs::RenameNoReplace(json, done)) {
            Debug::Log("PlayerPrefs: imported {} values from {}, kept as {}", values_.size(), json.string(),
                       done.string());
            return std::nullopt;
        }
        if (errno != EEXIST) break;
    }
    // Imported all the same; only the old file keeps its name.
    Debug::LogWarning("PlayerPrefs: imported {} but cannot rename it: {}", json.string(), ErrorText(errno));
    return std::nullopt;
}

std::optional<std::filesystem::path> PreferenceStore::MoveAside(const std::string& reason) {
    auto aside = prefs::MoveAsideWithCompanions(file_, ".corrupt-" + prefs::UtcStamp());
    if (!aside) {
        Refuse(file_.string() + " is unreadable (" + reason + ") and cannot be moved aside (" +
               ErrorText(errno) + ")");
        return std::nullopt;
    }
    Debug::LogError("PlayerPrefs: {} is unreadable ({}); moved it to {} and starting empty", file_.string(),
                    reason, aside->string());
    return aside;
}

// Returns the problem, or an empty text on success. refusal_ is set before the read, so later
// saves are refused however it goes, while problem_ stays empty unless the read fails.
std::string PreferenceStore::LoadForReading() {
    Forget();
    refusal_ = "the saved data is open for reading only";
    if (file_.empty()) return {};
    Database reader;
    std::string error;
    if (reader.ReadOnly(file_, &values_, &error) != Database::OpenResult::Ok) {
        values_.clear();
        problem_ = "data folder " + FolderOf(file_).string() + ": " + file_.filename().string() +
                   " cannot be read (" + error + ")";
    }
    return problem_;
}

// True means that the writer is not failing as far as is known, not that these values are on disk;
// Flush tells that.
bool PreferenceStore::Save() {
    EmitLog();
    if (file_.empty()) {
        Debug::LogError("PlayerPrefs: no store file set; {} values kept in memory only, not saved",
                        values_.size());
        return false;
    }
    if (!refusal_.empty()) {
        // A refusal lasts until the next load, so noted keys would only pile up.
        changed_.clear();
        return false;
    }
    prefs::Changes changes;
    // Deletions go in first and current values overwrite them. With changed_ {a, b} and values_
    // {a=1, c=2}, the result is a=1, b deleted, c=2.
    if (wholeStoreOwed_) {
        for (const auto& key : changed_)
            changes.emplace(key, std::nullopt);
        for (const auto& [key, value] : values_)
            changes[key] = value;
    } else {
        // A noted key that is missing from values_ was deleted, which nullopt records.
        for (const auto& key : changed_) {
            auto it = values_.find(key);
            changes.emplace(key, it == values_.end() ? std::nullopt : std::optional<Value>(it->second));
        }
    }
    // Both can be reset before anything reaches the disk: from here the queue owns the changes,
    // and a failed batch goes back into it.
    changed_.clear();
    wholeStoreOwed_ = false;
    if (!writer_) StartWriter(nullptr);
    Writer& w = *writer_;
    std::lock_guard lock(w.mutex);
    if (!changes.empty()) {
        // A later value replaces a queued one for the same key, so the queue holds one final state
        // per key however many saves it merges.
        for (auto& [key, value] : changes)
            w.queued[key] = std::move(value);
        w.hasQueued = true;
        ++w.ticket;
        w.wake.notify_one();
    }
    return w.failing == Failure::None;
}

bool PreferenceStore::Flush() {
    if (file_.empty() || !refusal_.empty()) return false;
    // Without a writer nothing is queued, so the answer is true unless a store that was never
    // loaded has values it has not handed over.
    if (!writer_) return !wholeStoreOwed_ || values_.empty();
    Writer& w = *writer_;
    bool ok;
    {
        std::unique_lock lock(w.mutex);
        if (w.hasQueued || w.inFlight) {
            // If batch 4 is in flight, this takes 5. When that commit ends with nothing queued,
            // the wait is over; if it failed or more was queued, retryNow brings another round at
            // once, and its attempted = 5 ends the wait either way.
            const uint64_t mine = ++w.ticket;
            w.retryNow = true;
            w.wake.notify_one();
            w.done.wait(lock, [&] { return w.attempted >= mine || (!w.hasQueued && !w.inFlight); });
        }
        ok = w.failing == Failure::None && !w.hasQueued;
    }
    EmitLog();
    return ok;
}

bool PreferenceStore::Close() {
    // Asked before StopWriter, which discards the writer that knows the answer.
    const bool ok = Flush();
    StopWriter();
    return ok;
}

// Fetches the writer's latest state first, so calling this may also write waiting log lines.
PreferenceStore::Health PreferenceStore::health() {
    EmitLog();
    return health_;
}

void PreferenceStore::SetRetryInterval(double seconds) {
    retryInterval_ = seconds;
    if (!writer_) StartWriter(nullptr);
    std::lock_guard lock(writer_->mutex);
    writer_->retryInterval = std::chrono::duration<double>(seconds);
}

void PreferenceStore::SetIdleCheckpoint(double seconds) {
    idleCheckpoint_ = seconds;
    if (!writer_) return;
    std::lock_guard lock(writer_->mutex);
    writer_->idleInterval = std::chrono::duration<double>(seconds);
    // Wakes the writer so that it starts its idle wait again with the new length.
    writer_->wake.notify_one();
}

bool PreferenceStore::HasKey(const std::string& key) const {
    return values_.count(key) > 0;
}

namespace {
// A value of another type gives the default too; nothing is converted, so an int is not found by
// GetFloat.
template <class T>
T Read(const std::map<std::string, PreferenceStore::Value>& values, const std::string& key, T defaultValue) {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const auto* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
}
}  // namespace

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    return Read<std::string>(values_, key, defaultValue);
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    return Read<int>(values_, key, defaultValue);
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    // Floats are stored as doubles, which hold every float exactly, so the value comes back
    // unchanged.
    return static_cast<float>(Read<double>(values_, key, defaultValue));
}

void PreferenceStore::Set(const std::string& key, Value value) {
    auto it = values_.find(key);
    // Setting the same value again notes nothing and costs no disk write. The type counts as well:
    // an int 1 replaced by a double 1.0 is a change.
    if (it != values_.end() && it->second == value) return;
    values_.insert_or_assign(key, std::move(value));
    changed_.insert(key);
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}
void PreferenceStore::SetInt(const std::string& key, int value) {
    Set(key, value);
}
// NaN and infinity are turned away here; JSON, which Serialize and the export write, has no
// numbers for them.
void PreferenceStore::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value))
        throw std::invalid_argument("PlayerPrefs: SetFloat(\"" + key + "\"): not finite");
    Set(key, static_cast<double>(value));
}
void PreferenceStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) == 0) return;
    changed_.insert(key);
}
// Notes each key before clearing the map, since Save deletes from the file only the keys it finds
// in changed_.
void PreferenceStore::DeleteAll() {
    for (const auto& [key, value] : values_)
        changed_.insert(key);
    values_.clear();
}

// [SECTION] PlayerPrefs

namespace {
std::shared_ptr<PreferenceStore>& CurrentStore() {
    static auto* store =
        new Injected<std::shared_ptr<PreferenceStore>>();  // never destroyed: used during exit
    return *store;
}
}  // namespace

void PlayerPrefs::Use(std::shared_ptr<PreferenceStore> store) {
    CurrentStore() = std::move(store);
}

// The fallback store is kept, so the warning comes once and values set earlier stay readable.
// Having no file, it makes Save return false.
PreferenceStore& PlayerPrefs::Store() {
    auto& store = CurrentStore();
    if (!store) {
        Debug::LogWarning("PlayerPrefs: no store set; values are kept in memory only");
        store = std::make_shared<PreferenceStore>(std::filesystem::path());
    }
    return *store;
}

// [SECTION] Export and import

void ExportPreferences(const std::filesystem::path& database, const std::string& target) {
    // Only reads: a read-only or full data folder exports too, and nothing beside it changes.
    std::map<std::string, PreferenceStore::Value> values;
    Database db;
    std::string error;
    switch (db.ReadOnly(database, &values, &error)) {
        case Database::OpenResult::Ok:
            break;
        case Database::OpenResult::Unreadable:
            throw std::runtime_error("the saved data in " + database.string() + " cannot be read (" + error +
                                     "); nothing was exported");
        case Database::OpenResult::Unusable:
            throw std::runtime_error("cannot read the saved data in " + database.string() + ": " + error);
    }
    const std::string text = prefs::ToJson(values) + "\n";
    if (target == "-") {
        // The flush is checked too, because buffered output may fail only when it is pushed out.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
            throw std::runtime_error("cannot write to standard output: " + ErrorText(errno));
        return;
    }
    prefs::WriteFileAtomically(target, text);
}

// Reads and parses the source before touching anything, builds the new store, moves the old one
// aside, then renames the new one into place. Returns where the old store went, or nullopt if
// there was none. Errors are thrown.
std::optional<std::filesystem::path> ImportPreferences(const std::filesystem::path& database,
                                                       const std::filesystem::path& source) {
    prefs::ReadResult read = prefs::ReadWholeFile(source);
    if (read.status == prefs::ReadStatus::Missing)
        throw std::runtime_error("cannot import " + source.string() + ": no such file");
    if (read.status == prefs::ReadStatus::Unreadable)
        throw std::runtime_error("cannot import " + source.string() + ": " + read.error);
    std::map<std::string, PreferenceStore::Value> values;
    try {
        values = prefs::FromJson(read.bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot import " + source.string() +
                                 ": it is not saved data exported by this game (" + e.what() + ")");
    }

    // Built beside the store and moved in whole: a failure half-way leaves the store as it was.
    const std::filesystem::path fresh = database.string() + ".importing";
    auto removeFresh = [&] {
        // The empty suffix is the file itself; the others are the journal files that can lie
        // beside it.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            ::unlink((fresh.string() + suffix).c_str());
    };
    removeFresh();  // only ever left by an import that was cut short
    {
        Database db;
        std::string error;
        if (db.Open(fresh, true, nullptr, &error) != Database::OpenResult::Ok ||
            !db.ReplaceAll(values, &error)) {
            removeFresh();
            throw std::runtime_error("cannot import " + source.string() + ": cannot write " + fresh.string() +
                                     ": " + error);
        }
    }  // closing the last connection folds the journal into the file
    std::optional<std::filesystem::path> kept;
    struct stat st {};
    // lstat does not follow links, so even a dangling link under this name counts as present and
    // is moved aside.
    if (::lstat(database.c_str(), &st) == 0) {
        kept = prefs::MoveAsideWithCompanions(database, ".before-import-" + prefs::UtcStamp());
        if (!kept) {
            // Saved first, because the unlinks in removeFresh may change errno.
            int error = errno;
            removeFresh();
            throw std::runtime_error("cannot import " + source.string() + ": cannot keep the old " +
                                     database.string() + ": " + ErrorText(error));
        }
    }
    if (!prefs::RenameNoReplace(fresh, database)) {
        int error = errno;
        throw std::runtime_error("cannot import " + source.string() + ": cannot move " + fresh.string() +
                                 " to " + database.string() + ": " + ErrorText(error));
    }
    return kept;
}

// [SECTION] Data folder

namespace {
// Like create_directories, but every folder made here is owner-only whatever the umask.
void MakeOwnerOnlyFolders(const std::filesystem::path& dir) {
    // Grows by one part per round: for /a/b it is "/", then "/a", then "/a/b". Folders that exist
    // already are passed over with their mode unchanged.
    std::filesystem::path partial;
    for (const auto& part : dir) {
        partial /= part;
        if (::mkdir(partial.c_str(), S_IRWXU) == 0) {
            // mkdir's mode is cut down by the umask; chmod is not, so the folder gets exactly
            // 0700.
            if (::chmod(partial.c_str(), S_IRWXU) != 0)
                throw std::runtime_error("cannot set the mode of data folder " + partial.string() + ": " +
                                         ErrorText(errno));
            continue;
        }
        int error = errno;
        struct stat st {};
        // stat follows links, so a link to a folder is accepted as one. errno was saved above
        // because this call may change it.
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

// An explicit folder wins and is used as given, without looking at gameName. Otherwise the base is
// XDG_DATA_HOME, then HOME: with only HOME=/home/u and the name "game" the result is
// /home/u/.local/share/game.
std::filesystem::path ResolveDataDirectory(const std::string& explicitDir, const std::string& gameName,
                                           bool create) {
    std::filesystem::path dir;
    if (!explicitDir.empty()) {
        dir = explicitDir;
    } else {
        // A slash or ".." would lead out of the base folder, and an empty name or "." would mean
        // the base folder itself.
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
    if (create) MakeOwnerOnlyFolders(dir);
    return dir;
}

}  // namespace engine
