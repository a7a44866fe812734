// The zebra marking ahead of a nose (border bands along both edges of the
// gore, diagonal stripes meeting on its middle line) in plan and model form,
// and the flag stations that mark the taper and speed-change lane lengths.
#include "viewer/routecache/TeskNOSE.h"

#include "alignment/Sorvan.h"
#include "core/values/StaList.h"
#include "engine/drawing/KelClip.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/SyuChukan.h"
#include "viewer/routecache/OfkSingleData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace kel {

namespace {

TNoseRange Widen10(TNoseRange r) {
    r[0] -= 10.0;
    r[1] += 10.0;
    return r;
}

TPointX At(const TTeskXYD& x) {
    return TPointX(x.xx, x.yy, 0);
}

TMakePolyline Poly(std::initializer_list<TPointX> pts) {
    TMakePolyline p;
    for (const TPointX& q : pts)
        p.AddPoint(q);
    return p;
}

void CounterClockwise(TMakePolyline& p) {
    if (p.MensekiRaw() < 0)
        p.Reverse();
}

// The point at local (along, across) from (x, y) with direction dir
// (across positive to the right).
TPointX Local(double x, double y, double dir, double along, double across) {
    return TPointX(x + along * std::cos(dir) - across * std::sin(dir),
                   y + along * std::sin(dir) + across * std::cos(dir), 0);
}

// Appends the pieces of subject clipped by the clip polygons (op) to out;
// without clip polygons a copy.
struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    explicit Box(const TMakePolyline& p) {
        for (int i = 0; i < p.Count(); ++i) {
            x0 = std::min(x0, p[i].dX);
            x1 = std::max(x1, p[i].dX);
            y0 = std::min(y0, p[i].dY);
            y1 = std::max(y1, p[i].dY);
        }
    }
    bool Meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

void ClipInto(const TMakePolyline& subject, const TPolylineList& clips, TClipType op, TPolylineList& out) {
    // A difference with polygons whose bounds miss the subject's is the
    // subject itself: most stripes lie clear of the block and the road
    // beyond the nose.
    bool meets = false;
    if (op == ctDifference) {
        const Box b(subject);
        for (int i = 0; i < clips.Count() && !meets; ++i)
            meets = b.Meets(Box(clips[i]));
    }
    if (clips.Count() == 0 || (op == ctDifference && !meets)) {
        out.Insert(out.Count(), subject);
        return;
    }
    TCKelClip clip;
    clip.Keta = 9; // a fine grid: pieces meet their clip polygons within 1e-9
    clip.ClipType = op;
    clip.AddPoly(subject);
    clip.AddClip(clips);
    TPolylineList res;
    if (!clip.Execute(res))
        return;
    for (int i = 0; i < res.Count(); ++i)
        out.Insert(out.Count(), res[i]);
}

// A limit on the stripes whatever the settings say.
constexpr int kMaxZebraStripes = 10000;

} // namespace

TZebraDirType TCNoseData::AutoNoseDirType(TZebraDirType ADirType) const {
    if (ADirType != zdtNone)
        return ADirType;
    if (HeiData.Mode == 1)
        return zdtOut;
    if (HeiData.Mode == 2)
        return zdtIns;
    return SgnLC() * SgnDC() < 0 ? zdtOut : zdtIns;
}

TZebraDirType TCNoseData::AutoNoseDirType() const {
    return AutoNoseDirType(TZebraDirType(Zebra.GetDirType()));
}

void TCNoseData::ZebraLength(TZebraDirType ADirType, double& dLen) const {
    const TZebraDirType t = AutoNoseDirType(ADirType);
    const double np = NpStaC();
    double def;
    if (EpUmu())
        def = std::fabs(np - EpStaC()) / (t == zdtOut ? 2 : 3);
    else
        def = std::fabs(np - BpStaC()) / 3;
    if (dLen <= 1e-8 || dLen > std::fabs(np - BpStaC()))
        dLen = def;
}

