#pragma once
// The one gateway to advertising and to the app store. It drives two ad networks: the primary one (banner,
// interstitial, rewarded video) and the secondary one, whose video placements stand in when the primary has
// nothing loaded. It honours the ad-free flag, reloads every ad after use, retries failed rewarded-video
// loads a bounded number of times, and answers its callers one frame after the network's report. In the
// desktop editor (--editor) interstitials answer at once and every rewarded video pays at once.
// The manager outlives scenes and screens, its callers do not: every request names the component that asked,
// and an answer that comes after that component is gone is dropped.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "game/ads/AdNetwork.h"

namespace game {

class AdOverlay;

class ManagerAds : public engine::Behaviour<ManagerAds> {
  public:
    static inline engine::InstanceSlot<ManagerAds> Ins;

    // Designer-set
    std::string ID_BANNER, ID_FULL, ID_REWARD, ID_CLIPNET;
    std::string ID_MORE = "Starflock+Games";
    bool isStartBanner = false;

    static constexpr const char* URL_RATE = "https://play.example.com/store/apps/details?id=";
    static constexpr const char* URL_MORE = "https://play.example.com/store/apps/developer?id=";
    static constexpr const char* REMOVE_ADS = "RemoveAds";

    bool triggerCompleteMethod = false;
    std::shared_ptr<BannerAd> bannerView;
    std::shared_ptr<InterstitialAd> interstitial;
    RewardedVideoAd* rewardBasedVideo = nullptr;
    std::function<void(bool)> OnCompleteMethod;
    engine::Handle<engine::Component> completeOwner;
    std::function<void()> OnInterstitialClosed;
    engine::Handle<engine::Component> interstitialOwner;
    bool bannerLoaded = false;
    int maxRetryCount = 10;
    int currentRetryRewardedVideo = 0;

    // The networks, the analytics logger and the overlay the test networks draw on; wired with the scene.
    // Without a network there is simply never an ad of it.
    std::shared_ptr<PrimaryAdNetwork> primary;
    std::shared_ptr<SecondaryAdNetwork> secondary;
    std::shared_ptr<AnalyticsLogger> analytics;
    engine::Handle<AdOverlay> overlay;

    bool CanShowAds() const;
    void RemoveAds();
    void ShowBanner();
    void HideBanner();
    // The callback runs only while its owner is still there.
    void ShowInterstitial(engine::Component& owner, std::function<void()> callback);
    void ShowRewardedVideo(engine::Component& owner, std::function<void(bool)> callback);
    bool IsRewardVideoAvailable() const;
    void RateApp();
    void MoreGame();
    void ShareApp();
    void LogEvent(const std::string& name);

    // What the player sees: "none", "banner", "interstitial" or "rewarded" (a full-screen ad wins).
    std::string Showing() const;
    bool BannerShown() const;
    // The world y of the shown banner's upper edge (none without a banner on screen).
    std::optional<float> BannerTop() const;
    bool InterstitialLoaded() const;

  protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

  private:
    void RequestBanner();
    void BannerLoadSucces();
    void BannerLoadFailed();
    void RequestInterstitial();
    void HandleInterstitialClosed();
    void HandleShowFullResult(ShowResult result);
    void RequestRewardBasedVideo();
    void RewardBasedVideo_OnAdLoaded();
    void HandleRewardBasedVideoFailedToLoad();
    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoClosed();
    void HandleShowResult(ShowResult result);
    void InterstitialCompletion();
    void RewardedCompletion(bool rewarded);
    engine::Sequence InterstitialCompletionAfterAFrame();
    engine::Sequence RewardedCompletionAfterAFrame(bool rewarded);
    // An ad event for the analytics log and, in development runs, the engine log.
    void AdEvent(const std::string& name);
};

}  // namespace game
