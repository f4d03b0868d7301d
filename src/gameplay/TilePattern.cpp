#include "gameplay/TilePattern.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/render/Material.h"

namespace {

constexpr const char* kPatternProperty = "pattern";

// One mark: a rectangle of the tile's local space around `at`, turned by `degrees`; a corner
// radius of half its side makes a dot, an outline without fill a ring or frame.
struct Mark {
    engine::Vector2 at;
    engine::Vector2 size;
    float degrees = 0;
    float radius = 0;
    bool hollow = false;
};

void Push(const Mark& m, const engine::DrawCommand& base, engine::Color ink, float unit,
          engine::DrawList& out) {
    engine::DrawCommand cmd;
    cmd.kind = engine::DrawCommand::Kind::Shape;
    const engine::Vector2 centre{base.rect.x + base.rect.width / 2, base.rect.y + base.rect.height / 2};
    cmd.transform =
        base.transform *
        engine::Affine2D::TRS({centre.x + m.at.x * unit, centre.y + m.at.y * unit}, m.degrees, {1, 1});
    const float w = m.size.x * unit, h = m.size.y * unit;
    cmd.rect = {-w / 2, -h / 2, w, h};
    cmd.cornerRadius = m.radius * unit;
    if (m.hollow) {
        cmd.color = ink.WithAlpha(0);
        cmd.outlineWidth = 0.09f * unit;
        cmd.outlineColor = ink;
    } else {
        cmd.color = ink;
    }
    out.commands.push_back(std::move(cmd));
}

// Glyph shapes in units of the tile's side: all centred, each unlike the others in outline, so
// they stay apart even where two colours look alike.
void Glyph(int glyph, const engine::DrawCommand& base, engine::Color ink, float unit, engine::DrawList& out) {
    switch (glyph) {
        case 0:  // dot
            Push({{0, 0}, {0.34f, 0.34f}, 0, 0.17f}, base, ink, unit, out);
            break;
        case 1:  // ring
            Push({{0, 0}, {0.44f, 0.44f}, 0, 0.22f, true}, base, ink, unit, out);
            break;
        case 2:  // frame
            Push({{0, 0}, {0.44f, 0.44f}, 0, 0.04f, true}, base, ink, unit, out);
            break;
        case 3:  // diamond
            Push({{0, 0}, {0.3f, 0.3f}, 45, 0.03f}, base, ink, unit, out);
            break;
        case 4:  // plus
            Push({{0, 0}, {0.5f, 0.12f}, 0, 0.03f}, base, ink, unit, out);
            Push({{0, 0}, {0.12f, 0.5f}, 0, 0.03f}, base, ink, unit, out);
            break;
        case 5:  // two bars across
            Push({{0, 0.11f}, {0.5f, 0.1f}, 0, 0.03f}, base, ink, unit, out);
            Push({{0, -0.11f}, {0.5f, 0.1f}, 0, 0.03f}, base, ink, unit, out);
            break;
        case 6:  // two bars upright
            Push({{0.11f, 0}, {0.1f, 0.5f}, 0, 0.03f}, base, ink, unit, out);
            Push({{-0.11f, 0}, {0.1f, 0.5f}, 0, 0.03f}, base, ink, unit, out);
            break;
        case 7:  // four dots
            for (float x : {-0.13f, 0.13f})
                for (float y : {-0.13f, 0.13f})
                    Push({{x, y}, {0.16f, 0.16f}, 0, 0.08f}, base, ink, unit, out);
            break;
        default:
            break;
    }
}

// Diagonal stripes across the whole tile, each as long as its chord of the square.
void Hatch(const engine::DrawCommand& base, engine::Color ink, float unit, engine::DrawList& out) {
    constexpr float kSpacing = 0.25f;  // between stripe centres, along a side
    for (int k = -3; k <= 3; ++k) {
        const float c = static_cast<float>(k) * kSpacing;  // the stripe is x - y = c (sides of 1)
        const float length = std::sqrt(2.0f) * (1.0f - std::abs(c)) - 0.08f;
        if (length <= 0) continue;
        Push({{c / 2, -c / 2}, {length, 0.07f}, 45, 0.03f}, base, ink, unit, out);
    }
}

void Program(const engine::Material& material, const engine::DrawCommand& base, float,
             engine::DrawList& out) {
    TilePattern::Emit(static_cast<int>(std::lround(material.GetFloat(kPatternProperty))), base, out);
}

[[maybe_unused]] const bool kRegistered = [] {
    engine::Shader::Register(TilePattern::kShader, Program);
    return true;
}();

}  // namespace

std::shared_ptr<engine::Material> TilePattern::For(int pattern) {
    static std::array<std::shared_ptr<engine::Material>, kGlyphs + 1> made;
    const size_t slot = pattern == kHatch ? kGlyphs : static_cast<size_t>(pattern);
    if (pattern != kHatch && (pattern < 0 || pattern >= kGlyphs)) return nullptr;
    if (!made[slot]) {
        made[slot] = std::make_shared<engine::Material>(kShader);
        made[slot]->SetFloat(kPatternProperty, static_cast<float>(pattern));
    }
    return made[slot];
}

int TilePattern::Of(const engine::Material* material) {
    if (!material || material->shader() != kShader) return -1;
    return static_cast<int>(std::lround(material->GetFloat(kPatternProperty)));
}

void TilePattern::Emit(int pattern, const engine::DrawCommand& base, engine::DrawList& out) {
    // The ink fades with the tile it is drawn on.
    const engine::Color ink = Ink().WithAlpha(Ink().a * base.color.a);
    const float unit = std::min(base.rect.width, base.rect.height);
    if (unit <= 0) return;
    if (pattern == kHatch) {
        Hatch(base, ink, unit, out);
    } else {
        Glyph(pattern, base, ink, unit, out);
    }
}
