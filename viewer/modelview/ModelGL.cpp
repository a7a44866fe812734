// Display lists of the model viewer's batches.
#include "viewer/modelview/ModelGL.h"

#include <GL/gl.h>

namespace kel {

void TVMGLLists::Free() {
    if (Figures)
        glDeleteLists(Figures, 1);
    for (unsigned l : Meshes)
        glDeleteLists(l, 1);
    for (unsigned l : Soils)
        glDeleteLists(l, 1);
    Figures = 0;
    Meshes.clear();
    Soils.clear();
    Valid = false;
}

unsigned CompileBatch(const TVMBatch& B, bool Light) {
    const unsigned name = glGenLists(1);
    glNewList(name, GL_COMPILE);
    for (const TVMRun& r : B.Runs) {
        if (r.Lighting && Light) {
            glEnable(GL_LIGHTING);
            glEnable(GL_COLOR_MATERIAL);
        } else {
            glDisable(GL_LIGHTING);
        }
        if (r.PointSize > 0)
            glPointSize(r.PointSize);
        const GLenum mode = r.Prim == TVMPrim::Triangles   ? GL_TRIANGLES
                            : r.Prim == TVMPrim::LineStrip ? GL_LINE_STRIP
                            : r.Prim == TVMPrim::Polygon   ? GL_POLYGON
                                                           : GL_POINTS;
        glBegin(mode);
        for (int i = r.First; i < r.First + r.Count; ++i) {
            if (mode == GL_TRIANGLES && (i - r.First) % 3 == 0 && i + 2 < r.First + r.Count) {
                const float* a = &B.Xyz[size_t(3 * i)];
                const float ux = a[3] - a[0], uy = a[4] - a[1], uz = a[5] - a[2];
                const float vx = a[6] - a[0], vy = a[7] - a[1], vz = a[8] - a[2];
                glNormal3f(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
            }
            if (!B.FixedColor) {
                const TGlRGB& c = B.Rgb[size_t(i)];
                glColor4ub(c.r, c.g, c.b, r.Alpha);
            }
            glVertex3fv(&B.Xyz[size_t(3 * i)]);
        }
        glEnd();
    }
    glDisable(GL_LIGHTING);
    glEndList();
    return name;
}

void UploadDisplayData(const TVMDisplayData& D, bool Light, bool Solid, TVMGLLists& L) {
    L.Free();
    glPolygonMode(GL_FRONT_AND_BACK, Solid ? GL_FILL : GL_LINE);
    for (const auto& b : D.Meshes)
        L.Meshes.push_back(CompileBatch(b, Light));
    for (const auto& b : D.Soils)
        L.Soils.push_back(CompileBatch(b, Light));
    L.Figures = CompileBatch(D.Figures, Light);
    L.Valid = true;
}

void CallDisplayData(const TVMDisplayData& D, const TVMGLLists& L, bool BlackBack, bool WideLines,
                     int HighlightSoil) {
    if (!L.Valid)
        return;
    if (WideLines)
        glLineWidth(2);
    for (size_t i = 0; i < L.Meshes.size() && i < D.Meshes.size(); ++i)
        if (D.Meshes[i].Visible)
            glCallList(L.Meshes[i]);
    for (size_t i = 0; i < L.Soils.size() && i < D.Soils.size(); ++i)
        if (D.Soils[i].Visible) {
            const TGlRGB c = ColorNoToGlRGB(int(i) == HighlightSoil ? 5 : D.Soils[i].ColorNo, BlackBack);
            glColor4ub(c.r, c.g, c.b, 255);
            glCallList(L.Soils[i]);
        }
    glCallList(L.Figures);
    glLineWidth(1);
}

} // namespace kel
