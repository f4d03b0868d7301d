#pragma once
// Plays one sound of the demo scene through the object's AudioSource (added when missing): a
// button's click ("onClick": [{"call": "DemoClipPlayer.Play"}]) or music that starts by itself.
#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace demo {

class DemoClipPlayer : public engine::Component {
    BP_TYPE(DemoClipPlayer)
  public:
    std::string clip;  // resource path, e.g. "sounds/ui_click"
    bool loop = false;
    bool playOnStart = false;
    float volume = 1;

    void Awake() override;
    void Start() override;
    void Play();
    engine::AudioSource* source() const { return source_; }

  private:
    engine::AudioSource* source_ = nullptr;
};

}  // namespace demo
