/*
 * Builds a platform's body and edge drawings from its TJpmData. The body uses the two solids from
 * MakePFormAcis; the edge model is traced section by section through PlatDList once CalcPlatD has
 * succeeded. InstallPlatformBuilders offers both functions through PFormBuilders().
 */
#include "viewer/scene/PlatformModels.h"

#include "viewer/railmodel/AcisSection.h"

#include <array>

namespace kel {

void MakePFormModel(TKel3DModel_Platform& Model, TJpmData& Platform) {
    // Set before the solids are built, so it also holds when the build fails.
    Model.SetCullFace(true);
    TZimAcisSection slab, base;
    if (!MakePFormAcis(slab, base, &Platform))
        return;
    base.SetColorAll(static_cast<std::int32_t>(Model.ColorRGB));
    slab.SetColorAll(static_cast<std::int32_t>(Model.ColorRGB));
    Model.AddAcisModel(slab, Model.ColorIndex, 0);
    Model.AddAcisModel(base, Model.ColorIndex, 0);
}

namespace {

// Section points are surveying (north, east, height); the model takes them
// so and keeps them east first.
TM3DPoint ModelPoint(const TPointX& p) {
    return M3DPoint(p.dX, p.dY, p.dZ);
}

} // namespace

void MakePFormEdgeModel(TKel3DModel& EdgeModel, TJpmData& Platform) {
    Platform.EnumSta();
    if (!Platform.CalcPlatD())
        return;
    EdgeModel.SetBaseColor(0, tagRGBTRIPLE{0, 0, 0});
    static constexpr std::array<std::array<int, 4>, 4> kIndex = {{
        {0, 2, 3, 5}, // one edge, B on A's left
        {0, 1, 3, 4}, // one edge, B on A's right
        {0, 3, 4, 7}, // two edges, left
        {0, 1, 4, 5}, // two edges, right
    }};
    const int type = Platform.PF_TYPE();
    // The table has rows for these two types only; type 2 would select row 4, past its end.
    if (type != 0 && type != 1)
        return;
    // Type 1 with a nonzero A_Posi gives row 1 * 2 + 1 = 3, the points 0, 1, 4 and 5.
    const auto& table = kIndex[static_cast<size_t>(type * 2 + (Platform.A_Posi() != 0 ? 1 : 0))];
    std::array<TPolyHandle, 4> L{}, M{}, E{};
    for (auto* group : {&L, &M, &E})
        for (TPolyHandle& h : *group)
            h = EdgeModel.AddPolyline(0, 0, 1);
    TPlatDList& list = Platform.PlatDList();
    auto addAll = [&](TPolyHandle h, const TMakePolyline& poly) {
        for (const TPointX& p : poly.Points())
            EdgeModel.AddPolyPoint(h, ModelPoint(p));
    };
    for (int q = 0; q < list.Count(); ++q) {
        TPlatDData& sec = list.GetItem(q);
        TMakePolyline face;
        MakePFormBaseSect(sec, face);
        // A single section is both first and last and fills all four end outlines.
        if (q == 0) {
            addAll(E[0], sec.Poly3D);
            addAll(E[1], face);
        }
        if (q == list.Count() - 1) {
            addAll(E[2], sec.Poly3D);
            addAll(E[3], face);
        }
        for (size_t p = 0; p < 4; ++p) {
            // An outline of five points has no index 5, so that edge line gets no point here.
            if (table[p] < sec.Poly3D.Count())
                EdgeModel.AddPolyPoint(L[p], ModelPoint(sec.Poly3D.Points()[static_cast<size_t>(table[p])]));
            if (static_cast<int>(p) < face.Count())
                EdgeModel.AddPolyPoint(M[p], ModelPoint(face.Points()[p]));
        }
    }
}

void InstallPlatformBuilders() {
    TPFormBuilders& b = PFormBuilders();
    // A builder already set is kept, so repeated calls change nothing.
    if (!b.MakePFormModel)
        b.MakePFormModel = MakePFormModel;
    if (!b.MakePFormEdgeModel)
        b.MakePFormEdgeModel = MakePFormEdgeModel;
}

} // namespace kel
