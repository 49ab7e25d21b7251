// The console's font in the SDL2 window: a monospace TrueType face sized to the cell asked for,
// glyphs rendered once per font and byte, drawn in the run's colours over an opaque cell.
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/os/cp1252.h"
#include "platform/sdl/sdl_internal.h"

namespace plat::sdl {

struct FontTable::Font {
    TTF_Font* ttf = nullptr;
    FontMetrics metrics;
    int xOffset = 0, yOffset = 0;  // where the glyph box sits in its cell
    std::array<SDL_Surface*, 256> glyphs{};
    std::array<bool, 256> rendered{};
    // Drawn cells (see Cell) by pair of colours, then by byte; nullptr where not made yet.
    std::unordered_map<std::uint64_t, std::array<SDL_Surface*, 256>> cells;
    std::size_t cellCount = 0;
};

namespace {

// The fonts table is bounded like the layer's own; the layer never asks for more than this.
constexpr std::size_t kMaxFonts = 64;
constexpr int kDefaultHeight = 16;
// A 200-point glyph is a fifth of a large screen high: more is of no use for an 80-column grid,
// and bounds the glyphs kept (about 30 MB at most).
constexpr int kSmallestPoints = 4, kLargestPoints = 200;
constexpr int kBoldWeight = 600;
// Drawn cells kept per font: for cells of usual sizes far more than a screen of 16 colours uses.
constexpr std::size_t kCellBudgetBytes = std::size_t{32} << 20;
constexpr std::size_t kFewestCells = 16;

constexpr const char* kRegularFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/TTF/DejaVuSansMono.ttf",
    "/usr/share/fonts/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/dejavu-sans-mono-fonts/DejaVuSansMono.ttf",
};
constexpr const char* kBoldFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/dejavu-sans-mono-fonts/DejaVuSansMono-Bold.ttf",
};

// $KELMAR_FONT names a TrueType file that wins over the usual places.
TTF_Font* OpenFace(bool bold, int points) {
    if (const char* chosen = std::getenv("KELMAR_FONT"); chosen && *chosen) {
        if (TTF_Font* f = TTF_OpenFont(chosen, points)) return f;
        std::fprintf(stderr, "font: KELMAR_FONT=%s cannot be opened (%s)\n", chosen,
                     TTF_GetError());
    }
    for (const char* path : bold ? kBoldFiles : kRegularFiles) {
        if (TTF_Font* f = TTF_OpenFont(path, points)) return f;
    }
    if (bold) return OpenFace(false, points);
    return nullptr;
}

int AdvanceOf(TTF_Font* font) {
    int advance = 0;
    if (TTF_GlyphMetrics32(font, 'M', nullptr, nullptr, nullptr, nullptr, &advance) != 0) return 0;
    return advance;
}

// The largest size whose glyph box fits the cell (a size of 0 does not limit that direction).
void FitToCell(TTF_Font* font, int width, int height) {
    int points = height > 0 ? height : width * 2;
    points = std::max(kSmallestPoints, std::min(kLargestPoints, points));
    for (; points > kSmallestPoints; --points) {
        if (TTF_SetFontSize(font, points) != 0) continue;
        const bool tallEnough = height <= 0 || TTF_FontHeight(font) <= height;
        const bool narrowEnough = width <= 0 || AdvanceOf(font) <= width;
        if (tallEnough && narrowEnough) return;
    }
    TTF_SetFontSize(font, kSmallestPoints);
}

bool SameMetrics(const FontMetrics& a, const FontMetrics& b) {
    return a.averageWidth == b.averageWidth && a.height == b.height && a.ascent == b.ascent &&
           a.externalLeading == b.externalLeading;
}

}  // namespace

FontTable::~FontTable() {
    for (Font* f : fonts_) {
        for (SDL_Surface* g : f->glyphs) SDL_FreeSurface(g);
        ForgetCells(*f);
        TTF_CloseFont(f->ttf);
        delete f;
    }
    if (started_) TTF_Quit();
}

