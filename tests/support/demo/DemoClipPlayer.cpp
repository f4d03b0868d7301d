/*
 * Connects clip settings from scene data to an AudioSource. Awake finds or adds the source and
 * loads the clip, Start plays it if asked to, and Play is also registered by name so that scene
 * data can call it.
 */
#include "support/demo/DemoClipPlayer.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

namespace demo {

using namespace engine;

BP_REGISTER_COMPONENT(DemoClipPlayer, Component) {
    t.Field("clip", &DemoClipPlayer::clip);
    t.Field("loop", &DemoClipPlayer::loop);
    t.Field("playOnStart", &DemoClipPlayer::playOnStart);
    t.Field("volume", &DemoClipPlayer::volume);
    t.Method("Play", &DemoClipPlayer::Play);
}

void DemoClipPlayer::Awake() {
    source_ = GetComponent<AudioSource>();
    if (!source_) source_ = gameObject()->AddComponent<AudioSource>();
    source_->clip = Resources::Load<AudioClip>(clip);
    // A missing sound is no reason to stop: the scene plays on in silence.
    if (!source_->clip) Debug::LogWarning("demo: no sound \"{}\" under {}", clip, Resources::Root().string());
    // Loop and volume are copied here once; changing the fields after Awake does not reach the
    // source.
    source_->loop = loop;
    source_->SetVolume(volume);
}

void DemoClipPlayer::Start() {
    if (playOnStart) Play();
}

void DemoClipPlayer::Play() {
    // Covers both a call before Awake has run and a clip that failed to load.
    if (!source_ || !source_->clip) return;
    Debug::Log("demo: play {}", clip);
    source_->Play();
}

}  // namespace demo
