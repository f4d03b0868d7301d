#pragma once
// Sweeps a band of light across the image it sits on: a material on the image whose shader
// ("UI/Flowlight") draws the band from the properties below, pushed every frame while the sweep runs.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class Image;
class Material;
}  // namespace engine

class ImageFlowLight : public engine::Component {
    BP_TYPE(ImageFlowLight)
  public:
    static constexpr const char* kShader = "UI/Flowlight";
    static constexpr float kForever = 100000;  // the sweep of a created light: as long as it lives

    // Set in the template.
    std::string shader = kShader;
    engine::Color color{1, 0.9215686f, 0.0156863f, 1};
    float power = 0.55f;
    float speed = 5;
    float largeWidth = 0.003f;
    float littleWidth = 0.0003f;
    float length = 0.1f;     // kept within 0 ... 0.5
    float skewRadio = 0.2f;  // kept within 0 ... 1

    // The sprite's place in its texture.
    float widthRate = 1, heightRate = 1, xOffsetRate = 0, yOffsetRate = 0;
    float moveTime = 0;     // seconds since the sweep started
    float endMoveTime = 0;  // how long the sweep runs
    engine::Image* image = nullptr;
    std::shared_ptr<engine::Material> imageMat;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Starts a sweep of `t` seconds, ending one that runs. A disable ends the sweep for good; whoever
    // shows the object again starts a new one (windows are loaded hidden, then shown).
    void OnWaitAnim(float t);
    // Clamps the length and skew, then sets the twelve shader properties.
    void SetShaderProperties();
    bool sweeping() const { return _sweeping; }
    // A sweep "for ever" on every light at or below `root` that is not sweeping.
    static void StartAll(engine::GameObject* root);

  private:
    void StopSweep();
    bool _sweeping = false;
};
