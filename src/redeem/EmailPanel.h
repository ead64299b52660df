#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/net/SmtpClient.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

namespace engine {
class MailJob;
}
namespace redeem {
struct MailSettings;
struct OutboxEntry;
}  // namespace redeem

// The redeem request form: asks for the address the payout goes to, holds the redeemed amount, mails
// the request to the operator and, once the server has accepted it, confirms (see redeem/Outbox.h). Opened
// with [type, amount, extra] (see the request types in redeem/RedeemMail.h).
class EmailPanel : public MonoSingleton<EmailPanel> {
public:
    bool HasMask() const override { return true; }
    int UILayer() const override { return 10; }
    void Init(const Args& args) override;
    // The form's close button, or the confirmation's; none while the request is on its way.
    engine::Button* EscapeButton() const override;

    // Sends the request (the go button).
    void RewardGo();
    bool sending() const { return static_cast<bool>(_job); }

    int totalCoast = 0;
    int type = 0;
    int ymxid = 0;
    std::vector<std::string> typeFormat = {"", "美金兑换PayPal", "Amazon", "Diamond", "金币兑换PayPal"};

protected:
    void Awake() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    engine::Routine AwaitSend(std::string address, redeem::MailSettings settings, redeem::OutboxEntry entry);
    void Finish(engine::MailOutcome outcome, const std::string& address, const redeem::OutboxEntry& entry);

    engine::Ref<engine::Button> _rewardCloseBtn, _rewardGoBtn, _fourthCloseBtn;
    std::vector<engine::Ref<engine::GameObject>> _coastTxt;  // texts
    engine::Ref<engine::InputField> _inputField;
    engine::Ref<engine::GameObject> _reward, _fourth, _groupType;
    std::vector<engine::Ref<engine::GameObject>> _typesObj;
    std::shared_ptr<engine::MailJob> _job;
};
