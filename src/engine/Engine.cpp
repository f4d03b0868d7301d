/*
 * Drives the game frame by frame and holds the lists each phase works through. A component passes
 * from the start queue onto the update lists, and an untracked one leaves a null hole there until
 * the next frame squeezes it out. Callbacks and destructions wait in queues of their own for the
 * end of the frame. Hooks may change these lists while they are walked, so the loops go by index,
 * over weak references or over a copy. Exceptions from hooks meet in HandleException, which logs
 * or rethrows. The Application functions at the end handle fullscreen and web pages, with hooks
 * kept per process rather than per engine.
 */
#include "engine/Engine.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "engine/Backend.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/audio/Audio.h"
#include "engine/render/DrawList.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTree.h"

// Declared at global scope to name the C library's variable; it hands our environment to the
// spawned browser launcher.
extern char** environ;

namespace engine {

Engine::Engine(std::unique_ptr<Backend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<HeadlessBackend>()),
      scenes_(std::make_unique<SceneManager>()),
      input_(std::make_unique<Input>()),
      eventSystem_(std::make_unique<EventSystem>()),
      tweens_(std::make_unique<TweenManager>()),
      animators_(std::make_unique<AnimatorSystem>()),
      audio_(std::make_unique<AudioSystem>()) {
    // A throw here leaves current_ on the engine already running, because the destructor of a
    // half-built object does not run.
    if (current_) throw std::logic_error("only one Engine may run at a time");
    current_ = this;
    static uint64_t engines = 0;
    // Serials begin at 1, which leaves 0 free to mean "no engine", as BackgroundWork uses it.
    serial_ = ++engines;
    // Comes after current_ is set, so a back end can already reach the engine through Get() while
    // attaching.
    backend_->Attach(*this);
    audio_->SetDevice(backend_->audioDevice());
}

Engine::~Engine() {
    // current_ stays set during this teardown, so OnDestroy hooks can still use Engine::Get(). An
    // exception must not leave a destructor, hence the log.
    try {
        tweens_->Clear();
        scenes_->DestroyAllNow();
    } catch (const std::exception& e) {
        Debug::LogError("engine shutdown: {}", e.what());
    }
    // What outlives the engine (kept outside any scene) must not point into its lists.
    for (Component* c : updates_)
        if (c) c->life().updateSlot = -1;
    for (Component* c : lateUpdates_)
        if (c) c->life().lateUpdateSlot = -1;
    current_ = nullptr;
}

Engine& Engine::Get() {
    if (!current_) throw std::logic_error("no Engine is running");
    return *current_;
}

void Engine::HandleException(const char* where, const std::exception& e) {
    // A bare throw passes on the exception being handled, with its real type. Call this from
    // inside a catch block; elsewhere the throw would end the process.
    if (rethrowExceptions) throw;
    Debug::LogError("{}: {}", where, e.what());
}

void Engine::QueueStart(Component* c) {
    pendingStart_.emplace_back(c);
}

namespace {
void Add(std::vector<Component*>& list, int& slot, Component* c) {
    // A slot of 0 or more means the component is already listed, which makes Track idempotent.
    if (slot >= 0) return;
    slot = static_cast<int>(list.size());
    list.push_back(c);
}
void Remove(std::vector<Component*>& list, int& slot, size_t& holes, const Component* c) {
    if (slot < 0) return;
    // Only its own place: a component may outlive the engine whose list it was on.
    const auto at = static_cast<size_t>(slot);
    // The slot is a reference into the component's own state, so it is cleared even when the list
    // check below fails.
    slot = -1;
    if (at >= list.size() || list[at] != c) return;
    list[at] = nullptr;
    ++holes;
}
// Keeps the order; renumbers the slots.
void Squeeze(std::vector<Component*>& list, size_t& holes, int Component::LifeState::*slot) {
    if (holes == 0) return;
    // Moves live entries forward over the holes: [a, null, b] becomes [a, b], and b's slot goes
    // from 2 to 1.
    size_t out = 0;
    for (Component* c : list) {
        if (!c) continue;
        c->life().*slot = static_cast<int>(out);
        list[out++] = c;
    }
    list.resize(out);
    holes = 0;
}
}  // namespace

void Engine::Track(Component* c) {
    auto& life = c->life();
    // The flag becomes true once the base Update has run, so a component without an override is
    // listed at first, called once and then kept off.
    if (!life.baseUpdate) Add(updates_, life.updateSlot, c);
    if (!life.baseLateUpdate) Add(lateUpdates_, life.lateUpdateSlot, c);
}

void Engine::Untrack(Component* c) {
    auto& life = c->life();
    Remove(updates_, life.updateSlot, updateHoles_, c);
    Remove(lateUpdates_, life.lateUpdateSlot, lateUpdateHoles_, c);
}

void Engine::QueueDestroy(Object* o) {
    pendingDestroy_.emplace_back(o);
}

void Engine::Post(std::function<void()> fn) {
    PostAfterFrames(1, std::move(fn));
}

// Fewer than one frame counts as one, so a callback that posts another never extends the phase it
// runs in. In frame 10, `frames` 3 is due in frame 13, and 0 in frame 11.
void Engine::PostAfterFrames(int frames, std::function<void()> fn) {
    std::lock_guard lock(queueMutex_);
    // Due in the queued phase of frame (current + frames), whether or not a frame is running now.
    queue_.push_back({clock_.frameCount + std::max(1, frames), std::move(fn)});
}

void Engine::Frame(float realDelta) {
    if (realDelta < 0) realDelta = 0;
    inFrame_ = true;
    // Clears the flag on every way out, including an exception that HandleException rethrows.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{inFrame_};

    // The cap applies before the time scale and to game time alone. A 2 s stall at scale 0.5 gives
    // deltaTime of about 0.167 (1/3 x 0.5), while unscaledDeltaTime stays 2.
    float step = std::min(realDelta, clock_.maximumDeltaTime);
    clock_.unscaledDeltaTime = realDelta;
    clock_.deltaTime = step * clock_.timeScale;
    clock_.time += clock_.deltaTime;
    clock_.unscaledTime += realDelta;
    // Counted before the phases run, so work posted during this frame is due in the next one at
    // the earliest.
    ++clock_.frameCount;

    backend_->PollEvents(*input_);
    eventSystem_->Process(*input_);
    RunStarts();
    RunUpdates();
    try {
        tweens_->Update(clock_.deltaTime, clock_.unscaledDeltaTime);
        animators_->Update(clock_.deltaTime, clock_.unscaledDeltaTime);
    } catch (const std::exception& e) {
        HandleException("tweens", e);
    }
    RunQueued();
    RunDestroys();
    // Comes after destruction, so what was destroyed this frame is not drawn. A back end that
    // shows nothing spares the cost of the list.
    if (backend_->WantsDrawList()) {
        DrawList list;
        BuildDrawList(list);
        backend_->Present(list);
    }
}

void Engine::Run() {
    while (!quitRequested_)
        Frame(backend_->NextFrameDelta(targetFrameRate));
}

void Engine::RunStarts() {
    // Starts may enable further components; those start in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c || c->life().started || !c->isActiveAndEnabled()) continue;
        // Set before the call, so a Start that throws is not tried again and a second queue entry
        // for the same component is skipped.
        c->life().started = true;
        // On the lists before Start runs: disabling or destroying itself there takes it off again.
        if (c->life().enableCalled) Track(c);
        try {
            c->Start();
        } catch (const std::exception& e) {
            HandleException("Start", e);
        }
    }
    // Keep those not yet started (inactive now); they start once active again.
    std::erase_if(pendingStart_, [](const Ref<Component>& r) {
        Component* c = r.get();
        // An entry stays only while its component exists, has not started, and has had OnEnable
        // without OnDisable since.
        return !c || c->life().started || !c->life().enableCalled;
    });
}

