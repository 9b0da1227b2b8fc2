#pragma once
// The on-screen log overlay: while active it captures every message written to the engine log and draws the
// newest ones over the game, newest first, coloured by severity, each followed by its stack trace. Its three
// logging operations write to the engine log only in development runs (--dev).
//
// The node it sits on is expected below a canvas drawn above the game; the overlay draws with child nodes of
// its own (a background and one text per line), laid out in screen pixels every frame before drawing.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

struct LogData {
    std::string condition;
    std::string stackTrace;
    engine::LogType type = engine::LogType::Message;
};

class HDebug : public engine::Behaviour<HDebug> {
  public:
    float height = 0.3f;  // of the screen height
    float width = 1;      // of the screen width
    int32_t margin = 10;  // pixels from the top-left corner, and inset on each side
    int32_t fontSize = 14;
    float backgroundAlpha = 0.5f;
    engine::Color backgroundColor{0, 0, 0, 1};
    engine::Color textColor{1, 1, 1, 1};
    int32_t screenMaxLog = 7;
    static inline std::deque<LogData> data;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);

    // The colour an entry of that severity is drawn in.
    engine::Color ColorOf(engine::LogType type) const;
    // What the overlay shows now, top to bottom (for tests and the look of it).
    std::vector<std::string> ShownLines() const;
    bool BackgroundShown() const;

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnLateFrame() override;

  private:
    engine::UiText& Line(size_t i);
    engine::Node* container_ = nullptr;  // the background
    engine::UiImage* background_ = nullptr;
    std::vector<engine::UiText*> lines_;
    int subscription_ = -1;
};

}  // namespace game

namespace game {

// In development runs F1 shows and hides the log overlay; it sits on a node that stays active.
class HDebugToggle : public engine::Behaviour<HDebugToggle> {
  public:
    engine::Handle<HDebug> overlay;

  protected:
    void OnFrame() override;
};

}  // namespace game
