#include "game/ads/ManagerAds.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"

namespace game {

void ManagerAds::OnCreate() {
    if (!Ins) {
        Ins = this;
        if (!node().parent()) node().keepOnLoad = true;
    } else if (Ins != this) {
        node().Destroy();
    }
}

void ManagerAds::OnDestroy() {
    if (Ins == this) Ins = nullptr;
}

bool ManagerAds::CanShowAds() const {
    return engine::Prefs::GetInt(REMOVE_ADS, 0) == 0;
}

void ManagerAds::RemoveAds() {
    engine::Prefs::SetInt(REMOVE_ADS, 1);
    HideBanner();
}

void ManagerAds::ShowBanner() {}
void ManagerAds::HideBanner() {}

void ManagerAds::ShowInterstitial(std::function<void()> callback) {
    OnInterstitialClosed = callback;
    if (callback) callback();
}

void ManagerAds::ShowRewardedVideo(std::function<void(bool)> callback) {
    triggerCompleteMethod = true;
    OnCompleteMethod = callback;
    if (callback) callback(true);
}

bool ManagerAds::IsRewardVideoAvailable() const {
    return false;
}

void ManagerAds::RateApp() {
    engine::Platform::OpenURL(std::string(URL_RATE) + engine::Platform::PackageId());
}
void ManagerAds::MoreGame() {
    engine::Platform::OpenURL(std::string(URL_MORE) + ID_MORE);
}

void ManagerAds::ShareApp() {
    if (engine::Platform::IsMobile())
        engine::Platform::Share("", "text/plain", std::string(URL_RATE) + engine::Platform::PackageId());
}

void ManagerAds::LogEvent(const std::string& name) {
    engine::Log::Message("event: " + name);
}

}  // namespace game
