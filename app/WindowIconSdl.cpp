// Window icons: BMP bytes decoded into an SDL surface that the window layer hands to each window it makes.
#include "app/AppImplSdl.h"

#include <SDL.h>

#include <limits>

namespace qv::app::platform {

std::shared_ptr<SDL_Surface> loadWindowIcon(const DataSourceRef& bmp)
{
    const Buffer bytes = bmp ? bmp->buffer() : Buffer();
    if (!bytes || bytes->dataSize() == 0)
        throw WindowExc("Could not read the window icon", "no bytes");
    if (bytes->dataSize() > uint32_t(std::numeric_limits<int>::max()))
        throw WindowExc("Could not read the window icon", "too large");
    SDL_RWops* stream = SDL_RWFromConstMem(bytes->data(), int(bytes->dataSize()));
    SDL_Surface* surface = stream ? SDL_LoadBMP_RW(stream, 1) : nullptr;
    if (!surface)
        throw WindowExc("Could not read the window icon as a BMP image", SDL_GetError());
    return std::shared_ptr<SDL_Surface>(surface, SDL_FreeSurface);
}

} // namespace qv::app::platform
