#include "game/services/marketing_icon_script.h"

#include "game/services/ad_manager.h"

namespace game {

void MarketingIconScript::Start() {
    for (auto& icon : marketingICONS) {
        if (icon) icon->SetActive(false);
    }
    // Without an ad manager there is no release date to pass: the icons stay hidden.
    auto ads = AdManager::Instance();
    if (!ads || !ads->ShowAdsForTimeCheck()) return;
    for (auto& icon : marketingICONS) {
        if (icon) icon->SetActive(true);
    }
}

}  // namespace game
