#pragma once
// The loading screen shown each time gameplay is entered: a progress bar, one tip, then the level starts.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/flow/Sequence.h"
#include "engine/ui/Ui.h"

namespace game {

class LoadMap;

class LoadingManager : public engine::Behaviour<LoadingManager> {
  public:
    LoadMap* loadMap = nullptr;
    float maxDx = 520;
    float value = 0;
    engine::UiRect* imgProgress = nullptr;
    float speed = 5;
    engine::UiText* txtTips = nullptr;

    // Shows the loading screen at normal speed and starts filling the bar.
    void Init();

    // The tips of a text: its lines, split at "\n", "\r" and "\r\n", leaving out the blank ones and those
    // that are not text (control characters, bytes that are not UTF-8).
    static std::vector<std::string> SplitTips(std::string_view text);
    // The same; the 1-based numbers of the lines left out as not text go to `notText`.
    static std::vector<std::string> SplitTips(std::string_view text, std::vector<int>& notText);
    // "Tips:" followed by the tip, trimmed and in upper case.
    static std::string TipLabel(std::string_view tip);

  private:
    engine::Sequence Progress();
};

}  // namespace game
