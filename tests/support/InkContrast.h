#pragma once
// How readable a label is on a screenshot: the frame is shot with the label and again with it hidden;
// the pixels that change are its ink, and the ink's strongest pixels are compared with what was behind
// them (WCAG contrast ratio of relative luminances). Translucent layers drawn over the label are in
// both shots, so a label behind one measures as dim as it looks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/sdl/SoftwareCanvas.h"

namespace testsupport {

// A copy of a shot at the design resolution (one pixel per design unit).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom, RGBA

    static Picture Of(const engine::SoftwareCanvas& canvas) {
        return {canvas.width(), canvas.height(), canvas.Pixels()};
    }
    // The pixel covering design point (x + 0.5, y + 0.5), y up.
    engine::Rgba At(int x, int y) const {
        const int row = height - 1 - y;
        const size_t i = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
};

inline double RelativeLuminance(engine::Rgba c) {
    auto lin = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

inline double ContrastRatio(engine::Rgba a, engine::Rgba b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Ink {
    int pixels = 0;       // that the label changes
    double contrast = 1;  // median over its strongest pixels
    engine::Rect box;     // around every changed pixel, design coordinates
    engine::Vector2 center() const { return box.center(); }
};

// The label's ink inside `area` (design coordinates), from shots with and without it.
inline Ink MeasureInk(const Picture& with, const Picture& without, engine::Rect area) {
    const int x0 = std::max(0, static_cast<int>(std::floor(area.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(area.y)));
    const int x1 = std::min(with.width, static_cast<int>(std::ceil(area.x + area.width)));
    const int y1 = std::min(with.height, static_cast<int>(std::ceil(area.y + area.height)));
    struct Px {
        int diff;
        double ratio;
    };
    std::vector<Px> changed;
    Ink ink;
    int minX = x1, minY = y1, maxX = x0 - 1, maxY = y0 - 1;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const engine::Rgba a = with.At(x, y), b = without.At(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            if (d < 8) continue;  // rounding and nothing else
            changed.push_back({d, ContrastRatio(a, b)});
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    ink.pixels = static_cast<int>(changed.size());
    if (changed.empty()) return ink;
    ink.box = {static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX - minX + 1),
               static_cast<float>(maxY - minY + 1)};
    // The glyphs' cores: antialiased edges are blends and say nothing about the colours.
    int strongest = 0;
    for (const Px& p : changed)
        strongest = std::max(strongest, p.diff);
    std::vector<double> core;
    for (const Px& p : changed)
        if (p.diff * 10 >= strongest * 8) core.push_back(p.ratio);
    std::nth_element(core.begin(), core.begin() + static_cast<std::ptrdiff_t>(core.size() / 2), core.end());
    ink.contrast = core[core.size() / 2];
    return ink;
}

}  // namespace testsupport
