#pragma once
// What the advertising manager expects of an ad network. The primary network serves a banner, an interstitial
// and a rewarded video, each an object whose events the manager subscribes to; the secondary network serves
// named video placements that report a result when they end. Every event is reported on the main thread,
// from the frame loop, never from inside the call that caused it.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace game {

// A plain ad request, with the extras and flags the rewarded video asks for.
struct AdRequest {
    std::map<std::string, std::string> extras;
    bool childDirected = false;
};

class BannerAd {
  public:
    virtual ~BannerAd() = default;
    std::function<void()> onLoaded;
    std::function<void()> onFailedToLoad;
    virtual void Load(const AdRequest& request) = 0;
    // A banner shown before it has loaded appears once it has.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Takes it off the screen for good; the object answers nothing afterwards.
    virtual void Destroy() = 0;
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    std::function<void()> onLoaded;
    std::function<void()> onFailedToLoad;
    std::function<void()> onClosed;
    std::function<void()> onLeavingApplication;
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

class RewardedVideoAd {
  public:
    virtual ~RewardedVideoAd() = default;
    std::function<void()> onLoaded;
    std::function<void()> onFailedToLoad;
    std::function<void()> onRewarded;
    std::function<void()> onClosed;
    virtual void Load(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

class PrimaryAdNetwork {
  public:
    virtual ~PrimaryAdNetwork() = default;
    // A smart-size banner along the bottom of the screen.
    virtual std::unique_ptr<BannerAd> CreateBanner(const std::string& unitId) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
    // The network's one rewarded-video object.
    virtual RewardedVideoAd& RewardedVideo() = 0;
};

enum class ShowResult { Failed, Skipped, Finished };

class SecondaryAdNetwork {
  public:
    virtual ~SecondaryAdNetwork() = default;
    virtual bool IsSupported() const = 0;
    virtual void Initialize(const std::string& gameId) = 0;
    virtual bool IsReady(const std::string& placement) const = 0;
    virtual void Show(const std::string& placement, std::function<void(ShowResult)> onResult) = 0;
};

// Where the analytics events go.
class AnalyticsLogger {
  public:
    virtual ~AnalyticsLogger() = default;
    virtual void LogEvent(const std::string& name) = 0;
};

}  // namespace game
