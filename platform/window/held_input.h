// Input held by a backend until the program has room for it. A program whose own key queue is
// bounded (the console keeps 64 codes and drops what does not fit) says how much room is left;
// the terminal and the window then keep whatever was typed or pasted beyond it and hand it over
// as the queue drains, so a paste of any length arrives whole and in order.
#pragma once
#include <cstddef>
#include <deque>

#include "platform/window/input.h"

namespace plat {

// How many more key codes the program can take now.
using InputRoom = int (*)();
// Names the program's room (nullptr: no bound, every event is handed over at once).
void SetInputRoom(InputRoom room);

namespace internal {

// Events in the order they came, waiting for room. A key going down may become two codes (an
// extended key), so it is handed over only while two fit; a release or a close costs none, but
// keeps its place behind the keys before it.
class HeldInput {
public:
    // Upper bound on what is held: far beyond any paste, it only stops a runaway source.
    static constexpr std::size_t kMostHeld = 1 << 20;

    void Hold(const InputEvent& event);
    // Hands over, through DeliverInput, as many held events as the program has room for.
    void DeliverWhatFits();
    bool Empty() const { return held_.empty(); }

private:
    std::deque<InputEvent> held_;
};

}  // namespace internal
}  // namespace plat
