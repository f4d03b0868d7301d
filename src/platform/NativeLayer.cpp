#include "platform/NativeLayer.h"
#include "engine/ProcessState.h"

#include <deque>
#include <mutex>
#include <utility>

#include "engine/Engine.h"

namespace platform {
namespace {
// Before the desktop layer is installed (and in tests that install none) calls are only recorded:
// nothing answers, as on a phone whose native layer is missing.
class SilentLayer : public NativeLayer {
  public:
    std::optional<std::string> Call(const std::string& method, const std::vector<NativeArg>& args) override {
        std::lock_guard lock(mutex_);
        calls_.push_back({method, args});
        if (calls_.size() > kKept) calls_.pop_front();
        return std::nullopt;
    }
    std::vector<NativeCall> Calls() const override {
        std::lock_guard lock(mutex_);
        return {calls_.begin(), calls_.end()};
    }
    void ClearCalls() override {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

  private:
    static constexpr size_t kKept = 10000;  // the latest calls; a long session must not grow it forever
    mutable std::mutex mutex_;
    std::deque<NativeCall> calls_;
};

std::shared_ptr<NativeLayer>& Installed() {
    static std::shared_ptr<NativeLayer> layer = std::make_shared<SilentLayer>();
    // A fresh silent layer each time: the old one's record of calls must not carry over.
    static const auto joined = engine::ProcessState::Join([] { layer = std::make_shared<SilentLayer>(); },
                                                          engine::StateKind::Injected);
    (void)joined;
    return layer;
}

NativeMessageReceiver& Receiver() {
    static engine::ProcessWide<NativeMessageReceiver> receiver;
    return receiver;
}
}  // namespace

std::string NativeCall::Str(size_t i) const {
    if (i >= args.size()) return "";
    if (const auto* s = std::get_if<std::string>(&args[i])) return *s;
    return "";
}

NativeLayer& GetNativeLayer() {
    return *Installed();
}

void SetNativeLayer(std::shared_ptr<NativeLayer> layer) {
    Installed() = layer ? std::move(layer) : std::make_shared<SilentLayer>();
}

void SetNativeMessageReceiver(NativeMessageReceiver receiver) {
    Receiver() = std::move(receiver);
}

void SendNativeMessage(std::string object, std::string method, std::string message) {
    engine::Engine* e = engine::Engine::Current();
    if (!e) return;
    e->Post([object = std::move(object), method = std::move(method), message = std::move(message)] {
        if (Receiver()) Receiver()(object, method, message);
    });
}

}  // namespace platform
