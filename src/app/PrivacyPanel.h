#pragma once
// The privacy consent of the first start. The answer is kept under "Privacy_Key" (1 = accepted); until
// the player accepts, the game goes no further, and nothing that talks to the outside has started.
// There is no refusal: leaving the game leaves the question open for the next start.
#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class PrivacyPanel : public engine::Component {
    BP_TYPE(PrivacyPanel)
  public:
    static constexpr const char* _PlayerPrefs_Key = "Privacy_Key";

    // Set in the scene, bound by name below the panel's object.
    engine::GameObject* panel = nullptr;
    engine::GameObject* _adEnterRoot = nullptr;
    engine::GameObject* _iosEnterRoot = nullptr;
    engine::GameObject* _adenterObj = nullptr;    // accept
    engine::GameObject* _adprivacyObj = nullptr;  // terms of service
    engine::GameObject* _aduserObj = nullptr;     // privacy policy
    engine::Text* tip = nullptr;
    engine::Text* lable1 = nullptr;
    engine::Text* lable2 = nullptr;
    engine::Text* lable3 = nullptr;
    engine::Text* btnName = nullptr;

    std::function<void(bool)> _cbFun;
    engine::Vector3 transPos;

    // Whether the player has accepted, in this or an earlier start.
    static bool HasConsent();
    // Calls `cbFun(true)` at once when consent was given before, else once the player accepts.
    void CheckPrivacy(std::function<void(bool)> cbFun);

    void OnClickAccept();
    void OnClickTerms();
    void OnClickPrivacy();

    void Awake() override;
};
