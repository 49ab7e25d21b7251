// The X window id of an SDL window, apart from the backend: the system window manager's header
// brings X11's macros (None, Bool, Status), which nothing else should see.
#include <SDL_syswm.h>

#include "platform/sdl/sdl_internal.h"

namespace plat::sdl {

std::uint64_t X11IdOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        return static_cast<std::uint64_t>(info.info.x11.window);
    }
#else
    (void)window;
#endif
    return 0;
}

}  // namespace plat::sdl
