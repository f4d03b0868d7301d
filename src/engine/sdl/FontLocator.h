#pragma once
// Which font files text is drawn with: the BP_FONT file when set, else what fontconfig matches for
// "DejaVu Sans" and "DejaVu Sans:bold".
#include <string>

namespace engine {

struct FontFiles {
    std::string regular;  // empty when no font was found
    std::string bold;     // empty: embolden the regular face
    std::string family;   // what fontconfig matched ("DejaVu Sans"), empty for BP_FONT
};

class FontLocator {
  public:
    // `overrideFile` (a setting) wins over BP_FONT, which wins over fontconfig.
    static FontFiles Find(const std::string& overrideFile = "");
    // fontconfig's answer. Asked once per process: it costs a configuration load, and fonts do not
    // come and go while the game runs.
    static const FontFiles& SystemFonts();
};

}  // namespace engine
