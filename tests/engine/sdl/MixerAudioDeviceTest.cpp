#include "engine/sdl/MixerAudioDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace engine;

namespace {

// SDL's dummy driver: a device that mixes in silence, so voices can be checked anywhere.
class MixerAudioDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        MixerAudioDevice::Options o;
        o.acceptDummyDriver = true;
        device = MixerAudioDevice::Open(o);
        if (!device) GTEST_SKIP() << "no dummy audio driver";
    }
    static std::shared_ptr<AudioClip> Tone(float seconds, int rate, int channels) {
        std::vector<int16_t> s(static_cast<size_t>(seconds * static_cast<float>(rate)) *
                               static_cast<size_t>(channels));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<int16_t>(8000 * std::sin(static_cast<double>(i) * 0.05));
        return AudioClip::FromSamples(std::move(s), rate, channels);
    }
    std::unique_ptr<MixerAudioDevice> device;
};

TEST_F(MixerAudioDeviceTest, VoicesPlayStopAndKeepTheirConvertedClip) {
    auto clip = Tone(1, 22050, 1);  // not the device's format: converted once
    int a = device->Play(*clip, 0.5f, true);
    ASSERT_GT(a, 0);
    const void* converted = clip->deviceData.get();
    ASSERT_NE(converted, nullptr);
    int b = device->Play(*clip, 1, true);
    EXPECT_NE(a, b);
    EXPECT_EQ(clip->deviceData.get(), converted) << "the conversion is kept with the clip";
    EXPECT_TRUE(device->IsPlaying(a));
    device->SetVolume(a, 0.1f);
    device->Stop(a);
    EXPECT_FALSE(device->IsPlaying(a));
    EXPECT_TRUE(device->IsPlaying(b));
    device->Stop(b);
    device->Stop(12345);  // unknown voices are ignored
    EXPECT_FALSE(device->IsPlaying(12345));
    EXPECT_EQ(device->Play(*AudioClip::FromSamples({}, 44100, 1), 1, false), 0) << "nothing to play";
}

TEST_F(MixerAudioDeviceTest, MoreVoicesThanChannelsGrowTheMixer) {
    auto clip = Tone(0.5f, 44100, 2);
    std::vector<int> voices;
    for (int i = 0; i < 40; ++i)
        voices.push_back(device->Play(*clip, 0.2f, true));
    for (int v : voices)
        EXPECT_GT(v, 0);
    EXPECT_GE(device->channelCount(), 40);
    for (int v : voices)
        EXPECT_TRUE(device->IsPlaying(v));
}

TEST_F(MixerAudioDeviceTest, ClipsOutliveTheirDeviceAndPlayOnTheNextOne) {
    auto clip = Tone(0.5f, 44100, 1);
    ASSERT_GT(device->Play(*clip, 1, true), 0);
    device.reset();  // the clip keeps its data; the mixer's chunk is gone with the mixer
    MixerAudioDevice::Options o;
    o.acceptDummyDriver = true;
    device = MixerAudioDevice::Open(o);
    ASSERT_NE(device, nullptr);
    int v = device->Play(*clip, 1, true);
    EXPECT_GT(v, 0);
    EXPECT_TRUE(device->IsPlaying(v));
    clip.reset();  // freeing a playing clip stops it first
    EXPECT_FALSE(device->IsPlaying(v));
}

TEST(MixerAudioDeviceSilenceTest, TheDummyDriverMeansNoDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(MixerAudioDevice::Open(), nullptr);
}

}  // namespace