namespace {
// Active and enabled, started or not: application pause and quit reach every live component.
void CollectActive(GameObject* g, std::vector<Component*>& out) {
    // An inactive object makes its whole subtree inactive, so the walk need not go deeper.
    if (!g->activeInHierarchy()) return;
    for (auto& c : g->components())
        if (c->enabled() && c->life().awoken) out.push_back(c.get());
    for (auto& ch : g->children())
        CollectActive(ch.get(), out);
}
}  // namespace

void Engine::RunUpdates() {
    // Squeezing moves entries and must happen before the walks; during them, removal only writes
    // null and additions go to the end, so indices hold.
    Squeeze(updates_, updateHoles_, &Component::LifeState::updateSlot);
    Squeeze(lateUpdates_, lateUpdateHoles_, &Component::LifeState::lateUpdateSlot);
    // What was tracked when the phase began: a component enabled or created meanwhile waits for
    // the next frame, one untracked meanwhile leaves a hole and is skipped.
    const size_t updates = updates_.size();
    // Taken before the first Update, so a component tracked during the Update pass gets no
    // LateUpdate this frame either.
    const size_t lateUpdates = lateUpdates_.size();
    for (size_t i = 0; i < updates; ++i) {
        Component* c = updates_[i];
        if (!c || !c->isActiveAndEnabled()) continue;
        try {
            c->Update();
        } catch (const std::exception& e) {
            HandleException("Update", e);
        }
        // Still in its place (not destroyed by its own Update) and without an Update of its own.
        if (updates_[i] == c && c->life().baseUpdate) Remove(updates_, c->life().updateSlot, updateHoles_, c);
    }
    for (size_t i = 0; i < lateUpdates; ++i) {
        Component* c = lateUpdates_[i];
        if (!c || !c->isActiveAndEnabled()) continue;
        try {
            c->LateUpdate();
        } catch (const std::exception& e) {
            HandleException("LateUpdate", e);
        }
        if (lateUpdates_[i] == c && c->life().baseLateUpdate)
            Remove(lateUpdates_, c->life().lateUpdateSlot, lateUpdateHoles_, c);
    }
}

