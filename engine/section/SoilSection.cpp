// Soil sections from a drawing: the ground line and soil lines of every
// enabled, uncalculated station, cut from a drawing's ground and soil-layer
// surfaces, then the station's attribute areas.
#include "engine/section/SoilSection.h"

#include "engine/section/DosouList.h"
#include "platform/win/FileSystem.h"

#include <mutex>

namespace kel {

namespace {

// Fills the stations of a soil section list with ground and soil lines cut from a drawing. Both
// CalcByDov forms end in DoCalcByDov: one opens the stored drawing name through the installed
// loader, the other takes a drawing from the caller. DoCalcByDov passes the stations to the
// drawing in one answer object, and SetInterSection copies each returned section back before the
// areas are made. The loader is shared by the whole process, so this mutex guards each access to
// it.
std::mutex gLoaderMutex;
TDosouDrawingLoader gLoader;

// Holds the one reference that brelCreateInterXydObject hands out.
struct AnswerRef {
    // Stays null when creation fails, so the destructor then has nothing to release.
    IPolyInterXyd* p = nullptr;
    ~AnswerRef() {
        if (p)
            p->Release();
    }
};

// The first coordinate of each point is the cut's dZ and the second its Key. Successive calls on
// one line join their pieces in call order.
void AppendPiece(IPolyInterPolyline* piece, TMakePolyline& to) {
    if (!piece)
        return;
    const int32_t n = piece->GetCount();
    for (int32_t k = 0; k < n; ++k) {
        const TInterXYD* x = piece->GetItems(k);
        to.AddPoint(TPointX{x->Pnt.dZ, x->Key, 0});
    }
}

} // namespace

TDosouDrawingLoader SetDosouDrawingLoader(TDosouDrawingLoader Loader) {
    std::lock_guard<std::mutex> lock(gLoaderMutex);
    std::swap(gLoader, Loader);
    return Loader;
}

// Ground pieces are joined into one line, while each soil piece becomes a line of its own with the
// attributes of its layer.
void TAowDosouData::SetInterSection(IPolyInterSection& Section) {
    dSta = Section.GetSta();
    FGenLine.Clear();
    if (IPolyInterSoilLayer* g = Section.GetMeshPoly())
        for (int32_t j = 0; j < g->GetCount(); ++j)
            AppendPiece(g->GetItems(j), FGenLine);
    FSoilLines.Clear();
    for (int32_t s = 0; s < Section.GetSoilCount(); ++s) {
        IPolyInterSoilLayer* layer = Section.GetSoilPoly(s);
        if (!layer)
            continue;
        ILXMLSurfaceAttr* attr = layer->GetAttr();
        for (int32_t j = 0; j < layer->GetCount(); ++j) {
            IPolyInterPolyline* piece = layer->GetItems(j);
            // Tested before AddLine, so that a piece without points leaves no empty soil line
            // behind.
            if (!piece || piece->GetCount() < 1)
                continue;
            TAowDosouLine& l = FSoilLines.Items(FSoilLines.AddLine());
            if (attr) {
                l.Name = attr->GetName();
                l.Desc = attr->GetDesc();
                l.Upper = attr->GetMaterialUpper();
                l.Lower = attr->GetMaterialLower();
            }
            AppendPiece(piece, l.SoilLine());
        }
    }
    IsCalced = true;
}

bool TAowDosouList::CalcByDov() {
    if (FARAData->IsEmpty() || FIsMakeFromLandXML || !win::FileExists(FDovName))
        return false;
    // The loader is copied out under the lock and called after it is released, so a slow load does
    // not block SetDosouDrawingLoader.
    TDosouDrawingLoader loader;
    {
        std::lock_guard<std::mutex> lock(gLoaderMutex);
        loader = gLoader;
    }
    if (!loader)
        return false;
    std::unique_ptr<IDosouDrawing> drawing = loader(FDovName);
    if (!drawing)
        return false;
    return DoCalcByDov(*drawing, FARAData->Memory(), FStDD, FEdDD);
}

bool TAowDosouList::CalcByDov(IDosouDrawing& Drawing, const TTeskSYU& Aps, double STdd, double EDdd) {
    FDovName.clear();
    FARAData->clear();
    ClearCalcData();
    return DoCalcByDov(Drawing, Aps, STdd, EDdd);
}

bool TAowDosouList::DoCalcByDov(IDosouDrawing& Drawing, const TTeskSYU& Aps, double STdd, double EDdd) {
    AnswerRef ans;
    if (!brelCreateInterXydObject(&ans.p) || !ans.p)
        return false;
    ans.p->SetCount(Count());
    bool any = false;
    for (int32_t i = 0; i < Count(); ++i) {
        const TAowDosouData& d = *FList[size_t(i)];
        ans.p->SetSta(i, d.dSta);
        // Stations left out keep their index in the answer, which must match FList when the
        // sections are copied back.
        const bool on = d.FStaEnabled && !d.IsCalced;
        ans.p->SetEnabled(i, on);
        any = any || on;
    }
    if (!any)
        return false;
    const bool soil = Drawing.HasSoilLayers();
    // Filled only while the list is empty, so that existing factors survive a further calculation.
    if (soil && FAttrList.Count() == 0) {
        for (const auto& layer : Drawing.SoilLayerMaterials())
            for (const TDosouSurfaceMaterial& m : layer) {
                FAttrList.AddAttr(m.MaterialUpper, 1.0);
                FAttrList.AddAttr(m.MaterialLower, m.BulkingFactorL);
            }
        FAttrList.DeleteAttr(kGenkyouChikei);
    }
    TJO_CalcModes modes;
    modes.Include(jocmShapeTIN);
    if (FIsSkipZero)
        modes.Include(jocmSkipZero);
    Drawing.PolyInter(Aps, STdd, EDdd, modes, true, *ans.p); // its result is not examined
    bool result = false;
    // The smaller count keeps the index valid in both the answer and the list.
    const int32_t n = std::min(ans.p->GetCount(), Count());
    for (int32_t i = 0; i < n; ++i) {
        if (!ans.p->GetEnabled(i))
            continue;
        IPolyInterSection* sec = ans.p->GetSection(i);
        if (!sec)
            continue;
        TAowDosouData& d = *FList[size_t(i)];
        d.SetInterSection(*sec);
        // The areas are made from the lines that SetInterSection has just stored, so this order
        // must stay.
        d.MakeArea();
        AddStaAttr(i);
        result = true;
    }
    return result;
}

} // namespace kel
