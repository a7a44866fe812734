// Display lists of the model viewer's batches, photo tiles, labels and
// guide planes.
#include "viewer/modelview/ModelGL.h"

#include "engine/drawing/PolylineList.h"
#include "engine/glview/GLBMP.h"
#include "engine/glview/GLBitmapSup.h"
#include "engine/tin/LuGuideStyle.h"
#include "engine/values/AnsiValueText.h"
#include "platform/sys/Codec.h"

#include <GL/gl.h>

#include <cmath>

namespace kel {

void TVMGLLists::Free() {
    if (Figures)
        glDeleteLists(Figures, 1);
    for (unsigned l : Meshes)
        glDeleteLists(l, 1);
    for (unsigned l : Soils)
        glDeleteLists(l, 1);
    if (!Textures.empty()) {
        glPushAttrib(GL_TEXTURE_BIT);
        glEnable(GL_TEXTURE_2D);
        glDeleteTextures(GLsizei(Textures.size()), Textures.data());
        glPopAttrib();
    }
    Figures = 0;
    Meshes.clear();
    Soils.clear();
    Textures.clear();
    Valid = false;
}

namespace {

// The unit normal of three points; a shorter vector than 1e-8 as it is.
void FaceNormal(const double* a, const double* b, const double* c, double n[3]) {
    const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    n[0] = uy * vz - uz * vy;
    n[1] = uz * vx - ux * vz;
    n[2] = ux * vy - uy * vx;
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (l >= 1e-8)
        for (int i = 0; i < 3; ++i)
            n[i] /= l;
}

// The tiles with the light of the photos: light 1 instead of light 0.
void DrawTiles(const TVMBatch& B, const std::vector<unsigned>& Ids, bool Light, double ZMid) {
    if (Light) {
        glEnable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
    } else {
        glDisable(GL_LIGHTING);
    }
    for (size_t i = 0; i < B.Tiles.size() && i < Ids.size(); ++i)
        DrawRasterTexture(B.Tiles[i], Ids[i], ZMid);
    if (Light) {
        glEnable(GL_LIGHT0);
        glDisable(GL_LIGHT1);
    }
}

} // namespace

unsigned MakeTileTexture(const std::string& File) {
    TGLBMP bmp;
    if (!bmp.LoadImage(File))
        return 0;
    bmp.GenTexture(false, false);
    return bmp.ReleaseTexture();
}

void DrawRasterTexture(const TVMTileRef& Tile, unsigned Texture, double ZMid) {
    if (!Texture || !Tile.Xyz || !Tile.Uv)
        return;
    // Single precision, as the list stores it (model coordinates are small).
    std::vector<float> v, n, uv;
    const int pairs = std::min(Tile.Xyz->Count(), Tile.Uv->Count());
    v.reserve(size_t(pairs) * 9);
    n.reserve(size_t(pairs) * 9);
    uv.reserve(size_t(pairs) * 6);
    for (int i = 0; i < pairs; ++i) {
        const TMakePolyline& p = (*Tile.Xyz)[i];
        const TMakePolyline& q = (*Tile.Uv)[i];
        double nm[3] = {0, 0, 1};
        if (p.Count() >= 3) {
            const double a[3] = {p[0].dX, p[0].dY, p[0].dZ}, b[3] = {p[1].dX, p[1].dY, p[1].dZ},
                         c[3] = {p[2].dX, p[2].dY, p[2].dZ};
            FaceNormal(a, b, c, nm);
        }
        for (int k = 0; k < p.Count() && k < q.Count(); ++k) {
            const double u = q[k].dX, w = q[k].dY;
            if (!(u >= 0 && u <= 1 && w >= 0 && w <= 1))
                continue;
            v.insert(v.end(), {float(p[k].dX), float(p[k].dY), float(p[k].dZ - ZMid)});
            n.insert(n.end(), {float(nm[0]), float(nm[1]), float(nm[2])});
            uv.insert(uv.end(), {float(u), float(w)});
        }
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Texture);
    glColor4f(1, 1, 1, 1);
    if (!v.empty()) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, v.data());
        glNormalPointer(GL_FLOAT, 0, n.data());
        glTexCoordPointer(2, GL_FLOAT, 0, uv.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size() / 3));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void DrawTextLabels(const std::vector<TVMTextLabel>& Texts, double ZMid, bool BlackBack) {
    if (Texts.empty())
        return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    TGLBitmapSup sup;
    sup.SetFont({"ＭＳ ゴシック", 20, true});
    sup.SetHAlign(glaCenter);
    sup.SetVAlign(glaBottom);
    const TGlRGB c = Contrast({0, 0, 0}, BlackBack);
    for (const TVMTextLabel& t : Texts) {
        sup.SetText(t.Text, gdi::TGdiRect{1, 1, 3, 3}); // one pixel around, drawn at (1, 1)
        glColor4ub(c.r, c.g, c.b, 255);
        sup.glBitmap3d(t.X, t.Y, t.Z - ZMid);
    }
    glEnable(GL_DEPTH_TEST);
}

