// Pixels of the SDL window backend's 32-bit surfaces: a new canvas, the caret's inversion and
// the copy of a rectangle within a surface.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/sdl/sdl_internal.h"

namespace plat::sdl {

SDL_Surface* NewCanvas(int width, int height, Uint32 format) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, format);
    if (!s) return nullptr;
    // Blits from this surface then copy its pixels as they are instead of mixing them by alpha.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    return s;
}

void InvertPixels(SDL_Surface* s, const SDL_Rect& area) {
    // XOR with every colour mask bit flips each of red, green and blue and leaves alpha bits
    // alone, so a second call restores the pixels.
    const Uint32 colour = s->format->Rmask | s->format->Gmask | s->format->Bmask;
    for (int y = area.y; y < area.y + area.h; ++y) {
        // Rows are found through the pitch, which can exceed width times four; the area is not
        // clipped, so it must lie inside the surface.
        auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(s->pixels) +
                                              static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = area.x; x < area.x + area.w; ++x) row[x] ^= colour;
    }
}

void MoveWithin(SDL_Surface* s, const SDL_Rect& from, int toX, int toY) {
    SDL_Rect bounds{0, 0, s->w, s->h};
    SDL_Rect src = from;
    SDL_Rect dst{toX, toY, src.w, src.h};
    SDL_Rect srcIn, dstIn;
    if (!SDL_IntersectRect(&src, &bounds, &srcIn)) return;
    // The destination moves by as much as clipping moved the source: from x=-3, w=10 to toX=5
    // gives source x=0, w=7 and destination x=8.
    dst.x += srcIn.x - src.x;
    dst.y += srcIn.y - src.y;
    dst.w = srcIn.w;
    dst.h = srcIn.h;
    if (!SDL_IntersectRect(&dst, &bounds, &dstIn)) return;
    srcIn.x += dstIn.x - dst.x;
    srcIn.y += dstIn.y - dst.y;
    auto* pixels = static_cast<std::uint8_t*>(s->pixels);
    const std::size_t rowBytes = static_cast<std::size_t>(dstIn.w) * 4;
    auto row = [&](int i) {
        std::memmove(pixels + (dstIn.y + i) * s->pitch + dstIn.x * 4,
                     pixels + (srcIn.y + i) * s->pitch + srcIn.x * 4, rowBytes);
    };
    // With the destination lower, rows go bottom-up so overlapping source rows are read before
    // they are overwritten; memmove handles overlap within a row.
    if (dstIn.y > srcIn.y) {
        for (int i = dstIn.h - 1; i >= 0; --i) row(i);
    } else {
        for (int i = 0; i < dstIn.h; ++i) row(i);
    }
}

}  // namespace plat::sdl
