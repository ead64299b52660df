#include "state/Identity.h"

#include "core/Utils.h"
#include "engine/app/Application.h"
#include "engine/core/DateTime.h"
#include "engine/storage/PlayerPrefs.h"
#include "state/SaveKeys.h"

void Utils::CreatUid() {
    using engine::PlayerPrefs;
    if (!PlayerPrefs::GetString(keys::UserGuid.name, keys::UserGuid.def).empty()) return;
    PlayerPrefs::SetString(keys::UserGuid.name, CreatUserId());
    PlayerPrefs::SetString(keys::FistLoginTime.name, engine::Clock::Now().ToString("yyyy-MM-dd HH:mm:ss"));
    PlayerPrefs::SetString(keys::FistLoginAppVersion.name, engine::Application::version());
}
