// The SSML that speech-dispatcher sends with SPEAK, read as a screen reader's messages need:
// the text, with the points of its <mark name="..."/> elements and the pauses of <break/>.
// Every other element is dropped, its text kept. Broken markup is read as text, never refused.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "speechd/protocol.h"

namespace spd {

enum class SsmlPieceKind { Text, Mark, Break };

struct SsmlPiece {
    SsmlPieceKind kind = SsmlPieceKind::Text;
    std::string text;  // Text: Windows-1252; Mark: the name as sent (UTF-8)
    int breakMs = 0;   // Break
};

// The longest pause a <break/> makes; a longer one is cut to it.
inline constexpr int kLongestBreakMs = 5000;
// The longest mark name kept; a longer one is cut.
inline constexpr std::size_t kLongestMarkName = kLongestEventName;

// Pieces in order; neighbouring texts are joined.
std::vector<SsmlPiece> ReadSsml(std::string_view utf8);

}  // namespace spd
