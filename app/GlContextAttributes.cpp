// Setting SDL's GL attributes for the next window from one description.
#include "app/GlContextAttributes.h"

#include <SDL.h>

namespace qv::app {

void setGlContextAttributes(const GlContextAttributes& attributes)
{
    const int samples = attributes.samples > 0 ? attributes.samples : 0;
    const int alpha = attributes.alphaBits >= 0 ? attributes.alphaBits : (samples > 0 ? 8 : 0);
    // Nothing from an earlier window (a version, sharing, sRGB) carries over to the next one.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

} // namespace qv::app
