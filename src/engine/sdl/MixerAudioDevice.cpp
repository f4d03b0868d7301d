#include "engine/sdl/MixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Log.h"
#include "engine/sdl/AlsaQuiet.h"
#include "engine/sdl/SdlRuntime.h"

namespace engine {

namespace {

constexpr int kMaxChannels = 128;

// SDL_mixer is opened when a sound device is, not at start: it brings some twenty decoder and
// sound-server libraries whose loading alone delays the first frame, and a game without sound
// needs none of them. The functions it uses are listed once, declared and bound from that list.
// clang-format off
#define BP_MIX_FUNCTIONS(X) \
    X(OpenAudio) X(CloseAudio) X(QuerySpec) X(AllocateChannels) X(QuickLoad_RAW) \
    X(FreeChunk) X(PlayChannelTimed) X(HaltChannel) X(Playing) X(Volume) \
    X(LoadMUS) X(FreeMusic) X(PlayMusic) X(PlayingMusic) X(VolumeMusic)
// clang-format on

struct MixerLibrary {
#define BP_MIX(name) decltype(&::Mix_##name) name = nullptr;
    BP_MIX_FUNCTIONS(BP_MIX)
#undef BP_MIX
    std::string error;  // why it could not be opened; empty when it was

    MixerLibrary() {
        // Kept open for the life of the process: chunks may be freed late.
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            error = why ? why : "cannot open libSDL2_mixer-2.0.so.0";
            return;
        }
        bool all = true;
        auto bind = [&](auto& fn, const char* symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
            all = all && fn;
        };
#define BP_MIX(name) bind(name, "Mix_" #name);
        BP_MIX_FUNCTIONS(BP_MIX)
#undef BP_MIX
        if (!all) error = "libSDL2_mixer-2.0.so.0 lacks a function this game uses";
    }
};

const MixerLibrary& Mix() {
    static const MixerLibrary library;
    return library;
}

// A clip in the device's format. Lives as long as the clip; its chunk goes when the device closes,
// since a chunk must not outlive the mixer that plays it.
struct ChunkHolder {
    std::vector<Uint8> samples;
    Mix_Chunk* chunk = nullptr;
    const void* device = nullptr;
    void Release() {
        if (chunk) Mix().FreeChunk(chunk);  // halts the channels still playing it
        chunk = nullptr;
    }
    ~ChunkHolder() { Release(); }
};

int MixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

struct MixerAudioDevice::Impl {
    SdlRuntime runtime;
    bool audioSubsystem = false;
    bool open = false;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    std::vector<int> channelVoice;  // voice id playing on each mixer channel, 0 = none
    int nextVoice = 1;
    std::map<const void*, std::weak_ptr<ChunkHolder>> chunks;
    // The one streamed clip (music) and its voice, 0 when none plays.
    Mix_Music* music = nullptr;
    int musicVoice = 0;

