#pragma once
#include "engine/GameObject.h"

class Util {
  public:
    // The object's component of type T, or a new one added to it.
    template <class T>
    static T* AddComponent(engine::GameObject* object) {
        if (!object) return nullptr;
        if (T* existing = object->GetComponent<T>()) return existing;
        return object->AddComponent<T>();
    }
};
