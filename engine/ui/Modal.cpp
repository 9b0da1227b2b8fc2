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

void Modal::Reset() {
    OpenRoot().reset();
    Time::SetFrozen(false);
    Input::SetBlocked(false);
}

}  // namespace engine
