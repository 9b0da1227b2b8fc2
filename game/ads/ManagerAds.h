#pragma once
// The gateway to advertising and to the app store. Until the ad networks are wired in, it answers as the
// desktop editor does: an interstitial request calls back at once, a rewarded video reports a reward at once,
// and the banner shows nothing. The store links open through the platform's URL opener.
#include <functional>
#include <string>

#include "engine/core/Node.h"

namespace game {

class ManagerAds : public engine::Behaviour<ManagerAds> {
  public:
    static inline ManagerAds* Ins = nullptr;

    // Designer-set
    std::string ID_BANNER, ID_FULL, ID_REWARD, ID_CLIPNET;
    std::string ID_MORE = "Starflock+Games";
    bool isStartBanner = false;

    static constexpr const char* URL_RATE = "https://play.example.com/store/apps/details?id=";
    static constexpr const char* URL_MORE = "https://play.example.com/store/apps/developer?id=";
    static constexpr const char* REMOVE_ADS = "RemoveAds";

    bool triggerCompleteMethod = false;
    std::function<void(bool)> OnCompleteMethod;
    std::function<void()> OnInterstitialClosed;
    bool bannerLoaded = false;
    int maxRetryCount = 10;
    int currentRetryRewardedVideo = 0;

    bool CanShowAds() const;
    void RemoveAds();
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial(std::function<void()> callback);
    void ShowRewardedVideo(std::function<void(bool)> callback);
    bool IsRewardVideoAvailable() const;
    void RateApp();
    void MoreGame();
    void ShareApp();
    void LogEvent(const std::string& name);

  protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace game
