#pragma once
// The desktop stand-in for what lives outside the game on a phone: the native framework helper behind
// the SDK bridge (login SDK, ads, analytics sinks, vibration, device ids), the crash reporter and the
// attribution SDK. The game reaches it through one object:
//   - outbound, Call(method, args) on the main thread, by the helper's method names and plain
//     arguments; every call is recorded before it is handled, so tests read what the game asked for;
//   - inbound, the layer answers later, never inside Call: each answer is one message string that
//     goes through the engine's main-thread queue (Engine::Post) to the receiver the game installed,
//     one message per queued callback, in the order sent;
//   - slow work (HTTP, file writes) runs off the frame thread and comes back through the same queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// A Java-style argument: a null string, int, float, boolean or string.
using NativeArg = std::variant<std::nullptr_t, int, float, bool, std::string>;

struct NativeCall {
    std::string method;
    std::vector<NativeArg> args;

    // The argument's text ("" for a null string or another type): most tests only compare strings.
    std::string Str(size_t i) const;
    bool IsNull(size_t i) const { return i < args.size() && std::holds_alternative<std::nullptr_t>(args[i]); }
};

class NativeLayer {
  public:
    virtual ~NativeLayer() = default;
    // One static method of the helper. Answers only for the few methods that return a string
    // (identity, encode/decode); an unknown method is recorded and answers nothing.
    virtual std::optional<std::string> Call(const std::string& method,
                                            const std::vector<NativeArg>& args) = 0;
    // Everything called so far, oldest first.
    virtual std::vector<NativeCall> Calls() const = 0;
    virtual void ClearCalls() = 0;
    // Waits until what was handed to background work (files, HTTP) has been written or sent.
    virtual void Flush() {}
};

// The installed layer; a recording layer that answers nothing until the desktop one is installed.
NativeLayer& GetNativeLayer();
void SetNativeLayer(std::shared_ptr<NativeLayer> layer);  // null restores the silent recording layer

// Where inbound messages go: (scene object name, method name, message). Installed by the game's bridge.
using NativeMessageReceiver =
    std::function<void(const std::string& object, const std::string& method, const std::string& message)>;
void SetNativeMessageReceiver(NativeMessageReceiver receiver);
// Queues one message for the receiver on a later frame (thread-safe). Dropped when no engine runs.
void SendNativeMessage(std::string object, std::string method, std::string message);

}  // namespace platform
