/*
 * Tails rotating JSON-lines files and posts the lines not yet acknowledged, in bounded batches.
 * One round goes from Tick to a read job on the writer thread, through the ready slot under the
 * mutex back to Tick, then to Send, OnReply and a commit job that saves the cursors. The phase
 * keeps a single round in flight, since a second read before the commit would pick up the same
 * lines. The Shared block carries state between the threads and outlives the uploader while a job
 * still holds it.
 */
#include "platform/desktop/AnalyticsUploader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

#include "engine/Log.h"
#include "platform/Http.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "platform/desktop/JsonLinesWriter.h"

namespace platform::desktop {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// A first line longer than 65536 bytes is identified by that much of it, which also bounds the
// memory one hash takes.
constexpr std::size_t kHeadMaxBytes = 64 << 10;

// The result is saved in the position file and compared after a restart, so changing either
// constant makes stored cursors miss their files and the lines go out again.
uint64_t Fnv1a(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

struct FileId {
    fs::path path;
    uint64_t inode = 0;
    uint64_t size = 0;
    bool newest = false;  // the file the writer appends to
};

std::optional<FileId> Identify(const fs::path& path, bool newest) {
    struct stat st {};
    // A stream that has no file yet is simply left out rather than treated as an error.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileId{path, static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size), newest};
}

// The first line, with its newline; what a file holds so far when it has none yet.
uint64_t HeadHash(const fs::path& path) {
    // A file that cannot be opened hashes like an empty one, so two such files share the same
    // value.
    std::ifstream in(path, std::ios::binary);
    std::string head(kHeadMaxBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (auto nl = head.find('\n'); nl != std::string::npos) head.resize(nl + 1);
    return Fnv1a(head);
}

// A stream's files, oldest first: name.N.ext from the highest N down, then name.ext itself.
std::vector<FileId> StreamFiles(const fs::path& folder, const std::string& name) {
    const fs::path n(name);
    // For "bi.jsonl" this gives "bi." and ".jsonl", so "bi.2.jsonl" leaves "2" as its digits.
    const std::string stem = n.stem().string() + ".", ext = n.extension().string();
    std::vector<std::pair<int, fs::path>> rotated;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string f = it->path().filename().string();
        // The length test comes first because prefix and suffix may share a dot: "bi.jsonl" has 8
        // characters against 3 + 6, and the subtraction below would wrap around.
        if (f.size() <= stem.size() + ext.size() || !f.starts_with(stem) || !f.ends_with(ext)) continue;
        const std::string digits = f.substr(stem.size(), f.size() - stem.size() - ext.size());
        int index = 0;
        auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (err == std::errc() && end == digits.data() + digits.size() && index > 0)
            rotated.emplace_back(index, it->path());
    }
    // Compared as numbers, so file 10 comes before file 9; sorting by name would break the age
    // order.
    std::sort(rotated.begin(), rotated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<FileId> out;
    for (const auto& [index, path] : rotated)
        if (auto id = Identify(path, false)) out.push_back(*id);
    if (auto id = Identify(folder / name, true)) out.push_back(*id);
    return out;
}

}  // namespace

struct AnalyticsUploader::Batch {
    std::string body;
    std::size_t lines = 0;
    // Keyed by stream name, so reading on into a newer file replaces the entry with that file's
    // cursor.
    std::map<std::string, UploadCursor> next;
    bool more = false;  // stopped at a limit: more is waiting
};

struct AnalyticsUploader::Shared {
    fs::path folder;
    UploadOptions options;
    AnalyticsUploader* owner = nullptr;  // main thread; null once the uploader is gone

    // Writer thread only.
    std::map<std::string, UploadCursor> positions;
    // Set even when loading finds nothing usable, so the position file is read at most once per
    // uploader.
    bool loaded = false;

    // Hand-over from the writer thread to the main thread.
    std::mutex mutex;
    std::optional<Batch> ready;

    fs::path PositionPath() const { return folder / kPositionFile; }

    void Load() {
        loaded = true;
        std::ifstream in(PositionPath(), std::ios::binary);
        if (!in) return;
        // Parsing without exceptions turns broken text into a discarded value, which fails the
        // object test below.
        Json j = Json::parse(in, nullptr, false);
        if (!j.is_object()) {
            // Kept for a look; every line is then sent again rather than none.
            std::error_code ec;
            fs::rename(PositionPath(), folder / (std::string(kPositionFile) + ".unreadable"), ec);
            engine::Debug::LogWarning(
                "analytics upload: the upload position could not be read; starting over");
            return;
        }
        for (auto& [name, c] : j.items()) {
            if (!c.is_object()) continue;
            UploadCursor cursor;
            cursor.inode = c.value("inode", uint64_t{0});
            cursor.head = std::strtoull(c.value("head", std::string()).c_str(), nullptr, 16);
            cursor.offset = c.value("offset", uint64_t{0});
            positions[name] = cursor;
        }
    }

    void Save() {
        Json j = Json::object();
        for (const auto& [name, c] : positions) {
            // Sixteen hex digits and the terminator; Load reads the text back in base 16, so both
            // sides must change together.
            char head[17];
            std::snprintf(head, sizeof head, "%016llx", static_cast<unsigned long long>(c.head));
            j[name] = {{"inode", c.inode}, {"head", head}, {"offset", c.offset}};
        }
        const std::string text = j.dump();
        const fs::path tmp = folder / (std::string(kPositionFile) + ".tmp");
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        // A short write counts as a failure, which leaves the previous position file in place.
        bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
        std::error_code ec;
        // The rename comes after the fsync, so the real name goes from one complete file to the
        // next and never holds a half-written one.
        if (ok) fs::rename(tmp, PositionPath(), ec);
    }

    // Where to start in `files`: the index of the cursor's file and the offset in it.
    static std::pair<std::size_t, uint64_t> Start(const std::vector<FileId>& files, const UploadCursor& c) {
        // The default cursor: a stream without a saved position starts at its oldest file.
        if (c.inode == 0 && c.head == 0) return {0, 0};
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i].inode == c.inode && HeadHash(files[i].path) == c.head)
                return {i, c.offset <= files[i].size ? c.offset : 0};
        // The same file under another inode: copied with the data folder.
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < files.size(); ++i)
            if (HeadHash(files[i].path) == c.head) {
                // Two files with the same first line cannot be told apart, so everything is sent
                // again rather than risk skipping lines.
                if (found) return {0, 0};
                found = i;
            }
        if (found) return {*found, c.offset <= files[*found].size ? c.offset : 0};
        // Rotated away: what is left is new to the collector.
        return {0, 0};
    }

    // Appends the stream's waiting lines to the batch up to the limits; false once a limit is hit.
    bool ReadStream(const std::string& name, Batch& batch) {
        const std::vector<FileId> files = StreamFiles(folder, name);
        // Only the cursor's own file starts at the saved offset; the loop resets it to 0 for each
        // newer file.
        auto [index, offset] = Start(files, positions.count(name) ? positions[name] : UploadCursor{});
        for (; index < files.size(); ++index, offset = 0) {
            const FileId& f = files[index];
            std::ifstream in(f.path, std::ios::binary);
            if (!in) continue;
            in.seekg(static_cast<std::streamoff>(offset));
            const uint64_t end = f.size;  // what was there when the batch began
            std::optional<uint64_t> head;
            while (offset < end) {
                if (batch.lines >= options.maxLines || batch.body.size() >= options.maxBytes) {
                    batch.more = true;
                    return false;
                }
                std::string line;
                if (!std::getline(in, line)) break;
                const bool terminated = !in.eof();
                // The offset counts the newline that getline removed: "abc" and its newline at
                // offset 0 move it to 4.
                const uint64_t next = offset + line.size() + (terminated ? 1 : 0);
                if (next > end) break;  // still being written
                // The writer's file may end in a line it is writing; an older file's unterminated
                // tail is a line cut short by a crash: it goes as it is, the collector judges it.
                if (!terminated && f.newest) break;
                // Such a line could never fit in a batch. Its offset still advances below,
                // otherwise the stream would be stuck on it for good.
                if (line.size() + 1 > options.maxBytes) {
                    engine::Debug::LogWarning("analytics upload: a line of {} bytes in {} is skipped",
                                              line.size(), f.path.filename().string());
                } else {
                    // With the default limit of 262144, a body of 262000 and a line of 200 would
                    // make 262201, so the batch stops. The cursor stays before the line, which
                    // then opens a later batch.
                    if (batch.body.size() + line.size() + 1 > options.maxBytes) {
                        batch.more = true;
                        return false;
                    }
                    batch.body += line;
                    batch.body += '\n';
                    ++batch.lines;
                }
                offset = next;
                // Hashed once per file and only after a line was consumed, so the writer's file
                // already has its complete first line by then.
                if (!head) head = HeadHash(f.path);
                batch.next[name] = {f.inode, *head, offset};
            }
        }
        return true;
    }

    Batch Read() {
        if (!loaded) Load();
        Batch batch;
        // Streams are read in the order of the options; a limit reached in one leaves those after
        // it for a later batch.
        for (const auto& name : options.files)
            if (!ReadStream(name, batch)) break;
        return batch;
    }

    void Commit(const std::map<std::string, UploadCursor>& next) {
        for (const auto& [name, c] : next)
            positions[name] = c;
        Save();
    }
};

