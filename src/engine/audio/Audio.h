#pragma once
// Sound: clips by resource path (.wav), sources with clip, volume, loop, play and stop, and the
// device a back end provides. Without a device everything is silent but keeps its timing, so a
// source still reports playing for the length of its clip.
//
// Loading a clip reads only its header: the samples are read when a device first needs them, so a
// game without sound never reads its music, and a device may stream a long clip from its file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Resources.h"

namespace engine {

class AudioClip : public Asset {
  public:
    static constexpr const char* kExtensions[] = {".wav"};
    // Clips at least this long are music: a device streams them from their file where it can.
    static constexpr float kStreamFromSeconds = 8;

    // Null when the file is not 16-bit PCM RIFF/WAVE (mono or stereo). Reads the header only.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file);
    // A clip from 16-bit interleaved samples (synthesised sounds, tests).
    static std::shared_ptr<AudioClip> FromSamples(std::vector<int16_t> samples, int sampleRate, int channels);

    float length() const { return length_; }  // seconds
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Interleaved samples, read from the file on first use (empty when it can no longer be read).
    const std::vector<int16_t>& samples() const;
    bool samplesLoaded() const { return loaded_; }
    // The file of a loaded clip (empty for synthesised ones), and whether to stream it.
    const std::filesystem::path& file() const { return file_; }
    bool streamed() const { return !file_.empty() && length_ >= kStreamFromSeconds; }
    // Back-end data (an SDL_mixer chunk); freed with the clip.
    std::shared_ptr<void> deviceData;

  private:
    mutable std::vector<int16_t> samples_;
    mutable bool loaded_ = true;
    std::filesystem::path file_;
    uint64_t dataOffset_ = 0;
    uint64_t dataBytes_ = 0;
    int sampleRate_ = 44100;
    int channels_ = 1;
    float length_ = 0;
};

// What a back end plays sound on.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // A voice id (>0), or 0 when the clip cannot be played.
    virtual int Play(AudioClip& clip, float volume, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual bool IsPlaying(int voice) = 0;
};

class AudioSource : public Component {
    BP_TYPE(AudioSource)
  public:
    ~AudioSource() override;
    std::shared_ptr<AudioClip> clip;
    float volume() const { return volume_; }
    void SetVolume(float v);
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    float volume_ = 1;
    int voice_ = 0;
    double startedAt_ = -1;  // real time of Play, for the silent timing
};

class AudioSystem {
  public:
    void SetDevice(AudioDevice* device) { device_ = device; }
    AudioDevice* device() const { return device_; }

  private:
    AudioDevice* device_ = nullptr;
};

}  // namespace engine
