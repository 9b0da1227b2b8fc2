#pragma once
// The test ad networks' settings, from assets/Ads.json: for each ad unit or placement its id, how long a load
// takes, how often it fills, what an unfilled load does, and how a shown ad behaves. A missing or damaged
// file gives one message naming the file and the field, and every unit falls back to "no fill".
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace game {

// What a load that does not fill does.
enum class AdFailure {
    NoFill,  // reports a failed load when the delay is over
    Error,   // reports a failed load at once (a network error)
    Timeout  // never answers
};

struct AdUnitConfig {
    std::string unitId;   // the id the manager asks for; a request for another id fails
    float loadDelay = 1;  // real seconds from the request to the answer
    float fillRate = 1;   // chance that a load fills, 0 to 1
    AdFailure failure = AdFailure::NoFill;
    float closeAfter = 0;    // real seconds before the close button of a shown ad works
    float duration = 0;      // length of the video, real seconds; 0 for a still ad
    float showFailRate = 0;  // chance that showing a ready placement fails (secondary network)
};

struct AdNetworkConfig {
    std::string name;                                  // shown on the test ads
    AdUnitConfig banner, interstitial, rewardedVideo;  // primary network
    std::string gameId;
    bool supported = true;
    AdUnitConfig video, rewardedPlacement;  // secondary network placements "video" and "rewardedVideo"
};

struct AdsConfig {
    AdNetworkConfig primary, secondary;

    static bool Read(const nlohmann::json& j, AdsConfig& out, std::string& error);
    // Every unit unfilled: what the networks serve when the file cannot be used.
    static const AdsConfig& NoFill();
    // The asset "Ads", or NoFill() after one message.
    static const AdsConfig& Load();
};

}  // namespace game
