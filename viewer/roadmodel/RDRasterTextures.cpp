#include "viewer/roadmodel/RDRasterTextures.h"

#include <GL/gl.h>

#include "engine/glview/GLBMP.h"
#include "engine/raster/KelDibz.h"

namespace kel {

bool TRDRasterTextures::Prepare(TKel3DModel_RDDOV& Model, double Magni, int MaxTextureEdge) {
    FRstList.Clear();
    for (const auto& src : Model.FDIBZList) {
        if (!src || src->OrgWidth() <= 0 || src->OrgHeight() <= 0)
            continue;
        auto d = std::make_unique<TKelDibz>();
        d->CopyDibz(src.get());
        const double bangle = d->Data().BAngle;
        // Corners of the unrotated image's corner pixels, placed finely.
        d->ChangeParam(0, bangle, 1.0, 1, 1050);
        const int w = d->OrgWidth(), h = d->OrgHeight();
        const int px[4][2] = {{0, 0}, {0, h - 1}, {w - 1, h - 1}, {w - 1, 0}};
        std::array<TPointX, 4> corners{};
        for (int k = 0; k < 4; ++k)
            d->OrgPixToXy(px[k][0], px[k][1], corners[size_t(k)].dX, corners[size_t(k)].dY);
        d->ChangeParam(0, bangle, Magni, 1, 0);
        d->MutableData().Dpi = d->Data().BmpDpi;
        FRstList.Add(std::move(d), corners, MaxTextureEdge);
    }
    if (FRstList.Count() == 0)
        return false;
    FRstList.XYZList().Clear();
    FRstList.XYZList().AddLines(&Model.FTinXYZList1);
    FRstList.SetBackColor(0);
    FRstList.MakeTextureData();
    return true;
}

void TRDRasterTextures::DrawTiles(TKel3DModel_RDDOV& Model, std::vector<unsigned>& TexIDs) {
    const TPointX off = Model.FOffset;
    for (int i = 0; i < FRstList.Count(); ++i) {
        TVMRstData& r = FRstList.GetItems(i);
        for (int t = 0; t < r.Count(); ++t) {
            const TPolylineList& xyz = *r.XYZList()[size_t(t)];
            const TPolylineList& uv = *r.TexList()[size_t(t)];
            if (xyz.Count() == 0)
                continue;
            TGLBMP img;
            if (!img.LoadImage(r.GetItems(t).FileName[0]))
                continue;
            struct TUnbind {
                ~TUnbind() {
                    glBindTexture(GL_TEXTURE_2D, 0);
                    glDisable(GL_TEXTURE_2D);
                    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                    glDisableClientState(GL_VERTEX_ARRAY);
                }
            } unbind;
            glEnable(GL_TEXTURE_2D);
            img.GenTexture(false, false);
            if (img.TextureID() == 0)
                continue;
            TexIDs.push_back(img.ReleaseTexture());
            glBindTexture(GL_TEXTURE_2D, TexIDs.back());
            glColor4d(1, 1, 1, 1);
            // Whole triangles whose texture coordinates lie on the image.
            std::vector<double> tex, pts;
            for (int k = 0; k < xyz.Count() && k < uv.Count(); ++k) {
                const TMakePolyline &p = xyz[k], &q = uv[k];
                if (p.Count() != 3 || q.Count() != 3)
                    continue;
                bool on = true;
                for (int j = 0; j < 3; ++j)
                    on = on && q[j].dX >= 0 && q[j].dX <= 1 && q[j].dY >= 0 && q[j].dY <= 1;
                if (!on)
                    continue;
                for (int j = 0; j < 3; ++j) {
                    tex.push_back(q[j].dX);
                    tex.push_back(q[j].dY);
                    pts.push_back(p[j].dX + off.dX);
                    pts.push_back(p[j].dY + off.dY);
                    pts.push_back(p[j].dZ + off.dZ);
                }
            }
            if (pts.empty())
                continue;
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glEnableClientState(GL_VERTEX_ARRAY);
            glTexCoordPointer(2, GL_DOUBLE, 0, tex.data());
            glVertexPointer(3, GL_DOUBLE, 0, pts.data());
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(pts.size() / 3));
        }
    }
}

} // namespace kel