int Engine::AddPoller(std::function<void()> poll) {
    // Ids start at 1, because 0 marks a removed poller.
    pollers_.emplace_back(++nextPoller_, std::move(poll));
    return nextPoller_;
}

void Engine::RemovePoller(int id) {
    // While walked, the poller is only marked (it may be the one running); it goes after the walk.
    for (auto& p : pollers_)
        if (p.first == id) p.first = 0;
    if (!walkingPollers_) std::erase_if(pollers_, [](const auto& p) { return p.first == 0; });
}

void Engine::RunQueued() {
    walkingPollers_ = true;
    // The size is read again each round, so a poller added by another poller already runs in this
    // phase.
    for (size_t i = 0; i < pollers_.size(); ++i) {
        if (pollers_[i].first == 0) continue;
        try {
            pollers_[i].second();
        } catch (const std::exception& e) {
            walkingPollers_ = false;
            HandleException("poller", e);
        }
    }
    walkingPollers_ = false;
    std::erase_if(pollers_, [](const auto& p) { return p.first == 0; });
    std::vector<Delayed> due;
    {
        // Held only while due entries are moved out. Callbacks run unlocked, since one that posts
        // again would otherwise block on this mutex.
        std::lock_guard lock(queueMutex_);
        // Stable, so callbacks keep their posting order. In frame 12, entries due at 12, 14 and 11
        // split into 12, 11 to run now and 14 to keep.
        auto it = std::stable_partition(queue_.begin(), queue_.end(),
                                        [&](const Delayed& d) { return d.frame <= clock_.frameCount; });
        due.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(it));
        queue_.erase(queue_.begin(), it);
    }
    for (auto& d : due) {
        try {
            d.fn();
        } catch (const std::exception& e) {
            HandleException("queued callback", e);
        }
    }
}

void Engine::RunDestroys() {
    // Destroy handlers may destroy more; those go in this frame too.
    for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
        // An object may be gone before its turn comes, so the reference is checked first.
        Object* o = pendingDestroy_[i].get();
        if (o) DestroyImmediate(o);
    }
    pendingDestroy_.clear();
}

