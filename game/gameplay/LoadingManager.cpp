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

// Printable characters in well-formed UTF-8 (tabs allowed): what the loading screen can show.
bool IsText(std::string_view s) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = byte(i);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
            ++i;
            continue;
        }
        // The lead byte says how many continuation bytes follow, and the range of the first of them (which
        // rules out overlong forms, surrogates and code points past U+10FFFF).
        size_t more = 0;
        unsigned char lo = 0x80, hi = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            more = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
            if (c == 0xe0) lo = 0xa0;
            if (c == 0xed) hi = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
            if (c == 0xf0) lo = 0x90;
            if (c == 0xf4) hi = 0x8f;
        } else {
            return false;
        }
        if (s.size() - i <= more) return false;
        if (byte(i + 1) < lo || byte(i + 1) > hi) return false;
        for (size_t k = 2; k <= more; ++k)
            if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return false;
        i += more + 1;
    }
    return true;
}

// One random tip from the "Tut" text asset; a missing or empty asset shows no tip.
std::string PickTip() {
    auto text = engine::Assets::LoadText("Tut");
    if (!text) return {};  // the asset store has said which file is missing
    std::vector<int> notText;
    std::vector<std::string> lines = LoadingManager::SplitTips(*text, notText);
    auto fileName = [] {
        auto file = engine::Assets::Resolve("Tut", ".txt");
        return file ? engine::Assets::Display(*file) : std::string("Tut.txt");
    };
    if (!notText.empty()) {
        std::string which;
        for (size_t k = 0; k < notText.size() && k < 5; ++k)
            which += (k ? ", " : "") + std::to_string(notText[k]);
        if (notText.size() > 5) which += " and " + std::to_string(notText.size() - 5) + " more";
        engine::Log::Error(fileName() + ": line" + (notText.size() > 1 ? "s " : " ") + which +
                           (notText.size() > 1 ? " are" : " is") +
                           " not text (control characters or bytes that are not UTF-8) and not shown");
    }
    if (lines.empty()) {
        engine::Log::Error(fileName() + ": no tips in it");
        return {};
    }
    return LoadingManager::TipLabel(
        lines[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(lines.size())))]);
}

}  // namespace

std::vector<std::string> LoadingManager::SplitTips(std::string_view text) {
    std::vector<int> notText;
    return SplitTips(text, notText);
}

std::vector<std::string> LoadingManager::SplitTips(std::string_view text, std::vector<int>& notText) {
    std::vector<std::string> tips;
    int line = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
        const std::string_view l = text.substr(start, i - start);
        ++line;
        if (!IsText(l))
            notText.push_back(line);
        else if (!Trim(l).empty())
            tips.emplace_back(l);
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return tips;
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
