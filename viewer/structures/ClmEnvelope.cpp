#include "viewer/structures/ClmEnvelope.h"

#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"
#include "viewer/railmodel/AcisSection.h"
#include "viewer/structures/ClmData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace kel {

namespace {

constexpr double kHalfPi = std::numbers::pi / 2;
constexpr double kVertical = kHalfPi;

TPointX U(double a) {
    return {std::cos(a), std::sin(a), 0};
}

TPointX Along(const TPointX& p, double d, double a) {
    return {p.dX + d * std::cos(a), p.dY + d * std::sin(a), 0};
}

bool Parallel(double a, double b) {
    return std::fabs(std::sin(a - b)) <= 1e-8;
}

// The crossing of the lines (p, a) and (q, b); p itself for parallel lines.
TPointX Cross(const TPointX& p, double a, const TPointX& q, double b) {
    const TPointX u = U(a), v = U(b);
    const double det = u.dX * v.dY - u.dY * v.dX;
    if (det == 0)
        return p;
    const double t = ((q.dX - p.dX) * v.dY - (q.dY - p.dY) * v.dX) / det;
    return {p.dX + t * u.dX, p.dY + t * u.dY, 0};
}

double Direction(double dx, double dy) {
    double a = 0, d = 0;
    nubDirectiond(0, 0, 0, dx, dy, &a, &d);
    return nubNormRadd(a);
}

// The corner of one end of an envelope.
struct TCorner {
    TPointX Cp, Dp; // with the overlay allowance
    TPointX A2p;    // break only
    bool Break = false;
};

// B, C and D of a corner: top line (topPt, top), side line through the curb
// point (along the normal when steep, else vertical), C at H1 below B, D on
// the top line over C shifted by shift; then the allowances along the
// normal nrm (C by rv, D by s), straight up onto the surface-parallel line
// unless steep.
void CornerPoints(const TPointX& topPt, double top, double nrm, const TPointX& curb, bool steep, double H1,
                  double shift, double rv, double s, TCorner& out) {
    const TPointX B = Cross(topPt, top, curb, steep ? nrm : kVertical);
    const TPointX C = steep ? Along(B, -H1, nrm) : TPointX{B.dX, B.dY - H1, 0};
    const TPointX D = Cross(topPt, top, TPointX{C.dX + shift, C.dY, 0}, kVertical);
    out.Cp = steep ? Along(C, rv, nrm) : Cross(C, kVertical, Along(C, rv, nrm), top);
    out.Dp = steep ? Along(D, s, nrm) : Cross(D, kVertical, Along(D, s, nrm), top);
}

struct TEnv {
    double H, T, S, Rv;
};

// The outer end of side si: R0, R1, R2, C1, C2, C', D', then A2' or D'.
void OuterEnd(const TCLMSide& side, const TCLMDirections& d, int si, const TCLMDim& dim, const TEnv& e,
              bool allowBreak, TMakePolyline& out, TPointX& q) {
    const double sg = si == 0 ? -1.0 : 1.0;
    const TPointX& R0 = side.R[0];
    const TPointX& R1 = side.R[1];
    const TPointX& R2 = side.R[2];
    const TPointX C1{R2.dX, R2.dY + dim.GetCurbH1(si), 0};
    const TPointX C2{C1.dX + sg * dim.GetCurbW1(si), C1.dY, 0};
    const bool brk = allowBreak && side.HasSha && side.Breaking;
    const double slope = brk ? side.SlopeR : side.SlopeS;
    const bool steep = std::fabs(slope) > e.T;
    TCorner c;
    if (brk) {
        const TPointX A1 = Along(R1, e.H, d.SS2);
        const TPointX R1n = Along(R1, e.H, d.SR2);
        const TPointX A2 = Parallel(d.SS1, d.SR1) ? R1n : Cross(A1, d.SS1, R1n, d.SR1);
        CornerPoints(A2, d.SR1, d.SR2, C2, steep, dim.GetConerCutH1(si), -sg * dim.GetConerCutW1(si), e.Rv,
                     e.S, c);
        const TPointX A1p = Along(A1, e.S, d.SS2);
        const TPointX A2n = Along(A2, e.S, d.SR2);
        c.A2p = Parallel(d.SS1, d.SR1) ? A2n : Cross(A1p, d.SS1, A2n, d.SR1);
        c.Break = true;
    } else {
        const TPointX A = Along(R1, e.H, d.SS2);
        CornerPoints(A, d.SS1, d.SS2, C2, steep, dim.GetConerCutH1(si), -sg * dim.GetConerCutW1(si), e.Rv,
                     e.S, c);
    }
    auto& p = out.Points();
    p.insert(p.end(), {R0, R1, R2, C1, C2, c.Cp, c.Dp, c.Break ? c.A2p : c.Dp});
    q = c.Break ? c.A2p : c.Dp;
}

// The median end of side si: R0, M1, M2, C', D'.
void MedianEnd(const TCLMSide& side, const TCLMDirections& d, int si, const TCLMDim& dim, const TEnv& e,
               TMakePolyline& out) {
    const double sg = si == 0 ? -1.0 : 1.0;
    const TPointX& R0 = side.R[0];
    const TPointX M1{R0.dX, R0.dY + dim.GetCurbH2(si), 0};
    const TPointX M2{M1.dX - sg * dim.GetCurbW2(si), M1.dY, 0};
    const bool steep = std::fabs(side.SlopeS) > e.T;
    const TPointX A = Along(R0, e.H, d.SS2);
    TCorner c;
    CornerPoints(A, d.SS1, d.SS2, M2, steep, dim.GetConerCutH2(si), sg * dim.GetConerCutW2(si), e.Rv, e.S, c);
    out.Points().insert(out.Points().end(), {R0, M1, M2, c.Cp, c.Dp});
}

void AppendReversed(TMakePolyline& dst, const TMakePolyline& src) {
    dst.Points().insert(dst.Points().end(), src.Points().rbegin(), src.Points().rend());
}

} // namespace