bool FontTable::Make(int height, int width, int weight, FontMetrics& metrics) {
    if (failed_) return false;
    if (!started_) {
        if (TTF_Init() != 0) {
            std::fprintf(stderr, "font: TrueType fonts cannot be used (%s)\n", TTF_GetError());
            failed_ = true;
            return false;
        }
        started_ = true;
    }
    height = std::abs(height);
    width = std::abs(width);
    if (height == 0 && width == 0) height = kDefaultHeight;
    TTF_Font* ttf = OpenFace(weight >= kBoldWeight, height > 0 ? height : kDefaultHeight);
    if (!ttf) {
        std::fprintf(stderr,
                     "font: no DejaVu Sans Mono found (install fonts-dejavu-core, or set "
                     "KELMAR_FONT to a TrueType file); the text cannot be drawn\n");
        failed_ = true;
        return false;
    }
    FitToCell(ttf, width, height);
    auto* f = new Font;
    f->ttf = ttf;
    const int advance = AdvanceOf(ttf);
    const int glyphHeight = TTF_FontHeight(ttf);
    FontMetrics& m = f->metrics;
    m.averageWidth = width > 0 ? width : std::max(1, advance);
    m.height = height > 0 ? height : std::max(1, glyphHeight);
    f->xOffset = (m.averageWidth - advance) / 2;
    f->yOffset = (m.height - glyphHeight) / 2;
    m.ascent = f->yOffset + TTF_FontAscent(ttf);
    m.externalLeading = 0;
    m.overhang = 0;
    metrics = m;
    if (Find(m) != nullptr || fonts_.size() >= kMaxFonts) {
        // The same cell again draws with the font already made; a full table keeps its fonts.
        const bool known = Find(m) != nullptr;
        TTF_CloseFont(ttf);
        delete f;
        if (!known) std::fprintf(stderr, "font: no room for another font\n");
        return known;
    }
    fonts_.push_back(f);
    return true;
}

FontTable::Font* FontTable::Find(const FontMetrics& metrics) {
    for (Font* f : fonts_) {
        if (SameMetrics(f->metrics, metrics)) return f;
    }
    return nullptr;
}

SDL_Surface* FontTable::Glyph(Font& font, std::uint8_t byte) {
    if (!font.rendered[byte]) {
        font.rendered[byte] = true;
        const char32_t cp = Cp1252ToCodePoint(byte);
        // Blanks and the control codes of the undefined bytes show as an empty cell.
        const bool visible = cp > 32 && !(cp >= 0x7F && cp <= 0xA0);
        if (visible) {
            font.glyphs[byte] =
                TTF_RenderGlyph32_Blended(font.ttf, static_cast<Uint32>(cp), {255, 255, 255, 255});
            if (font.glyphs[byte]) SDL_SetSurfaceBlendMode(font.glyphs[byte], SDL_BLENDMODE_BLEND);
        }
    }
    return font.glyphs[byte];
}

void FontTable::ForgetCells(Font& font) {
    for (auto& [colours, set] : font.cells) {
        for (SDL_Surface* cell : set) SDL_FreeSurface(cell);
    }
    font.cells.clear();
    font.cellCount = 0;
}

// All cells are let go when a run could take the font past its budget (a run's own cells stay
// until it is drawn, so a font holds at most its budget and one run more).
void FontTable::MakeRoom(Font& font, std::size_t cells) {
    const FontMetrics& m = font.metrics;
    const auto cellBytes = static_cast<std::size_t>(std::max(1, m.averageWidth)) *
                           static_cast<std::size_t>(std::max(1, m.height + m.externalLeading)) * 4;
    if (font.cellCount + cells > std::max(kFewestCells, kCellBudgetBytes / cellBytes)) {
        ForgetCells(font);
    }
}

std::array<SDL_Surface*, 256>& FontTable::CellsOf(Font& font, SDL_Color text,
                                                  SDL_Color background) {
    const std::uint64_t key = std::uint64_t{text.r} | (std::uint64_t{text.g} << 8) |
                              (std::uint64_t{text.b} << 16) | (std::uint64_t{background.r} << 24) |
                              (std::uint64_t{background.g} << 32) |
                              (std::uint64_t{background.b} << 40);
    return font.cells.try_emplace(key).first->second;
}

