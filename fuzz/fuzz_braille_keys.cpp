// The Braille display's decoding of the server's key codes and its row-to-cells logic, on any
// input: a key is one of the kinds with a value in its range, and the cells sent to a display
// are exactly its width, with no control byte among them and the cursor on one of them or none.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "braille/braille_view.h"
#include "platform/braille/brlapi_link.h"

namespace {

void CheckKey(std::uint64_t code) {
    using Kind = plat::braille::DisplayKey::Kind;
    plat::braille::DisplayKey key;
    if (!plat::braille::DecodeKeyCode(code, key)) return;
    if (key.value < 0) __builtin_trap();
    if (key.kind == Kind::Route && key.value > 0xFFFF) __builtin_trap();
    if (key.kind == Kind::Dots && key.value > 0x1FF) __builtin_trap();
    if (key.kind == Kind::Character && key.value > 255) __builtin_trap();
}

void CheckCells(const std::uint8_t* data, std::size_t size) {
    const int width = data[0] % 100;
    const int cursor = data[1] * 3;
    const braille::Line line{std::string(reinterpret_cast<const char*>(data + 2), size - 2),
                             cursor};
    const braille::Window w = braille::CellsOf(line, braille::WindowStartFor(cursor, width), width);
    if (w.cells.size() != static_cast<std::size_t>(width)) __builtin_trap();
    for (char c : w.cells) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) __builtin_trap();
    }
    if (w.cursorCell < -1 || w.cursorCell >= width) __builtin_trap();
    if (cursor >= 1 && width > 0 && w.cursorCell < 0) __builtin_trap();  // its window holds it
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 8) {
        std::uint64_t code = 0;
        std::memcpy(&code, data, sizeof code);
        CheckKey(code);
    }
    if (size >= 2) CheckCells(data, size);
    return 0;
}