unsigned CompileBatch(const TVMBatch& B, bool Light, std::vector<unsigned>& Textures,
                      const std::vector<TVMTextLabel>* Texts, double ZMid, bool BlackBack) {
    // Texture objects are made outside the list: a list would record the
    // image upload and repeat it at every call.
    std::vector<unsigned> ids;
    for (const TVMTileRef& t : B.Tiles) {
        ids.push_back(t.File ? MakeTileTexture(*t.File) : 0);
        if (ids.back())
            Textures.push_back(ids.back());
    }
    const unsigned name = glGenLists(1);
    glNewList(name, GL_COMPILE);
    for (size_t ri = 0; ri <= B.Runs.size(); ++ri) {
        if (B.TilesAt == int(ri) && !B.Tiles.empty())
            DrawTiles(B, ids, Light, ZMid);
        if (ri == B.Runs.size())
            break;
        const TVMRun& r = B.Runs[ri];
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
        const bool colored = !B.FixedColor || r.Colored;
        glBegin(mode);
        for (int i = r.First; i < r.First + r.Count; ++i) {
            if (mode == GL_TRIANGLES && (i - r.First) % 3 == 0 && i + 2 < r.First + r.Count) {
                const float* a = &B.Xyz[size_t(3 * i)];
                const float ux = a[3] - a[0], uy = a[4] - a[1], uz = a[5] - a[2];
                const float vx = a[6] - a[0], vy = a[7] - a[1], vz = a[8] - a[2];
                glNormal3f(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
            }
            if (colored) {
                const TGlRGB& c = B.Rgb[size_t(i)];
                glColor4ub(c.r, c.g, c.b, r.Alpha);
            }
            glVertex3fv(&B.Xyz[size_t(3 * i)]);
        }
        glEnd();
    }
    glDisable(GL_LIGHTING);
    if (Texts)
        DrawTextLabels(*Texts, ZMid, BlackBack);
    glEndList();
    return name;
}

void UploadDisplayData(const TVMDisplayData& D, bool Light, bool Solid, TVMGLLists& L) {
    L.Free();
    glPolygonMode(GL_FRONT_AND_BACK, Solid ? GL_FILL : GL_LINE);
    for (const auto& b : D.Meshes)
        L.Meshes.push_back(CompileBatch(b, Light, L.Textures, nullptr, D.ZMid));
    for (const auto& b : D.Soils)
        L.Soils.push_back(CompileBatch(b, Light, L.Textures, nullptr, D.ZMid));
    L.Figures = CompileBatch(D.Figures, Light, L.Textures, &D.Texts, D.ZMid, D.BuiltWith.BackColor);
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

void DrawGuideHeightText(TGLBitmapSup& Labels, const double Rect[4], double Z, double ZMid, int VAlign,
                         uint32_t Color, bool BlackBack) {
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    const TGlRGB c = Contrast(RGBOf(Color), BlackBack);
    glColor4ub(c.r, c.g, c.b, 255);
    Labels.SetText(FromAnsi(FloatToAnsiStr(Z, 3, false).view()).insert(0, "標高 "));
    Labels.SetHAlign(glaCenter);
    Labels.SetVAlign(TGLBitmapVAlign(VAlign));
    const double z = Z - ZMid;
    Labels.glBitmap3d(Rect[0], Rect[1], z);
    Labels.glBitmap3d(Rect[2], Rect[1], z);
    Labels.glBitmap3d(Rect[2], Rect[3], z);
    Labels.glBitmap3d(Rect[0], Rect[3], z);
    glPopAttrib();
}

void DrawGuidePlanes(const TLu3DViewGuideStyleList& Styles, const TVMGuideFrame& F, TGLBitmapSup& Labels) {
    const double* r = F.ShapeRect;
    if (!(r[0] <= r[2] && r[1] <= r[3]))
        return; // nothing drawn, no extent
    if (const TLu3DViewGuideStyle* box = Styles.BoundingBox()) {
        if (box->LineVisible) {
            GLfloat width = 1;
            glGetFloatv(GL_LINE_WIDTH, &width);
            glLineWidth(1);
            glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
            glDisable(GL_LIGHTING);
            glDisable(GL_COLOR_MATERIAL);
            const TGlRGB c = Contrast(RGBOf(box->LineColor), F.BlackBack);
            glColor4ub(c.r, c.g, c.b, 255);
            const double lo = F.Low - F.ZMid, hi = F.High - F.ZMid;
            for (double z : {lo, hi}) {
                glBegin(GL_LINE_STRIP);
                glVertex3d(r[0], r[1], z);
                glVertex3d(r[2], r[1], z);
                glVertex3d(r[2], r[3], z);
                glVertex3d(r[0], r[3], z);
                glVertex3d(r[0], r[1], z);
                glEnd();
            }
            glBegin(GL_LINES);
            for (const auto& [x, y] : {std::pair{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}}) {
                glVertex3d(x, y, lo);
                glVertex3d(x, y, hi);
            }
            glEnd();
            glPopAttrib();
            glLineWidth(width);
        }
        if (box->TextVisible) {
            DrawGuideHeightText(Labels, r, F.Low, F.ZMid, glaTop, box->TextColor, F.BlackBack);
            DrawGuideHeightText(Labels, r, F.High, F.ZMid, glaBottom, box->TextColor, F.BlackBack);
        }
    }
    if (const TLu3DViewGuideStyle* face = Styles.GuideFace()) {
        if (face->TextVisible)
            DrawGuideHeightText(Labels, r, face->Value, F.ZMid, glaTop, face->TextColor, F.BlackBack);
        if (face->LineVisible) {
            glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
            glDisable(GL_LIGHT1);
            glDisable(GL_LIGHT2);
            glEnable(GL_COLOR_MATERIAL);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            const TGlRGB c = Contrast(RGBOf(face->LineColor), F.BlackBack);
            glColor4ub(c.r, c.g, c.b, 128);
            const double z = face->Value - F.ZMid;
            glNormal3d(0, 0, 1);
            glBegin(GL_TRIANGLE_FAN);
            glVertex3d(r[0], r[1], z);
            glVertex3d(r[2], r[1], z);
            glVertex3d(r[2], r[3], z);
            glVertex3d(r[0], r[3], z);
            glEnd();
            glPopAttrib();
        }
    }
}

} // namespace kel
