/*
 * Builds the list of stations at which a route is cut, each with the bits of its reasons.
 * TRDRouteData::GetRoundSta chooses by slope mode: the plain mode copies settings and borrowed
 * pointers into a TRDRoundStaRoute and runs the free GetRoundSta1, while other modes go to a
 * service or leave the list empty. GetRoundSta2 instead extends a list that is already filled.
 * Both free functions feed a TRoundStaBuilder, which filters candidates as they arrive, and only
 * its final Flush writes the result.
 */
#include "viewer/roadmodel/StationRounding.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/routecache/TeskNOSE.h"

#include "core/base/Precision.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "engine/roaddata/HeiData.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>

namespace kel {

// With one break from 100 to 150, s = 99 stays 99, s = 100 gives 150 and s = 120 gives 170. A null
// break table adds nothing.
double NominalSta(const TTeskSYU& Syu, double s) {
    double k = 0;
    for (int i = 0; i < Syu.bnn && Syu.break_; ++i)
        if (Syu.break_[i].bsta1 <= s)
            k += Syu.break_[i].bsta2 - Syu.break_[i].bsta1;
    return s + k;
}

namespace {

[[noreturn]] void TooManyStations(double pitch) {
    char buf[200];
    if (pitch > 0)
        std::snprintf(buf, sizeof buf, "GetRoundSta : pitch %g m gives more than %lld stations", pitch,
                      static_cast<long long>(RoundStaMaxCount));
    else
        std::snprintf(buf, sizeof buf, "GetRoundSta : more than %lld stations",
                      static_cast<long long>(RoundStaMaxCount));
    throw EKelError(buf);
}

// The stations are gathered unsorted with their kinds, then sorted and
// merged once.
class TRoundStaBuilder {
public:
    // r is kept by reference and r.Syu is dereferenced here, so both must outlive the builder and
    // callers test Syu for null first. h is computed from t, which works because t is declared
    // before h.
    TRoundStaBuilder(const TRDRoundStaRoute& r, double a, double b)
        : R(r), Syu(*r.Syu), A(a), B(b), t(DefaultTolerance()), h(t / 2) {}

    // Added when within a..b and the output range (half the tolerance of
    // slack), clamped to the alignment and snapped onto a or b.
    void AddSta(double s, double a, double b, std::uint32_t kinds) {
        // The negated form also drops a NaN station, for which every comparison is false.
        if (!(s > a - h && s < b + h && s > R.PlotSSta - h && s < R.PlotESta + h))
            return;
        // A station that passed the ranges but lies outside the alignment is moved to its nearer
        // end, not dropped. When both a and b are within reach, a wins because it is tested first.
        s = std::clamp(s, Syu.ssta, Syu.esta);
        if (std::fabs(s - a) < h)
            s = a;
        else if (std::fabs(s - b) < h)
            s = b;
        Push(s, kinds);
    }
    void AddSta(double s, std::uint32_t kinds) { AddSta(s, A, B, kinds); }
    // Taken as it stands (a station already placed by another builder).
    void AddRaw(double s, std::uint32_t kinds) { Push(s, kinds); }

    // s and the builder's A and B are base stations here, so the limits are converted along with
    // s; otherwise the range test would compare two different scales.
    void AddBaseSta(double s, std::uint32_t kinds) {
        if (R.BaseToRoute)
            AddSta(R.BaseToRoute(s), R.BaseToRoute(A), R.BaseToRoute(B), kinds);
        else
            AddSta(s, kinds);
    }

