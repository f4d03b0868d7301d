#pragma once
// The start scene: asks for the privacy consent, then starts the login in the background and lets
// the loading overlay take the player to the hall. Nothing that talks to the outside (login,
// analytics, ads) starts before the consent is given.
#include "engine/Component.h"

class PrivacyPanel;

class Splash : public engine::Component {
    BP_TYPE(Splash)
  public:
    static constexpr const char* kSceneName = "splash";
    static constexpr const char* NextScene = "hall";

    PrivacyPanel* privacyPanel = nullptr;  // the scene's "privacyPanel"

    void Awake() override;
    void Start() override;

    // What follows the consent: the overlay, the login chain, the way to the hall.
    static void OnConsent(bool given);
};
