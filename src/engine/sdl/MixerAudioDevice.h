#pragma once
// Sound through SDL_mixer. A clip is converted to the device's format once, on its first play, and
// kept with the clip (AudioClip::deviceData). Voices are the mixer's channels, and its music stream
// for a long clip (AudioClip::streamed), which plays from its file instead.
#include <memory>

#include "engine/audio/Audio.h"

namespace engine {

class MixerAudioDevice : public AudioDevice {
  public:
    struct Options {
        // SDL's dummy driver plays nothing in real time; the game treats it as no device. Tests that
        // exercise voices accept it.
        bool acceptDummyDriver = false;
        int channels = 32;
    };

    // The open device, or null (logged) when there is none: then the game is silent.
    static std::unique_ptr<MixerAudioDevice> Open(const Options& options);
    static std::unique_ptr<MixerAudioDevice> Open() { return Open(Options{}); }
    ~MixerAudioDevice() override;
    MixerAudioDevice(const MixerAudioDevice&) = delete;
    MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

    int Play(AudioClip& clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) override;

    // Whether the voice plays from its file (the mixer's music stream).
    bool IsStreaming(int voice) const;
    int channelCount() const;

  private:
    struct Impl;
    explicit MixerAudioDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