template <class Fn>
void Engine::ForEachActiveComponent(const char* where, Fn&& fn) {
    std::vector<Component*> all;
    for (auto& r : scenes_->roots())
        CollectActive(r.get(), all);
    // References are taken before any handler runs, so a component destroyed by an earlier handler
    // is skipped. One merely disabled by it is still called.
    std::vector<Ref<Component>> refs(all.begin(), all.end());
    for (auto& r : refs) {
        if (Component* c = r.get()) {
            try {
                fn(*c);
            } catch (const std::exception& e) {
                HandleException(where, e);
            }
        }
    }
}

void Engine::NotifyApplicationPause(bool paused) {
    ForEachActiveComponent("OnApplicationPause", [paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::NotifyApplicationQuit() {
    ForEachActiveComponent("OnApplicationQuit", [](Component& c) { c.OnApplicationQuit(); });
}

void Engine::BuildDrawList(DrawList& out) {
    for (Canvas* canvas : UiTree::CanvasesInDrawOrder()) {
        UiTree::Walk(
            canvas->gameObject(), MakeVisit(canvas),
            [&](GameObject* g, const UiVisit& v) {
                // Skips this object's own graphics; the callback returns nothing, so it cannot
                // stop the walk.
                if (v.alpha <= 0) return;
                for (auto& c : g->components()) {
                    // The kind bit stands in for a dynamic_cast. The static_cast below relies on
                    // nothing but Graphic classes setting it.
                    if ((c->kind() & Component::kGraphic) && c->enabled())
                        static_cast<Graphic*>(c.get())->Emit(out, v.alpha);
                }
            },
            [&](const Rect& clip) {
                DrawCommand cmd;
                cmd.kind = DrawCommand::Kind::PushClip;
                cmd.clip = clip;
                out.commands.push_back(cmd);
            },
            [&] {
                DrawCommand cmd;
                cmd.kind = DrawCommand::Kind::PopClip;
                out.commands.push_back(cmd);
            });
    }
}

// --- Application ---

namespace {
std::function<bool(const std::string&)>& UrlOpener() {
    // Starts empty, which means OpenURL launches xdg-open itself.
    static std::function<bool(const std::string&)> opener;
    return opener;
}
}  // namespace

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) {
    UrlOpener() = std::move(opener);
}

namespace {
std::function<void(bool)>& FullscreenListener() {
    static std::function<void(bool)> listener;
    return listener;
}
}  // namespace

void Application::SetFullscreen(bool on) {
    // Throws when no engine runs, unlike IsFullscreen, which then answers false.
    Backend& b = Engine::Get().backend();
    if (b.IsFullscreen() == on) return;
    b.SetFullscreen(on);
    // Passes on what the back end reports after the call, which need not be what was asked for.
    if (auto& listener = FullscreenListener()) listener(b.IsFullscreen());
}

bool Application::IsFullscreen() {
    Engine* e = Engine::Current();
    return e && e->backend().IsFullscreen();
}

void Application::SetFullscreenListener(std::function<void(bool)> listener) {
    FullscreenListener() = std::move(listener);
}

bool Application::OpenURL(const std::string& url) {
    bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web || url.find_first_of(" \t\r\n") != std::string::npos) {
        Debug::LogError("OpenURL: refusing \"{}\" (only http and https pages open)", url);
        return false;
    }
    // The checks above come first, so a replacement opener also receives only accepted addresses.
    if (auto& opener = UrlOpener()) return opener(url);
    // No shell: the address is one argument of xdg-open and cannot become a command.
    pid_t pid = 0;
    // argv takes non-const pointers, so the program name needs a writable buffer that lives
    // through the call.
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    // Returns the error number itself instead of setting errno, hence strerror(rc) below.
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Debug::LogError("OpenURL: cannot start xdg-open: {}", std::strerror(rc));
        return false;
    }
    // Reap it in the background so that it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        // Blocks until the launcher exits, which is why it has its own thread; pid is captured by
        // value because OpenURL returns first.
        waitpid(pid, &status, 0);
    }).detach();
    // Means the launcher was started, not that a page opened.
    return true;
}

}  // namespace engine
