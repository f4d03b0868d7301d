#pragma once
// The withdrawal form: a payment platform, an e-mail address, and one request for the threshold's
// amount. The server checks the balance again; the balance shown changes only by its word.
#include <array>
#include <string>

#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
class InputField;
class Text;
}  // namespace engine
class RedPaperConfigModel;

class RedPaperHwWithdrawWindow : public BaseWindow {
    BP_TYPE(RedPaperHwWithdrawWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/redbag_hw/Redbaghw_withdraw";
    static constexpr const char* kPlatforms[2] = {"paypal", "amazon"};

    engine::Text* amountTotalText = nullptr;
    engine::Text* amountTargetText = nullptr;
    std::array<engine::GameObject*, 2> platformBtnBg{};
    engine::GameObject* btnPP = nullptr;
    engine::GameObject* btnAM = nullptr;
    engine::InputField* input = nullptr;

    float amountTarget = 0;
    float amountTotal = 0;
    int typeIndex = -1;
    RedPaperConfigModel* model = nullptr;

    // The address check of the form: surrounding blanks allowed, the text is sent as typed.
    static bool IsEmail(const std::string& text);

    void Awake() override;
    void OnShow(const Payload::Array& param) override;

    void OnClickPlatformBtn(int index);
    void OnClickPPBtn();
    void OnClickAMBtn();
    void OnClickRecordBtn();
    void OnClickHelpBtn();
    void OnClickCloseBtn() { Close(); }

  private:
    void RequestWithdraw(const char* platform);
    void OnWithdrawBack(const Json& result);
    void ShowBalance();
};
