/*
 * Writes a text report when the process dies of a fatal signal or an unhandled exception, then
 * lets it die as it would have. Start prepares the file path and installs the signal handlers,
 * while EnableExceptionCapture separately installs the terminate handler. Both handlers meet in
 * WriteReport, which takes what it needs from the global state, filled in beforehand by Configure,
 * SetUserId and Start. Stop undoes Start, so that a later Start can install everything again.
 */
#include "platform/desktop/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>

#include <backward.hpp>

#include "engine/ProcessState.h"

namespace platform::desktop {
namespace {

// Everything the signal handler reads is fixed-size and written before it can run (or atomically
// swapped in), so it needs neither the heap nor locks.
struct State {
    char path[4096] = {};
    char header[1024] = {};
    // Set last in Start and cleared first in Stop; while it is false WriteReport does nothing.
    std::atomic<bool> started{false};
    std::atomic<bool> writing{false};
    char channel[64] = {}, version[64] = {}, appId[64] = {};
    // Two slots, so that a new id is written beside the one a report may be reading.
    char userId[2][64] = {};
    std::atomic<int> currentUser{0};
} g;

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
std::terminate_handler gPreviousTerminate = nullptr;
// Parallel to kSignals: entry i holds the action that Stop puts back for signal i.
struct sigaction gPreviousActions[kSignalCount];
stack_t gPreviousStack{};

// A new start of the process finds no reporter: the previous handlers come back, nothing is written.
void Stop() {
    if (!g.started.load()) return;
    g.started.store(false);
    for (size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &gPreviousActions[i], nullptr);
    ::sigaltstack(&gPreviousStack, nullptr);
    // Reset only once the old handlers are back, so that a later Start can report again.
    g.writing.store(false);
    g.path[0] = g.appId[0] = '\0';
}

void Copy(char* dst, size_t size, const std::string& src) {
    // Longer text is cut and still terminated: a 64-byte field keeps 63 characters.
    std::snprintf(dst, size, "%s", src.c_str());
}

// write may take only part of the data, so the loop goes on from where it stopped; an error leaves
// the report shorter.
void WriteAll(int fd, const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}
void WriteStr(int fd, const char* s) {
    WriteAll(fd, s, std::strlen(s));
}
// Digits are filled in from the end of the buffer: -42 puts '2', '4' and then '-' in the last
// three bytes and writes those.
void WriteInt(int fd, long v) {
    char buf[24];
    int i = sizeof buf;
    bool neg = v < 0;
    // Negating as unsigned also works for the smallest long, whose positive value a long cannot
    // hold.
    unsigned long u = neg ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
        buf[--i] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u && i > 1);
    if (neg) buf[--i] = '-';
    WriteAll(fd, buf + i, sizeof buf - static_cast<size_t>(i));
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGABRT:
            return "SIGABRT";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        default:
            return "signal";
    }
}

// One report per process: the first fatal event wins, a second one (a crash while reporting) only dies.
// `symbolised`: outside a signal handler the frames can be named with file and line (libdw).
void WriteReport(const char* what, int sig, const char* detail, bool symbolised = false) {
    // The started test comes first, so an event before Start does not use up the one report. The
    // exchange lets exactly one of several crashing threads continue.
    if (!g.started.load() || g.writing.exchange(true)) return;
    // O_EXCL refuses a file that already exists, so an earlier report is never overwritten.
    int fd = ::open(g.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    WriteStr(fd, "blockpuzzle crash report\nwhat: ");
    WriteStr(fd, what);
    // OnTerminate passes 0, as no signal is involved, and the number and name are left out.
    if (sig) {
        WriteStr(fd, " ");
        WriteInt(fd, sig);
        WriteStr(fd, " (");
        WriteStr(fd, SignalName(sig));
        WriteStr(fd, ")");
    }
    if (detail) {
        WriteStr(fd, "\ndetail: ");
        WriteStr(fd, detail);
    }
    WriteStr(fd, "\ntime: ");
    WriteInt(fd, static_cast<long>(::time(nullptr)));
    WriteStr(fd, "\nchannel: ");
    WriteStr(fd, g.channel);
    WriteStr(fd, "\nversion: ");
    WriteStr(fd, g.version);
    WriteStr(fd, "\nuserId: ");
    WriteStr(fd, g.userId[g.currentUser.load()]);
    WriteStr(fd, "\nappId: ");
    WriteStr(fd, g.appId);
    WriteStr(fd, "\nbacktrace:\n");
    if (symbolised) {
        backward::StackTrace trace;
        trace.load_here(64);
        backward::Printer printer;
        printer.snippet = false;
        printer.color_mode = backward::ColorMode::never;
        printer.address = true;
        // fclose also closes fd, hence the early return. If fdopen fails, fd is still open and the
        // plain backtrace below is written instead.
        if (FILE* out = ::fdopen(fd, "w")) {
            printer.print(trace, out);
            std::fclose(out);
            return;
        }
    }
    void* frames[64];
    int n = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, n, fd);
    ::close(fd);
}

