#include "engine/app/Dump.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/platform/FileWrite.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiFocus.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

void NormalizeNumbers(json& j) {
    if (j.is_object() || j.is_array()) {
        for (auto& v : j) NormalizeNumbers(v);
        return;
    }
    if (!j.is_number_float()) return;
    double d = j.get<double>();
    if (!std::isfinite(d)) {
        j = nullptr;
        return;
    }
    float f = static_cast<float>(d);
    if (std::fabs(f) < 1e15f && std::nearbyint(f) == f) {
        j = static_cast<int64_t>(f);
        return;
    }
    // The shortest text that reads back as this float, read as a double: 0.1f is written 0.1, not
    // 0.100000001.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return;
    j = std::strtod(std::string(buf, end).c_str(), nullptr);
}

namespace {

// The key a dump under way is built for; empty for a whole dump (and between dumps).
std::string gOnly;

}  // namespace

bool DumpWants(std::string_view key) {
    return gOnly.empty() || gOnly == key;
}

json BuildDump(const DumpHook& hook, std::string_view only) {
    gOnly = only;
    json out = json::object();
    out["frame"] = Time::FrameCount();
    out["timeScale"] = Time::TimeScale();
    if (DumpWants("prefs")) {
        json prefs = json::object();
        for (auto& [k, v] : Prefs::Store().values()) prefs[k] = v;
        out["prefs"] = std::move(prefs);
    }
    if (DumpWants("buttons")) {
        json buttons = json::object();
        std::vector<UiButton*> list;
        UiRouter::ActiveButtons(list);
        for (UiButton* b : list) {
            std::string key = b->node().name();
            for (int n = 2; buttons.contains(key); ++n) key = b->node().name() + "#" + std::to_string(n);
            buttons[key] = {
                {"path", b->node().Path()}, {"label", b->Label()}, {"interactable", b->interactable}};
        }
        out["buttons"] = std::move(buttons);
    }
    // The button the keys' focus rests on, by node name; "none" while it does not show.
    UiButton* focused = UiNavigator::Current() ? UiNavigator::Current()->focused() : nullptr;
    out["focus"] = focused ? focused->node().name() : std::string("none");
    if (DumpWants("audio")) out["audio"] = {{"listenerVolume", Audio::ListenerVolume()}};
    if (hook) hook(out);
    gOnly.clear();
    NormalizeNumbers(out);
    return out;
}

std::string FormatDump(const json& j) {
    // Replace bad UTF-8 rather than throw: a label is player-visible text and may come from anywhere.
    return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string WriteTextFile(const fs::path& file, const std::string& text) {
    return ReplaceFile(file, text);
}

}  // namespace engine
