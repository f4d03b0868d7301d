#pragma once
// Renders draw lists into memory with SDL's software renderer and the window's painter: headless
// screenshots for the command line and for tests. Needs no display and no video subsystem.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

class SoftwareCanvas {
  public:
    // The output size in pixels. The running engine's view (Screen::view) is fitted into it, the
    // design screen when there is no engine.
    explicit SoftwareCanvas(int width = Screen::width, int height = Screen::height);
    ~SoftwareCanvas();
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    // A .ttf file instead of the system's DejaVu Sans.
    void SetFontFile(const std::string& file);
    bool HasFont();
    // Draws rectangles and pictures as triangles too (see Painter::SetTrianglesOnly).
    void SetTrianglesOnly(bool on);

    void Render(const DrawList& list);

    int width() const;
    int height() const;
    // Row 0 is the top of the picture.
    Rgba PixelAt(int x, int y) const;
    // The pixel under a design point (y up), as the last picture placed it.
    Rgba DesignPixelAt(Vector2 design) const;
    // Rows top to bottom, four bytes per pixel, R G B A.
    std::vector<uint8_t> Pixels() const;
    // False, with the reason in `error`, when the file cannot be written.
    bool SavePng(const std::filesystem::path& file, std::string* error = nullptr) const;
    // Laid-out labels kept for reuse (bounded).
    size_t cachedTextCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
