/*
 * Turns queued input into calls on UI components, one event at a time in queue order. A pointer
 * event is raycast over the canvases, and its handler is looked up from the topmost hit through
 * its ancestors; keys and text go to the selected object instead. Each held pointer has an entry
 * in pointers_ from Down to Up, which remembers who took the press and who takes the drag.
 * Handlers may change that map or the selection while they run, so entries are looked up again or
 * copied around the calls.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UiTree.h"

namespace engine {

namespace {
// Calls `fn` on the handler of type H on `g` (found upwards), catching what a game handler throws
// unless the engine is asked to pass it on.
template <class H, class Fn>
GameObject* Execute(GameObject* g, Fn&& fn) {
    H* handler = nullptr;
    // A null object or a chain without an active, enabled H leaves handler null, so callers may
    // pass a missed hit straight in.
    GameObject* target = EventSystem::FindHandler<H>(g, &handler);
    if (!handler) return nullptr;
    try {
        fn(*handler);
    } catch (const std::exception& e) {
        Engine::Get().HandleException("pointer event", e);
    }
    // Returned even when the handler threw and the exception was swallowed, so Down still records
    // that object as the one pressed.
    return target;
}
}  // namespace

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) const {
    std::vector<RaycastResult> results;
    auto canvases = UiTree::CanvasesInDrawOrder();
    // Canvases come in draw order, so walking them backwards puts the topmost canvas first. Each
    // raycaster appends its own hits front to back, which makes results.front() the topmost hit
    // overall.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (auto* rc = (*it)->GetComponent<GraphicRaycaster>(); rc && rc->enabled())
            rc->Raycast(screenPosition, results);
    }
    return results;
}

void EventSystem::SetSelected(GameObject* g) {
    if (selected_.get() == g) return;
    if (GameObject* old = selected_.get()) {
        // Cleared before the call, so OnDeselect sees no selection and a nested
        // SetSelected(nullptr) returns at once instead of deselecting twice.
        selected_.reset();
        Execute<ISelectHandler>(old, [](ISelectHandler& h) { h.OnDeselect(); });
    }
    // Stored before OnSelect runs, so the handler already finds itself selected.
    selected_ = g;
    if (g) Execute<ISelectHandler>(g, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Process(Input& input) {
    input.BeginFrame();
    // Handlers may queue more input (tests do); take only what is there now.
    auto events = std::move(input.queue());
    // A moved-from container has no guaranteed content; clearing it makes sure that what handlers
    // queue from here on starts from empty and waits for the next Process.
    input.queue().clear();
    for (auto& e : events) {
        switch (e.type) {
            case InputEvent::Type::PointerDown:
                Down(e.pointerId, e.position);
                break;
            case InputEvent::Type::PointerMove:
                Move(e.pointerId, e.position);
                break;
            case InputEvent::Type::PointerUp:
                Up(e.pointerId, e.position);
                break;
            case InputEvent::Type::Scroll: {
                auto hits = RaycastAll(e.position);
                // Scrolling needs no press, so it uses a throwaway event rather than an entry in
                // pointers_.
                PointerEventData d;
                d.position = e.position;
                if (!hits.empty()) {
                    d.pointerCurrentRaycast = hits.front();
                    Execute<IScrollHandler>(hits.front().gameObject,
                                            [&](IScrollHandler& h) { h.OnScroll(d, e.scroll); });
                }
                break;
            }
            case InputEvent::Type::KeyDown:
                // The window's own keys, in every scene and over every field.
                if (e.key == Key::F11 || (e.key == Key::Enter && e.alt)) {
                    // Leaving here keeps the key press from both the input state and the focused
                    // object.
                    Application::ToggleFullscreen();
                    break;
                }
                input.NoteKey(e.key, true);
                if (GameObject* s = selected_.get())
                    Execute<ISelectHandler>(s, [&](ISelectHandler& h) { h.OnKey(static_cast<int>(e.key)); });
                break;
            case InputEvent::Type::KeyUp:
                input.NoteKey(e.key, false);
                break;
            case InputEvent::Type::PadDown:
            case InputEvent::Type::PadUp:
                input.NotePad(e.pad, e.type == InputEvent::Type::PadDown);
                break;
            case InputEvent::Type::Text:
                if (GameObject* s = selected_.get())
                    Execute<ISelectHandler>(s, [&](ISelectHandler& h) { h.OnTextInput(e.text); });
                break;
            case InputEvent::Type::Quit:
                Engine::Get().RequestQuit();
                break;
        }
    }
}

// Starts a press: finds the hit, drops focus if needed, calls the down handler, then records who
// gets the later up, click and drag calls.
void EventSystem::Down(int id, Vector2 pos) {
    if (pointers_.count(id)) Up(id, pos);  // a lost release; finish the old press first
    PointerEventData& d = pointers_[id];
    d = PointerEventData{};
    d.pointerId = id;
    d.position = pos;
    d.pressPosition = pos;
    d.eligibleForClick = true;
    auto hits = RaycastAll(pos);
    GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject;
    if (!hits.empty()) {
        d.pointerPressRaycast = hits.front();
        d.pointerCurrentRaycast = hits.front();
    }
    d.pointerEnter = hit;
    d.rawPointerPress = hit;
    // Focus follows the press: a click on anything but the focused field ends its edit.
    GameObject* selectable = FindHandler<ISelectHandler>(hit);
    // Only removes focus; taking it is left to handlers. Pressing a child of the focused object
    // keeps the focus, since the handler is searched upwards, while pressing empty space gives
    // null and ends it.
    if (selected_.get() && selected_.get() != selectable) SetSelected(nullptr);
    GameObject* press =
        Execute<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // With no down handler, the click handler becomes the pressed object, so it can still be
    // clicked. When a child does take the down, it is the pressed object, and a click handler on
    // its parent gets no click.
    if (!press) press = FindHandler<IPointerClickHandler>(hit);
    // The handler may have pressed again or released through nested input; look the entry up anew.
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    it->second.pointerPress = press;
    // Searched from the hit independently of the press, so a button inside a list can hold the
    // press while the list holds the drag.
    it->second.pointerDrag = FindHandler<IDragHandler>(hit);
}

void EventSystem::Move(int id, Vector2 pos) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;  // hovering without a press
    PointerEventData& d = it->second;
    d.delta = pos - d.position;
    d.position = pos;
    // An event without movement starts no drag and sends no OnDrag.
    if (d.delta.x == 0 && d.delta.y == 0) return;
    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    if (!d.dragging) {
        d.dragging = true;
        // A drag taken by another object (a list under a button) ends the press: no click.
        if (d.pointerPress.get() != drag) {
            // The pressed object gets its up now, while the pointer is still held. Resetting
            // pointerPress afterwards keeps Up from sending a second one.
            if (GameObject* press = d.pointerPress.get())
                Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            d.pointerPress.reset();
        }
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    }
    // The begin handler may have ended this pointer or cleared its drag object, so both are
    // checked again. Otherwise the same movement goes on to OnDrag, with its full delta.
    it = pointers_.find(id);
    if (it == pointers_.end() || !it->second.pointerDrag) return;
    Execute<IDragHandler>(it->second.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(it->second); });
}

// Ends a press. The calls come in a fixed order: pointer up, then click, then end of drag.
void EventSystem::Up(int id, Vector2 pos) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // Works on a copy with the entry already erased, so a handler that presses the same pointer
    // again gets a new entry that this release does not touch.
    PointerEventData d = it->second;
    pointers_.erase(it);
    d.delta = pos - d.position;
    d.position = pos;
    auto hits = RaycastAll(pos);
    GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject;
    if (!hits.empty()) d.pointerCurrentRaycast = hits.front();
    d.pointerEnter = hit;
    if (GameObject* press = d.pointerPress.get()) {
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
        // The release must lead to the object that was pressed, though not to the same child: down
        // on a button's label and up on its icon still clicks. If one object takes both press and
        // drag, it stays eligible after dragging.
        if (d.eligibleForClick && clickTarget && clickTarget == press) {
            Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
        }
    }
    // Set only once movement began a drag, so a press without movement gets no end call.
    if (d.dragging) {
        if (GameObject* drag = d.pointerDrag.get())
            Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    }
}

}  // namespace engine
