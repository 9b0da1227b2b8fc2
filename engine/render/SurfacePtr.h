#pragma once
// An SDL surface that frees itself.
#include <SDL2/SDL.h>

#include <memory>

namespace engine::render {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace engine::render
