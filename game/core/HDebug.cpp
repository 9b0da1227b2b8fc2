/*
 * Collects engine log entries in the shared static queue `data` and draws them as rows of text
 * over the game. The subscription made in OnActivate appends entries, OnFrame drops the oldest,
 * and OnLateFrame lays out what is left. Row texts are made by Line when first needed and kept for
 * later frames, with the surplus switched off. Sizes are worked out in screen pixels and turned
 * into canvas units with the factor from CanvasPerPixel as they are applied.
 */
#include "game/core/HDebug.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"

namespace game {

namespace {

constexpr float kPadding = 5;         // inner spacing of the area, pixels
constexpr float kLineSpacing = 1.3f;  // a line's height over the font size

void Write(engine::LogType type, std::string_view message) {
    if (engine::Platform::IsDevelopmentBuild()) engine::Log::Write(type, message);
}

// Pixels of the game's screen to canvas units (the canvas is 1280 units tall over the letterboxed screen).
float CanvasPerPixel() {
    // A viewport 960 pixels tall gives 1280 / 960 = 1.33 units a pixel, which is also the answer
    // without a camera; a height of 0 gives 1 instead of a division by zero.
    const engine::Camera* cam = engine::Camera::Main();
    const float h = cam ? cam->viewport().h : 960;
    return h > 0 ? 1280.0f / h : 1;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> out;
    // Text without a line break, even an empty one, still yields one line, so an entry with an
    // empty stack trace takes a blank row after its message. The pieces are views into `text` and
    // last only as long as its characters do.
    while (true) {
        const size_t nl = text.find('\n');
        out.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

}  // namespace

void HDebug::Log(std::string_view message) {
    Write(engine::LogType::Message, message);
}
void HDebug::LogWarning(std::string_view message) {
    Write(engine::LogType::Warning, message);
}
void HDebug::LogError(std::string_view message) {
    Write(engine::LogType::Error, message);
}

void HDebug::OnCreate() {
    engine::Node& bg = node().CreateChild("Container");
    bg.AddComponent<engine::UiRect>(engine::Vec2{0, 0}, engine::Vec2{0, 1});  // grows down from its top-left
    background_ = &bg.AddComponent<engine::UiImage>(engine::Sprite::White());
    background_->color = {backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundAlpha};
    background_->raycastTarget = false;
    container_ = &bg;
    bg.SetActive(false);
    data.clear();
}

void HDebug::OnActivate() {
    subscription_ = engine::Log::Subscribe([](const engine::LogEntry& e) {
        data.push_back(LogData{e.condition, e.stackTrace, e.type});
    });
}

void HDebug::OnDeactivate() {
    // -1 stands for no subscription, which lets OnDestroy call this again after a normal
    // deactivation without unsubscribing twice.
    if (subscription_ >= 0) engine::Log::Unsubscribe(subscription_);
    subscription_ = -1;
}

void HDebug::OnDestroy() {
    OnDeactivate();
}

// The limit counts entries, not rows. A negative screenMaxLog is taken as 0, since the loop would
// otherwise go on popping an empty queue.
void HDebug::OnFrame() {
    while (static_cast<int32_t>(data.size()) > std::max(0, screenMaxLog)) data.pop_front();
}

engine::Color HDebug::ColorOf(engine::LogType type) const {
    switch (type) {
        case engine::LogType::Error:
        case engine::LogType::Assert:
        case engine::LogType::Exception:
            return {1, 0.25f, 0.25f, 1};
        case engine::LogType::Warning:
            return {1, 0.92f, 0.2f, 1};
        case engine::LogType::Message:
            break;
    }
    return textColor;
}

engine::UiText& HDebug::Line(size_t i) {
    while (lines_.size() <= i) {
        engine::Node& n = container_->CreateChild("Line" + std::to_string(lines_.size()));
        auto& t = n.AddComponent<engine::UiText>();
        t.align = engine::TextAlign::Left;
        t.bold = false;
        lines_.push_back(&t);
    }
    return *lines_[i];
}

// The area: at (margin, margin) from the top-left corner, width × screen width - 2 margins wide and height ×
// screen height - 2 margins tall; entries from the newest down, each message line and then its stack trace.
void HDebug::OnLateFrame() {
    if (!container_) return;
    const bool any = !data.empty();
    container_->SetActive(any);
    if (!any) return;
    const float k = CanvasPerPixel();
    const engine::Vec2 screen{720 / k, 1280 / k};  // pixels
    const float m = static_cast<float>(margin);
    // On a 540 by 960 pixel screen the defaults give 540 - 20 = 520 wide and 0.3 * 960 - 20 = 268
    // tall, room for 14 rows of 18.2 pixels.
    const float w = std::max(0.0f, width * screen.x - 2 * m), h = std::max(0.0f, height * screen.y - 2 * m);
    // Canvas units, from the canvas centre; the area's top-left corner is its pivot.
    container_->SetLocalPosition({-360 + m * k, 640 - m * k, 0});
    auto* rect = container_->GetComponent<engine::UiRect>();
    rect->size = {w * k, h * k};
    background_->color = {backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundAlpha};

    const float lineH = static_cast<float>(fontSize) * kLineSpacing;
    size_t used = 0;
    float y = kPadding;
    auto put = [&](std::string_view text, engine::Color color) {
        // y stays put once a row is refused, and the rows are equally tall, so everything after it
        // is refused as well and the newest entries win.
        if (y + lineH > h - kPadding + 0.5f) return;  // the area clips what does not fit
        engine::UiText& t = Line(used++);
        t.node().SetActive(true);
        t.SetText(std::string(text));
        t.color = color;
        t.fontSize = static_cast<float>(fontSize) * k;
        t.node().SetLocalPosition({kPadding * k, -(y + lineH * 0.5f) * k, 0});
        y += lineH;
    };
    for (auto it = data.rbegin(); it != data.rend(); ++it) {
        const engine::Color c = ColorOf(it->type);
        for (std::string_view line : SplitLines(it->condition)) put(line, c);
        for (std::string_view line : SplitLines(it->stackTrace)) put(line, c);
    }
    for (size_t i = used; i < lines_.size(); ++i) lines_[i]->node().SetActive(false);
}

std::vector<std::string> HDebug::ShownLines() const {
    std::vector<std::string> out;
    for (const engine::UiText* t : lines_)
        if (t->node().activeInHierarchy()) out.push_back(t->text);
    return out;
}

bool HDebug::BackgroundShown() const {
    return container_ && container_->activeInHierarchy();
}

}  // namespace game

namespace game {

void HDebugToggle::OnFrame() {
    // The queue outlives the hiding: entries already captured show again on the next press, while
    // nothing is added in between.
    if (overlay && engine::Input::KeyPressed(engine::Key::F1))
        overlay->node().SetActive(!overlay->node().activeSelf());
}

}  // namespace game
