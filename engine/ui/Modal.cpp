#include "engine/ui/Modal.h"

#include "engine/core/Resets.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

[[maybe_unused]] static const bool joinedModalResets = Resets::Join(&Modal::Reset);
namespace {
Handle<Node>& OpenRoot() {
    static Handle<Node> root;
    return root;
}
}  // namespace

void Modal::Open(Node& root) {
    OpenRoot() = root;
    Time::SetFrozen(true);
    Input::SetBlocked(true);
}

void Modal::Close(const Node& root) {
    if (OpenRoot().get() != &root) return;
    Reset();
}

Node* Modal::Root() {
    return OpenRoot().get();
}

bool Modal::Reaches(const Node& n) {
    const Node* root = OpenRoot().get();
    if (!root) return true;
    for (const Node* p = &n; p; p = p->parent())
        if (p == root) return true;
    return false;
}

void Modal::Reset() {
    OpenRoot().reset();
    Time::SetFrozen(false);
    Input::SetBlocked(false);
}

}  // namespace engine
