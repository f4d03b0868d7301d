#pragma once
// The settings window, opened from the hall with [false] and from the game with [true]: the sound
// switch, help, rating, the policy pages, the player's id and the version; in a game also restart and
// back to the hall, each behind an interstitial when one may show.
#include <functional>
#include <string>

#include "engine/Math.h"
#include "rewards/InfoAdSlot.h"
#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

class SettingWindow : public BaseWindow {
    BP_TYPE(SettingWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/setting_window";
    static constexpr const char* kHelpWindow = "HelpWindow";  // opened by its class name
    static constexpr const char* kAccessWindow = "AccessibilityWindow";

    // Views, bound by name.
    engine::GameObject* btnRetry = nullptr;
    engine::GameObject* btnHome = nullptr;
    engine::GameObject* btnFk = nullptr;
    engine::GameObject* btnRate = nullptr;
    engine::GameObject* iconSound = nullptr;
    engine::GameObject* iconNoSound = nullptr;
    engine::Text* idText = nullptr;
    engine::Text* versionText = nullptr;
    engine::GameObject* infoAdBgNode = nullptr;
    engine::GameObject* infoAdBgImage = nullptr;

    bool isGaming = false;
    std::string insertName;           // analytics name of the pending interstitial
    std::function<void()> _continue;  // what follows the interstitial
    InfoAdSlot infoAd{"HallSettingInfo", "setting_hall"};

    void Awake() override;
    // param: [isGaming].
    void OnShow(const Payload::Array& param) override;
    void OnClose() override;

    void OnClickSoundBtn();
    void OnClickCloseBtn();
    void OnClickHelpBtn();
    void OnClickAccessBtn();  // the accessibility options, in a window of their own
    // The keys of the board (KeysWindow).
    void OnClickKeysBtn();
    void OnClickRateBtn();
    void OnClickFkBtn() {}  // the account button has nothing to do on this platform
    void OnClickRetryBtn();
    // The question Restart asks first when the board holds squares: a game is not thrown away by a slip.
    void OnClickRetryConfirmBtn();
    void OnClickRetryCancelBtn();
    engine::GameObject* confirmRestart = nullptr;
    void OnClickHomeBtn();
    void OnClickTermsBtn();
    void OnClickPrivacyBtn();

    void PlayInsertVideo(const std::string& adPos);
    void OnInsertFail();
    void OnInsertClose();
    void OnInsertSuccess();

  private:
    static constexpr float kGameRowHeight = 130;  // the restart and home row, shown only in a game
    engine::RectTransform* _panel = nullptr;
    engine::RectTransform* _footer = nullptr;
    engine::Vector2 _gamePanelSize, _gamePanelPos;

    void UpdateSoundIcons();
    void Restart();
    void BackToHall();
    const char* Mode() const { return isGaming ? "inside_setting" : "hall_setting"; }
};
