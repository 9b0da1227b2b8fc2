// Conditions against a state dump: numbers, booleans and words compare as the script writer means, and a
// missing or mismatched value fails with an actual value that says what is there instead. The dump's numbers
// and buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Dump.h"
#include "engine/app/Query.h"
#include "engine/ui/Ui.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine {
namespace {

using nlohmann::json;

// The returned dump holds at least one value of every kind the conditions below meet: whole
// number, fraction, float, boolean, text, list, null and nested objects. The messages expected for
// missing values list sibling keys in sorted order, so adding a key at the top level or in prefs
// also changes the expected text in the table.
json State() {
    json j = {{"frame", 12},
              {"scene", "HOME"},
              {"prefs", {{"sound", 1}, {"coin", 250}}},
              {"hud", {{"score", 250.5}}},
              {"ship", {{"x", 0.1f}, {"active", true}}},
              {"buttons", {{"Start", {{"label", "PLAY"}, {"interactable", true}}}}},
              {"waves", {4, 5, 6}},
              {"boss", nullptr}};
    // 0.1f becomes roughly 0.1000000015 when JSON stores it as a double. The ship.x cases expect
    // it to equal 0.1 and to print as 0.1, so the numbers are normalized before any condition sees
    // them.
    NormalizeNumbers(j);
    return j;
}

// One condition in the three parts a script writes, with the expected outcome. The actual text is
// checked for conditions that hold as well as for those that fail.
struct QueryCase {
    std::string query, op, value;
    bool holds;
    std::string actual;
};

TEST(ScenarioQuery, ConditionsCompareByTheKindOfValue) {
    // For a missing path the message describes the deepest part that does exist: hud.score.best
    // stops at hud.score and reports 250.5, while counts.enemies fails at its first part and so
    // lists the top level. List elements count from 0, which makes waves.1 the 5 and waves.3 one
    // past the end.
    const std::vector<QueryCase> cases = {
        {"prefs.sound", "==", "1", true, "1"},
        {"prefs.sound", "!=", "1", false, "1"},
        {"prefs.coin", ">", "249.5", true, "250"},
        {"hud.score", ">", "250", true, "250.5"},
        {"hud.score", "<=", "250", false, "250.5"},
        {"hud.score", ">=", "250.5", true, "250.5"},
        {"ship.x", "==", "0.1", true, "0.1"},  // a float in the dump equals the decimal written in the script
        {"ship.x", "<", "0.1", false, "0.1"},
        {"ship.active", "==", "true", true, "true"},
        {"ship.active", "!=", "true", false, "true"},
        {"buttons.Start.interactable", "==", "false", false, "true"},
        {"buttons.Start.label", "==", "PLAY", true, "\"PLAY\""},
        {"buttons.Start.label", "==", "play", false, "\"PLAY\""},  // text is compared exactly
        {"scene", "<", "JUNGLE", true, "\"HOME\""},
        {"frame", "==", "twelve", false, "12"},  // a word against a number compares the number's text
        {"waves.1", "==", "5", true, "5"},
        // mismatches and missing values fail and say why
        {"ship.active", "==", "1", false, "true (true/false, not a number)"},
        {"prefs.sound", "==", "true", false, "1 (not true/false)"},
        {"boss", "==", "none", false, "null (not text)"},
        {"prefs", "==", "1", false, "an object that has: coin, sound"},
        {"waves", "==", "1", false, "a list that has 3 elements"},
        {"prefs.music", "==", "1", false, "missing (prefs has: coin, sound)"},
        {"hud.score.best", "==", "1", false, "missing (hud.score is 250.5)"},
        {"waves.3", "==", "1", false, "missing (waves has 3 elements)"},
        {"counts.enemies", "==", "0", false,
         "missing (the dump has: boss, buttons, frame, hud, prefs, scene, ship, waves)"},
    };
    json state = State();
    for (const auto& c : cases) {
        Condition cond;
        // An empty result means the condition was accepted. The assert ends the test on a refusal,
        // because Evaluate would otherwise run on a condition that was not properly filled. The
        // false marks the value as unquoted, which lets 1 and true be read as a number and a
        // boolean.
        ASSERT_EQ(MakeCondition(c.query, c.op, c.value, false, cond), "") << c.query;
        ConditionResult r = Evaluate(state, cond);
        EXPECT_EQ(r.holds, c.holds) << cond.Text();
        EXPECT_EQ(r.actual, c.actual) << cond.Text();
    }
}

TEST(ScenarioQuery, AQuotedValueIsAlwaysAWord) {
    Condition cond;
    // The true says the value stood in quotes, so 12 stays a word. It still holds against the
    // number 12 in the dump, since a word is compared with the number's text.
    ASSERT_EQ(MakeCondition("frame", "==", "12", true, cond), "");
    EXPECT_EQ(cond.value.kind, QueryValue::Kind::Word);
    EXPECT_TRUE(Evaluate(State(), cond).holds);
    ASSERT_EQ(MakeCondition("scene", "!=", "", true, cond), "");
    EXPECT_EQ(cond.Text(), "scene != \"\"");
    EXPECT_TRUE(Evaluate(State(), cond).holds);
}

// Equal values must give equal text, so that dumps can be compared as text. 1.0f loses its
// fraction, -0.0 loses its sign, and NaN, which JSON cannot express, becomes null. A third is
// printed with the digits a float needs, 0.33333334, not the longer tail of the widened double.
TEST(StateDump, NumbersAreWrittenTheSameWayEveryTime) {
    json j = {{"whole", 1.0f},       {"tenth", 0.1f}, {"third", 1.0f / 3.0f}, {"big", 3e20f},
              {"nan", std::nan("")}, {"count", 7},    {"list", {2.0, -0.0}}};
    NormalizeNumbers(j);
    EXPECT_EQ(FormatDump(j),
              "{\n  \"big\": 3e+20,\n  \"count\": 7,\n  \"list\": [\n    2,\n    0\n  ],\n  \"nan\": null,\n"
              "  \"tenth\": 0.1,\n  \"third\": 0.33333334,\n  \"whole\": 1\n}\n");
}

class StateDumpScene : public test::EngineFixture {};

TEST_F(StateDumpScene, ButtonsArePreferencesAndHookKeysAreListed) {
    Node& canvas = Root("Canvas");
    // Builds a button the way the dump expects to find it: the label is the text of a child node,
    // not of the button's own node. The component is returned by reference so that a caller can
    // change it in place.
    auto button = [&](Node& parent, const char* name, const char* label) -> UiButton& {
        Node& n = parent.CreateChild(name);
        n.AddComponent<UiRect>();
        auto& b = n.AddComponent<UiButton>();
        if (*label) n.CreateChild("Label").AddComponent<UiText>(label);
        return b;
    };
    button(canvas, "Start", "PLAY");
    Node& panel = canvas.CreateChild("Panel");
    // This node shares its name with the first button, so its entry gets the key Start#2. The path
    // is what tells the two apart.
    button(panel, "Start", "AGAIN").interactable = false;
    Node& hidden = canvas.CreateChild("Hidden");
    button(hidden, "Close", "");
    // The parent is switched off and not the button, so Close is left out because of an inactive
    // ancestor.
    hidden.SetActive(false);
    Prefs::SetInt("sound", 0);

    json d = BuildDump([](json& out) {
        out["hud"]["score"] = 2.5f;
        out["audio"]["music"] = "home";
    });
    EXPECT_EQ(d["buttons"]["Start"],
              (json{{"path", "Canvas/Start"}, {"label", "PLAY"}, {"interactable", true}}));
    EXPECT_EQ(d["buttons"]["Start#2"],
              (json{{"path", "Canvas/Panel/Start"}, {"label", "AGAIN"}, {"interactable", false}}));
    EXPECT_FALSE(d["buttons"].contains("Close"));  // only active buttons
    EXPECT_EQ(d["prefs"], (json{{"sound", 0}}));
    EXPECT_EQ(d["frame"], 0);
    EXPECT_EQ(d["timeScale"], 1);
    EXPECT_EQ(d["audio"],
              (json{{"listenerVolume", 1}, {"music", "home"}}));  // the hook adds to the engine's keys
    EXPECT_EQ(d["hud"]["score"], 2.5);
}

// A dump for one key: the engine leaves out its costly parts, a hook sees what is wanted, and the whole dump
// is back for the next one.
TEST_F(StateDumpScene, ADumpForOneKeyLeavesOutWhatTheHookSkips) {
    Node& canvas = Root("Canvas");
    canvas.CreateChild("Start").AddComponent<UiRect>();
    // child(0) is the Start node created on the line before, the canvas's only child.
    canvas.child(0).AddComponent<UiButton>();
    Prefs::SetInt("sound", 0);
    // The hook writes the score unasked and asks DumpWants only for the counts, so the cases cover
    // both a part that is skipped and one that is not.
    auto hook = [](json& out) {
        out["hud"]["score"] = 3;
        if (DumpWants("counts")) out["counts"]["enemies"] = 4;
    };
    struct {
        const char* key;
        bool buttons, prefs, counts;
    } cases[] = {{"hud", false, false, false},
                 {"counts", false, false, true},
                 {"buttons", true, false, false},
                 {"prefs", false, true, false},
                 {"", true, true, true}};
    for (const auto& c : cases) {
        json d = BuildDump(hook, c.key);
        EXPECT_EQ(d.contains("buttons"), c.buttons) << c.key;
        EXPECT_EQ(d.contains("prefs"), c.prefs) << c.key;
        EXPECT_EQ(d.contains("counts"), c.counts) << c.key;
        EXPECT_EQ(d["hud"]["score"], 3) << c.key;  // what the hook does not skip comes anyway
        EXPECT_EQ(d["frame"], 0) << c.key;
        // Asked after BuildDump has returned, even when the key was hud: the narrowing must last
        // no longer than the call, or the next full dump would lack parts.
        EXPECT_TRUE(DumpWants("counts")) << c.key;
    }
    // Narrowing may leave parts out but must not change the part asked for, so it has to match the
    // same part of a full dump.
    EXPECT_EQ(BuildDump(hook, "buttons")["buttons"], BuildDump(hook)["buttons"]);
    EXPECT_EQ(BuildDump(hook, "prefs")["prefs"], (json{{"sound", 0}}));
}

}  // namespace
}  // namespace engine
