// Draws the game's icon at build time: a rounded tile holding a 4 x 4 board with a few coloured
// blocks on it. Each pixel is the mean of 4 x 4 samples, so edges stay smooth at every size.
// Deterministic: the same PNGs every build.
//
//   icongen <folder> <size>...   writes <folder>/<size>x<size>/apps/blockpuzzle.png for each size
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Color {
    double r, g, b, a;
};

constexpr Color Rgb(int hex) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, 1.0};
}

Color Mix(Color a, Color b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Source over destination, both straight (not premultiplied) alpha.
Color Over(Color src, Color dst) {
    const double a = src.a + dst.a * (1 - src.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto channel = [&](double s, double d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
    return {channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b), a};
}

// Inside the rectangle [x0, x1] x [y0, y1] with corners rounded by radius r (unit coordinates).
bool InRoundedRect(double x, double y, double x0, double y0, double x1, double y1, double r) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The board, top row first: 0 empty, else an index into the block colours.
constexpr int kBoard[4][4] = {{0, 1, 1, 0}, {2, 1, 0, 3}, {2, 2, 3, 3}, {4, 4, 4, 3}};
constexpr Color kBlocks[] = {Rgb(0x34446f), Rgb(0xf59f2c), Rgb(0x2ec4b6), Rgb(0xffd23f), Rgb(0xef476f)};

// The icon's colour at a point of the unit square (y grows downwards).
Color Sample(double x, double y) {
    Color c{0, 0, 0, 0};
    if (InRoundedRect(x, y, 0.04, 0.04, 0.96, 0.96, 0.18)) c = Mix(Rgb(0x2b3a67), Rgb(0x172038), y);
    constexpr double kMargin = 0.16, kGap = 0.035;
    constexpr double kCell = (1 - 2 * kMargin - 3 * kGap) / 4;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const double x0 = kMargin + col * (kCell + kGap), y0 = kMargin + row * (kCell + kGap);
            if (!InRoundedRect(x, y, x0, y0, x0 + kCell, y0 + kCell, kCell * 0.2)) continue;
            Color block = kBlocks[kBoard[row][col]];
            // A lit upper edge makes a filled cell read as a raised block.
            if (kBoard[row][col] != 0 && y < y0 + kCell * 0.28) block = Mix(block, Rgb(0xffffff), 0.3);
            c = Over(block, c);
        }
    }
    return c;
}

bool WritePng(const std::filesystem::path& file, int size, const std::vector<uint8_t>& rgba) {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < size; ++y)
            png_write_row(png, rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(size) * 4);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0 && ok;
}

std::vector<uint8_t> Render(int size) {
    constexpr int kSub = 4;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const Color c = Sample((px + (sx + 0.5) / kSub) / size, (py + (sy + 0.5) / kSub) / size);
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            }
            auto byte = [](double v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            uint8_t* p =
                &rgba[(static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4];
            p[0] = byte(a > 0 ? r / a : 0), p[1] = byte(a > 0 ? g / a : 0), p[2] = byte(a > 0 ? b / a : 0);
            p[3] = byte(a / (kSub * kSub));
        }
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: icongen <folder> <size>...\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "icongen: %s is not a size from 8 to 1024\n", argv[i]);
            return 1;
        }
        const std::string edge = std::to_string(size);
        const auto dir = std::filesystem::path(argv[1]) / (edge + "x" + edge) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec || !WritePng(dir / "blockpuzzle.png", size, Render(size))) {
            std::fprintf(stderr, "icongen: cannot write %s\n", (dir / "blockpuzzle.png").c_str());
            return 1;
        }
    }
    return 0;
}
