#include "engine/ui/Modal.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {
namespace {
Node*& OpenRoot() {
    static Node* root = nullptr;
    return root;
}
}  // namespace

void Modal::Open(Node& root) {
    OpenRoot() = &root;
    Time::SetFrozen(true);
    Input::SetBlocked(true);
}

void Modal::Close(const Node& root) {
    if (OpenRoot() != &root) return;
    Reset();
}

Node* Modal::Root() {
    return OpenRoot();
}

bool Modal::Reaches(const Node& n) {
    const Node* root = OpenRoot();
    if (!root) return true;
    for (const Node* p = &n; p; p = p->parent())
        if (p == root) return true;
    return false;
}

void Modal::Reset() {
    OpenRoot() = nullptr;
    Time::SetFrozen(false);
    Input::SetBlocked(false);
}

}  // namespace engine
