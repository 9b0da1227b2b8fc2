/*
 * Plays both ad networks without showing anything: every call from the manager is only counted or
 * stored. A test sets the loaded flags or the ready list, lets the manager act, reads the
 * counters, and then speaks for the network by calling the inherited callbacks such as onClosed,
 * or the result callback stored with a secondary show. Created ads belong to whoever receives
 * them; the primary network keeps plain pointers so that the test can reach them.
 */
#pragma once
// A scripted ad network: every load, show and answer is the test's to give, so the manager's rules can be
// checked one event at a time.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/ads/AdNetwork.h"

namespace game::testing {

struct FakeBanner : BannerAd {
    int loads = 0;
    bool shown = false, destroyed = false;
    void Load(const AdRequest&) override { ++loads; }
    // Once destroyed, a banner stays hidden even if it is told to show again.
    void Show() override { shown = !destroyed; }
    void Hide() override { shown = false; }
    void Destroy() override {
        destroyed = true;
        shown = false;
    }
};

struct FakeInterstitial : InterstitialAd {
    int loads = 0, shows = 0;
    bool loaded = false, destroyed = false;
    // Loading only counts; `loaded` turns true when the test sets it.
    void Load(const AdRequest&) override { ++loads; }
    bool IsLoaded() const override { return loaded; }
    void Show() override { ++shows; }
    void Destroy() override { destroyed = true; }
};

struct FakeRewarded : RewardedVideoAd {
    int loads = 0, shows = 0;
    bool loaded = false;
    AdRequest lastRequest;
    std::string lastUnit;
    void Load(const AdRequest& r, const std::string& unit) override {
        ++loads;
        lastRequest = r;
        lastUnit = unit;
    }
    bool IsLoaded() const override { return loaded; }
    void Show() override { ++shows; }
};

struct FakePrimary : PrimaryAdNetwork {
    // These pointers own nothing and dangle once the receiver frees the ad.
    std::vector<FakeBanner*> banners;  // every one made; only the last is alive
    std::vector<FakeInterstitial*> interstitials;
    FakeRewarded rewarded;
    std::unique_ptr<BannerAd> CreateBanner(const std::string&) override {
        auto b = std::make_unique<FakeBanner>();
        banners.push_back(b.get());
        return b;
    }
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string&) override {
        auto i = std::make_unique<FakeInterstitial>();
        interstitials.push_back(i.get());
        return i;
    }
    RewardedVideoAd& RewardedVideo() override { return rewarded; }
    // Needs at least one banner made before, since back() on an empty vector is undefined.
    FakeBanner& banner() { return *banners.back(); }
    FakeInterstitial& interstitial() { return *interstitials.back(); }
};

struct FakeSecondary : SecondaryAdNetwork {
    bool supported = true;
    std::string gameId;
    std::vector<std::string> ready;
    // Entries stay after their callback has run, so the size counts all shows and back() is the
    // latest.
    std::vector<std::pair<std::string, std::function<void(ShowResult)>>> shows;
    bool IsSupported() const override { return supported; }
    void Initialize(const std::string& id) override { gameId = id; }
    bool IsReady(const std::string& p) const override {
        for (auto& r : ready)
            if (r == p) return true;
        return false;
    }
    void Show(const std::string& p, std::function<void(ShowResult)> onResult) override {
        shows.emplace_back(p, std::move(onResult));
    }
};

}  // namespace game::testing
