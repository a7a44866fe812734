#pragma once
// The set-up of an unlit orthographic off-screen shot: the view box, a
// black cleared frame, no lighting, no culling and, unless asked for, no
// depth test. The caller then calls its display lists.
#include <GL/gl.h>

namespace kel::test {

inline void BeginFlatShot(double Left, double Right, double Bottom, double Top, double Near, double Far,
                          bool DepthTest = false) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(Left, Right, Bottom, Top, Near, Far);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    if (!DepthTest)
        glDisable(GL_DEPTH_TEST);
}

} // namespace kel::test