    // Pitch stations on round nominal stations, restarting after every
    // station break.
    void AddPitch(double a, double b, double from, double to, double pitch, std::uint32_t kinds) {
        if (!(pitch > 0))
            return;
        const double s0 = std::max(from, Syu.ssta);
        const double s1 = std::clamp(to, Syu.ssta, Syu.esta);
        double s = std::min(s0, Syu.esta);
        // Each pass covers the stretch up to the next station break; k sums the jumps at or before
        // s, and n is the nearest later break or the alignment's end. Example: pitch 20, range 0
        // to 200, one break from 105 to 150. The first pass adds 0, 20 and so on to 100. The
        // second has s = 105 and k = 45, so first is ceil(150 / 20) = 8 and v is 160 - 45 = 115,
        // nominal 160.
        while (s < s1) {
            double k = 0, n = Syu.esta;
            for (int i = 0; i < Syu.bnn && Syu.break_; ++i) {
                const TTeskSYU_BREAK& br = Syu.break_[i];
                if (br.bsta1 <= s)
                    k += br.bsta2 - br.bsta1;
                else if (br.bsta1 < n)
                    n = br.bsta1;
            }
            const double stop = std::min(n, s1);
            const double first = std::ceil((s + k) / pitch);
            // The count is known before anything is added, so a tiny pitch fails at once instead
            // of filling memory first. Push keeps Raw.size() at or below the maximum, so the
            // difference below cannot wrap.
            const double count = std::floor((stop + k) / pitch) - first + 1;
            if (count > static_cast<double>(RoundStaMaxCount - Raw.size()))
                TooManyStations(pitch);
            for (double j = first;; j += 1) {
                // Computed from the index, so rounding errors do not build up. The upper end is
                // exclusive: a station exactly on a break belongs to the next pass, and callers
                // add the range end themselves.
                const double v = j * pitch - k;
                if (!(v < n && v < s1))
                    break;
                AddSta(v, a, b, kinds);
            }
            if (!(n > s))
                break;
            s = n;
        }
    }
    void AddPitch(double from, double to, double pitch, std::uint32_t kinds) {
        AddPitch(A, B, from, to, pitch, kinds);
    }

    // Only the ends are converted; the pitch then runs on round nominal stations of the route, not
    // of the base alignment.
    void AddPitchBase(double from, double to, double pitch, std::uint32_t kinds) {
        if (!(pitch > 0))
            return;
        if (!R.BaseToRoute) {
            AddPitch(from, to, pitch, kinds);
            return;
        }
        AddPitch(R.BaseToRoute(A), R.BaseToRoute(B), R.BaseToRoute(from), R.BaseToRoute(to), pitch, kinds);
    }

    // Sorted, neighbours within half the tolerance merged into the earlier
    // one from the end backwards, into the list.
    void Flush(TStaList& L, bool merge) {
        if (merge) {
            std::stable_sort(Raw.begin(), Raw.end(),
                             [](const Entry& x, const Entry& y) { return x.sta < y.sta; });
            // Going backwards lets kinds travel along a chain: if A, B and C are each close to
            // their neighbour, C's bits go to B and then B's to A, so A alone remains with all
            // three sets. Going forwards, C's bits would be lost in the already dropped B.
            for (std::size_t i = Raw.size(); i-- > 1;) {
                if (CompareStaTol(Raw[i].sta, Raw[i - 1].sta) == 0) {
                    Raw[i - 1].kinds |= Raw[i].kinds;
                    Raw[i].dropped = true;
                }
            }
        }
        for (const Entry& e : Raw)
            if (!e.dropped)
                L.Add(e.sta, 0, TStaKinds(e.kinds));
    }

private:
    struct Entry {
        double sta;
        std::uint32_t kinds;
        bool dropped;
    };

    void Push(double s, std::uint32_t kinds) {
        if (static_cast<std::int64_t>(Raw.size()) >= RoundStaMaxCount)
            TooManyStations(0);
        Raw.push_back({s, kinds, false});
    }