void CLMPrepareSurface(TCLMSurface& s, std::array<TCLMDirections, 2>& dirs) {
    for (int i = 0; i < 2; ++i)
        if (!s.Side[i].HasSha) {
            s.Side[i].SlopeS = -s.Side[1 - i].SlopeS;
            if (!s.Side[i].Breaking)
                s.Side[i].SlopeR = s.Side[i].SlopeS;
        }
    for (int i = 0; i < 2; ++i) {
        const TCLMSide& sd = s.Side[i];
        TCLMDirections& d = dirs[i];
        const double x = i == 0 ? -100.0 : 100.0;
        d.SS1 = Direction(x, sd.SlopeS);
        d.SR1 = Direction(x, sd.SlopeR);
        const double turn = i == 0 ? -kHalfPi : kHalfPi;
        d.SS2 = nubNormRadd(d.SS1 + turn);
        d.SR2 = nubNormRadd(d.SR1 + turn);
    }
}

TCLMOutline CalcCLMOutline(const TCLMSurface& surface, const TCLMDim& dim) {
    TCLMOutline o;
    TCLMSurface s = surface;
    std::array<TCLMDirections, 2> d;
    CLMPrepareSurface(s, d);
    TEnv e{dim.dHeight(), dim.dSlope(), dim.bOverLay() ? dim.dOverLayS() : 0.0,
           dim.bOverLay() ? dim.dOverLayR() : 0.0};
    if (s.Side[0].Median || s.Side[1].Median) {
        for (int si = 0; si < 2; ++si) {
            if (!s.Side[si].HasSha)
                continue;
            TMakePolyline outer, median;
            TPointX q;
            OuterEnd(s.Side[si], d[si], si, dim, e, true, outer, q);
            MedianEnd(s.Side[si], d[si], si, dim, e, median);
            TMakePolyline& p = o.PolyLR2D[si];
            const TMakePolyline& first = si == 1 ? outer : median;
            const TMakePolyline& second = si == 1 ? median : outer;
            p.Points() = first.Points();
            AppendReversed(p, second);
            o.PolyLRFlg[si] = true;
        }
        return o;
    }
    if (!s.Side[0].HasSha && !s.Side[1].HasSha)
        return o;
    std::array<TMakePolyline, 2> out;
    std::array<TPointX, 2> q;
    for (int si = 0; si < 2; ++si) {
        TCLMSide side = s.Side[si];
        if (!side.HasSha && !side.HasFk)
            side.R.fill(s.Side[1 - si].R[0]);
        OuterEnd(side, d[si], si, dim, e, true, out[si], q[si]);
    }
    o.Poly2D.Points() = out[1].Points();
    if (s.Side[0].HasSha && s.Side[1].HasSha) {
        const TPointX apex = Parallel(d[0].SS1, d[1].SS1) ? Along(s.Side[0].R[0], e.H + e.S, d[0].SS2)
                                                          : Cross(q[0], d[0].SS1, q[1], d[1].SS1);
        o.Poly2D.Points().push_back(apex);
    } else {
        // No apex: the right side's top point once more keeps the count.
        o.Poly2D.Points().push_back(q[1]);
    }
    AppendReversed(o.Poly2D, out[0]);
    o.PolyFlg = true;
    return o;
}

