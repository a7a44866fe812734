/*
 * Draws the cross-section marks of a route and writes their labels. MakeOfkPitch creates whichever
 * models are missing, then walks the route's areas and hands each station list to the line pass,
 * the text pass or both, as the flags ask. Both passes pick stations with the same test and append
 * to the caller's models. The line pass takes a full cross section outside a nose and the ramp
 * lines' points inside one; the text pass joins a station name with curve data.
 */
#include "viewer/scene/PitchLines.h"

#include "viewer/scene/RouteUnit.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/TeskNOSE.h"

#include "alignment/Sorvan.h"
#include "core/base/ScopedSetter.h"
#include "core/values/AnsiValueText.h"
#include "core/values/StaList.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/MakePolyline.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <cstdio>

namespace kel {

namespace {

bool IsPitchStation(const TStaList& L, int i) {
    return (L.Kinds(i).Bits & (kStaKindMainPoint | kStaKindMarked)) != 0;
}

// The indices are a contract with the builders below: lines draw with 0 or 1, labels with text
// colour 3 and frame colour 2.
void SetPitchColors(TKel3DModel& M, const TOfkPitchSource& S) {
    M.SetBaseTColor(0, S.SyuColor);
    M.SetBaseTColor(1, S.PitchColor);
    M.SetBaseTColor(2, S.BorderColor);
    M.SetBaseTColor(3, S.TextColor);
}

// The sign is dropped, so a radius of -300 reads the same as 300.
std::string NumberText(double v) {
    return FloatToAnsiStr(std::fabs(v), 5, true).bytes();
}

} // namespace

// "12.000" becomes "12", while "12.050" stays whole, because one other character after the point
// keeps everything.
std::string TrimZeroDecimals(const std::string& S) {
    const std::size_t dot = S.find('.');
    if (dot == std::string::npos)
        return S;
    for (std::size_t i = dot + 1; i < S.size(); ++i)
        if (S[i] != '0')
            return S;
    return S.substr(0, dot);
}

std::string PitchStationText(const TTeskSYU* Syu, double Sta) {
    std::string t = StaToAnsiStr(Syu, Sta, 3).bytes();
    // "+012.000" becomes "+12.000"; "+000.000" stops at "+0.000", which the trim below turns into
    // "+0". Each pass removes one character, so the loop ends.
    while (t.find("+0.") == std::string::npos) {
        const std::size_t p = t.find("+0");
        if (p == std::string::npos)
            break;
        t.erase(p + 1, 1);
    }
    t = TrimZeroDecimals(t);
    if (!t.empty() && t[0] == '#')
        t.erase(0, 1);
    return t;
}

std::string PitchCurveText(const TTeskSYU& Syu, double Sta,
                           const std::function<std::string(double)>& RailCurve) {
    std::string c;
    for (int r = 0; r < Syu.nn; ++r) {
        const TTeskSYU_DATA& d = Syu.data[r];
        // Stations are matched within 1e-6, as computed values need not be bit-equal.
        if (std::fabs(d.sta - Sta) > 1e-6)
            continue;
        switch (d.curve) {
        case 2:
            c = "R=" + NumberText(d.sr);
            if (RailCurve)
                c += RailCurve(Sta);
            break;
        case 3:
            c = "A=" + NumberText(d.para);
            break;
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 11:
        case 12:
            c = "TCL=" + NumberText(d.len);
            break;
        // A matching row of another kind leaves the text of an earlier row in place.
        default:
            break;
        }
    }
    return c;
}

void MakeOfkPitchLines(TRDRouteData& Route, TKel3DModel& Model, const TStaList& L) {
    TTeskSYU* Syu = Route.Syu();
    for (int i = 0; i < L.Count(); ++i) {
        if (!IsPitchStation(L, i))
            continue;
        const double s = L[i];
        const bool main = (L.Kinds(i).Bits & kStaKindMainPoint) != 0;
        // A station with both kind bits counts as a main point.
        const TPolyHandle h = Model.AddPolyline(main ? 0 : 1, 0, main ? 2 : 1);
        const int N = Route.IsInsideNose(s);
        const bool inNose = N == 0 || N == 1;
        // The height record must fit the place: the nose's own inside nose N, the general one
        // elsewhere.
        const TRDCalcHeightRec rec = inNose ? Route.MakeCalcHeightRec(TRDCalcHMode::chNose, N)
                                            : Route.MakeCalcHeightRec(TRDCalcHMode::chARA, -1);
        if (!inNose) {
            TTeskXYD xyd{};
            // A missing or failing alignment ends the build here, whereas a section error below
            // only skips the station.
            if (!Syu || orvSyuXYD1(Syu, nullptr, s, &xyd) != 0)
                throw EKelError("orvSyuXYD1");
            TOfkSingleData sec;
            MakeOfkSingleData(sec, Syu, rec.lpJsf, rec.lpOfk, s);
            if (sec.Err)
                continue;
            TMakePolyline out;
            sec.MakePolyLine(-1, out, true, false);
            // All points of a section share one direction, so sine and cosine are computed once.
            const double sn = std::sin(xyd.sc), cs = std::cos(xyd.sc);
            for (int k = 0; k < out.Count(); ++k) {
                double X = 0, Y = 0;
                // dX is the offset across the road from the centre point; dY is already the height
                // and goes into Z unchanged.
                StaOffsetToXYSCSide(true, xyd.xc, xyd.yc, sn, cs, 0, out[k].dX, X, Y);
                Model.AddPolyPoint(h, M3DPoint(X, Y, out[k].dY));
            }
            continue;
        }
        // In a nose: the points of the nose's ramp lines on the ramp alignment.
        TCNoseData& nose = Route.GetCNoseData(N);
        if (!nose.HeiR || !nose.SyuR)
            continue;
        for (int b = 0; b < nose.HeiR->Count(); ++b) {
            TTeskHEI_BLOCK* blk = nose.HeiR->GetBlocks(b);
            double o = 0;
            HeiBlockOffset(blk, s, o);
            TTeskXYD xyd{};
            // A ramp line that has no point at this station is left out, and the polyline joins
            // its remaining neighbours.
            if (orvSyuXYD1(nose.SyuR, blk, s, &xyd) != 0)
                continue;
            Model.AddPolyPoint(h, M3DPoint(xyd.xx, xyd.yy, Route.RouteCalcH(rec, s, o)));
        }
    }
}

void MakeOfkPitchTexts(TRDRouteData& Route, TKel3DModel& Model, const TStaList& L,
                       const TOfkPitchSource& Source) {
    const double k = Route.RoadMode() ? 0.0 : Source.FormationHeight;
    TTeskSYU* Syu = Route.Syu();
    for (int i = 0; i < L.Count(); ++i) {
        if (!IsPitchStation(L, i))
            continue;
        const double s = L[i];
        std::string t = PitchStationText(Syu, s);
        if ((L.Kinds(i).Bits & kStaKindMainPoint) && Syu) {
            // Trimming sees the whole curve text: "A=100.000" becomes "A=100", but with rail data
            // appended the characters after the point are no longer all zeros, so the text stays
            // as it is.
            const std::string c = TrimZeroDecimals(PitchCurveText(
                *Syu, s, Route.RoadMode() ? std::function<std::string(double)>() : Source.RailCurveText));
            if (!c.empty())
                t += " / " + c;
        }
        double X = 0, Y = 0, Z = 0;
        // A supplied label point takes precedence and works without an alignment; only the
        // fallback needs Syu.
        if (Source.LabelPoint) {
            if (!Source.LabelPoint(s, X, Y, Z))
                continue;
        } else {
            if (!Syu)
                continue;
            double hss = 0, vss = 0;
            Route.RouteJsfXyd(s, X, Y, Z, hss, vss);
        }
        Model.AddBoderText(3, 2, 0, t, M3DPoint(X, Y, Z + k));
    }
}

void MakeOfkPitch(TRDRouteData& Route, std::unique_ptr<TKel3DModel_OfkPitch>& LineModel,
                  std::unique_ptr<TKel3DModel_OfkPitch_Param>& TextModel, const TRDGetMstProc& MstGetter,
                  const TOfkPitchSource& Source, unsigned Flags) {
    // Colours are set only on creation, so an existing model keeps its own, and repeated calls add
    // to what it holds.
    if (!LineModel) {
        LineModel = std::make_unique<TKel3DModel_OfkPitch>(MstGetter);
        LineModel->SetModelType(TModelType::mtPolyline);
        SetPitchColors(*LineModel, Source);
    }
    if (!TextModel) {
        TextModel = std::make_unique<TKel3DModel_OfkPitch_Param>(MstGetter);
        TextModel->SetModelType(TModelType::mtText);
        SetPitchColors(*TextModel, Source);
    }
    const int n = Route.AreaCount();
    for (int a = 0; a < n; ++a) {
        TRDMakeModelInfo info = Route.GetMakeModelInfo(a);
        // Releases the area's info at the end of each pass, also on the early continue or when a
        // builder throws.
        const TScopeRestore freeInfo([&I = info] { TRDRouteData::FreeMakeModelInfo(I); });
        const TStaList* L = Source.StaList ? Source.StaList(a) : nullptr;
        if (!L)
            continue;
        if (Flags & opLines)
            MakeOfkPitchLines(Route, *LineModel, *L);
        if (Flags & opTexts)
            MakeOfkPitchTexts(Route, *TextModel, *L, Source);
    }
}

} // namespace kel
