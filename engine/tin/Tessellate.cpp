#include "engine/tin/Tessellate.h"

#include <GL/glu.h>

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace kel {

namespace {

#ifndef CALLBACK
#define CALLBACK
#endif

struct TTessContext {
    std::deque<std::array<double, 3>> Vertices; // stable addresses for GLU
    std::vector<const double*> Corners;         // triangle corners in order
    bool Failed = false;
};

void CALLBACK OnBegin(GLenum, void*) {}
void CALLBACK OnEdgeFlag(GLboolean, void*) {} // present: GLU emits plain triangles only
void CALLBACK OnVertex(void* vertex, void* data) {
    static_cast<TTessContext*>(data)->Corners.push_back(static_cast<const double*>(vertex));
}
void CALLBACK OnEnd(void*) {}
void CALLBACK OnError(GLenum, void* data) {
    static_cast<TTessContext*>(data)->Failed = true;
}
void CALLBACK OnCombine(GLdouble coords[3], void* vertexData[4], GLfloat weight[4], void** outData,
                        void* data) {
    auto* ctx = static_cast<TTessContext*>(data);
    // Z of a crossing is interpolated from the corners that made it.
    double z = 0;
    for (int i = 0; i < 4; ++i)
        if (vertexData[i])
            z += weight[i] * static_cast<const double*>(vertexData[i])[2];
    ctx->Vertices.push_back({coords[0], coords[1], z});
    *outData = ctx->Vertices.back().data();
}

struct TTessFree {
    void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

} // namespace

void TessellatePolygon(const TMakePolyline& APolygon, TPolylineList& AList) {
    const int n = APolygon.Count();
    if (n < 3)
        return;
    std::unique_ptr<GLUtesselator, TTessFree> tess(gluNewTess());
    if (!tess)
        return;
    TTessContext ctx;
    const TPointX o = APolygon.Points()[0];
    for (const TPointX& p : APolygon.Points())
        ctx.Vertices.push_back({p.dX - o.dX, p.dY - o.dY, p.dZ - o.dZ});
    using TCb = void(CALLBACK*)();
    gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<TCb>(OnBegin));
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TCb>(OnEdgeFlag));
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<TCb>(OnVertex));
    gluTessCallback(tess.get(), GLU_TESS_END_DATA, reinterpret_cast<TCb>(OnEnd));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<TCb>(OnError));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<TCb>(OnCombine));
    gluTessBeginPolygon(tess.get(), &ctx);
    gluTessBeginContour(tess.get());
    for (int i = 0; i < n; ++i) {
        double* v = ctx.Vertices[static_cast<size_t>(i)].data();
        gluTessVertex(tess.get(), v, v);
    }
    gluTessEndContour(tess.get());
    gluTessEndPolygon(tess.get());
    if (ctx.Failed)
        return;
    for (size_t i = 0; i + 2 < ctx.Corners.size(); i += 3) {
        TMakePolyline& tri = AList[AList.Add()];
        for (size_t k = 0; k < 3; ++k) {
            const double* c = ctx.Corners[i + k];
            tri.Points().push_back(TPointX(c[0] + o.dX, c[1] + o.dY, c[2] + o.dZ));
        }
    }
}

} // namespace kel