    ~Impl() {
        if (open) {
            FreeMusic();
            Mix().HaltChannel(-1);
            for (auto& [key, weak] : chunks)
                if (auto holder = weak.lock()) holder->Release();
            Mix().CloseAudio();
        }
        if (audioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    Mix_Chunk* ChunkFor(AudioClip& clip) {
        if (auto it = chunks.find(clip.deviceData.get()); clip.deviceData && it != chunks.end()) {
            auto holder = it->second.lock();
            if (holder && holder->device == this && holder->chunk) return holder->chunk;
        }
        if (clip.samples().empty()) return nullptr;
        auto holder = std::make_shared<ChunkHolder>();
        holder->device = this;
        const size_t bytes = clip.samples().size() * sizeof(int16_t);
        SDL_AudioCVT cvt;
        int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()),
                                      clip.sampleRate(), format, static_cast<Uint8>(channels), frequency);
        if (built < 0) {
            Debug::LogError("sound: cannot convert a clip: {}", SDL_GetError());
            return nullptr;
        }
        holder->samples.resize(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
        std::memcpy(holder->samples.data(), clip.samples().data(), bytes);
        size_t length = bytes;
        if (built == 1) {
            cvt.buf = holder->samples.data();
            cvt.len = static_cast<int>(bytes);
            if (SDL_ConvertAudio(&cvt) != 0) {
                Debug::LogError("sound: cannot convert a clip: {}", SDL_GetError());
                return nullptr;
            }
            length = static_cast<size_t>(cvt.len_cvt);
        }
        holder->samples.resize(length);
        holder->samples.shrink_to_fit();
        holder->chunk = Mix().QuickLoad_RAW(holder->samples.data(), static_cast<Uint32>(length));
        if (!holder->chunk) return nullptr;
        // Forget holders of clips that are gone.
        std::erase_if(chunks, [](const auto& entry) { return entry.second.expired(); });
        chunks[holder.get()] = holder;
        clip.deviceData = holder;
        return holder->chunk;
    }

    void FreeMusic() {
        if (music) Mix().FreeMusic(music);  // halts it first
        music = nullptr;
        musicVoice = 0;
    }
    bool MusicBusy() const { return musicVoice != 0 && Mix().PlayingMusic(); }

    // Long clips play from their file, a block at a time: music never sits decoded in memory. One
    // stream at a time; a second long clip meanwhile is decoded whole (0 when it cannot stream).
    int PlayStreamed(AudioClip& clip, float volume, bool loop, int voice) {
        if (!clip.streamed() || MusicBusy()) return 0;
        FreeMusic();
        music = Mix().LoadMUS(clip.file().c_str());
        if (!music) {
            Debug::LogWarning("sound: cannot stream {} ({}); decoding it whole", clip.file().string(),
                              SDL_GetError());
            return 0;
        }
        Mix().VolumeMusic(MixVolume(volume));
        if (Mix().PlayMusic(music, loop ? -1 : 1) != 0) {
            Debug::LogWarning("sound: cannot stream {} ({}); decoding it whole", clip.file().string(),
                              SDL_GetError());
            FreeMusic();
            return 0;
        }
        musicVoice = voice;
        return voice;
    }
    int NextVoice() {
        const int voice = nextVoice;
        nextVoice = voice == std::numeric_limits<int>::max() ? 1 : voice + 1;
        return voice;
    }

    int ChannelOf(int voice) const {
        if (voice <= 0) return -1;
        for (size_t i = 0; i < channelVoice.size(); ++i)
            if (channelVoice[i] == voice) return static_cast<int>(i);
        return -1;
    }

    int FreeChannel() {
        for (size_t i = 0; i < channelVoice.size(); ++i)
            if (!Mix().Playing(static_cast<int>(i))) return static_cast<int>(i);
        const int have = static_cast<int>(channelVoice.size());
        if (have >= kMaxChannels) return -1;
        const int now = Mix().AllocateChannels(std::min(have * 2, kMaxChannels));
        channelVoice.resize(static_cast<size_t>(now), 0);
        return now > have ? have : -1;
    }
};

MixerAudioDevice::MixerAudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MixerAudioDevice::~MixerAudioDevice() = default;

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::Open(const Options& options) {
    const AlsaQuiet quiet;  // no sound card is no error the player needs to read
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::Log("sound: no audio ({}); the game is silent", SDL_GetError());
        return nullptr;
    }
    impl->audioSubsystem = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0 && !options.acceptDummyDriver) {
        Debug::Log("sound: only the dummy driver; the game is silent");
        return nullptr;
    }
    // A driver that knows it has no output says 0 (-1 is "cannot tell": then the mixer tries).
    if (SDL_GetNumAudioDevices(0) == 0) {
        Debug::Log("sound: no output device ({}); the game is silent", driver ? driver : "?");
        return nullptr;
    }
    if (!Mix().error.empty()) {
        Debug::Log("sound: no mixer ({}); the game is silent", Mix().error);
        return nullptr;
    }
    if (Mix().OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Debug::Log("sound: cannot open the device ({}); the game is silent", SDL_GetError());
        return nullptr;
    }
    impl->open = true;
    int channels = 0;
    if (!Mix().QuerySpec(&impl->frequency, &impl->format, &channels)) {
        Debug::LogError("sound: the device does not say its format; the game is silent");
        return nullptr;
    }
    impl->channels = channels;
    const int allocated = Mix().AllocateChannels(std::clamp(options.channels, 1, kMaxChannels));
    impl->channelVoice.assign(static_cast<size_t>(allocated), 0);
    Debug::Log("sound: {} Hz, {} channels, {} voices ({})", impl->frequency, channels, allocated,
               driver ? driver : "?");
    return std::unique_ptr<MixerAudioDevice>(new MixerAudioDevice(std::move(impl)));
}

int MixerAudioDevice::Play(AudioClip& clip, float volume, bool loop) {
    if (clip.streamed()) {
        const int voice = impl_->NextVoice();
        if (impl_->PlayStreamed(clip, volume, loop, voice)) return voice;
    }
    Mix_Chunk* chunk = impl_->ChunkFor(clip);
    if (!chunk) return 0;
    const int channel = impl_->FreeChannel();
    if (channel < 0) {
        Debug::LogWarning("sound: all {} voices busy; a clip is dropped", impl_->channelVoice.size());
        return 0;
    }
    // The volume first: the channel must not start loud and then drop.
    Mix().Volume(channel, MixVolume(volume));
    if (Mix().PlayChannelTimed(channel, chunk, loop ? -1 : 0, -1) < 0) {
        Debug::LogError("sound: cannot play: {}", SDL_GetError());
        return 0;
    }
    const int voice = impl_->NextVoice();
    impl_->channelVoice[static_cast<size_t>(channel)] = voice;
    return voice;
}

void MixerAudioDevice::Stop(int voice) {
    if (voice > 0 && voice == impl_->musicVoice) {
        impl_->FreeMusic();
        return;
    }
    int channel = impl_->ChannelOf(voice);
    if (channel < 0) return;
    Mix().HaltChannel(channel);
    impl_->channelVoice[static_cast<size_t>(channel)] = 0;
}

void MixerAudioDevice::SetVolume(int voice, float volume) {
    if (voice > 0 && voice == impl_->musicVoice) {
        Mix().VolumeMusic(MixVolume(volume));
        return;
    }
    int channel = impl_->ChannelOf(voice);
    if (channel >= 0) Mix().Volume(channel, MixVolume(volume));
}

bool MixerAudioDevice::IsPlaying(int voice) {
    if (voice > 0 && voice == impl_->musicVoice) return Mix().PlayingMusic() != 0;
    int channel = impl_->ChannelOf(voice);
    return channel >= 0 && Mix().Playing(channel) != 0;
}

bool MixerAudioDevice::IsStreaming(int voice) const {
    return voice > 0 && voice == impl_->musicVoice;
}

int MixerAudioDevice::channelCount() const {
    return static_cast<int>(impl_->channelVoice.size());
}

}  // namespace engine
