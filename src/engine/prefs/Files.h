#pragma once
// File-system steps of the preference store that must never lose a file: renames that never
// replace, whole-file reads that never hang, durable writes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::prefs {

std::string ErrorText(int error);

enum class ReadStatus { Ok, Missing, Unreadable };
struct ReadResult {
    ReadStatus status;
    std::string bytes;
    std::string error;
};
ReadResult ReadWholeFile(const std::filesystem::path& path);

// Renames without ever replacing an existing `to` (fails with EEXIST instead).
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves `file` and its SQLite companions (-wal, -shm, -journal) to `<file><suffix>` (numbered when
// taken), keeping them a database that opens. Returns the new path of `file`, else nullopt with
// errno set. The kept copies are made owner-only: they may hold a login token.
std::optional<std::filesystem::path> MoveAsideWithCompanions(const std::filesystem::path& file,
                                                             const std::string& suffix);

// Durable and atomic: temporary file beside `file`, fsync, rename, fsync of the folder; owner-only.
// An existing target that is no plain file (/dev/null, a pipe) is written into in place instead.
// Throws std::runtime_error naming the step and the file.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// "20261222T231500Z" for the injectable wall clock's now.
std::string UtcStamp();

std::filesystem::path FolderOf(const std::filesystem::path& file);

}  // namespace engine::prefs