// The signal stays blocked while its handler runs, so the raised one takes effect on return, when
// the report is already written.
void OnFatalSignal(int sig, siginfo_t*, void*) {
    WriteReport("fatal signal", sig, nullptr);
    // Die of the same signal, so the exit status still tells what happened.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void OnTerminate() {
    std::string detail = "unknown exception";
    if (auto e = std::current_exception()) {
        // Rethrowing is the way to reach the message; an exception not derived from std::exception
        // keeps the default text.
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            detail = ex.what();
        } catch (...) {
        }
    } else {
        detail = "std::terminate without an exception";
    }
    WriteReport("unhandled exception", 0, detail.c_str(), true);
    ::signal(SIGABRT, SIG_DFL);  // the abort below is not a second crash
    // Called after the report is written, because a terminate handler is not expected to return.
    if (gPreviousTerminate) gPreviousTerminate();
    std::abort();
}
}  // namespace

void CrashHandler::Configure(const std::string& channel, const std::string& version,
                             const std::string& userId) {
    Copy(g.channel, sizeof g.channel, channel);
    Copy(g.version, sizeof g.version, version);
    SetUserId(userId);
}

void CrashHandler::SetUserId(const std::string& userId) {
    // Written into the slot the handler is not reading, then published.
    int next = 1 - g.currentUser.load();
    Copy(g.userId[next], sizeof g.userId[next], userId);
    g.currentUser.store(next);
}

void CrashHandler::Start(const std::filesystem::path& dataDir, const std::string& appId) {
    if (dataDir.empty() || g.started.load()) return;
    Copy(g.appId, sizeof g.appId, appId);
    std::error_code ec;
    const auto dir = dataDir / "crashes";
    std::filesystem::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0700);
    // The time and the process id give each run its own file name. It is built now so that the
    // handler only has to open it.
    const auto file =
        dir / ("crash-" + std::to_string(::time(nullptr)) + "-" + std::to_string(::getpid()) + ".txt");
    Copy(g.path, sizeof g.path, file.string());
    // The first backtrace loads the unwinder; do it here, never inside a signal handler.
    void* warm[4];
    ::backtrace(warm, 4);
    // Static because the handler uses it long after Start returns. A stack overflow leaves no room
    // on the normal stack to run a handler.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, &gPreviousStack);
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    // SA_ONSTACK selects the alternate stack; SA_RESETHAND restores the default action on entry,
    // so a repeat of the same signal kills the process.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &sa, &gPreviousActions[i]);
    g.started.store(true);
    engine::ProcessState::JoinOnce(Stop);
}

void CrashHandler::EnableExceptionCapture() {
    std::terminate_handler previous = std::set_terminate(OnTerminate);
    // A repeated call gets OnTerminate itself back; saving that as the previous handler would make
    // it call itself without end.
    if (previous == OnTerminate) return;
    gPreviousTerminate = previous;
    engine::ProcessState::JoinOnce([previous] {
        std::set_terminate(previous);
        gPreviousTerminate = nullptr;
    });
}

bool CrashHandler::started() {
    return g.started.load();
}

}  // namespace platform::desktop
