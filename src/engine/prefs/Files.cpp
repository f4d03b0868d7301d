/*
 * Reads, renames and replaces whole files through POSIX calls, reporting failure through a status,
 * errno or an exception. Writing goes to a temporary file that is renamed over the target, with
 * WriteAll and FileDescriptor::Close catching errors before that rename. Moving a file aside
 * builds on RenameNoReplace, whose errno decides whether another name is tried. Code between a
 * failing call and the use of errno must therefore keep it intact.
 */
#include "engine/prefs/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "engine/WallClock.h"

namespace engine::prefs {

namespace {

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
        // Forgotten before closing, so the destructor cannot close the same number again after it
        // has been reused for another file.
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// One write may take only part of the data: if 60 of 100 bytes are accepted, the next round offers
// the remaining 40. On false, errno holds the reason.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Zero bytes written sets no errno and would loop forever, so it is turned into an I/O
        // error.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

}  // namespace

std::string ErrorText(int error) {
    return std::strerror(error);
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    auto dir = file.parent_path();
    // A bare name such as "a.db" has an empty parent, which open() would reject; "." names the
    // same folder.
    return dir.empty() ? std::filesystem::path(".") : dir;
}

ReadResult ReadWholeFile(const std::filesystem::path& path) {
    // O_NONBLOCK: a FIFO in the file's place must not hang the start-up.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) return {ReadStatus::Missing, {}, {}};
        return {ReadStatus::Unreadable, {}, ErrorText(errno)};
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the one read.
    if (::fstat(fd.get(), &st) != 0) return {ReadStatus::Unreadable, {}, ErrorText(errno)};
    if (!S_ISREG(st.st_mode)) return {ReadStatus::Unreadable, {}, "not a regular file"};
    ReadResult result{ReadStatus::Ok, {}, {}};
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Bytes read so far are dropped: a partial file is not passed off as a whole one.
            return {ReadStatus::Unreadable, {}, ErrorText(errno)};
        }
        if (n == 0) break;
        result.bytes.append(buffer, static_cast<size_t>(n));
    }
    return result;
}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    // Both names now lead to the same file. If the old one cannot go, the new one is removed, so
    // false leaves `from` in place; errno is saved because that unlink may change it.
    if (::unlink(from.c_str()) != 0) {
        int error = errno;
        ::unlink(to.c_str());
        errno = error;
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> MoveAsideWithCompanions(const std::filesystem::path& file,
                                                             const std::string& suffix) {
    const std::string base = file.string() + suffix;
    for (int n = 0; n < 10000; ++n) {
        // With "a.db" and ".bad" the names tried are "a.db.bad", "a.db.bad-1", "a.db.bad-2" and so
        // on.
        const std::string aside = n == 0 ? base : base + "-" + std::to_string(n);
        // A companion already taken means this name is taken too.
        bool taken = false;
        for (const char* companion : kCompanions)
            taken = taken || ::access((aside + companion).c_str(), F_OK) == 0;
        if (taken) continue;
        if (!RenameNoReplace(file, aside)) {
            // Only a taken name is worth another number; other errors end the search with errno
            // intact.
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        ::chmod(aside.c_str(), S_IRUSR | S_IWUSR);
        for (const char* companion : kCompanions) {
            const std::string from = file.string() + companion, to = aside + companion;
            if (RenameNoReplace(from, to)) ::chmod(to.c_str(), S_IRUSR | S_IWUSR);
        }
        return std::filesystem::path(aside);
    }
    errno = EEXIST;
    return std::nullopt;
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    // Something that is not a plain file (/dev/null, a pipe, a terminal) is written into, never
    // renamed over: replacing a device node would break it for every program.
    struct stat existing {};
    // stat follows symbolic links, so a link to a device counts as the device.
    if (::stat(file.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode))
            throw std::runtime_error("cannot write " + file.string() + ": it is a folder");
        FileDescriptor out(::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (out.get() < 0)
            throw std::runtime_error("cannot write " + file.string() + ": " + ErrorText(errno));
        if (!WriteAll(out.get(), bytes) || !out.Close())
            throw std::runtime_error("cannot write " + file.string() + ": " + ErrorText(errno));
        return;
    }
    const auto dir = FolderOf(file);
    // Kept in the target's folder because rename cannot cross file systems. mkostemp replaces the
    // X's in this string, which then holds the real name.
    std::string temporary = (dir / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        throw std::runtime_error("cannot create a file in " + dir.string() + ": " + ErrorText(errno));
    // Throws, so the steps below stop at the first failure with the old target untouched.
    auto fail = [&](const char* step) {
        int error = errno;
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot write " + file.string() + ": " + step +
                                 " failed: " + ErrorText(error));
    };
    if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) fail("chmod");
    if (!WriteAll(fd.get(), bytes)) fail("writing");
    // Must precede the rename, or a crash could leave the final name on data that never reached
    // the disk.
    if (::fsync(fd.get()) != 0) fail("fsync");
    if (!fd.Close()) fail("closing");
    if (::rename(temporary.c_str(), file.c_str()) != 0) fail("renaming");
    FileDescriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new content is already in place here; the exception says only that the rename may not
    // survive a crash.
    if (folder.get() < 0 || ::fsync(folder.get()) != 0)
        throw std::runtime_error("wrote " + file.string() +
                                 " but cannot fsync its folder: " + ErrorText(errno));
}

std::string UtcStamp() {
    // Rounds down before 1970 too: -0.5 becomes -1, where a plain cast would give 0.
    auto t = static_cast<std::time_t>(std::floor(WallClock::Now()));
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace engine::prefs
