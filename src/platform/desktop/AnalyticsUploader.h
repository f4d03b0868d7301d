#pragma once
// Sends the analytics lines to the game server's collector in batches.
//   - main thread: Tick decides when a batch is due (reachable, nothing in flight, the pause after
//     the last try over), sends the batch through SendHttp and hands the server's answer back;
//   - writer thread (JsonLinesWriter::Run): reads the batch from the files and, once the server has
//     stored it, moves the upload position on. Reading where the writer rotates means no race.
// The position of each file survives restarts and rotation: it names the file by its inode and a
// hash of its first line, not by its name, which rotation changes. It moves only after the server
// answered, so a line is sent at least once; a crash between the answer and the save of the
// position sends that one batch again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::desktop {

class JsonLinesWriter;

struct UploadOptions {
    std::vector<std::string> files = {"bi.jsonl", "operating.jsonl", "firebase.jsonl"};
    double intervalSeconds = 10;       // between batches while nothing is waiting
    double maxBackoffSeconds = 300;    // the pause after failures doubles up to this
    std::size_t maxLines = 500;        // one batch
    std::size_t maxBytes = 256 << 10;  // one batch's body, well under the collector's limit
};

// Where a file's upload stands: the file (by identity) and the bytes of it already stored.
struct UploadCursor {
    uint64_t inode = 0;
    uint64_t head = 0;  // hash of the first line
    uint64_t offset = 0;
};

class AnalyticsUploader {
  public:
    static constexpr const char* kPositionFile = "upload-position.json";

    AnalyticsUploader(JsonLinesWriter& writer, std::filesystem::path folder, UploadOptions options);
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    void Tick(double dt);  // main thread, every frame
    // The account's login token, which the collector asks for; nothing is sent until there is one.
    // A login that rotates it hands over the new one.
    void SetToken(std::string token) { token_ = std::move(token); }

  private:
    struct Shared;
    struct Batch;
    enum class Phase { Idle, Reading, Sending };
    void Send(Batch batch);
    void OnReply(bool stored, std::map<std::string, UploadCursor> next, bool more);

    JsonLinesWriter& writer_;
    std::shared_ptr<Shared> shared_;
    UploadOptions options_;
    double wait_ = 0;  // first batch at once
    double backoff_;
    Phase phase_ = Phase::Idle;
    std::string token_;
};

}  // namespace platform::desktop
