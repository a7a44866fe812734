// Earth volumes by soil attribute: the fill region between a design line
// and the ground, the cut region split by the soil polygons, and the parts
// of the slope lines in fill and in each soil's cut.
#include "engine/drawing/KelClip.h"
#include "engine/section/DosouList.h"

#include <algorithm>
#include <limits>

namespace kel {

namespace {

// The line closed at a level: along the line, then back along the level
// between its end offsets.
TMakePolyline ClosedAt(const TMakePolyline& line, double level) {
    TMakePolyline p;
    p.Assign(line);
    p.AddPoint(TPointX{level, line.Last().dY, 0});
    p.AddPoint(TPointX{level, line.First().dY, 0});
    return p;
}

void ClipPolygons(const TPolylineList& subjects, const TPolylineList& clips, TPolylineList& out) {
    TCKelClip c(true);
    c.AddPoly(subjects);
    c.AddClip(clips);
    if (!c.Execute(out))
        out.Clear();
}

void ClipPolygons(const TMakePolyline& subject, const TMakePolyline& clip, TPolylineList& out) {
    TCKelClip c(true);
    c.AddPoly(subject);
    c.AddClip(clip);
    if (!c.Execute(out))
        out.Clear();
}

void ClipLines(const TPolylineList& lines, const TPolylineList& clips, TPolylineList& out) {
    out.Clear();
    if (lines.Count() == 0 || clips.Count() == 0)
        return;
    TCKelClip c = TCKelClip::CreatePoly(true);
    c.AddPoly(lines);
    c.AddClip(clips);
    if (!c.Execute(out))
        out.Clear();
}

void ClipLines(const TPolylineList& lines, const TMakePolyline& clip, TPolylineList& out) {
    out.Clear();
    if (lines.Count() == 0)
        return;
    TCKelClip c = TCKelClip::CreatePoly(true);
    c.AddPoly(lines);
    c.AddClip(clip);
    if (!c.Execute(out))
        out.Clear();
}

} // namespace

void TAowDosouData::CalcDoryou(const TMakePolyline& OdnLine, const TPolylineList& NoriL, const TPolylineList& NoriR) {
    TAowDoryouData& dor = *FDoryouData;
    dor.Clear();
    if (!IsCalced || !FStaEnabled || OdnLine.Count() == 0 || FGenLine.Count() == 0)
        return;
    // Closing levels outside both lines: beyond their largest and smallest
    // elevations, so that no closing edge crosses either line.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const TMakePolyline* l : {&OdnLine, static_cast<const TMakePolyline*>(&FGenLine)})
        for (const TPointX& p : l->Points()) {
            lo = std::min(lo, p.dX);
            hi = std::max(hi, p.dX);
        }
    const double high = hi + 100, low = lo - 100;
    const TPolylineList* nori[2] = {&NoriL, &NoriR};

    // Fill: below the design line and above the ground.
    const TMakePolyline D1 = ClosedAt(OdnLine, low), G1 = ClosedAt(FGenLine, high);
    ClipPolygons(D1, G1, dor.FillArea());
    for (int s = 0; s < 2; ++s)
        if (nori[s]->Count() > 0)
            ClipLines(*nori[s], G1, dor.GetFillLine(s));

    // Cut: above the design line and below the ground, the same region for
    // every soil.
    TPolylineList T;
    bool haveT = false;
    for (int32_t i = 0; i < FAttrArea.Count(); ++i) {
        const int32_t c = dor.AddCutData(FAttrArea.Items(i).AttrName);
        TAowDoryouCut& cut = dor.Cut(c);
        if (!haveT) {
            ClipPolygons(ClosedAt(OdnLine, high), ClosedAt(FGenLine, low), T);
            haveT = true;
        }
        const int32_t a = SearchAttrToAreaIdx(cut.AttrName);
        const TPolylineList& soil = FAttrArea.Items(a).AttrAreaList();
        if (T.Count() > 0 && soil.Count() > 0)
            ClipPolygons(T, soil, cut.CutArea());
        else
            cut.CutArea().Clear();
        for (int s = 0; s < 2; ++s)
            if (nori[s]->Count() > 0)
                ClipLines(*nori[s], soil, cut.GetCutLine(s));
    }
}

} // namespace kel
