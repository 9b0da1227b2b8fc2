#include "engine/core/Resets.h"

#include <vector>

namespace engine {
namespace {
// Joined from static initialisers of any file: the list must exist before the first of them runs.
std::vector<std::function<void()>>& List() {
    static std::vector<std::function<void()>> list;
    return list;
}
}  // namespace

bool Resets::Join(std::function<void()> reset) {
    List().push_back(std::move(reset));
    return true;
}

void Resets::All() {
    for (auto& reset : List()) reset();
}

int Resets::Count() {
    return static_cast<int>(List().size());
}

}  // namespace engine
