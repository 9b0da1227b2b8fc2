#pragma once
// The two ad networks of this build: test networks that serve test ads inside the game, as ad SDKs do in
// their test modes. Each load answers after its unit's delay, fills at its fill rate and, unfilled, fails as
// its failure mode says (assets/Ads.json). Their draws come from a generator seeded off the game's seed, so a
// seed and a script replay the same ads without shifting the game's own draws.
#include <memory>
#include <string>

#include "engine/core/Random.h"
#include "engine/flow/Sequence.h"
#include "game/ads/AdNetwork.h"
#include "game/ads/AdsConfig.h"

namespace game {

class AdOverlay;

// What both test networks share: their settings, their generator and the overlay that shows their ads. The
// overlay must outlive every ad of the networks (the manager lets go of its ads when it is destroyed).
struct TestAdContext {
    TestAdContext(const AdsConfig& c, AdOverlay& o, uint64_t seed) : config(c), overlay(o), random(seed) {}
    AdsConfig config;
    AdOverlay& overlay;
    engine::RandomStream random;
};

class TestPrimaryNetwork : public PrimaryAdNetwork {
  public:
    explicit TestPrimaryNetwork(std::shared_ptr<TestAdContext> ctx);
    ~TestPrimaryNetwork() override;
    std::unique_ptr<BannerAd> CreateBanner(const std::string& unitId) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
    RewardedVideoAd& RewardedVideo() override;

  private:
    std::shared_ptr<TestAdContext> ctx_;
    std::unique_ptr<RewardedVideoAd> rewarded_;
};

class TestSecondaryNetwork : public SecondaryAdNetwork {
  public:
    explicit TestSecondaryNetwork(std::shared_ptr<TestAdContext> ctx);
    ~TestSecondaryNetwork() override;
    bool IsSupported() const override;
    void Initialize(const std::string& gameId) override;
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement, std::function<void(ShowResult)> onResult) override;

  private:
    struct Placement;
    Placement* Find(const std::string& name) const;
    void Load(Placement& p);
    std::shared_ptr<TestAdContext> ctx_;
    std::unique_ptr<Placement> video_, rewarded_;
    engine::SequenceHandle answer_;  // a failed show's answer, still to come
    bool initialized_ = false;
};

}  // namespace game
