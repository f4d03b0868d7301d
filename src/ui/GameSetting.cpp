/*
 * Plays background music on one persistent source and sound effects on pooled objects, governed by
 * switches that are kept as JSON in PlayerPrefs. Methods that start playback, flip the music
 * switch or save go through init(), which loads the switches once and makes the music source when
 * there is none. Music loudness is the current track's ceiling times the player's gain. The fade
 * timer is shared state: fadeOutClip() starts it, SetMusicState() cancels it, and OnVolumeChange()
 * leaves the volume alone while it runs.
 */
#include "ui/GameSetting.h"

#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ObjectPool.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/audio/Audio.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "player/AccessSettings.h"
#include "ui/SoundItem.h"
#include "util/NodelEx.h"

namespace {
// Yields a JSON object or null, without throwing, so init() can test for null and fall back to the
// defaults.
Json ParseSettings(const std::string& text) {
    Json j = Json::parse(text, nullptr, false);
    // Text that is already valid JSON returns here, so apostrophes inside its strings are not
    // touched by the quote swap below.
    if (j.is_object()) return j;
    // The built-in default is written with single quotes.
    std::string quoted = text;
    for (char& c : quoted)
        if (c == '\'') c = '"';
    j = Json::parse(quoted, nullptr, false);
    return j.is_object() ? j : Json();
}
}  // namespace

void GameSetting::init() {
    // Settings and listener are handled once; a second pass would overwrite unsaved switches and
    // register the listener again.
    if (!isInit) {
        isInit = true;
        const std::string stored = engine::PlayerPrefs::GetString(kSettingKey);
        commonSetting = ParseSettings(stored.empty() ? defaultSetting : stored);
        if (commonSetting.is_null()) {
            engine::Debug::LogError("GameSetting: stored settings unreadable, using the defaults: {}",
                                    stored);
            commonSetting = ParseSettings(defaultSetting);
        }
        // Just the number 1 switches a channel on; any other stored value reads as off.
        isMusic = NodelEx::GetInt(commonSetting, "isMusic") == 1;
        isEffect = NodelEx::GetInt(commonSetting, "isEffect") == 1;
        isChat = NodelEx::GetInt(commonSetting, "isChat") == 1;
        // The volumes live beside the switches, under keys of their own; a change reaches the music now.
        EventManager::Instance().RegisterListener(QoConst::Event::NOTICE_ACCESS_CHANGE,
                                                  Action::Bind(this, &GameSetting::OnVolumeChange), this);
    }
    // Kept outside the one-time block so that a lost source is made again on a later call. Without
    // a running engine the settings still load and the channel stays null.
    if (!_bgAudioSource && engine::Engine::Current()) {
        engine::GameObject* g = engine::GameObject::Create("background_music");
        g->MarkDontDestroyOnLoad();
        _bgAudioSource = g->AddComponent<engine::AudioSource>();
    }
}

void GameSetting::replaceClip(const std::string& clipFile) {
    init();
    engine::AudioSource* channel = _bgAudioSource.get();
    if (!channel) return;
    if (channel->isPlaying()) {
        channel->SetVolume(0);
        channel->Stop();
    }
    // isHallBg has to change before MusicVolume() is called, because the ceiling is chosen from
    // it: 0.3 for the hall, 0.7 for the game by default.
    if (clipFile == QoConst::BACKGROUND_MUSIC) {
        isHallBg = true;
        channel->SetVolume(MusicVolume());
    } else if (clipFile == QoConst::GAMEPLAY_MUSIC) {
        isHallBg = false;
        channel->SetVolume(MusicVolume());
    }
    // The clip is assigned even with music switched off, so that SetMusicState(true) has something
    // to play later.
    channel->clip = engine::Resources::Load<engine::AudioClip>(clipFile);
    channel->loop = true;
    if (isMusic && channel->clip) channel->Play();
}

void GameSetting::fadeOutClip() {
    init();
    engine::AudioSource* channel = _bgAudioSource.get();
    if (!channel || !channel->isPlaying()) return;
    // Drops an earlier fade so that two timers do not write the volume of the same source.
    Timer::Cancel(time);
    const float max = currentMusicVolume();
    // Ceiling and gain are captured once, so the whole fade follows one curve even if the player
    // moves the volume meanwhile.
    const float gain = AccessSettings::Instance().MusicGain();
    // The timer may outlive the source; both callbacks test this reference before using it.
    engine::Ref<engine::AudioSource> ref(channel);
    time = Timer::Register(
        durationTime,
        [ref] {
            if (ref) ref->Stop();
        },
        [this, ref, max, gain](float elapsed) {
            if (!ref) return;
            // The volume steps in tenths, as the fade always has.
            float v = std::round((max - elapsed / durationTime) * 10) / 10;
            // The fade ends before durationTime is up. With a ceiling of 0.3 and 0.2 s, 0.02 s
            // gives 0.3 - 0.1 = 0.2, still audible, while 0.04 s gives 0.1 and stops the source.
            if (v <= 0.1f) {
                ref->SetVolume(0);
                ref->Stop();
            } else {
                ref->SetVolume(v * gain);
            }
        });
}

