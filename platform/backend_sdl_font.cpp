// The console's font in the SDL2 window: a monospace TrueType face sized to the cell asked for,
// glyphs rendered once per font and byte, drawn in the run's colours over an opaque cell.
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "platform/cp1252.h"
#include "platform/sdl_internal.h"

namespace plat::sdl {

struct FontTable::Font {
    TTF_Font* ttf = nullptr;
    FontMetrics metrics;
    int xOffset = 0, yOffset = 0;  // where the glyph box sits in its cell
    std::array<SDL_Surface*, 256> glyphs{};
    std::array<bool, 256> rendered{};
    std::unordered_map<std::uint64_t, SDL_Surface*> cells;  // see Cell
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
        for (auto& [key, cell] : f->cells) SDL_FreeSurface(cell);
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

// A cell as drawn: the background with the glyph blended over it, made once per byte and pair
// of colours, so that drawing a run is plain copies.
SDL_Surface* FontTable::Cell(Font& font, std::uint8_t byte, SDL_Color text, SDL_Color background,
                             SDL_PixelFormat* format) {
    const std::uint64_t key = byte | (std::uint64_t{text.r} << 8) | (std::uint64_t{text.g} << 16) |
                              (std::uint64_t{text.b} << 24) | (std::uint64_t{background.r} << 32) |
                              (std::uint64_t{background.g} << 40) |
                              (std::uint64_t{background.b} << 48);
    if (auto it = font.cells.find(key); it != font.cells.end()) return it->second;
    const FontMetrics& m = font.metrics;
    const auto cellBytes = static_cast<std::size_t>(std::max(1, m.averageWidth)) *
                           static_cast<std::size_t>(std::max(1, m.height + m.externalLeading)) * 4;
    if (font.cells.size() >= std::max(kFewestCells, kCellBudgetBytes / cellBytes)) {
        for (auto& [k, cell] : font.cells) SDL_FreeSurface(cell);
        font.cells.clear();
    }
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
    font.cells.emplace(key, cell);
    return cell;
}

void FontTable::DrawRun(SDL_Surface* target, const FontMetrics& metrics, int x, int y,
                        const std::uint8_t* bytes, std::size_t count, SDL_Color text,
                        SDL_Color background) {
    Font* font = Find(metrics);
    const int cellWidth = std::max(1, metrics.averageWidth);
    const int cellHeight = std::max(1, metrics.height + metrics.externalLeading);
    for (std::size_t i = 0; i < count; ++i) {
        SDL_Rect at{x + static_cast<int>(i) * cellWidth, y, cellWidth, cellHeight};
        if (at.x >= target->w) break;
        SDL_Surface* cell =
            font ? Cell(*font, bytes[i], text, background, target->format) : nullptr;
        if (cell) {
            SDL_BlitSurface(cell, nullptr, target, &at);
        } else {
            SDL_FillRect(target, &at,
                         SDL_MapRGB(target->format, background.r, background.g, background.b));
        }
    }
}

}  // namespace plat::sdl
