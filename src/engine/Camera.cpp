/*
 * Maps view coordinates to world and design space and keeps the list of enabled cameras on the
 * engine's screen. OnEnable appends and OnDisable erases, so the back of that list is the main
 * camera. Changing the main camera's size or centre refreshes the screen's view.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/TypeRegistry.h"

namespace engine {

BP_REGISTER_COMPONENT(Camera, Component) {
    t.Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize);
    t.Property("center", &Camera::center, &Camera::SetCenter);
}

void Camera::SetOrthographicSize(float halfHeight) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(halfHeight > 0)) throw std::invalid_argument("orthographicSize must be above 0");
    orthographicSize_ = halfHeight;
    // Other cameras just store the value; OnEnable refreshes the view when they come on.
    if (life().enableCalled && main() == this) Screen::RefreshView();
}

void Camera::SetCenter(Vector2 world) {
    center_ = world;
    if (life().enableCalled && main() == this) Screen::RefreshView();
}

float Camera::aspect() const {
    return static_cast<float>(Screen::aspect());
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    const float h = 2 * orthographicSize_, w = h * aspect();
    // With the default size and a 9:16 output, (1, 1) gives (3.6 + 3.6, 6.4 + 6.4) = (7.2, 12.8).
    return {center_.x + (v.x - 0.5f) * w, center_.y + (v.y - 0.5f) * h, v.z};
}

Rect Camera::designView() const {
    const float h = 2 * orthographicSize_ * kDesignUnitsPerWorldUnit, w = h * aspect();
    const Vector2 c{center_.x * kDesignUnitsPerWorldUnit, center_.y * kDesignUnitsPerWorldUnit};
    return {c.x - w / 2, c.y - h / 2, w, h};
}

Camera* Camera::main() {
    Engine* e = Engine::Current();
    if (!e || e->screen().cameras.empty()) return nullptr;
    return e->screen().cameras.back();
}

void Camera::OnEnable() {
    auto& cams = Engine::Get().screen().cameras;
    if (std::find(cams.begin(), cams.end(), this) == cams.end()) cams.push_back(this);
    Screen::RefreshView();
}

void Camera::OnDisable() {
    Engine* e = Engine::Current();
    // A component may outlive the engine, and then there is no list to leave.
    if (!e) return;
    auto& cams = e->screen().cameras;
    cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
    Screen::RefreshView();
}

}  // namespace engine
