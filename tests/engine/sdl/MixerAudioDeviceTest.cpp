/*
 * Checks the SDL_mixer audio device and the clips it plays, without needing a sound card. The
 * fixture opens a device on SDL's dummy driver, and its tests play tones and follow the voices by
 * the ids that Play returns. A clip carries its converted data from one play to the next, so the
 * tests look into the clip as well as at the device. Other tests open a device without the
 * fixture, to check when Open refuses and what reaches standard error. Loading and streaming are
 * tested on small WAV files written to the temporary directory and removed at the end.
 */
#include "engine/sdl/MixerAudioDevice.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace engine;

namespace {

// SDL's dummy driver: a device that mixes in silence, so voices can be checked anywhere.
class MixerAudioDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before Open, because SDL looks at the variable when its audio starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        MixerAudioDevice::Options o;
        o.acceptDummyDriver = true;
        device = MixerAudioDevice::Open(o);
        // Without a device the test is skipped here, so no test body runs with a null pointer.
        if (!testsupport::MachineHas(device != nullptr, "SDL_mixer with SDL's dummy audio driver"))
            GTEST_SKIP();
    }
    // The length is cut to whole frames before it is multiplied by the channels: 0.5 s at 44100 Hz
    // in stereo is 22050 frames, so 44100 interleaved samples.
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
    // The address is kept to show that the second Play uses the same converted data and does not
    // make it anew.
    const void* converted = clip->deviceData.get();
    ASSERT_NE(converted, nullptr);
    int b = device->Play(*clip, 1, true);
    EXPECT_NE(a, b);
    EXPECT_EQ(clip->deviceData.get(), converted) << "the conversion is kept with the clip";
    EXPECT_TRUE(device->IsPlaying(a));
    device->SetVolume(a, 0.1f);
    device->Stop(a);
    EXPECT_FALSE(device->IsPlaying(a));
    // Both voices play the same clip, so stopping one must leave the other alone.
    EXPECT_TRUE(device->IsPlaying(b));
    device->Stop(b);
    device->Stop(12345);  // unknown voices are ignored
    EXPECT_FALSE(device->IsPlaying(12345));
    // 0 is the answer for no voice; ids of real voices are positive.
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
    // An explicit reset, since plain assignment would open the new device while the old one still
    // existed.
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

namespace {

// Standard error, captured at the descriptor: ALSA writes there without going through any stream.
class StderrCapture {
  public:
    // Descriptor 2 points at a temporary file from here until Finish, which must be called exactly
    // once: it restores the descriptor and closes both files. The flush first sends text already
    // buffered to the real standard error, keeping it out of the capture.
    StderrCapture() : file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(fileno(file_), 2);
    }
    std::string Finish() {
        // Flushed while descriptor 2 is still the file; later, buffered text would land on the
        // real standard error.
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        std::string text;
        // The duplicated descriptor shares its position with file_, which therefore stands at the
        // end after the writes.
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(file_);
        return text;
    }

  private:
    std::FILE* file_;
    int saved_ = -1;
};

TEST(MixerAudioDeviceSilenceTest, AMachineWithoutASoundCardPrintsNothing) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied, because the setenv below may invalidate the pointer from getenv.
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    StderrCapture capture;
    auto device = MixerAudioDevice::Open();
    // Closed before Finish, so messages printed while closing are captured too.
    device.reset();
    const std::string printed = capture.Finish();
    if (before) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        // A variable that was not set is removed again, as an empty value would not be the same.
        unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
}

}  // namespace

namespace {

// A 16-bit PCM RIFF/WAVE file of a quiet tone.
std::filesystem::path WriteWav(const std::string& name, float seconds, int rate, int channels) {
    // The process id keeps test processes running side by side from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / (name + std::to_string(getpid()) + ".wav");
    const uint32_t frames = static_cast<uint32_t>(seconds * static_cast<float>(rate));
    // Two bytes a sample: 0.5 s at 22050 Hz in stereo is 11025 frames and 44100 bytes.
    const uint32_t bytes = frames * static_cast<uint32_t>(channels) * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8, plus the samples.
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out << "data";
    u32(bytes);
    for (uint32_t i = 0; i < frames * static_cast<uint32_t>(channels); ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(2000 * std::sin(i * 0.05))));
    return path;
}

TEST(AudioClipTest, LoadingReadsTheHeaderAndTheSamplesWaitForTheirFirstUse) {
    const auto file = WriteWav("clip", 0.5f, 22050, 2);
    auto clip = AudioClip::LoadFile(file);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->samplesLoaded());
    EXPECT_NEAR(clip->length(), 0.5f, 1e-3f);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), 22050);
    EXPECT_FALSE(clip->streamed()) << "a short clip is an effect";
    EXPECT_EQ(clip->samples().size(), 22050u);
    // Sample 1 is the second channel of the first frame, 99 after truncation.
    EXPECT_EQ(clip->samples()[1], static_cast<int16_t>(2000 * std::sin(0.05)));
    // Cut short after loading: the samples cannot be read, and the clip plays nothing instead of garbage.
    auto late = AudioClip::LoadFile(file);
    ASSERT_NE(late, nullptr);
    // Leaves the 44-byte header and 56 of the 44100 sample bytes. The header was read by LoadFile,
    // so only the samples are missed.
    std::filesystem::resize_file(file, 100);
    EXPECT_TRUE(late->samples().empty());
    std::filesystem::remove(file);
    EXPECT_EQ(AudioClip::LoadFile(file), nullptr) << "no file, no clip";
}

TEST_F(MixerAudioDeviceTest, MusicStreamsFromItsFileOneTrackAtATime) {
    const auto first = WriteWav("music1", 9, 8000, 1);
    const auto second = WriteWav("music2", 9, 8000, 1);
    auto a = AudioClip::LoadFile(first);
    auto b = AudioClip::LoadFile(second);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->streamed());
    const int va = device->Play(*a, 0.5f, true);
    ASSERT_GT(va, 0);
    EXPECT_TRUE(device->IsStreaming(va));
    EXPECT_FALSE(a->samplesLoaded()) << "streamed music is never decoded whole";
    EXPECT_TRUE(device->IsPlaying(va));
    device->SetVolume(va, 0.2f);
    // The stream is taken: the second track is decoded whole and both play.
    const int vb = device->Play(*b, 1, true);
    ASSERT_GT(vb, 0);
    EXPECT_FALSE(device->IsStreaming(vb));
    EXPECT_TRUE(b->samplesLoaded());
    EXPECT_TRUE(device->IsPlaying(va));
    EXPECT_TRUE(device->IsPlaying(vb));
    device->Stop(va);
    EXPECT_FALSE(device->IsPlaying(va));
    EXPECT_TRUE(device->IsPlaying(vb));
    // Free again: the next long clip streams.
    const int vc = device->Play(*a, 1, false);
    EXPECT_TRUE(device->IsStreaming(vc));
    // The same clip gets a new id, so the old one cannot be taken for the new voice.
    EXPECT_NE(vc, va);
    device->Stop(vb);
    device->Stop(vc);
    EXPECT_FALSE(device->IsPlaying(vc));
    std::filesystem::remove(first);
    std::filesystem::remove(second);
}

}  // namespace