// The initialiser list must take its copies of the options first, because the body then moves them
// into the shared block.
AnalyticsUploader::AnalyticsUploader(JsonLinesWriter& writer, fs::path folder, UploadOptions options)
    : writer_(writer),
      shared_(std::make_shared<Shared>()),
      options_(options),
      backoff_(options.intervalSeconds) {
    shared_->folder = std::move(folder);
    shared_->options = std::move(options);
    shared_->owner = this;
}

AnalyticsUploader::~AnalyticsUploader() {
    // A reply that arrives after this finds no owner and is dropped without touching the destroyed
    // uploader; its lines are read again next time.
    shared_->owner = nullptr;
}

void AnalyticsUploader::Tick(double dt) {
    if (phase_ == Phase::Reading) {
        std::optional<Batch> batch;
        {
            std::lock_guard lock(shared_->mutex);
            // Swapping with an empty optional takes the batch and clears the slot in one step, so
            // it cannot be sent twice.
            batch.swap(shared_->ready);
        }
        if (!batch) return;
        // No lines but a moved cursor means that only oversized lines were passed over; that case
        // goes on to Send so the new position is saved.
        if (batch->lines == 0 && batch->next.empty()) {
            phase_ = Phase::Idle;
            wait_ = options_.intervalSeconds;
            return;
        }
        Send(std::move(*batch));
        return;
    }
    if (phase_ != Phase::Idle) return;
    wait_ -= dt;
    if (wait_ > 0) return;
    // Checked before reading, so no file work is done for a batch that could not go out. The
    // conditions are looked at again after one interval.
    if (GetSettings().offline || !IsNetworkReachable() || token_.empty()) {
        wait_ = options_.intervalSeconds;
        return;
    }
    phase_ = Phase::Reading;
    // The job owns a reference to the shared block and never touches the uploader itself, which
    // may be gone when it runs.
    writer_.Run([s = shared_] {
        Batch batch = s->Read();
        std::lock_guard lock(s->mutex);
        s->ready = std::move(batch);
    });
}

