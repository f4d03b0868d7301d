#pragma once
// The one background-music channel with its hall and game tracks, and pooled sound effects.
#include <map>
#include <string>

#include "engine/Object.h"
#include "events/Payload.h"
#include "util/Singleton.h"
#include "util/Timer.h"

namespace engine {
class AudioSource;
}
class SoundItem;

class GameSetting : public Singleton<GameSetting> {
  public:
    Json commonSetting;
    bool isMusic = true;
    bool isEffect = true;
    bool isChat = true;
    // Used when nothing is stored; single quotes as the stored form has always been written.
    const std::string defaultSetting = "{'timeDiff':0,'isMusic':1,'isEffect':1,'isChat':1}";
    bool isInit = false;
    float hallVolumeMax = 0.3f;
    float gameVolumeMax = 0.7f;
    float durationTime = 0.2f;
    std::string soundPrefabPath = "prefabs/sound_prefabs/SoundPrefab";
    bool isHallBg = true;

    // Loads the settings once and creates the music channel (again, if a scene teardown took it).
    void init();
    void replaceClip(const std::string& clipFile);
    void fadeOutClip();
    // Stores the three switches under "KEY_GAME_SETTING" (1 on, 0 off) and flushes the store.
    void save();
    // Music on (at the current track's volume) or off (faded out) now.
    void SetMusicState(bool state);
    // Stops the music for a video (true) and resumes it after (false); only while music is on.
    void VideoChangeMusic(bool stop);
    void stopMusic();
    // Stops the effect last started for this file.
    void StopSound(const std::string& clipFile);
    // Plays an effect; none when effects are off or the clip or pooled object is missing.
    engine::AudioSource* PlayEffect(const std::string& clipFile, bool isLoop);

    engine::AudioSource* musicChannel() const { return _bgAudioSource.get(); }
    // The effect object last started for the file, while it plays.
    SoundItem* PlayingSound(const std::string& clipFile) const;
    float currentMusicVolume() const { return isHallBg ? hallVolumeMax : gameVolumeMax; }
    // The current track's volume at the player's music volume (AccessSettings).
    float MusicVolume() const;

    static constexpr const char* kSettingKey = "KEY_GAME_SETTING";

  private:
    void OnVolumeChange(const Payload&);
    engine::Ref<engine::AudioSource> _bgAudioSource;
    Timer::Ptr time;
    std::map<std::string, engine::Ref<SoundItem>> _playingSoundDict;
};
