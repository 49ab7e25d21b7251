// The program's room for input, and the events a backend holds until it has some.
#include "platform/window/held_input.h"

#include <climits>

namespace plat {
namespace {

struct HeldInputState {
    InputRoom room = nullptr;
};

HeldInputState& State() {
    static HeldInputState state;
    return state;
}

constexpr int kCodesPerKey = 2;

}  // namespace

void SetInputRoom(InputRoom room) {
    State().room = room;
}

namespace internal {

void HeldInput::Hold(const InputEvent& event) {
    if (held_.size() < kMostHeld) held_.push_back(event);
}

void HeldInput::DeliverWhatFits() {
    int room = State().room ? State().room() : INT_MAX;
    while (!held_.empty()) {
        const bool down = held_.front().kind == InputEvent::Kind::KeyDown;
        if (down && room < kCodesPerKey) return;
        if (down) room -= kCodesPerKey;
        // No window to take it (none has the focus): it is dropped, as it would have been.
        DeliverInput(held_.front());
        held_.pop_front();
    }
}

}  // namespace internal
}  // namespace plat
