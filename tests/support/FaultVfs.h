#pragma once
// A disk that fails on cue, the way SQLite tests itself: a VFS wrapped around the default one and
// registered as the default for as long as the object lives. From the N-th write, sync or
// truncate on (counted while armed), every one fails with "no space" (SQLITE_FULL) or "I/O error"
// (SQLITE_IOERR_*) until Heal(); or writes that would take a folder past a quota fail as a full
// disk would. Every connection of the process goes through it, on every thread.
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

class FaultVfs {
  public:
    enum class Error { NoSpace, Io };

    FaultVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        if (!real_) throw std::runtime_error("no default SQLite VFS");
        vfs_ = *real_;
        vfs_.zName = "fault";
        vfs_.pAppData = this;
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &Open;
        vfs_.xGetLastError = &GetLastError;
        if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) throw std::runtime_error("cannot register the VFS");
    }
    ~FaultVfs() {
        sqlite3_vfs_register(real_, 1);
        sqlite3_vfs_unregister(&vfs_);
    }
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // Counts writes, syncs and truncates from now on; the n-th (from 1) and all after it fail.
    void FailFrom(int n, Error error) {
        std::lock_guard lock(mutex_);
        ops_ = 0;
        failFrom_ = n;
        error_ = error;
        fired_ = false;
    }
    // Writes that would make the files of `folder` hold more than `bytes` fail (0: no quota).
    void Quota(std::filesystem::path folder, std::uintmax_t bytes) {
        std::lock_guard lock(mutex_);
        quotaFolder_ = std::move(folder);
        quota_ = bytes;
    }
    // The disk works again (the quota stays).
    void Heal() {
        std::lock_guard lock(mutex_);
        failFrom_ = 0;
    }
    bool fired() const {
        std::lock_guard lock(mutex_);
        return fired_;
    }
    int ops() const {
        std::lock_guard lock(mutex_);
        return ops_;
    }

  private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        FaultVfs* owner;
    };
    enum class Op { Write, Sync, Truncate };

    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real; }

    // SQLITE_OK, or the error this operation gets.
    int Check(Op op, sqlite3_file* real, sqlite3_int64 end) {
        std::lock_guard lock(mutex_);
        if (failFrom_ > 0) {
            ++ops_;
            if (ops_ >= failFrom_) {
                fired_ = true;
                lastErrno_ = error_ == Error::NoSpace ? ENOSPC : EIO;
                if (error_ == Error::NoSpace) return SQLITE_FULL;
                return op == Op::Write  ? SQLITE_IOERR_WRITE
                       : op == Op::Sync ? SQLITE_IOERR_FSYNC
                                        : SQLITE_IOERR_TRUNCATE;
            }
        }
        if (quota_ > 0 && op == Op::Write) {
            sqlite3_int64 size = 0;
            real->pMethods->xFileSize(real, &size);
            if (end > size) {
                std::uintmax_t total = 0;
                std::error_code ec;
                for (const auto& item : std::filesystem::directory_iterator(quotaFolder_, ec)) {
                    auto bytes = item.is_regular_file(ec) ? item.file_size(ec) : 0;
                    if (!ec) total += bytes;
                }
                if (total + static_cast<std::uintmax_t>(end - size) > quota_) {
                    lastErrno_ = ENOSPC;
                    return SQLITE_FULL;
                }
            }
        }
        lastErrno_ = 0;
        return SQLITE_OK;
    }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FaultVfs*>(vfs->pAppData);
        File* f = Of(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->owner = self;
        f->base.pMethods = nullptr;
        int rc = self->real_->xOpen(self->real_, name, f->real, flags, outFlags);
        if (f->real->pMethods) {
            std::call_once(self->methodsMade_, [&] {
                self->methods_ = *f->real->pMethods;
                self->methods_.xClose = &Close;
                self->methods_.xWrite = &Write;
                self->methods_.xSync = &Sync;
                self->methods_.xTruncate = &Truncate;
                PassThrough(self->methods_);
            });
            f->base.pMethods = &self->methods_;
        }
        return rc;
    }
    // The other methods call the real file with the real file's object.
    static void PassThrough(sqlite3_io_methods& m) {
        m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return Real(f)->pMethods->xRead(Real(f), b, n, o);
        };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) {
            return Real(f)->pMethods->xFileSize(Real(f), s);
        };
        m.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
        m.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return Real(f)->pMethods->xFileControl(Real(f), op, a);
        };
        m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        if (m.iVersion >= 2) {
            m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** p) {
                return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, p);
            };
            m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
            };
            m.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
            m.xShmUnmap = [](sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); };
        }
        if (m.iVersion >= 3) {
            m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
                return Real(f)->pMethods->xFetch(Real(f), o, n, p);
            };
            m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
                return Real(f)->pMethods->xUnfetch(Real(f), o, p);
            };
        }
    }
    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        if (int rc = Of(f)->owner->Check(Op::Write, Real(f), o + n)) return rc;
        return Real(f)->pMethods->xWrite(Real(f), b, n, o);
    }
    static int Sync(sqlite3_file* f, int flags) {
        if (int rc = Of(f)->owner->Check(Op::Sync, Real(f), 0)) return rc;
        return Real(f)->pMethods->xSync(Real(f), flags);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        if (int rc = Of(f)->owner->Check(Op::Truncate, Real(f), 0)) return rc;
        return Real(f)->pMethods->xTruncate(Real(f), size);
    }
    static int GetLastError(sqlite3_vfs* vfs, int n, char* text) {
        auto* self = static_cast<FaultVfs*>(vfs->pAppData);
        {
            std::lock_guard lock(self->mutex_);
            if (self->lastErrno_ != 0) return self->lastErrno_;
        }
        return self->real_->xGetLastError ? self->real_->xGetLastError(self->real_, n, text) : 0;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};  // the same for every file of the default VFS
    std::once_flag methodsMade_;
    mutable std::mutex mutex_;
    int ops_ = 0, failFrom_ = 0, lastErrno_ = 0;
    Error error_ = Error::NoSpace;
    bool fired_ = false;
    std::filesystem::path quotaFolder_;
    std::uintmax_t quota_ = 0;
};

}  // namespace testsupport
