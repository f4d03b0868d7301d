/*
 * Reads WAV files into clips and plays them through whatever device the engine has. LoadFile walks
 * the chunk headers and notes where the samples lie; samples() fetches them on first use. A source
 * holds at most one device voice, with 0 for none, and notes the time of Play, so that isPlaying
 * can answer from the clock when there is no voice or device.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

namespace engine {

BP_REGISTER_COMPONENT(AudioSource, Component) {
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Property("volume", &AudioSource::volume, &AudioSource::SetVolume);
}

namespace {
// WAV numbers are little-endian and are put together byte by byte, whatever the host's order. The
// top byte is widened first because shifting it as an int could reach the sign bit.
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
    const std::streamoff fileSize = in.tellg();
    if (fileSize < 12) return nullptr;
    const auto size = static_cast<uint64_t>(fileSize);
    in.seekg(0);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), sizeof riff)) return nullptr;
    // RIFF/WAVE with 16-bit PCM; anything else is not a clip we can use.
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return nullptr;
    int channels = 0, rate = 0, bits = 0;
    uint64_t pos = 12, dataOffset = 0, dataBytes = 0;
    bool haveData = false;
    // Chunk headers only: the samples stay on disk until a device asks for them.
    while (pos + 8 <= size) {
        unsigned char chunk[24];
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return nullptr;
        uint64_t body = pos + 8;
        // A chunk that claims more than the file holds is cut at the end of the file. The loop
        // condition keeps body within size, so the subtraction cannot wrap.
        uint64_t length = std::min<uint64_t>(U32(chunk + 4), size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
            if (!in.read(reinterpret_cast<char*>(chunk + 8), 16)) return nullptr;
            // Format tag 1 is plain PCM.
            if (U16(chunk + 8) != 1) return nullptr;
            channels = U16(chunk + 10);
            rate = static_cast<int>(U32(chunk + 12));
            bits = U16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            dataOffset = body;
            dataBytes = length;
            haveData = true;
        }
        // RIFF pads chunks to an even length: a 5-byte body starting at 20 is followed by the next
        // header at 26, not 25.
        pos = body + length + (length & 1);
    }
    if (!haveData || bits != 16 || channels < 1 || channels > 2 || rate <= 0) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate_ = rate;
    clip->channels_ = channels;
    // Two bytes per sample, and one sample per channel in each frame: 176400 bytes of stereo at
    // 44100 Hz are 88200 samples, or 1 second.
    clip->length_ = static_cast<float>(static_cast<double>(dataBytes / 2) / (channels * rate));
    clip->file_ = file;
    clip->dataOffset_ = dataOffset;
    clip->dataBytes_ = dataBytes;
    clip->loaded_ = false;
    return clip;
}

const std::vector<int16_t>& AudioClip::samples() const {
    if (loaded_) return samples_;
    // Set before the read, so a failure is logged once and later calls return the empty vector
    // without trying the file again.
    loaded_ = true;
    std::ifstream in(file_, std::ios::binary);
    std::vector<int16_t> samples(static_cast<size_t>(dataBytes_ / 2));
    in.seekg(static_cast<std::streamoff>(dataOffset_));
    if (in &&
        in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2))) {
        samples_ = std::move(samples);
    } else {
        Debug::LogError("sound: cannot read the samples of {}", file_.string());
    }
    return samples_;
}

// The length counts interleaved samples over all channels. loaded_ keeps its default of true, so
// samples() does not look for a file.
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
    // Asks Current() and tests it, since a source may be destroyed when no engine is left.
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
    // Ends the previous voice first; its id would otherwise be overwritten and that sound could no
    // longer be stopped from here.
    Stop();
    if (!clip) return;
    // Noted even when no device takes the clip, so the source still counts as playing for the
    // clip's length.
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
    // Without a voice to ask, a looping source plays until Stop and any other until the clip's
    // length has passed in real time.
    return loop || Time::realtimeSinceStartup() - startedAt_ < clip->length();
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
