// The clips tools/soundgen synthesises at build time, as the game loads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/Audio.h"

using namespace engine;

namespace {

TEST(SoundgenTest, ClipsLoadWithTheirLengthsAndNeverClip) {
    struct Case {
        const char* file;
        float seconds;
        int channels;
        bool loops;
    };
    const Case cases[] = {
        {"sounds/ui_click.wav", 0.045f, 1, false},
        {"music/map1.wav", 32 * 60.0f / 90, 2, true},        // eight bars at 90 beats a minute
        {"music/gameplay1.wav", 48 * 60.0f / 105, 2, true},  // twelve bars at 105
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto clip = AudioClip::LoadFile(std::filesystem::path(BP_BUILD_ASSETS) / c.file);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sampleRate(), 44100);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_NEAR(clip->length(), c.seconds, 0.001f);
        const auto& s = clip->samples();
        int peak = 0, step = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(int(s[i])));
            if (i >= static_cast<size_t>(c.channels))
                step = std::max(step, std::abs(s[i] - s[i - static_cast<size_t>(c.channels)]));
        }
        EXPECT_LT(peak, 32767 * 9 / 10) << "headroom: no sample near full scale";
        EXPECT_GT(peak, 32767 / 5) << "not silent";
        if (c.loops) {
            // The jump from the last frame to the first is no larger than any step inside: no click.
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_LE(
                    std::abs(s[s.size() - static_cast<size_t>(c.channels - ch)] - s[static_cast<size_t>(ch)]),
                    step);
        } else {
            EXPECT_LT(std::abs(int(s.front())) + std::abs(int(s.back())), 200) << "starts and ends silent";
        }
    }
}

}  // namespace