void CLMPlaceAtStation(TMakePolyline& poly, const TCLMStation& st) {
    poly.ConvertSectionTo3D(st.X, st.Y, st.Dir, 0);
}

// Stretches ------------------------------------------------------------------

void TCLM3D::Clear() {
    FPolyListFlg = false;
    FPolyListLRFlg = {false, false};
    FPolyList.Clear();
    FPolyListLR[0].Clear();
    FPolyListLR[1].Clear();
}

void TCLM3D::Assign(const TCLM3D& src) {
    if (&src == this)
        return;
    FPolyListFlg = src.FPolyListFlg;
    FPolyListLRFlg = src.FPolyListLRFlg;
    FPolyList.Assign(src.FPolyList);
    FPolyListLR[0].Assign(src.FPolyListLR[0]);
    FPolyListLR[1].Assign(src.FPolyListLR[1]);
}

int TCLM3DList::Add() {
    FList.push_back(std::make_unique<TCLM3D>());
    return Count() - 1;
}

void TCLM3DList::Delete(int nIndex) {
    GetItems(nIndex);
    FList.erase(FList.begin() + nIndex);
}

TCLM3D& TCLM3DList::GetItems(int nIndex) const {
    if (nIndex < 0 || nIndex >= Count())
        throw EListError("List index out of bounds (" + std::to_string(nIndex) + ")");
    return *FList[static_cast<std::size_t>(nIndex)];
}

void TCLM3DList::Assign(const TCLM3DList& src) {
    if (&src == this)
        return;
    Clear();
    for (const auto& i : src.FList)
        GetItems(Add()).Assign(*i);
}

std::vector<double> CopyStaRange(const std::vector<double>& source, double first, double last) {
    constexpr double kSlack = 0.5e-6;
    std::vector<double> r;
    r.reserve(source.size() + 2);
    for (double s : source)
        if (s >= first - kSlack && s <= last + kSlack)
            r.push_back(s);
    r.push_back(first);
    r.push_back(last);
    std::sort(r.begin(), r.end());
    std::vector<double> m;
    m.reserve(r.size());
    for (double s : r)
        if (m.empty() || std::fabs(s - m.back()) > kSlack)
            m.push_back(s);
    return m;
}

