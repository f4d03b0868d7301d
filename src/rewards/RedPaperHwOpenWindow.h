#pragma once
// Opens one red packet when the gift bar completes a red-packet level: the amount won, the balance
// and the withdrawal threshold. In the local mode the packet is paid here from the list of amounts;
// otherwise the server decides it. Each window pays at most one packet, however its replies arrive.
#include "engine/Object.h"
#include "player/Money.h"
#include "ui/BaseWindow.h"

namespace engine {
class Animator;
class GameObject;
class Text;
}  // namespace engine
class RedPaperConfigModel;

class RedPaperHwOpenWindow : public BaseWindow {
    BP_TYPE(RedPaperHwOpenWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/redbag_hw/Redbaghw_open";

    // Views, bound by name.
    engine::Text* amountThisTimeText = nullptr;
    engine::Text* amountTotalText = nullptr;
    engine::Text* amountTargetText = nullptr;
    engine::Text* leveltargetText = nullptr;
    engine::GameObject* loadingImg = nullptr;
    engine::GameObject* parts = nullptr;
    engine::GameObject* a_btnNode = nullptr;
    engine::GameObject* i_btnNode = nullptr;

    float amountTarget = 0;
    float amountTotal = 0;
    float amountThisTime = 0;
    RedPaperConfigModel* model = nullptr;

    void Awake() override;
    void OnShow(const Payload::Array& param) override;
    void OnClose() override;

    void TryOpenRedpaper();
    void OnOpenDataBack(const Payload& payload);  // "Notice_redenvelope_open"

    void OnClickPaypalBtn() { OnClickWithdraw("paypal", "点击paypal提现"); }
    void OnClickAmazonBtn() { OnClickWithdraw("amazon", "点击amazon提现"); }
    void OnClickHelpBtn();
    void OnClickCloseBtn() { Close(); }

    bool Paid() const { return _paid; }

  private:
    void OnClickWithdraw(const char* platform, const char* log);
    void SetWaiting(bool waiting);
    void ShowAmounts(Money::Cents thisTime, Money::Cents balance);
    void ShowTarget();
    bool _opened = false;  // TryOpenRedpaper ran
    bool _paid = false;    // a packet was paid by this window
};