bool TCNoseData::MakeNoseHata(TStaList& TpHata, TStaList& RmpHata, int& ALR) const {
    ALR = OkFlg ? DAT.lrFlgC : (NoseOUT.dNpDistC < 0 ? 0 : 1);
    TpHata.Clear();
    RmpHata.Clear();
    double b = NoseOUT.dBpStaC, n = NoseOUT.dNpStaC;
    if (OkFlg) {
        b = DAT.dNoseSta[0];
        n = DAT.dNoseSta[1];
        if (NoseOUT.dBpStaC > NoseOUT.dNpStaC)
            std::swap(b, n);
    }
    const double e = NoseOUT.dEpUmu ? NoseOUT.dEpStaC : (HeiData.Mode == 2 ? double(HeiData.TBP) : b);
    if (HeiData.Mode == 3 || std::fabs(b - n) < 1e-8)
        return false;
    auto add = [](TStaList& l, double s, const char* text) {
        const int i = l.Add(s, 0, TStaKinds(std::uint32_t(1)), 0);
        if (text)
            l.StaRec(i).Text = text;
    };
    add(TpHata, e, nullptr);
    if (std::fabs(e - n) > 1e-8)
        add(TpHata, n, AutoNoseDirType() == zdtOut ? "減速車線長 L=" : "加速車線長 L=");
    if (std::fabs(b - e) > 1e-8)
        add(TpHata, b, "テーパー長 L=");
    add(RmpHata, b, nullptr);
    add(RmpHata, n, "変速車線長 L=");
    TpHata.Sort();
    RmpHata.Sort();
    return true;
}

