/*
 * Reads the system clock, the steady clock and the local zone, unless a replacement function is
 * set. Each reader first asks its provider and falls through to the real source when that is
 * empty, so clearing a provider is enough to restore it.
 */
#include "engine/WallClock.h"
#include "engine/ProcessState.h"

#include <chrono>
#include <ctime>

namespace engine {

namespace {
// The process's start, for the steady clock's elapsed seconds.
const std::chrono::steady_clock::time_point kStart = std::chrono::steady_clock::now();

std::function<double()>& NowProvider() {
    static Injected<std::function<double()>> provider;
    return provider;
}
std::function<double()>& ElapsedProvider() {
    static Injected<std::function<double()>> provider;
    return provider;
}
std::function<int(double)>& OffsetProvider() {
    static Injected<std::function<int(double)>> provider;
    return provider;
}
}  // namespace

double WallClock::Now() {
    if (auto& p = NowProvider()) return p();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double WallClock::Elapsed() {
    if (auto& p = ElapsedProvider()) return p();
    using namespace std::chrono;
    return duration<double>(steady_clock::now() - kStart).count();
}

int WallClock::UtcOffsetSeconds(double unixSeconds) {
    if (auto& p = OffsetProvider()) return p(unixSeconds);
    // The fraction of a second is dropped before the zone lookup.
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    // Seconds east of UTC, with daylight saving included: 3600 for UTC+1.
    return static_cast<int>(local.tm_gmtoff);
}

void WallClock::SetNowProvider(std::function<double()> provider) {
    NowProvider() = std::move(provider);
}
void WallClock::SetElapsedProvider(std::function<double()> provider) {
    ElapsedProvider() = std::move(provider);
}
void WallClock::SetUtcOffsetProvider(std::function<int(double)> provider) {
    OffsetProvider() = std::move(provider);
}

// Elapsed is left alone, so timers built on it keep running while Now stands still.
void WallClock::Fix(double unixSeconds, int utcOffsetSeconds) {
    SetNowProvider([unixSeconds] { return unixSeconds; });
    SetUtcOffsetProvider([utcOffsetSeconds](double) { return utcOffsetSeconds; });
}

void WallClock::Reset() {
    NowProvider() = nullptr;
    ElapsedProvider() = nullptr;
    OffsetProvider() = nullptr;
}

}  // namespace engine
