#include "viewer/dialogs/ui/ViewPointSceneRoutes.h"

#include "engine/roaddata/OfkHeiList.h"
#include "viewer/scene/PitchLines.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/RouteUnit.h"
#include "viewer/scene3d/FukuInfo.h"

#include <cmath>

namespace kel {

namespace {
constexpr double kAreaStaTol = 0.5e-6;
} // namespace

std::int32_t AreaAtStation(const TTeskOFK_BLOCK* Ofk, double Sta) {
    if (!Ofk || Ofk->nn <= 0 || !Ofk->AREA)
        return -1;
    std::int32_t a = 0;
    for (std::int32_t i = 1; i < Ofk->nn; ++i)
        if (Ofk->AREA[i].sta <= Sta + kAreaStaTol)
            a = i;
    return a;
}

TRDRoute* TSceneViewPointRoutes::Route(std::int32_t i) const {
    return i >= 0 && i < FRoutes.Count() ? FRoutes.Items(i) : nullptr;
}

std::vector<std::string> TSceneViewPointRoutes::RouteNames() const {
    std::vector<std::string> out;
    for (int i = 0; i < FRoutes.Count(); ++i)
        out.push_back(FRoutes.Items(i)->Name());
    return out;
}

std::vector<double> TSceneViewPointRoutes::StationChoices(std::int32_t i) const {
    TRDRoute* r = Route(i);
    if (!r || !r->Syu())
        return {};
    TStaEditSetup e;
    if (!SetStaEditFromRoute(r->Syu(), r->CurOfkBlock(), e, r->ssta(), r->esta()))
        return {};
    return e.Values;
}

std::string TSceneViewPointRoutes::StationText(std::int32_t i, double Sta) const {
    TRDRoute* r = Route(i);
    return PitchStationText(r ? r->Syu() : nullptr, Sta);
}

std::vector<std::string> TSceneViewPointRoutes::WidthLines(std::int32_t i, double Sta) const {
    TRDRoute* r = Route(i);
    if (!r)
        return {};
    const std::int32_t a = AreaAtStation(r->CurOfkBlock(), Sta);
    const TFukuBlock* f = r->CurFukuData();
    if (a < 0 || !f || a >= f->Count())
        return {};
    return f->GetItems(a).Names();
}

TViewPoint TSceneViewPointRoutes::EyeAt(std::int32_t i, double Sta, std::int32_t WidthLine, double Offset,
                                        double Height, double ShiftH, double ShiftV) const {
    TViewPoint vp;
    TRDRoute* r = Route(i);
    if (!r || !r->Syu())
        return vp;
    // The width line's offset, read from the boundary lines of its area.
    double base = 0;
    TTeskOFK_BLOCK* ofk = r->CurOfkBlock();
    const std::int32_t a = AreaAtStation(ofk, Sta);
    const TFukuBlock* f = r->CurFukuData();
    if (WidthLine >= 0 && a >= 0 && f && a < f->Count() && WidthLine < f->GetItems(a).Count()) {
        const std::int32_t fk = f->GetItems(a).GetItem(WidthLine)->fkIdx;
        if (fk >= 0)
            if (std::unique_ptr<THeiData> lines = MakeHeiDataFromOfk(r->Syu(), ofk, a);
                lines && fk < lines->BlockCount()) {
                double d = 0;
                if (HeiBlockOffset(lines->GetBlocks(fk), Sta, d))
                    base = d;
            }
    }
    const double off = base + Offset;
    double x = 0, y = 0, z = 0, dir = 0, vang = 0;
    r->RouteXyd(Sta, x, y, z, dir, vang);
    // X north, Y east, directions clockwise from north: the right-hand
    // normal points at dir + 90 degrees.
    vp.eyeX = x + off * std::cos(dir + M_PI / 2);
    vp.eyeY = y + off * std::sin(dir + M_PI / 2);
    double h = z;
    if (ofk)
        h = r->RouteCalcH(r->MakeCalcHeightRec_Sta(Sta), Sta, off);
    vp.eyeZ = h + Height;
    vp.AngleH = dir + ShiftH;
    vp.AngleV = vang + ShiftV;
    vp.AngleB = 0;
    return vp;
}

} // namespace kel