std::vector<std::vector<double>> CLMStretches(const std::vector<double>& stations,
                                              const std::vector<double>& breaks) {
    std::vector<std::vector<double>> out;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        const double a = breaks[i] + 1e-5, e = breaks[i + 1] - 1e-5;
        if (a > e || std::fabs(e - a) < 1e-4)
            continue;
        std::vector<double> r = CopyStaRange(stations, a, e);
        if (r.size() > 1)
            out.push_back(std::move(r));
    }
    return out;
}

void MakeCLM3D(const std::vector<double>& stations, const TCLMData& data, const TCLMStationProc& proc,
               TCLM3D& out) {
    out.Clear();
    TCLMStation st;
    for (double sta : stations) {
        st = TCLMStation{};
        if (!proc(sta, st))
            continue;
        const TCLMOutline o = CalcCLMOutline(st.Surface, data.DIMList().GetItems(st.Area));
        if (o.PolyFlg) {
            const int k = out.PolyList().Add();
            out.PolyList()[k].Points() = o.Poly2D.Points();
            CLMPlaceAtStation(out.PolyList()[k], st);
        }
        for (int s = 0; s < 2; ++s)
            if (o.PolyLRFlg[s]) {
                TPolylineList& l = out.GetPolyListLR(s);
                const int k = l.Add();
                l[k].Points() = o.PolyLR2D[s].Points();
                CLMPlaceAtStation(l[k], st);
            }
    }
    out.SetPolyListFlg(out.PolyList().Count() > 1);
    for (int s = 0; s < 2; ++s)
        out.SetPolyListLRFlg(s, out.GetPolyListLR(s).Count() > 1);
}

void MakeCLM3DList(const std::vector<double>& stations, const std::vector<double>& breaks,
                   const TCLMData& data, const TCLMStationProc& proc, TCLM3DList& list) {
    list.Clear();
    if (data.DIMList().Count() == 0)
        return;
    for (const auto& stretch : CLMStretches(stations, breaks))
        MakeCLM3D(stretch, data, proc, list.GetItems(list.Add()));
}

namespace {

void WriteBody(TZimAcisSection& acis, TPolylineList& sections, const std::string& name, int attr, int color) {
    if (sections.Count() < 2)
        return;
    sections.ExchangeXY();
    try {
        acis.NewBody(0);
        TZimAcisSection::SetFaceColor(color);
        acis.SetBodyName(name);
        acis.SetBodyAttr(attr);
        for (int i = 0; i < sections.Count(); ++i)
            if (sections[i].Count() > 2)
                acis.AddSectionNormal2(sections[i]);
        acis.EndSection();
    } catch (...) {
        sections.ExchangeXY();
        throw;
    }
    sections.ExchangeXY();
}

std::string Numbered(const char* fmt, int n) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

void PlotAll(TZimAcisSection& acis, TCLM3DList& list, int color, bool withAttr) {
    for (int n = 0; n < list.Count(); ++n) {
        TCLM3D& item = list.GetItems(n);
        if (!item.IsNOERROR())
            continue;
        const int k = n % 16;
        if (item.PolyListFlg())
            WriteBody(acis, item.PolyList(), Numbered("道路建築限界(%.02d)", n),
                      withAttr ? k * 65536 + 16 : 0, color);
        if (item.GetPolyListLRFlg(0))
            WriteBody(acis, item.GetPolyListLR(0), Numbered("道路建築限界-左断面(%.02d)", n),
                      withAttr ? k * 65536 + 17 : 0, color);
        if (item.GetPolyListLRFlg(1))
            WriteBody(acis, item.GetPolyListLR(1), Numbered("道路建築限界-右断面(%.02d)", n),
                      withAttr ? k * 65536 + 17 : 0, color);
    }
}

} // namespace

void PlotCLMAcis(TZimAcisSection& acis, TCLM3DList& list, int color) {
    PlotAll(acis, list, color, true);
}

void ReplotCLMAcis(TZimAcisSection& acis, TCLM3DList& list, int color) {
    acis.Clear();
    PlotAll(acis, list, color, false);
}

} // namespace kel
