#include "redeem/EmailPanel.h"

#include "core/EvtCenter.h"
#include "core/I18NMgr.h"
#include "engine/app/Application.h"
#include "engine/core/Debug.h"
#include "engine/storage/PlayerPrefs.h"
#include "redeem/Outbox.h"
#include "redeem/RedeemMail.h"
#include "state/GameData.h"
#include "ui/SmallPanels.h"
#include "ui/UiUtils.h"

BINGO_REGISTER_COMPONENT(EmailPanel);

namespace {
constexpr int kAddressLine = 2;  // the line of the prize address the mail form keeps

void SetText(engine::GameObject* go, const std::string& text) {
    if (auto* t = go ? go->GetComponent<engine::Text>() : nullptr) t->text(text);
}

// The scene's input lock, when it has one (never a new one made for the asking).
void Lock(bool on) {
    if (auto* lock = engine::GameObject::FindObjectOfType<LockPanel>()) on ? lock->Lock() : lock->UnLock();
}
}  // namespace

void EmailPanel::BindFields(FieldBinder& b) {
    b("_rewardCloseBtn", _rewardCloseBtn);
    b("_rewardGoBtn", _rewardGoBtn);
    b("_fourthCloseBtn", _fourthCloseBtn);
    b.List("_coastTxt", _coastTxt);
    b("_inputField", _inputField);
    b("_reward", _reward);
    b("_fourth", _fourth);
    b.Optional("_groupType", _groupType);
    b.List("_typesObj", _typesObj);
}

void EmailPanel::Awake() {
    MonoSingleton<EmailPanel>::Awake();
    if (_rewardGoBtn) _rewardGoBtn->onClick += [this] { RewardGo(); };
    if (_rewardCloseBtn) _rewardCloseBtn->onClick += [this] { DestorySelf(); };
    if (_fourthCloseBtn) _fourthCloseBtn->onClick += [this] { DestorySelf(); };
}

void EmailPanel::Init(const Args& args) {
    if (args.empty()) {
        DestorySelf();
        return;
    }
    type = ArgAs<int>(args, 0);
    totalCoast = ArgAs<int>(args, 1);
    ymxid = ArgAs<int>(args, 2);
    for (size_t k = 1; k < _typesObj.size() && k <= 3; ++k)
        if (_typesObj[k])
            _typesObj[k]->SetActive(static_cast<int>(k) == type || (k == 1 && type == redeem::kCoins));
    std::string amount = std::to_string(totalCoast);
    for (size_t k = 1; k < _coastTxt.size() && k <= 3; ++k)
        SetText(_coastTxt[k].get(), k == 2 ? amount : "$" + amount);
    if (_inputField) _inputField->text(GameData::Get(keys::AddressSave(kAddressLine)));
    if (_reward) _reward->SetActive(true);
    if (_fourth) _fourth->SetActive(false);
    if (!engine::SmtpClient::CanSend()) Utils::ShowTips(I18NMgr::GetStr("prize.email.cannot_send"));
}

engine::Button* EmailPanel::EscapeButton() const {
    if (_job) return nullptr;
    if (_fourth && _fourth->activeSelf()) return _fourthCloseBtn.get();
    return _rewardCloseBtn.get();
}

void EmailPanel::RewardGo() {
    if (_job) return;  // one request at a time
    // A copy that cannot send (a browser page without a request address) holds nothing.
    if (!engine::SmtpClient::CanSend()) {
        Utils::ShowTips(I18NMgr::GetStr("prize.email.cannot_send"));
        return;
    }
    std::string address = _inputField ? _inputField->text() : "";
    if (address.empty()) {
        Utils::ShowTips(I18NMgr::GetStr("prize.email.enter_address"));
        return;
    }
    if (!Utils::CheckEmail(address)) {
        Utils::ShowTips(I18NMgr::GetStr("prize.email.correct_address"));
        return;
    }
    std::string error;
    auto settings = redeem::LoadMailSettings(error);
    if (!settings) {
        engine::Debug::LogError("[邮件发送失败：" + error + "]");
        Utils::ShowTips(I18NMgr::GetStr("request_failed"));
        return;
    }
    std::string line = "兑换请求 【" + typeFormat[type >= 0 && type < 5 ? type : 0] + " $" +
                       std::to_string(totalCoast) + "】 【ID: " + GameData::Get(keys::UserAccount) +
                       "】 【邮箱地址: " + address + "】 Version: " + engine::Application::version();
    // The amount leaves the balance with the request's record, before the mail does.
    auto entry = redeem::Hold(type, totalCoast, ymxid, line, "Q7兑换请求", error);
    if (!entry) {
        engine::Debug::LogError("[邮件发送失败：" + error + "]");
        Utils::ShowTips(I18NMgr::GetStr("request_failed"));
        return;
    }
    _job = engine::SmtpClient(settings->smtp).SendAsync(redeem::Message(*settings, *entry));
    Lock(true);
    StartCoroutine(AwaitSend(address, std::move(*settings), std::move(*entry)));
}

engine::Routine EmailPanel::AwaitSend(std::string address, redeem::MailSettings settings,
                                      redeem::OutboxEntry entry) {
    // The window keeps drawing while the server takes its time; the lock keeps the player out.
    auto job = _job;
    // A named awaiter: g++ 12 mishandles a temporary holding a capturing lambda in a co_await.
    engine::WaitUntil answered{[job] { return job->done(); }};
    co_await answered;
    if (!job->ok()) redeem::LogMailFailure(settings, job->error());
    Finish(job->outcome(), address, entry);
}

void EmailPanel::Finish(engine::MailOutcome outcome, const std::string& address,
                        const redeem::OutboxEntry& entry) {
    _job.reset();
    Lock(false);
    switch (outcome) {
        case engine::MailOutcome::Refused:
            // No copy can have arrived: the amount goes back and the player may try again.
            redeem::Release(entry);
            Utils::ShowTips(I18NMgr::GetStr("request_failed"));
            return;
        case engine::MailOutcome::Unknown:
            // The mail went out and no answer came: it stays held and goes again, as the same
            // request, at the next start. The form closes so it is not asked for twice.
            Utils::ShowTips(I18NMgr::GetStr("prize.email.pending"));
            DestorySelf();
            return;
        case engine::MailOutcome::Accepted:
            break;
    }
    redeem::Settle(entry);
    if (_reward) _reward->SetActive(false);
    GameData::Set(keys::AddressSave(kAddressLine), address);
    if (_fourth) _fourth->SetActive(true);
}

void EmailPanel::OnDestroy() {
    if (_job) Lock(false);
    EvtCenter::Emit(Evt::redeem_finish, Args{});
}
