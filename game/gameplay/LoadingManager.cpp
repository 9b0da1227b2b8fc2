#include "game/gameplay/LoadingManager.h"

#include <algorithm>
#include <cctype>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/levels/LoadMap.h"
#include "game/player/PlayerController.h"

namespace game {

namespace {

std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// One random tip from the "Tut" text asset; a missing or empty asset shows no tip.
std::string PickTip() {
    auto text = engine::Assets::LoadText("Tut");
    if (!text) return {};  // the asset store has said which file is missing
    std::vector<std::string> lines = LoadingManager::SplitTips(Trim(*text));
    if (lines.empty()) {
        auto file = engine::Assets::Resolve("Tut", ".txt");
        engine::Log::Error((file ? engine::Assets::Display(*file) : std::string("Tut.txt")) +
                           ": no tips in it");
        return {};
    }
    return LoadingManager::TipLabel(
        lines[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(lines.size())))]);
}

}  // namespace

std::vector<std::string> LoadingManager::SplitTips(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
        if (i > start) lines.emplace_back(text.substr(start, i - start));
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

std::string LoadingManager::TipLabel(std::string_view tip) {
    std::string s(Trim(tip));
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "Tips:" + s;
}

void LoadingManager::Init() {
    node().SetActive(true);
    engine::Time::SetTimeScale(1);
    StopAllSequences();
    StartSequence(Progress());
}

engine::Sequence LoadingManager::Progress() {
    value = 0;
    std::string tip = PickTip();
    if (txtTips) txtTips->SetText(std::move(tip));
    GamePlayManager::state = StateGame::LOADING;
    const float height = imgProgress ? imgProgress->size.y : 0;
    while (true) {
        if (value >= maxDx) {
            node().SetActive(false);
            PlayerController::isDie = false;
            if (loadMap) loadMap->Init();
            // Every entry starts as after a lift of the finger, unless a finger already rests on the ship.
            if (auto* ship = PlayerController::Instance.get()) ship->EnterReleased();
            co_return;
        }
        value = std::min(value + 2, maxDx);
        // A share of the frame time: in practice one step a frame. Entered from a frozen panel, the frame
        // time is still 0, and a zero wait would fill the whole bar at once.
        if (const float step = engine::Time::DeltaTime() / speed; step > 0)
            co_await engine::Wait(step);
        else
            co_await engine::NextFrame();
        if (imgProgress) imgProgress->size = {value, height};
    }
}

}  // namespace game
