/*
 * Moves chosen rectangles into side columns when the screen is landscape and puts them back in
 * portrait. Awake() turns the JSON entries into Place records and rejects malformed ones with a
 * TemplateError. Fit() then does the moving, first from Start() and again from LateUpdate()
 * whenever the screen epoch differs from the one last fitted.
 */
#include "ui/LandscapeLayout.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "ui/CameraHelper.h"

BP_REGISTER_COMPONENT(LandscapeLayout, engine::Component) {
    t.Field("inner", &LandscapeLayout::inner);
    t.Field("places", &LandscapeLayout::places);
}

namespace {
engine::Vector2 ReadVector2(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        throw engine::TemplateError(where + ": expected [x, y]");
    return {j[0].get<float>(), j[1].get<float>()};
}
}  // namespace

void LandscapeLayout::Awake() {
    const std::string where = gameObject()->name + ": LandscapeLayout";
    if (!places.is_array()) throw engine::TemplateError(where + ": places must be an array");
    for (const Json& p : places) {
        if (!p.is_object() || !p.contains("path") || !p["path"].is_string())
            throw engine::TemplateError(where + ": every place needs a path");
        Place place;
        const std::string path = p["path"].get<std::string>();
        place.target = BindObject(path);
        if (p.contains("side")) {
            // A side that is not a string becomes empty text and so fails the same check as a
            // misspelt one.
            const std::string side = p["side"].is_string() ? p["side"].get<std::string>() : "";
            if (side != "left" && side != "right")
                throw engine::TemplateError(where + ": side of " + path + " must be left or right");
            place.side = side == "left" ? -1 : 1;
        }
        // Without "pos" the target sits at zero: the column's middle if it has a side, otherwise
        // its anchor.
        place.pos = p.contains("pos") ? ReadVector2(p["pos"], where + " " + path) : engine::Vector2{};
        if (p.contains("scale")) place.scale = p["scale"].get<float>();
        if (p.contains("size")) place.size = ReadVector2(p["size"], where + " " + path);
        places_.push_back(std::move(place));
    }
}

void LandscapeLayout::Start() {
    Fit();
}

void LandscapeLayout::LateUpdate() {
    if (fittedFor_ != engine::Screen::epoch()) Fit();
}

float LandscapeLayout::ColumnCenter(float inner, bool left) {
    const float half = engine::Screen::view().width / 2;
    // Halfway between inner and the view's edge. A view 1600 wide with inner 345 gives 345 + (800
    // - 345) / 2 = 572.5, negated for the left.
    const float c = inner + (half - inner) / 2;
    return left ? -c : c;
}

void LandscapeLayout::Fit() {
    fittedFor_ = engine::Screen::epoch();
    CameraHelper::ClassifyScreen();
    const bool landscape = CameraHelper::IsLandscape;
    // Portrait values are recorded on entering landscape only. Recording them on a resize within
    // landscape would save the moved places as the originals.
    if (landscape && !landscape_) {
        for (Place& p : places_) {
            if (!p.target) continue;
            engine::RectTransform* rt = p.target->transform();
            p.portraitScale = rt->localScale();
            p.portraitPos = rt->anchoredPosition();
            p.portraitSize = rt->sizeDelta();
        }
    }
    if (!landscape) {
        // A view that has not been in landscape has nothing recorded, so there is nothing to put
        // back.
        if (landscape_)
            for (Place& p : places_) {
                if (!p.target) continue;
                engine::RectTransform* rt = p.target->transform();
                rt->SetLocalScale(p.portraitScale);
                rt->SetAnchoredPosition(p.portraitPos);
                rt->SetSizeDelta(p.portraitSize);
            }
        landscape_ = false;
        return;
    }
    landscape_ = true;
    for (Place& p : places_) {
        if (!p.target) continue;
        engine::RectTransform* rt = p.target->transform();
        const float x = p.side == 0 ? p.pos.x : ColumnCenter(inner, p.side < 0) + p.pos.x;
        rt->SetAnchoredPosition({x, p.pos.y});
        // Scale and size are set outright, not multiplied, so fitting again after each resize does
        // not build up. Depth scale stays as recorded.
        if (p.scale) rt->SetLocalScale({*p.scale, *p.scale, p.portraitScale.z});
        if (p.size) rt->SetSizeDelta(*p.size);
    }
}
