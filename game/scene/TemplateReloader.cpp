#include "game/scene/TemplateReloader.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/GameManager.h"
#include "game/levels/LevelJson.h"
#include "game/scene/GameScene.h"

namespace game {

namespace {
constexpr std::string_view kFolder = "templates";
constexpr std::string_view kKeeps = "; the old templates stay in use";

// What the builders would report about `file` (its display name): each message without the builder's own
// ending (what the start-up does about it: "the built-in value is used"), which the reload does not do.
std::vector<std::string> DryBuildProblems(const std::string& file) {
    engine::Log::Capture capture;
    {
        engine::Scene dry;  // current while it lives; no component in it is ever created
        dry.BeginBuild();
        GameSceneContext ctx{dry};
        ctx.checkOnly = true;
        BuildGameParts(ctx);
    }
    std::vector<std::string> problems;
    const std::string prefix = file + ": ";
    for (const engine::LogEntry& e : capture.entries()) {
        if (!e.condition.starts_with(prefix)) continue;
        std::string p = e.condition.substr(prefix.size());
        if (const size_t end = p.rfind("; "); end != std::string::npos) p.resize(end);
        problems.push_back(std::move(p));
    }
    return problems;
}
}  // namespace

std::string TemplateReloader::EditProblem(std::string_view logical) {
    const auto path = engine::Assets::Resolve(logical, ".json");
    if (!path) return std::string(logical) + ".json is gone" + std::string(kKeeps);
    const std::string file = engine::Assets::Display(*path);
    nlohmann::json j;
    std::string why;
    if (!leveljson::ParseFile(*path, j, why)) return file + ": " + why + std::string(kKeeps);
    // A syntax error the store reported before is not a reason to stay silent about this version.
    engine::Assets::Forget(logical);
    const std::vector<std::string> problems = DryBuildProblems(file);
    if (problems.empty()) return {};
    std::string message = file + ": " + problems.front();
    if (problems.size() > 1) message += " (and " + std::to_string(problems.size() - 1) + " more)";
    return message + std::string(kKeeps);
}

void TemplateReloader::OnFirstFrame() {
    if (!announce_.get().empty()) engine::Log::Message(announce_.get());
    announce_ = std::string();
    for (const auto& root : engine::Assets::Roots()) {
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(root / kFolder, ec))
            if (f.path().extension() == ".json")
                watcher_.Watch(std::string(kFolder) + "/" + f.path().stem().string());
    }
}

void TemplateReloader::OnFrame() {
    bool taken = false;
    std::string edited;
    for (const std::string& logical : watcher_.Tick(engine::Time::UnscaledDeltaTime())) {
        if (const std::string problem = EditProblem(logical); !problem.empty()) {
            engine::Log::Error(problem);
            refused_.insert(logical);
            continue;
        }
        refused_.erase(logical);
        taken = true;
        edited += (edited.empty() ? "" : ", ") + logical + ".json";
    }
    if (!taken) return;
    if (!refused_.empty()) {
        // The rebuild reads every template file: it waits until none holds a refused edit.
        std::string waits;
        for (const std::string& r : refused_) waits += (waits.empty() ? "" : ", ") + r + ".json";
        engine::Log::Message(edited + " changed: taken once " + waits + " can be used");
        return;
    }
    Rebuild(edited);
}

void TemplateReloader::Rebuild(const std::string& edited) {
    engine::Scene* scene = engine::Scene::Current();
    if (!scene) return;
    std::string then = "the home screen shows in a new scene";
    if (GameManager* gm = GameManager::Instance; gm && GameManager::scene == Scene::GAMEPLAY) {
        // The new shell goes straight into the level, as --level does at start-up.
        GameManager::startLevel = gm->level;
        GameManager::startEndless = gm->isEndless;
        then = "level " + std::to_string(gm->level) + " starts again in a new scene";
    }
    announce_ = edited + " changed: " + then;
    scene->Load("Game");
}

}  // namespace game
