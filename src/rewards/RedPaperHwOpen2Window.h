#pragma once
// The balance view, opened from the red-packet button: the balance, the threshold and the way to
// the next red packet. In the server mode the balance is the server's.
#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class RedPaperConfigModel;

class RedPaperHwOpen2Window : public BaseWindow {
    BP_TYPE(RedPaperHwOpen2Window)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/redbag_hw/Redbaghw_open2";

    engine::Text* amountTargettext = nullptr;
    engine::Text* amountTotalText = nullptr;
    engine::Text* leveltargetText = nullptr;
    engine::GameObject* loadingImg = nullptr;
    engine::GameObject* receive_obj = nullptr;
    engine::GameObject* a_btnNode = nullptr;
    engine::GameObject* i_btnNode = nullptr;

    float amountTarget = 0;
    float amountTotal = 0;
    int nextScore = 0;
    RedPaperConfigModel* model = nullptr;

    void Awake() override;
    void OnShow(const Payload::Array& param) override;
    void OnClose() override;

    void OnBalanceBack(const Payload& payload);  // "Notice_redenvelope_balance"
    void Refresh(const Payload& payload = {});   // back from a pause

    void OnClickPaypalBtn() { OnClickWithdraw("paypal", "点击paypal提现"); }
    void OnClickAmazonBtn() { OnClickWithdraw("amazon", "点击amazon提现"); }
    void OnClickHelpBtn();
    void OnClickCloseBtn() { Close(); }

  private:
    void OnClickWithdraw(const char* platform, const char* log);
    void ShowBalance();
};
