/*
 * Registers the UI components' properties and holds the code that draws them, sizes canvases and
 * keeps hit tests current. Emit turns an image or text into draw commands, scaling its colours by
 * the opacity handed down from the canvas groups. Setters that change what can be hit touch the
 * transform structure, which makes each GraphicRaycaster gather its targets again at its next
 * query. Plain members are registered as fields, and those that need clamping or that notification
 * go through their setters.
 */
#include "engine/ui/Graphic.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

BP_REGISTER_COMPONENT(Graphic, Component) {
    t.Property("color", &Graphic::color, &Graphic::SetColor);
    t.Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget);
}
BP_REGISTER_COMPONENT(RaycastArea, Graphic) {}

// The registered name of the type member is "imageType", and fillAmount goes through its setter,
// which clamps to 0..1. The material has no entry here.
BP_REGISTER_COMPONENT(Image, Graphic) {
    t.Field("sprite", &Image::sprite);
    t.Field("imageType", &Image::type);
    t.Field("fillMethod", &Image::fillMethod);
    t.Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("cornerRadius", &Image::cornerRadius);
    t.Field("outlineWidth", &Image::outlineWidth);
    t.Field("outlineColor", &Image::outlineColor);
    t.Field("shade", &Image::shade);
}

BP_REGISTER_COMPONENT(Text, Graphic) {
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("bold", &Text::bold);
}

BP_REGISTER_COMPONENT(Canvas, Component) {
    t.Field("sortingOrder", &Canvas::sortingOrder);
}

BP_REGISTER_COMPONENT(CanvasGroup, Component) {
    t.Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Property("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::SetBlocksRaycasts);
    t.Property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, &CanvasGroup::SetIgnoreParentGroups);
}

BP_REGISTER_COMPONENT(RectMask2D, Component) {}

// Hit rules feed the raycasters' caches, which follow the transform epoch.
void Graphic::SetRaycastTarget(bool on) {
    // An unchanged value returns early, so code that sets it every frame does not force the
    // raycasters to rebuild their lists.
    if (raycastTarget_ == on) return;
    raycastTarget_ = on;
    RectTransform::TouchStructure();
}

void CanvasGroup::SetBlocksRaycasts(bool on) {
    if (blocksRaycasts_ == on) return;
    blocksRaycasts_ = on;
    RectTransform::TouchStructure();
}

// This flag decides whether a blocking setting from above reaches the subtree, so changing it can
// add or remove targets far below this object.
void CanvasGroup::SetIgnoreParentGroups(bool on) {
    if (ignoreParentGroups_ == on) return;
    ignoreParentGroups_ = on;
    RectTransform::TouchStructure();
}

bool Graphic::HitTest(Vector2 world) const {
    return transform()->ContainsWorldPoint(world);
}

void Image::Emit(DrawList& out, float alpha) const {
    DrawCommand cmd;
    cmd.kind = sprite.empty() ? DrawCommand::Kind::Shape : DrawCommand::Kind::Sprite;
    cmd.transform = transform()->localToWorld();
    cmd.rect = transform()->rect();
    // Opacities multiply: a colour alpha of 0.8 under groups whose product is 0.5 draws at 0.4.
    // The outline is scaled the same way.
    cmd.color = color().WithAlpha(color().a * alpha);
    cmd.cornerRadius = cornerRadius;
    cmd.outlineWidth = outlineWidth;
    cmd.outlineColor = outlineColor.WithAlpha(outlineColor.a * alpha);
    cmd.shade = shade;
    cmd.sprite = sprite;
    if (type == Type::Filled) {
        cmd.fillMethod = fillMethod;
        cmd.fillAmount = fillAmount_;
        cmd.fillOrigin = fillOrigin;
        cmd.fillClockwise = fillClockwise;
        // An empty fill draws nothing at all: the outline and the material's effect are skipped
        // too.
        if (fillAmount_ <= 0) return;
    }
    // Either colour is enough. With a fully transparent fill, the default outline alpha of 0.35
    // still gets the command emitted, until the group alpha reaches 0.
    const bool visible = cmd.color.a > 0 || cmd.outlineColor.a > 0;
    // No material, or a shader name that is not found, gives null and the image is drawn plain.
    const ShaderProgram* program = material ? Shader::Find(material->shader()) : nullptr;
    if (!program) {
        if (visible) out.commands.push_back(std::move(cmd));
        return;
    }
    // Copied rather than moved, because the shader program reads the command next. The program
    // runs even when the image itself is invisible, and its commands follow the image's so that
    // they land on top.
    if (visible) out.commands.push_back(cmd);
    (*program)(*material, cmd, alpha, out);
}

void Text::Emit(DrawList& out, float alpha) const {
    if (text.empty()) return;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Text;
    cmd.transform = transform()->localToWorld();
    cmd.rect = transform()->rect();
    cmd.color = color().WithAlpha(color().a * alpha);
    // Checked before the string is copied, so faded-out text costs little.
    if (cmd.color.a <= 0) return;
    cmd.text = text;
    cmd.fontSize = fontSize;
    cmd.alignment = alignment;
    cmd.bold = bold;
    out.commands.push_back(std::move(cmd));
}

void Canvas::Awake() {
    FitToView();
}

void Canvas::FitToView() {
    // A root canvas covers what the output shows, as a screen-space overlay does: the design
    // screen sits in it where it always does, and stretched children reach the output's edges.
    if (gameObject()->parent()) return;
    // With the anchors at one point, the size delta is the full size, and a centred pivot makes
    // the anchored position the rectangle's middle. A view 1200 wide and 800 high therefore gives
    // a size delta of (1200, 800).
    const Rect v = Screen::view();
    auto* rt = transform();
    rt->SetAnchors({0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({v.width, v.height});
    rt->SetAnchoredPosition(v.center());
    rt->SetLocalScale(Vector3::one());
}

}  // namespace engine
