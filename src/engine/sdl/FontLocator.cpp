/*
 * Chooses the font files: an explicit file first, then the environment, then fontconfig's answer.
 * That answer is computed once under a once_flag and shared by later callers, while an override
 * bypasses it and leaves family and bold empty.
 */
#include "engine/sdl/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <mutex>

namespace engine {

namespace {

// The file of the best match for `pattern`, and its family.
bool Match(FcConfig* config, const char* pattern, std::string& file, std::string& family) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return false;
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return false;
    FcChar8* f = nullptr;
    FcChar8* fam = nullptr;
    // The strings belong to the matched pattern, so they are copied out before it is destroyed.
    bool ok = FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f;
    if (ok) file = reinterpret_cast<const char*>(f);
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
        family = reinterpret_cast<const char*>(fam);
    FcPatternDestroy(match);
    return ok;
}

FontFiles Lookup() {
    FontFiles found;
    // A private configuration, destroyed at once: nothing of fontconfig stays behind in memory.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return found;
    std::string boldFamily;
    if (Match(config, "DejaVu Sans", found.regular, found.family)) {
        // fontconfig returns its nearest font even when no bold face exists. Another family, or
        // the regular file again, is therefore no real bold, and the empty name tells the caller
        // to embolden.
        if (!Match(config, "DejaVu Sans:bold", found.bold, boldFamily) || boldFamily != found.family ||
            found.bold == found.regular)
            found.bold.clear();
    }
    FcConfigDestroy(config);
    return found;
}

}  // namespace

const FontFiles& FontLocator::SystemFonts() {
    static std::once_flag once;
    static FontFiles fonts;
    std::call_once(once, [] { fonts = Lookup(); });
    return fonts;
}

FontFiles FontLocator::Find(const std::string& overrideFile) {
    std::string file = overrideFile;
    if (file.empty()) {
        // A BP_FONT that is set but empty counts as not set.
        if (const char* env = std::getenv("BP_FONT"); env && *env) file = env;
    }
    if (!file.empty()) return {file, "", ""};
    return SystemFonts();
}

}  // namespace engine
