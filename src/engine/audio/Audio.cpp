#include "engine/audio/Audio.h"

#include <cstring>
#include <fstream>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

namespace engine {

BP_REGISTER_COMPONENT(AudioSource, Component) {
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Property("volume", &AudioSource::volume, &AudioSource::SetVolume);
}

namespace {
uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return nullptr;
    // One read: music runs to megabytes, and a byte-wise copy costs start-up time.
    const std::streamoff fileSize = in.tellg();
    if (fileSize < 0) return nullptr;
    std::vector<unsigned char> bytes(static_cast<size_t>(fileSize));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return nullptr;
    // RIFF/WAVE with 16-bit PCM; anything else is not a clip we can use.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return nullptr;
    int channels = 0, rate = 0, bits = 0;
    size_t pos = 12;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + pos;
        uint32_t size = U32(chunk + 4);
        size_t body = pos + 8;
        if (size > bytes.size() - body) size = static_cast<uint32_t>(bytes.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            if (U16(chunk + 8) != 1) return nullptr;
            channels = U16(chunk + 10);
            rate = static_cast<int>(U32(chunk + 12));
            bits = U16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = bytes.data() + body;
            dataSize = size;
        }
        pos = body + size + (size & 1);
    }
    if (!data || bits != 16 || channels < 1 || channels > 2 || rate <= 0) return nullptr;
    std::vector<int16_t> samples(dataSize / 2);
    std::memcpy(samples.data(), data, samples.size() * 2);
    return FromSamples(std::move(samples), rate, channels);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<int16_t> samples, int sampleRate,
                                                  int channels) {
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate_ = sampleRate;
    clip->channels_ = channels;
    clip->length_ = static_cast<float>(samples.size()) / static_cast<float>(channels * sampleRate);
    clip->samples_ = std::move(samples);
    return clip;
}

AudioSource::~AudioSource() {
    if (voice_ && Engine::Current()) {
        if (AudioDevice* d = Engine::Current()->audio().device()) d->Stop(voice_);
    }
}

void AudioSource::SetVolume(float v) {
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (voice_) {
        if (AudioDevice* d = Engine::Get().audio().device()) d->SetVolume(voice_, volume_);
    }
}

void AudioSource::Play() {
    Stop();
    if (!clip) return;
    startedAt_ = Time::realtimeSinceStartup();
    if (AudioDevice* d = Engine::Get().audio().device()) voice_ = d->Play(*clip, volume_, loop);
}

void AudioSource::Stop() {
    if (voice_) {
        if (AudioDevice* d = Engine::Get().audio().device()) d->Stop(voice_);
        voice_ = 0;
    }
    startedAt_ = -1;
}

bool AudioSource::isPlaying() const {
    if (startedAt_ < 0 || !clip) return false;
    if (voice_) {
        if (AudioDevice* d = Engine::Get().audio().device()) return d->IsPlaying(voice_);
    }
    return loop || Time::realtimeSinceStartup() - startedAt_ < clip->length();
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