void GameSetting::save() {
    // Needed before writing: the three keys are set inside the loaded object, so other entries
    // such as timeDiff survive the save.
    init();
    commonSetting["isMusic"] = isMusic ? 1 : 0;
    commonSetting["isEffect"] = isEffect ? 1 : 0;
    commonSetting["isChat"] = isChat ? 1 : 0;
    engine::PlayerPrefs::SetString(kSettingKey, commonSetting.dump());
    engine::PlayerPrefs::Save();
}

void GameSetting::SetMusicState(bool state) {
    init();
    // Changed before the channel check, so the choice holds even with no source. It reaches the
    // store only through save().
    isMusic = state;
    engine::AudioSource* channel = _bgAudioSource.get();
    if (!channel) return;
    if (state) {
        // A fade-out still running would stop the music that was just switched back on.
        Timer::Cancel(time);
        channel->SetVolume(MusicVolume());
        if (channel->clip) channel->Play();
    } else if (channel->isPlaying()) {
        fadeOutClip();
    }
}

void GameSetting::VideoChangeMusic(bool stop) {
    init();
    engine::AudioSource* channel = _bgAudioSource.get();
    // The isMusic switch is read but not changed, so a video's end cannot start music the player
    // has turned off.
    if (!channel || !isMusic) return;
    if (stop && channel->isPlaying()) channel->Stop();
    if (!stop && !channel->isPlaying() && channel->clip) channel->Play();
}

void GameSetting::StopSound(const std::string& clipFile) {
    if (SoundItem* item = PlayingSound(clipFile)) item->Stop();
}

SoundItem* GameSetting::PlayingSound(const std::string& clipFile) const {
    auto it = _playingSoundDict.find(clipFile);
    return it == _playingSoundDict.end() ? nullptr : it->second.get();
}

void GameSetting::stopMusic() {
    if (engine::AudioSource* channel = _bgAudioSource.get(); channel && channel->isPlaying()) channel->Stop();
}

engine::AudioSource* GameSetting::PlayEffect(const std::string& clipFile, bool isLoop) {
    init();
    if (!isEffect || !engine::Engine::Current()) return nullptr;
    engine::ObjectPool::CreatePool(soundPrefabPath, 50, 1);
    auto clip = engine::Resources::Load<engine::AudioClip>(clipFile);
    // Checked before spawning, so a missing clip takes no object out of the pool.
    if (!clip) return nullptr;
    engine::GameObject* g = engine::ObjectPool::Spawn(soundPrefabPath);
    if (g) g->MarkDontDestroyOnLoad();  // a click at a scene change still finishes
    SoundItem* item = g ? g->GetComponent<SoundItem>() : nullptr;
    if (!item || !item->_audioSource) {
        engine::Debug::LogError("soundItem is NULL clipFile : {}", clipFile);
        // The spawned object goes back to the pool, since no timer has been set up to return it.
        if (g) engine::ObjectPool::Despawn(g);
        return nullptr;
    }
    engine::AudioSource* source = item->_audioSource;
    source->SetVolume(AccessSettings::Instance().EffectGain());
    source->clip = clip;
    source->loop = isLoop;
    // A one-shot returns itself to the pool after the clip's length. A loop gets no timer and
    // plays until something stops it.
    if (!isLoop) {
        engine::Ref<SoundItem> ref(item);
        // Not cancelled by a scene change: the object outlives the scene, and a cancelled return
        // would keep it out of the pool for good.
        Timer::RegisterOnComplete(
            clip->length(),
            [this, ref, clipFile] {
                if (!ref) return;
                ref->_audioSource->Stop();
                // Lets go of the clip so that the idle pooled object does not hold on to it.
                ref->_audioSource->clip.reset();
                engine::ObjectPool::Despawn(ref->gameObject());
                _playingSoundDict.erase(clipFile);
            },
            item, false);
    }
    source->Play();
    // One entry per file: starting the same file again replaces it, so StopSound() reaches the
    // latest object.
    _playingSoundDict[clipFile] = item;
    return source;
}

// For example, a gain of 0.5 gives 0.3 * 0.5 = 0.15 in the hall and 0.35 in the game.
float GameSetting::MusicVolume() const {
    return currentMusicVolume() * AccessSettings::Instance().MusicGain();
}

void GameSetting::OnVolumeChange(const Payload&) {
    engine::AudioSource* channel = _bgAudioSource.get();
    // A fade that runs keeps its course: the music is on its way out.
    if (channel && channel->isPlaying() && (!time || time->isDone())) channel->SetVolume(MusicVolume());
}
