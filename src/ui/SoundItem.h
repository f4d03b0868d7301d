#pragma once
// A pooled object that plays one sound effect.
#include "engine/ObjectPool.h"

namespace engine {
class AudioSource;
}

class SoundItem : public engine::PoolObject {
    BP_TYPE(SoundItem)
  public:
    engine::AudioSource* _audioSource = nullptr;
    void Awake() override;
    void Stop();
};