bool TCNoseData::MakeZebra(TPolylineList& AZebra, TPolylineList& ALine, bool IsModelMode) {
    if (!Computable())
        return false;
    // The nose block below recomputes the block lengths: the nose is left
    // as it was on every exit.
    struct Restore {
        TCNoseData& n;
        TNoseShp_Rec blk;
        ~Restore() { n.NoseBlk = blk; }
    } restore{*this, NoseBlk};

    const TZebraDirType T = AutoNoseDirType(TZebraDirType(Zebra.GetDirType()));
    double L = Zebra.dLen;
    ZebraLength(T, L);
    const int sLC = SgnLC(), sLR = SgnLR(), sFDC = SgnFDC(), sFDR = SgnFDR();
    double e = Zebra.sit * sLC * sFDC;
    if (T == zdtIns)
        e = -e;
    const double k = sLC * sFDC;
    const double NPCL = HeiData.NPCL;
    const double extC = ZebraExtendStaC(), extR = ZebraExtendStaR();

    // Working offset lines.
    const int rA = RampAreaIndex();
    int elem = 0;
    const int edgeC = NoseOuterLineIndex(OfkC(), true, DAT.lrFlgC, DAT.IndexC, 32, AreaIdx, elem);
    const int edgeR = NoseOuterLineIndex(OfkR(), true, DAT.lrFlgR, DAT.IndexR, 32, rA, elem);
    auto valid = [](THeiData& h, int b) { return b >= 0 && b < h.BlockCount(); };
    if (!valid(*HeiC, DAT.IndexCS) || !valid(*HeiR, DAT.IndexRS) || !valid(*HeiC, edgeC) ||
        !valid(*HeiR, edgeR))
        return true;
    THeiData EC, ER, EM;
    EC.SetBlockCount(3);
    ER.SetBlockCount(3);
    EM.SetBlockCount(1);
    TeskHEI_BlockCopy(*EC.GetBlocks(0), *HeiC->GetBlocks(DAT.IndexCS));
    TeskHEI_BlockCopy(*EC.GetBlocks(1), *HeiC->GetBlocks(DAT.IndexCS));
    TeskHEI_BlockCopy(*EC.GetBlocks(2), *HeiC->GetBlocks(edgeC));
    TeskHEI_BlockCopy(*ER.GetBlocks(0), *HeiR->GetBlocks(DAT.IndexRS));
    TeskHEI_BlockCopy(*ER.GetBlocks(1), *HeiR->GetBlocks(DAT.IndexRS));
    TeskHEI_BlockCopy(*ER.GetBlocks(2), *HeiR->GetBlocks(edgeR));
    TTeskHEI_BLOCK *C0 = EC.GetBlocks(0), *C1 = EC.GetBlocks(1), *C2 = EC.GetBlocks(2);
    TTeskHEI_BLOCK *R0 = ER.GetBlocks(0), *R1 = ER.GetBlocks(1), *R2 = ER.GetBlocks(2);
    TTeskHEI_BLOCK* M0 = EM.GetBlocks(0);
    auto point = [](TTeskSYU* s, TTeskHEI_BLOCK* b, double sta, TTeskXYD& x) {
        x = TTeskXYD{};
        return orvSyuXYD1(s, b, sta, &x) == 0;
    };

    // The nose reference on C and the zebra start. A failed step of the
    // layout leaves no zebra (nothing appended).
    TTeskXYD P0{}, X1{}, Pa{}, Pb{}, X2{}, Fw{}, P1{}, Fm{}, Q1{}, Q2{};
    if (!point(SyuC, C0, NpStaC(), P0) ||
        !SyuLineCrossXYD(SyuC, C0, DAT.dNoseSta, P0.xc, P0.yc, P0.sc + M_PI / 2, sLC * NPCL, X1))
        return true;
    double len0 = 0, Sa = 0, Sb = 0;
    if (orvKfkHei(SyuC, C0, X1.sta, &len0) != 0)
        return true;
    const double m0 = len0 - sLC * L;
    if (orvKfkSyu(SyuC, C0, m0, &Sa) != 0 || orvKfkSyu(SyuC, C0, m0 + sLC * Zebra.ld2, &Sb) != 0)
        return true;
    if (!point(SyuC, C0, Sa, Pa))
        return true;
    const TPointX PA = At(Pa);
    const TPointX PW = Local(Pa.xx, Pa.yy, Pa.sc, 0, sFDC * Zebra.wd1);
    // The ramp-side outline from the opening width to the NP and beyond.
    if (!SyuPerpXYD(SyuR, nullptr, Widen10(DAT.dNoseStaR), PW.dX, PW.dY, Fw) ||
        !point(SyuR, R0, NpStaR(), P1))
        return true;
    SetTaperHeiLine(*R0, Fw.sta, Fw.dx, NpStaR(), P1.dd, extR, P1.dd);
    TeskHEI_BlockCopy(*R1, *R0);
    // The middle point and the middle line.
    if (!point(SyuC, C0, Sb, Pb) ||
        !SyuLineCrossXYD(SyuR, R0, DAT.dNoseStaR, Pb.xc, Pb.yc, Pb.sc + M_PI / 2, 0, X2))
        return true;
    const TPointX M((Pb.xx + X2.xx) / 2, (Pb.yy + X2.yy) / 2, 0);
    if (!SyuPerpXYD(SyuR, nullptr, Widen10(DAT.dNoseStaR), M.dX, M.dY, Fm))
        return true;
    SetTaperHeiLine(*M0, Fm.sta, Fm.dx, NpStaR(), NpDistR(), extR, NpDistR());
    TNoseRange rM = SortRange(Fm.sta, extR);
    if (SameSta6(NpStaR(), extR)) {
        TTeskXYD c{};
        if (SyuArcXYD(SyuR, M0, rM, NoseOUT.dNpX, NoseOUT.dNpY, NPCL, c))
            rM[sLR >= 0 ? 1 : 0] = c.sta;
    }
    ShiftHeiLine(*C1, sFDC * Zebra.wd2);
    ShiftHeiLine(*R1, sFDR * Zebra.wd2);
    const TNoseRange rC = SortRange(Sa, extC);
    const TNoseRange rR = SortRange(R0->Ssta, R0->Esta);
    if (!SyuPerpXYD(SyuC, C0, Widen10(rC), M.dX, M.dY, Q1) ||
        !SyuPerpXYD(SyuR, R0, Widen10(rR), M.dX, M.dY, Q2))
        return true;
    const double d1 = std::atan2(Q1.yy - M.dY, Q1.xx - M.dX) + e;
    const double d2 = std::atan2(Q2.yy - M.dY, Q2.xx - M.dX) - e;

    // Clip polygons: the nose block and the road beyond the nose.
    TPolylineList clips;
    TNoseRange gC = SortRange(NpStaC(), extC), gR = SortRange(NpStaR(), extR);
    {
        TMakePolyline blk;
        if (MakeNoseBlk(true, blk, true, true)) {
            CounterClockwise(blk);
            clips.Insert(clips.Count(), blk);
            double rl = 0, bl = 0;
            NoseBlk.GetBlockLen(0, rl, bl);
            gC = bl < 10.0 ? SortRange(NpStaC() + sLC * bl, extC) : SortRange(extC, extC);
            NoseBlk.GetBlockLen(1, rl, bl);
            gR = bl < 10.0 ? SortRange(NpStaR() + sLR * bl, extR) : SortRange(extR, extR);
        }
        auto edgePoly = [](TTeskSYU* s, TTeskHEI_BLOCK* b, const TNoseRange& g, bool rev,
                           TMakePolyline& out) {
            if (g[0] == g[1])
                return;
            TPolylineList l;
            MakeSyuPolylines(l, s, b, g[0], g[1], 0, 2.0);
            TMakePolyline joined;
            for (int i = 0; i < l.Count(); ++i)
                joined.AddPoints(l[i]);
            if (rev)
                joined.Reverse();
            out.AddPoints(joined);
        };
        TMakePolyline beyond;
        edgePoly(SyuC, C2, gC, sLC < 0, beyond);
        edgePoly(SyuR, R2, gR, sLR > 0, beyond);
        if (beyond.Count() > 0) {
            beyond.AddPoint(NoseOUT.dNpX, NoseOUT.dNpY, 0);
            CounterClockwise(beyond);
            clips.Insert(clips.Count(), beyond);
        }
    }

    auto cross = [](TTeskSYU* s, TTeskHEI_BLOCK* b, const TNoseRange& r, const TPointX& p, double dir,
                    double shift,
                    TTeskXYD& x) { return SyuLineCrossXYD(s, b, r, p.dX, p.dY, dir, shift, x); };
    TPolylineList Ls[4]; // stripes C, border C, stripes R, border R (model form)
    TMakePolyline borderC, borderR;
    // The lead-in piece, only when the first crossings from M exist.
    TTeskXYD A0{}, A1{}, B0{}, B1{};
    const bool lead = cross(SyuC, C0, rC, M, d1, 0, A0) && cross(SyuC, C1, rC, M, d1, 0, A1) &&
                      cross(SyuR, R0, rR, M, d2, 0, B0) && cross(SyuR, R1, rR, M, d2, 0, B1);
    double lastC[2] = {A0.sta, A1.sta}, lastR[2] = {B0.sta, B1.sta};
    if (lead) {
        const TPointX H((PA.dX + PW.dX) / 2, (PA.dY + PW.dY) / 2, 0);
        if (IsModelMode) {
            Ls[0].Insert(Ls[0].Count(), Poly({At(A0), At(A1), PA}));
            Ls[0].Insert(Ls[0].Count(), Poly({At(A1), M, H, PA}));
            Ls[2].Insert(Ls[2].Count(), Poly({M, At(B1), PW, H}));
            Ls[2].Insert(Ls[2].Count(), Poly({At(B1), At(B0), PW}));
        } else {
            AZebra.Insert(AZebra.Count(), Poly({PA, H, PW, At(B0), M, At(A0)}));
        }
        borderC = Poly({At(A0), At(A1)});
        borderR = Poly({At(B1), At(B0)});
    }

    // Stripes, each advancing wd3 + wd4 across the stripe direction; none
    // without a positive advance, and never more than the zebra's extent
    // allows.
    const double step = Zebra.wd3 + Zebra.wd4;
    int maxStripes = 0;
    if (step > 0) {
        const double extent = std::fabs(L) + std::fabs(extC - NpStaC()) + std::fabs(Zebra.ld2) + NPCL;
        maxStripes = int(std::min<double>(kMaxZebraStripes, std::ceil(extent / step) + 4));
    }
    TPointX c = M;
    for (int it = 0; it < maxStripes; ++it) {
        TTeskXYD a0a{}, a1a{}, a0b{}, a1b{}, ma{}, mb{}, b0a{}, b1a{}, b0b{}, b1b{};
        const double s1 = k * Zebra.wd4, s2 = k * step;
        if (!cross(SyuC, C0, rC, c, d1, s1, a0a) || !cross(SyuC, C1, rC, c, d1, s1, a1a) ||
            !cross(SyuC, C0, rC, c, d1, s2, a0b) || !cross(SyuC, C1, rC, c, d1, s2, a1b) ||
            !cross(SyuR, M0, rM, c, d1, s1, ma) || !cross(SyuR, M0, rM, c, d1, s2, mb))
            break;
        const TPointX Ma = At(ma), Mb = At(mb);
        if (!cross(SyuR, R0, rR, Ma, d2, 0, b0a) || !cross(SyuR, R1, rR, Ma, d2, 0, b1a) ||
            !cross(SyuR, R0, rR, Mb, d2, 0, b0b) || !cross(SyuR, R1, rR, Mb, d2, 0, b1b))
            break;
        if (IsModelMode) {
            Ls[0].Insert(Ls[0].Count(), Poly({At(a0b), At(a1b), At(a1a), At(a0a)}));
            Ls[0].Insert(Ls[0].Count(), Poly({At(a1b), Mb, Ma, At(a1a)}));
            Ls[2].Insert(Ls[2].Count(), Poly({Mb, At(b1b), At(b1a), Ma}));
            Ls[2].Insert(Ls[2].Count(), Poly({At(b1b), At(b0b), At(b0a), At(b1a)}));
        } else {
            ClipInto(Poly({At(a0a), At(a1a), Ma, At(b1a), At(b0a), At(b0b), At(b1b), Mb, At(a1b), At(a0b)}),
                     clips, ctDifference, AZebra);
        }
        borderC.AddPoint(At(a1a));
        borderC.AddPoint(At(a0a));
        borderR.AddPoint(At(b0a));
        borderR.AddPoint(At(b1a));
        if (IsModelMode) {
            Ls[1].Insert(Ls[1].Count(), borderC);
            Ls[3].Insert(Ls[3].Count(), borderR);
        } else {
            ALine.Insert(ALine.Count(), borderC);
            ALine.Insert(ALine.Count(), borderR);
        }
        borderC = Poly({At(a0b), At(a1b)});
        borderR = Poly({At(b1b), At(b0b)});
        lastC[0] = a0b.sta;
        lastC[1] = a1b.sta;
        lastR[0] = b0b.sta;
        lastR[1] = b1b.sta;
        c = Mb;
    }
    if (!IsModelMode)
        return true;

    // Model form: split at the nose lines, clip, lift onto the surfaces.
    const TNoseRange rCw = Widen10(rC), rRw = Widen10(rR);
    // The surface height of a plan point (NaN when a foot is missing); the
    // pieces share most of their corners, so each is found once.
    std::map<std::tuple<double, double, bool>, double> heights;
    auto heightAt = [&](double x, double y, bool ramp) {
        const auto key = std::make_tuple(x, y, ramp);
        auto it = heights.find(key);
        if (it != heights.end())
            return it->second;
        double z = std::numeric_limits<double>::quiet_NaN();
        TTeskXYD f{};
        bool done = false;
        if (ramp) {
            if (!SyuPerpXYD(SyuR, nullptr, rRw, x, y, f))
                done = true;
            else if (sLR < 1 ? f.sta < NpStaR() : f.sta > NpStaR()) {
                double hh[2] = {0, 0};
                OfkHeightAtOffset(SyuR, JsfR, OfkR(), f.sta, f.dx, hh);
                z = hh[0];
                done = true;
            }
        }
        if (!done && SyuPerpXYD(SyuC, nullptr, rCw, x, y, f))
            Calch(f.sta, f.dx, z);
        heights.emplace(key, z);
        return z;
    };
    auto lift = [&](TMakePolyline& p, bool ramp) {
        for (int i = 0; i < p.Count(); ++i) {
            TPointX q = p[i];
            q.dZ = heightAt(q.dX, q.dY, ramp);
            if (std::isnan(q.dZ)) {
                p.Clear();
                return;
            }
            p.SetPoint(i, q);
        }
    };
    auto split = [&](TPolylineList& list, bool ramp) {
        const double sx = ramp ? NoseOUT.dNpXR : NoseOUT.dNpXC, sy = ramp ? NoseOUT.dNpYR : NoseOUT.dNpYC;
        const double w = 10.0 * (ramp ? sLR : sLC);
        const double nx = DAT.NpX, ny = DAT.NpY;
        const double t = std::atan2(sy - ny, sx - nx);
        const TPointX a = Local(nx, ny, t, -20, 0), b = Local(sx, sy, t, 20, 0);
        TMakePolyline cut = Poly({a, b});
        TMakePolyline band = Poly({a, b, Local(sx, sy, t, 20, w), Local(nx, ny, t, -20, w)});
        CounterClockwise(band);
        TPolylineList subjects, bandList;
        bandList.Insert(0, band);
        for (int i = list.Count() - 1; i >= 0; --i) {
            TCrossIndex idx;
            if (list[i].CrossPoint(cut, idx).Count() > 0) {
                subjects.Insert(subjects.Count(), list[i]);
                list.Delete(i);
            }
        }
        for (int i = 0; i < subjects.Count(); ++i) {
            ClipInto(subjects[i], bandList, ctIntersection, list);
            ClipInto(subjects[i], bandList, ctDifference, list);
        }
    };
    for (int i = 0; i < 4; ++i) {
        const bool ramp = i >= 2;
        split(Ls[i], ramp);
        TPolylineList& out = (i == 0 || i == 2) ? AZebra : ALine;
        for (int j = 0; j < Ls[i].Count(); ++j) {
            TPolylineList pieces;
            ClipInto(Ls[i][j], clips, ctDifference, pieces);
            for (int q = 0; q < pieces.Count(); ++q) {
                lift(pieces[q], ramp);
                out.Insert(out.Count(), pieces[q]);
            }
        }
    }
    auto shortOf = [](int sgn, const double s[2], double N) {
        return (sgn < 0 && std::min(s[0], s[1]) > N) || (sgn > 0 && N > std::max(s[0], s[1]));
    };
    if (borderC.Count() > 0) {
        const double N = shortOf(sLC, lastC, NpStaC()) ? NpStaC() : extC;
        if (shortOf(sLC, lastC, N)) {
            TTeskXYD p1{}, p0{};
            if (point(SyuC, C1, N, p1) && point(SyuC, C0, N, p0)) {
                borderC.AddPoint(At(p1));
                borderC.AddPoint(At(p0));
                lift(borderC, false);
                ALine.Insert(ALine.Count(), borderC);
            }
        }
    }
    if (borderR.Count() > 0) {
        const bool atNp = shortOf(sLR, lastR, NpStaR());
        const double N = atNp ? NpStaR() : extR;
        if (shortOf(sLR, lastR, N)) {
            TTeskXYD p0{}, p1{};
            if (point(SyuR, R0, N, p0) && point(SyuR, R1, N, p1)) {
                borderR.AddPoint(At(p0));
                borderR.AddPoint(At(p1));
                lift(borderR, !atNp);
                ALine.Insert(ALine.Count(), borderR);
            }
        }
    }
    return true;
}

} // namespace kel
