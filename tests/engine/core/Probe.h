#pragma once
// A component that writes each lifecycle callback it gets into a journal ("a.create a.activate a.first ...")
// and counts them, with optional hooks so a test can act from inside a callback.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine::test {

struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    // Everything written since the last Take, joined by spaces; the journal is emptied.
    std::string Take() {
        std::string all;
        for (auto& l : lines) all += (all.empty() ? "" : " ") + l;
        lines.clear();
        return all;
    }
};

class Probe : public Behaviour<Probe> {
  public:
    explicit Probe(std::string name = "p", Journal* into = nullptr) : id(std::move(name)), journal(into) {}

    std::string id;
    Journal* journal;
    int created = 0, activated = 0, deactivated = 0, firstFrames = 0, frames = 0, lateFrames = 0, steps = 0,
        destroyed = 0;
    // Hooks run after the callback was recorded. Keep them to what outlives the test body (nodes, fixture
    // members).
    std::function<void(Probe&)> onCreate, onActivate, onFrame, onDestroy;
    // Only "frame"-kind callbacks that a test asks for go into the journal, so that long runs stay readable.
    bool journalFrames = true;

  protected:
    void OnCreate() override {
        ++created;
        Note("create");
        if (onCreate) onCreate(*this);
    }
    void OnActivate() override {
        ++activated;
        Note("activate");
        if (onActivate) onActivate(*this);
    }
    void OnDeactivate() override {
        ++deactivated;
        Note("deactivate");
    }
    void OnFirstFrame() override {
        ++firstFrames;
        Note("first");
    }
    void OnFrame() override {
        ++frames;
        if (journalFrames) Note("frame");
        if (onFrame) onFrame(*this);
    }
    void OnLateFrame() override {
        ++lateFrames;
        if (journalFrames) Note("late");
    }
    void OnPhysicsStep() override {
        ++steps;
        if (journalFrames) Note("step");
    }
    void OnDestroy() override {
        ++destroyed;
        Note("destroy");
        if (onDestroy) onDestroy(*this);
    }

  private:
    void Note(const char* what) {
        if (journal) journal->Add(id + "." + what);
    }
};

}  // namespace engine::test
