/*
 * Plays through the object's own audio source, which Awake finds or adds, so Stop does nothing
 * until Awake has run.
 */
#include "ui/SoundItem.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/audio/Audio.h"

BP_REGISTER_COMPONENT(SoundItem, engine::PoolObject) {}

void SoundItem::Awake() {
    _audioSource = GetComponent<engine::AudioSource>();
    if (!_audioSource) _audioSource = gameObject()->AddComponent<engine::AudioSource>();
}

void SoundItem::Stop() {
    if (_audioSource) _audioSource->Stop();
}