// A cell as drawn: the background with the glyph blended over it, made once per byte and pair
// of colours, so that drawing a run is plain copies.
SDL_Surface* FontTable::Cell(Font& font, std::uint8_t byte, SDL_Color text, SDL_Color background,
                             SDL_PixelFormat* format) {
    const FontMetrics& m = font.metrics;
    SDL_Surface* cell = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, m.averageWidth),
                                                       std::max(1, m.height + m.externalLeading),
                                                       32, format->format);
    if (!cell) return nullptr;
    SDL_SetSurfaceBlendMode(cell, SDL_BLENDMODE_NONE);
    SDL_FillRect(cell, nullptr, SDL_MapRGB(cell->format, background.r, background.g, background.b));
    if (SDL_Surface* glyph = Glyph(font, byte)) {
        SDL_SetSurfaceColorMod(glyph, text.r, text.g, text.b);
        SDL_Rect at{font.xOffset, font.yOffset, glyph->w, glyph->h};
        SDL_BlitSurface(glyph, nullptr, cell, &at);
    }
    ++font.cellCount;
    return cell;
}

namespace {

// Copies `count` pixels (at least 4) with fixed-size moves, which the compiler makes a few
// vector instructions; a call to memcpy for every row of every cell costs more than the copy.
void CopyRow(std::uint32_t* to, const std::uint32_t* from, int count) {
    if (count >= 8) {
        int i = 0;
        for (; i + 8 <= count; i += 8) std::memcpy(to + i, from + i, 32);
        if (i < count) std::memcpy(to + count - 8, from + count - 8, 32);
    } else {
        std::memcpy(to, from, 16);
        std::memcpy(to + count - 4, from + count - 4, 16);
    }
}

void CopyShortRow(std::uint32_t* to, const std::uint32_t* from, int count) {
    if (count >= 4) {
        CopyRow(to, from, count);
    } else {
        for (int i = 0; i < count; ++i) to[i] = from[i];
    }
}

std::uint32_t* PixelRow(SDL_Surface* s, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * s->pitch);
}

}  // namespace

// The cells of a run are copied a row of the target at a time, so the target is written in
// order; cells cut by the target's edges are copied in part.
void FontTable::DrawRun(SDL_Surface* target, const FontMetrics& metrics, int x, int y,
                        const std::uint8_t* bytes, std::size_t count, SDL_Color text,
                        SDL_Color background) {
    const int cellWidth = std::max(1, metrics.averageWidth);
    const int cellHeight = std::max(1, metrics.height + metrics.externalLeading);
    const SDL_Rect& clip = target->clip_rect;
    if (count == 0 || x >= clip.x + clip.w || y >= clip.y + clip.h) return;
    // Only the cells that can show: a run is never longer than the target is wide.
    const auto shown = static_cast<std::size_t>((clip.x + clip.w - x + cellWidth - 1) / cellWidth);
    count = std::min(count, shown);
    const SDL_Rect run{x, y, static_cast<int>(count) * cellWidth, cellHeight};
    SDL_Rect area;
    if (!SDL_IntersectRect(&run, &clip, &area)) return;
    Font* font = Find(metrics);
    const std::size_t first = static_cast<std::size_t>((area.x - x) / cellWidth);
    const std::size_t last = static_cast<std::size_t>((area.x + area.w - 1 - x) / cellWidth);
    const std::uint32_t fill = SDL_MapRGB(target->format, background.r, background.g, background.b);
    if (target->format->BytesPerPixel != 4) {
        SDL_FillRect(target, &area, fill);
        return;
    }
    runCells_.assign(last - first + 1, nullptr);  // without a font: the background alone
    if (font) {
        MakeRoom(*font, runCells_.size());
        std::array<SDL_Surface*, 256>& cells = CellsOf(*font, text, background);
        for (std::size_t i = first; i <= last; ++i) {
            SDL_Surface*& cell = cells[bytes[i]];
            if (!cell) cell = Cell(*font, bytes[i], text, background, target->format);
            runCells_[i - first] = cell;
        }
    }
    for (int row = area.y; row < area.y + area.h; ++row) {
        std::uint32_t* to = PixelRow(target, row);
        for (std::size_t i = first; i <= last; ++i) {
            const int left = x + static_cast<int>(i) * cellWidth;
            const int from = std::max(left, area.x);
            const int width = std::min(left + cellWidth, area.x + area.w) - from;
            SDL_Surface* cell = runCells_[i - first];
            if (cell) {
                CopyShortRow(to + from, PixelRow(cell, row - y) + (from - left), width);
            } else {
                std::fill_n(to + from, width, fill);
            }
        }
    }
}

}  // namespace plat::sdl