void AnalyticsUploader::Send(Batch batch) {
    phase_ = Phase::Sending;
    if (batch.lines == 0) {  // only skipped lines: nothing to send, the position moves on
        OnReply(true, std::move(batch.next), batch.more);
        return;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = GetSettings().CollectorUrl();
    request.body = std::move(batch.body);
    request.contentType = "application/x-ndjson";
    request.authorization = "Bearer " + token_;
    request.timeout = std::chrono::milliseconds(15000);
    request.maxBytes = 64 << 10;
    std::weak_ptr<Shared> weak = shared_;
    SendHttp(std::move(request), [weak, next = std::move(batch.next),
                                  more = batch.more](const HttpResponse& r) mutable {
        auto s = weak.lock();
        if (!s || !s->owner) return;
        bool stored = r.ok();
        if (stored) {
            Json body = Json::parse(r.body, nullptr, false);
            // A successful HTTP status is not enough: the body must be an object whose code is 0,
            // and a missing code counts as -1, a failure.
            stored = body.is_object() && body.value("code", -1) == 0;
        }
        if (!stored)
            engine::Debug::LogWarning("analytics upload failed: {}",
                                      r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error);
        s->owner->OnReply(stored, std::move(next), more);
    });
}

void AnalyticsUploader::OnReply(bool stored, std::map<std::string, UploadCursor> next, bool more) {
    phase_ = Phase::Idle;
    if (!stored) {
        // The current pause is used before it doubles: with the defaults failures wait 10, 20, 40,
        // 80, 160 and then 300 seconds.
        wait_ = backoff_;
        backoff_ = std::min(backoff_ * 2, options_.maxBackoffSeconds);
        return;
    }
    backoff_ = options_.intervalSeconds;
    // Zero makes the next Tick start reading at once, so a backlog drains batch after batch.
    wait_ = more ? 0 : options_.intervalSeconds;
    // Queued before a later Tick can queue the next read; the jobs must run in that order for the
    // read to see the new position.
    writer_.Run([s = shared_, next = std::move(next)] { s->Commit(next); });
}

}  // namespace platform::desktop