    const TRDRoundStaRoute& R;
    const TTeskSYU& Syu;
    const double A, B, t, h;
    std::vector<Entry> Raw;
};

void AddCutFillFlags(TRoundStaBuilder& b, const THeiData* hei) {
    if (!hei || !hei->Memory())
        return;
    const TTeskHEI* m = hei->Memory();
    for (int i = 0; i < m->hnn && m->Block; ++i) {
        const TTeskHEI_BLOCK& blk = m->Block[i];
        for (int j = 0; j < blk.NN && blk.DATA; ++j) {
            const TTeskHEI_DATA& it = blk.DATA[j];
            // The last byte of the comment field is read as flag bits. 0x11 selects lsta1 and 0x22
            // selects lsta2: a value of 0x21 has a bit of each and adds both ends, 0x10 adds lsta1
            // only.
            const auto flag = static_cast<std::uint8_t>(it.comment[sizeof it.comment - 1]);
            if (flag & 0x11)
                b.AddSta(it.lsta1, skSlope);
            if (flag & 0x22)
                b.AddSta(it.lsta2, skSlope);
        }
    }
}

// Steps 4 to 6: cross-section lines, the width area and vertical points.
void AddSectionSteps(TRoundStaBuilder& b, const TRDRoundStaRoute& Route, const TTeskJSF_BLOCK* lpJsf,
                     const TTeskOFK_AREA* lpArea, bool LastArea, double APitch, double ssta, double esta) {
    const double t = DefaultTolerance();
    // 4. Cross-section lines: the settings' pitch on a road, 100 m on a railway line.
    if (Route.PlotOfkPitch)
        b.AddPitch(ssta, esta, Route.RoadMode ? Route.OfkPitch : 100.0, skOfkLine);

    // 5. The width area.
    if (lpArea) {
        // A full tolerance before esta is twice the snapping distance, so this station is neither
        // moved onto esta nor merged with it.
        if (!LastArea)
            b.AddSta(esta - t, skRangeEnd);
        b.AddSta(lpArea->sta, skAreaStart);
        auto addAll = [&](std::int32_t nn, const double* sta) {
            for (std::int32_t k = 0; k < nn && sta; ++k)
                b.AddSta(sta[k], skWidthChange);
        };
        addAll(lpArea->FK.nn, lpArea->FK.sta);
        addAll(lpArea->SLP.nn, lpArea->SLP.sta);
        addAll(lpArea->SFD.nn, lpArea->SFD.sta);
    }

    // 6. Vertical points; the first and last never have a curve.
    if (lpJsf && lpJsf->Data) {
        // Vertical points are in base stations, hence the Base variants. An inner point at 500
        // with vcl 80 gives curve ends at 460 and 540 and pitch stations between them, but no
        // entry for the point itself.
        for (int i = 0; i < lpJsf->nn; ++i) {
            const TTeskJSF_DATA& p = lpJsf->Data[i];
            if (i != 0 && i != lpJsf->nn - 1 && p.vcl != 0) {
                b.AddBaseSta(p.sta - p.vcl / 2, skVertCurve);
                b.AddBaseSta(p.sta + p.vcl / 2, skVertCurve);
                b.AddPitchBase(p.sta - p.vcl / 2, p.sta + p.vcl / 2, APitch, skPitch);
            } else {
                b.AddBaseSta(p.sta, skVertPoint);
            }
        }
    }
}

// Step 9: the noses.
void AddNoseSteps(TRoundStaBuilder& b, const TRDRoundStaRoute& Route, double APitch) {
    // 9. Noses: the empty nose objects give station 0.
    for (int i = 0; i < 2; ++i) {
        b.AddSta(Route.NoseStaR[i][0], skNose);
        b.AddSta(Route.NoseStaR[i][1], skNose);
        for (const TRDStaSpan& r : Route.NoseRange[i]) {
            b.AddSta(r.first, skNose);
            b.AddSta(r.second, skNose);
            b.AddPitch(r.first, r.second, APitch, skPitch);
        }
    }
}

} // namespace

void GetRoundSta1(const TRDRoundStaRoute& Route, TStaList& AStaList, const TTeskJSF_BLOCK* lpJsf,
                  const TTeskOFK_AREA* lpArea, bool LastArea, bool DivLine, double APitch, double ssta,
                  double esta) {
    AStaList.Clear();
    if (!Route.Syu)
        return;
    const TTeskSYU& syu = *Route.Syu;
    const double t = DefaultTolerance(), h = t / 2;
    TRoundStaBuilder b(Route, ssta, esta);

    // 1. The output range.
    b.AddSta(Route.PlotSSta, skRangeEnd);
    b.AddSta(Route.PlotESta, skRangeEnd);
    if (!syu.data || syu.nn <= 0) {
        b.Flush(AStaList, false);
        return;
    }

    // 2. Element points, pitch stations on curves (and straights with DivLine).
    bool inside = false;
    // inside turns true at the element holding ssta, and later elements are taken whole until one
    // holds esta. With ssta 100, esta 300 and elements 0-150, 150-250 and 250-400, the branches
    // add 100 and 150, then 150 and 250, then 250 and 300; Flush merges the doubled joints. If one
    // element holds both limits, the first branch wins and AddSta drops what lies past esta.
    for (int i = 0; i < syu.nn; ++i) {
        const TTeskSYU_DATA& e = syu.data[i];
        if (std::fabs(e.len) < 1e-8)
            continue;
        const double a = e.sta, c = a + std::fabs(e.len);
        const bool divided = DivLine || e.curve != 1;
        if (a - h < ssta && ssta < c + h) {
            b.AddSta(ssta, skElement);
            b.AddSta(c, skElement);
            if (divided)
                b.AddPitch(ssta, c, APitch, skPitch);
            inside = true;
        } else if (a - h < esta && esta < c + h) {
            b.AddSta(a, skElement);
            b.AddSta(esta, skElement);
            if (divided)
                b.AddPitch(a, esta, APitch, skPitch);
            break;
        } else if (inside) {
            b.AddSta(a, skElement);
            b.AddSta(c, skElement);
            if (divided)
                b.AddPitch(a, c, APitch, skPitch);
        }
    }

    // 3. The requested range.
    b.AddSta(ssta, skRangeEnd);
    // Needed even after step 2, which does not add esta when the element holding ssta also reaches
    // past esta.
    b.AddSta(esta, skRangeEnd);

    AddSectionSteps(b, Route, lpJsf, lpArea, LastArea, APitch, ssta, esta);

    // 7. Slope heads and the flagged ends of the cut and fill lines.
    if (Route.Nori)
        for (const TRDNoriHead& hd : Route.Nori->Heads)
            if (hd.StaType >= 0 && hd.Sta > syu.ssta - h && hd.Sta < syu.esta + h)
                b.AddSta(hd.Sta, skSlope);
    for (int lr = 0; lr < 2; ++lr) {
        AddCutFillFlags(b, Route.NoriHei_Kiri[lr]);
        AddCutFillFlags(b, Route.NoriHei_Mori[lr]);
    }

    // 8. Slope section ends.
    if (Route.Nori)
        for (int lr = 0; lr < 2; ++lr)
            for (const auto& sec : Route.Nori->Sections[lr]) {
                b.AddSta(sec.first, skRangeEnd);
                b.AddSta(sec.second, skRangeEnd);
            }

    AddNoseSteps(b, Route, APitch);

    // 10. The route's extra stations with their own kinds.
    if (Route.AddStaList)
        for (int i = 0; i < Route.AddStaList->Count(); ++i)
            b.AddSta(Route.AddStaList->Items(i), Route.AddStaList->Kinds(i).Bits);

    // 11. Sorted and merged.
    b.Flush(AStaList, true);
}

void GetRoundSta2(const TRDRoundStaRoute& Route, TStaList& AStaList, const TTeskJSF_BLOCK* lpJsf,
                  const TTeskOFK_AREA* lpArea, bool LastArea, double APitch, double ssta, double esta,
                  const std::vector<double>& ModelSta, const TStaList* NpSta0, const TStaList* NpSta1) {
    if (!Route.Syu || ssta > esta) {
        AStaList.Clear();
        return;
    }
    TRoundStaBuilder b(Route, ssta, esta);
    // The list is both input and output, so its entries move into the builder before Clear. AddRaw
    // skips the range test, clamping and snapping, so stations outside ssta..esta are kept too.
    for (int i = 0; i < AStaList.Count(); ++i)
        b.AddRaw(AStaList.Items(i), AStaList.StaRec(i).Kinds.Bits);
    AStaList.Clear();
    AddSectionSteps(b, Route, lpJsf, lpArea, LastArea, APitch, ssta, esta);
    for (double s : ModelSta)
        b.AddSta(s, 1);
    AddNoseSteps(b, Route, APitch);
    for (const TStaList* l : {NpSta0, NpSta1, Route.AddStaList})
        if (l)
            for (int i = 0; i < l->Count(); ++i)
                b.AddSta(l->Items(i), l->Kinds(i).Bits);
    b.Flush(AStaList, true);
}

// The result borrows from Route: the alignment and extra stations are pointers and BaseToRoute
// captures Route by reference, so it must not outlive the route. The slope pointers stay null.
TRDRoundStaRoute RoundStaRouteOdn(TRDRouteData& Route) {
    TRDRoundStaRoute r;
    r.Syu = Route.Syu();
    const TRDRouteServices* sv = Route.Services();
    if (Route.BaseSyu() && sv && sv->Railway) {
        IRDRailwayServices* rail = sv->Railway;
        r.BaseToRoute = [&Route, rail](double s) {
            double v = s;
            return rail->BaseToRouteSta(Route, s, v) ? v : s;
        };
    }
    r.PlotSSta = Route.FPlotSSta;
    r.PlotESta = Route.FPlotESta;
    r.PlotOfkPitch = Route.PlotOfkPitch();
    r.RoadMode = Route.RoadMode();
    r.OfkPitch = Route.FOfkPitch;
    for (int i = 0; i < 2; ++i) {
        const TNoseRange& nr = Route.GetCNoseData(i).DAT.dNoseStaR;
        r.NoseStaR[i][0] = nr[0];
        r.NoseStaR[i][1] = nr[1];
        const TNoseStaRangeList& l = Route.GetNoseRange(i);
        for (std::int32_t k = 0; k < l.Count(); ++k)
            r.NoseRange[i].push_back({l.GetItems(k).ssta(), l.GetItems(k).esta()});
    }
    r.AddStaList = &Route.AddStaList();
    return r;
}

std::vector<TRDStaSpan> TRDRouteData::RoundStaNoseRanges(int i) const {
    std::vector<TRDStaSpan> v;
    const TNoseStaRangeList& l = FNoseRange[i];
    for (std::int32_t k = 0; k < l.Count(); ++k)
        v.push_back({l.GetItems(k).ssta(), l.GetItems(k).esta()});
    return v;
}

void TRDRouteData::GetRoundSta(TStaList& AStaList, const TTeskJSF_BLOCK* lpJsf, const TTeskOFK_AREA* lpArea,
                               bool LastArea, bool DivLine, double APitch, double ssta, double esta) {
    // Drops floating-point exception flags left by earlier arithmetic, so a later test of them
    // sees only what was raised from here on.
    std::feclearexcept(FE_ALL_EXCEPT);
    const TAONoriMode mode = NoriMode();
    if (mode != TAONoriMode::onmNori) {
        // The cross-section slope model's variants belong to that model.
        AStaList.Clear();
        // These variants receive neither DivLine nor APitch. A mode whose service is absent ends
        // with the empty list.
        if (mode == TAONoriMode::onmOdnNr && FServices && FServices->Earthwork)
            FServices->Earthwork->GetRoundSta2(*this, AStaList, lpJsf, lpArea, LastArea, ssta, esta);
        else if (mode == TAONoriMode::onmPlan3D && FServices && FServices->SlopeSections)
            FServices->SlopeSections->GetRoundSta3(*this, AStaList, lpJsf, lpArea, LastArea, ssta, esta);
        return;
    }
    GetRoundSta1(AStaList, lpJsf, lpArea, LastArea, DivLine, APitch, ssta, esta);
}

void TRDRouteData::GetRoundSta1(TStaList& AStaList, const TTeskJSF_BLOCK* lpJsf, const TTeskOFK_AREA* lpArea,
                                bool LastArea, bool DivLine, double APitch, double ssta, double esta) {
    TRDRoundStaRoute r;
    r.Syu = FSYU.get();
    if (FBaseSYU && FServices && FServices->Railway) {
        IRDRailwayServices* rail = FServices->Railway;
        r.BaseToRoute = [this, rail](double s) {
            // A failed conversion gives s back unchanged, whatever the service left in v.
            double v = s;
            return rail->BaseToRouteSta(*this, s, v) ? v : s;
        };
    }
    r.PlotSSta = FPlotSSta;
    r.PlotESta = FPlotESta;
    r.PlotOfkPitch = FPlotOfkPitch;
    r.RoadMode = FRoadMode;
    r.OfkPitch = FOfkPitch;
    r.Nori = FNori.get();
    for (int lr = 0; lr < 2; ++lr) {
        r.NoriHei_Kiri[lr] = FNoriHei_Kiri[lr].get();
        r.NoriHei_Mori[lr] = FNoriHei_Mori[lr].get();
    }
    for (int i = 0; i < 2; ++i) {
        // FCNoseData must hold both objects by now, even where a nose is empty.
        const TNoseRange& nr = FCNoseData[i]->DAT.dNoseStaR;
        r.NoseStaR[i][0] = nr[0];
        r.NoseStaR[i][1] = nr[1];
        r.NoseRange[i] = RoundStaNoseRanges(i);
    }
    r.AddStaList = &FAddStaList;
    // The kel:: is needed: inside this class an unqualified GetRoundSta1 finds the member, which
    // hides the free function.
    kel::GetRoundSta1(r, AStaList, lpJsf, lpArea, LastArea, DivLine, APitch, ssta, esta);
}

} // namespace kel
