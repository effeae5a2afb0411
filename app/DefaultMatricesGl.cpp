// Loading the default pixel-aligned camera into the fixed-function GL matrices.
#include "app/DefaultMatricesGl.h"

#include "app/DefaultProjection.h"

#include <epoxy/gl.h>

namespace qv::app {

void loadDefaultMatrices(int32_t width, int32_t height)
{
    const DefaultProjection p = defaultProjection(width, height);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(p.projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(p.view.data());
    glScalef(1.0f, -1.0f, 1.0f);
    glTranslatef(0.0f, -float(height), 0.0f);
}

} // namespace qv::app
