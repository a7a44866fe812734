/*
 * Holds and computes the result of a cross-section: the drawing points and slope tiers per side,
 * the offsets and heights of the planned-height points, and the lines those are found on.
 * MakePhHei turns the route's areas into a left and a right line; CalcFhPoints looks for the
 * station on such a line nearest to the section point through NearestCrossSta and writes offset,
 * height and station into the result, marking what it cannot find with kOW3HMissing. InitOudan
 * gives a result its working room, and Count is the bound to use when reading the points.
 */
#include "viewer/slope/TeskOW3H.h"

#include "alignment/Sorvan.h"
#include "core/base/Precision.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/HeiData.h"
#include "engine/section/OfkRecords.h"
#include "platform/mathul/Mathul.h"
#include "viewer/routecache/OfkSingleData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace kel {

namespace {

// A null Prec selects the internal precision. The cast gives both branches the same type, so the
// conditional yields a reference instead of making a copy.
const TPrecision& XYPrec(const TOrvPrec* Prec) {
    return (Prec ? *Prec : static_cast<const TOrvPrec&>(GetInternalPrec())).PrecXY();
}

// Equal within the relative resolution of a Double comparison without a
// given tolerance.
bool SameRel(double a, double b) {
    // The tolerance follows the smaller magnitude but never falls below 1e-12: 50000 gives 5e-8,
    // while 0.5 gives 1e-12.
    const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= eps;
}

std::string Fmt(const char* f, double a) {
    char b[128];
    std::snprintf(b, sizeof b, f, a);
    return b;
}
std::string Fmt(const char* f, double a, double c) {
    char b[128];
    std::snprintf(b, sizeof b, f, a, c);
    return b;
}

} // namespace

// --- drawing point

void TM4_OP3_Sakuzu_Data::Round(const TOrvPrec* Prec) {
    const TPrecision& p = XYPrec(Prec);
    d = p.Round(d);
    h1 = p.Round(h1);
    h2 = p.Round(h2);
    Slp = p.Round(Slp);
    mh = p.Round(mh);
}

std::string TM4_OP3_Sakuzu_Data::DebugText() const {
    char nm[21];
    std::memcpy(nm, Name, 19);
    nm[19] = nm[20] = 0;
    char b[256];
    std::snprintf(b, sizeof b, "AWRTP,d,h1,h2,slp,naem,mh, FHFLG=%2x,%6.3f,%6.3f,%6.3f,%6.3f,%s,%6.3f%s",
                  static_cast<unsigned>(AWRTP), d, h1, h2, Slp, nm, mh, FHFLG ? ",True" : ",False");
    return b;
}

// --- 3D slope polylines

bool T3dNorimenOP3Data::GetRect(TRectX& dRect) const {
    dRect = TRectX{};
    bool any = false;
    if (!PCurPoly)
        return false;
    for (int i = 0; i < PCurPoly->Count(); ++i) {
        const TMakePolyline& pl = PCurPoly->Items(i);
        for (int j = 0; j < pl.Count(); ++j) {
            const TPointX& p = pl.GetPoint(j);
            if (!any) {
                dRect.dX1 = dRect.dX2 = p.dX;
                dRect.dY1 = dRect.dY2 = p.dY;
                any = true;
            } else {
                dRect.dX1 = std::min(dRect.dX1, p.dX);
                dRect.dX2 = std::max(dRect.dX2, p.dX);
                dRect.dY1 = std::min(dRect.dY1, p.dY);
                dRect.dY2 = std::max(dRect.dY2, p.dY);
            }
        }
    }
    dRect.dZ = 0;
    return any;
}

bool T3dNorimenOP3Data::SearchNrKdnEdge(double dHaba, double& dx, double& dy) const {
    struct Entry {
        double key, x, y;
    };
    std::vector<Entry> e;
    for (const TPolylineList* list : {PCurPoly, POtherPoly}) {
        if (!list)
            continue;
        for (int i = 0; i < list->Count(); ++i) {
            const TMakePolyline& pl = list->Items(i);
            if (pl.Count() == 0)
                continue;
            const TPointX& f = pl.First();
            const TPointX& l = pl.Last();
            // Skips a line whose first point lies strictly between 0 and dHaba, for either sign of
            // dHaba. With dHaba 5, a start at 6 gives 1 * 6 and stays, while a start at 3 gives -2
            // * 3 and is dropped; the last point is not tested.
            if ((f.dX - dHaba) * f.dX >= 0) {
                e.push_back({f.dX - dHaba, f.dX, f.dY});
                e.push_back({l.dX - dHaba, l.dX, l.dY});
            }
        }
    }
    if (e.empty())
        return false;
    // The stable sort settles ties by insertion order, so PCurPoly comes before POtherPoly and a
    // line's first point before its last.
    std::stable_sort(e.begin(), e.end(),
                     [](const Entry& a, const Entry& b) { return std::fabs(a.key) < std::fabs(b.key); });
    dx = e.front().x;
    dy = e.front().y;
    return true;
}

// --- cross-section result

TM4_OP3_Kekka_Data::TM4_OP3_Kekka_Data() = default;
TM4_OP3_Kekka_Data::~TM4_OP3_Kekka_Data() = default;

TM4_OP3_Kekka_Data::TM4_OP3_Kekka_Data(const TM4_OP3_Kekka_Data& Src) {
    Assign(Src);
}

TM4_OP3_Kekka_Data& TM4_OP3_Kekka_Data::operator=(const TM4_OP3_Kekka_Data& Src) {
    if (this != &Src)
        Assign(Src);
    return *this;
}

// Empties the lists but leaves sta, PH and the other plain values; InitOudan resets those.
// HogoLine is null afterwards until InitOudan, Assign or AddHogoLine fills it.
void TM4_OP3_Kekka_Data::FreeOudan() noexcept {
    for (int lr = 0; lr < 2; ++lr) {
        data[lr].clear();
        data[lr].shrink_to_fit();
        ndata[lr].clear();
        ndata[lr].shrink_to_fit();
        num[lr] = 0;
        nnum[lr] = 0;
        HogoLine[lr].reset();
    }
    EXdata.clear();
    EXnum = 0;
    Pt3dNorimen = nullptr;
}

void TM4_OP3_Kekka_Data::InitOudan() {
    FreeOudan();
    sta = PH = Shift = CenH = Hanare = x = y = GH = 0;
    for (int lr = 0; lr < 2; ++lr) {
        PHD[lr] = LRPH[lr] = HabW[lr] = HabH[lr] = StaFH[lr] = 0;
        // SetRoom also sets num to 100, so Count reports 100 blank points until the caller stores
        // the real number.
        SetRoom(lr, 100);
        HogoLine[lr] = std::make_unique<TPolylineList>(true);
    }
    AreaNo = 0;
    InterFlg = DrawFukuFlg = InterRangeFlg = CorrectFlg = false;
    std::memset(HabName, 0, sizeof HabName);
}

namespace {

// Every field of S into D: copied from an lvalue (the protective lines as
// copies of their own), moved from an rvalue.
template <class TSrc> void TransferKekka(TM4_OP3_Kekka_Data& D, TSrc&& S) {
    // An lvalue argument deduces TSrc as a reference, which picks the copying branches at compile
    // time. A field added to the record must be added here too, or Assign loses it.
    constexpr bool copy = std::is_lvalue_reference_v<TSrc>;
    D.sta = S.sta;
    D.PH = S.PH;
    D.Shift = S.Shift;
    D.CenH = S.CenH;
    D.Hanare = S.Hanare;
    D.x = S.x;
    D.y = S.y;
    D.GH = S.GH;
    for (int lr = 0; lr < 2; ++lr) {
        D.PHD[lr] = S.PHD[lr];
        D.num[lr] = S.num[lr];
        D.nnum[lr] = S.nnum[lr];
        D.LRPH[lr] = S.LRPH[lr];
        D.HabW[lr] = S.HabW[lr];
        D.HabH[lr] = S.HabH[lr];
        D.StaFH[lr] = S.StaFH[lr];
        if constexpr (copy) {
            D.data[lr] = S.data[lr];
            D.ndata[lr] = S.ndata[lr];
            D.HogoLine[lr].reset();
            if (S.HogoLine[lr]) {
                D.HogoLine[lr] = std::make_unique<TPolylineList>(true);
                D.HogoLine[lr]->AddLines(S.HogoLine[lr].get());
            }
        } else {
            D.data[lr] = std::move(S.data[lr]);
            D.ndata[lr] = std::move(S.ndata[lr]);
            D.HogoLine[lr] = std::move(S.HogoLine[lr]);
        }
    }
    D.AreaNo = S.AreaNo;
    D.InterFlg = S.InterFlg;
    std::memcpy(D.HabName, S.HabName, sizeof D.HabName);
    D.DrawFukuFlg = S.DrawFukuFlg;
    D.InterRangeFlg = S.InterRangeFlg;
    D.EXnum = S.EXnum;
    if constexpr (copy)
        D.EXdata = S.EXdata;
    else
        D.EXdata = std::move(S.EXdata);
    D.CorrectFlg = S.CorrectFlg;
    D.Pt3dNorimen = S.Pt3dNorimen;
}

} // namespace

void TM4_OP3_Kekka_Data::Assign(const TM4_OP3_Kekka_Data& ASrc) {
    if (this == &ASrc)
        return;
    // Built aside so that an extra result holding this record stays valid.
    TM4_OP3_Kekka_Data n;
    // An allocation failure throws here, before FreeOudan has touched the old contents.
    TransferKekka(n, ASrc);
    FreeOudan();
    TransferKekka(*this, std::move(n));
}

int TM4_OP3_Kekka_Data::Count(int lr) const {
    // num may exceed the stored points or be negative; with num 100 and 3 points this gives 3,
    // with num -1 it gives 0.
    return std::clamp<int>(num[lr], 0, static_cast<int>(data[lr].size()));
}

void TM4_OP3_Kekka_Data::SetRoom(int lr, int n) {
    n = std::max(n, 0);
    data[lr].assign(static_cast<std::size_t>(n), TM4_OP3_Sakuzu_Data{});
    num[lr] = n;
}

void TM4_OP3_Kekka_Data::CutToCount(int lr) {
    // Drops the blank points behind the used ones: with num set to 12 after InitOudan, 100
    // elements shrink to 12. num itself is not changed.
    data[lr].resize(static_cast<std::size_t>(Count(lr)));
}

void TM4_OP3_Kekka_Data::Round(const TOrvPrec* Prec) {
    const TPrecision& p = XYPrec(Prec);
    PH = p.Round(PH);
    PHD[0] = p.Round(PHD[0]);
    PHD[1] = p.Round(PHD[1]);
    Shift = p.Round(Shift);
    CenH = p.Round(CenH);
    Hanare = p.Round(Hanare);
    x = p.Round(x);
    y = p.Round(y);
    for (int lr = 0; lr < 2; ++lr) {
        for (int i = 0; i < Count(lr); ++i)
            data[lr][static_cast<std::size_t>(i)].Round(Prec);
        const int nt = std::clamp<int>(nnum[lr], 0, static_cast<int>(ndata[lr].size()));
        for (int i = 0; i < nt; ++i)
            ndata[lr][static_cast<std::size_t>(i)].Round(Prec);
    }
    GH = p.Round(GH);
    for (int lr = 0; lr < 2; ++lr) {
        LRPH[lr] = p.Round(LRPH[lr]);
        StaFH[lr] = p.Round(StaFH[lr]);
    }
}

bool TM4_OP3_Kekka_Data::IsNoriOK() const {
    for (int lr = 0; lr < 2; ++lr) {
        if (data[lr].empty() || num[lr] == 0 || ndata[lr].empty())
            continue;
        const int n = Count(lr);
        if (n == 0)
            continue;
        // The road edge must be where the first tier starts, within 1e-6 in height: 12.5 against
        // 12.5000005 passes, 12.50001 fails.
        if (std::fabs(data[lr][static_cast<std::size_t>(n - 1)].h2 - ndata[lr][0].noriX) > 1e-6)
            return false;
    }
    return true;
}

double TM4_OP3_Kekka_Data::GetRoadEdgeH(int lr) const {
    lr = lr == 0 ? 0 : 1;
    // One point alone gives no edge of its own, so the first point of the other side is used
    // instead.
    if (Count(lr) >= 2)
        return data[lr][static_cast<std::size_t>(Count(lr) - 1)].h2;
    const int o = 1 - lr;
    if (!data[o].empty())
        return data[o][0].h2;
    return kOW3HMissing;
}

int TM4_OP3_Kekka_Data::AddHogoLine(int lr, TM4_OP3_LineAttr Attr, const TMakePolyline& ALine) {
    lr = lr == 0 ? 0 : 1;
    if (!HogoLine[lr])
        HogoLine[lr] = std::make_unique<TPolylineList>(true);
    const int i = HogoLine[lr]->Add();
    TMakePolyline& p = HogoLine[lr]->Items(i);
    p.Assign(ALine);
    p.Tag = Attr == TM4_OP3_LineAttr::la_HogoUnder ? 1 : Attr == TM4_OP3_LineAttr::la_HogoOver ? 2 : 0;
    return i;
}

std::string TM4_OP3_Kekka_Data::DebugText() const {
    std::string s;
    s += Fmt("測点(Sta)=%f\n", sta);
    s += Fmt("計画高(PH)=%f\n", PH);
    s += Fmt("FH離れ(PHD)=%f, %f\n", PHD[0], PHD[1]);
    s += Fmt("FH高さ(LRPH)=%f, %f\n", LRPH[0], LRPH[1]);
    s += Fmt("FH測点(StaFH)=%f, %f\n", StaFH[0], StaFH[1]);
    s += Fmt("幅員シフト(Shift])=%f\n", Shift);
    s += Fmt("センター標高(CenH])=%f\n", CenH);
    s += Fmt("主線形からの離れ(Hanare])=%f\n", Hanare);
    s += Fmt("センター座標(x,y)=%f, %f\n", x, y);
    char b[64];
    // num is printed unclamped while the loop below uses Count, so a mismatch with the stored
    // points shows in the text.
    std::snprintf(b, sizeof b, "描画要素(num)=%d, %d\n", num[0], num[1]);
    s += b;
    for (int lr = 0; lr < 2; ++lr)
        for (int i = 0; i < Count(lr); ++i) {
            std::snprintf(b, sizeof b, "Lr=%d, ix=%d :", lr, i);
            s += b;
            s += data[lr][static_cast<std::size_t>(i)].DebugText();
            s += '\n';
        }
    return s;
}

// --- planned-height lines

namespace {

// One station of the planned-height lines with the left and right value there; bCut means that no
// item starts from this station.
struct TPHHeiRec {
    double Sta = 0, LDD = 0, RDD = 0;
    bool bCut = false;
};

double AreaShiftAt(TTeskOFK_AREA* Area, double s) {
    double sh = 0;
    if (orvArea_shift(Area, s, &sh) != 0)
        sh = 0;
    return sh;
}

} // namespace

std::unique_ptr<THeiData> MakePhHei(TTeskSYU* Syu, TTeskOFK_BLOCK* OfkBlock) {
    auto res = std::make_unique<THeiData>();
    if (!Syu || !OfkBlock || OfkBlock->nn <= 0 || !OfkBlock->AREA)
        return res;
    std::vector<TPHHeiRec> e;
    auto add = [&](int a, double s, bool cut) {
        // A station within 1e-8 of the previous one is merged: its values stay as first computed
        // and only bCut is replaced, so a point already at an area's end can still become a cut.
        // Only the last entry is compared, so stations have to be added in rising order.
        if (!e.empty() && std::fabs(e.back().Sta - s) <= 1e-8) {
            e.back().bCut = cut;
            return;
        }
        TPHHeiRec r;
        r.Sta = s;
        r.bCut = cut;
        TTeskOFK_AREA* area = &OfkBlock->AREA[a];
        double w = 0;
        if (orvOfk_ph(0, OfkBlock, s, &w) != 0)
            w = 0;
        r.LDD = w + AreaShiftAt(area, s);
        w = 0;
        if (orvOfk_ph(1, OfkBlock, s, &w) != 0)
            w = 0;
        r.RDD = w + AreaShiftAt(area, s);
        e.push_back(r);
    };
    const int na = OfkBlock->nn;
    add(0, Syu->ssta, false);
    for (int i = 0; i < na; ++i) {
        const TTeskOFK_AREA& a = OfkBlock->AREA[i];
        add(i, a.sta, false);
        if (a.FK.sta)
            for (int j = 0; j < a.FK.nn; ++j)
                add(i, a.FK.sta[j], false);
        // Each area but the last is closed 1e-6 before the next one starts, so the next area's
        // values do not blend into it. With areas at 0 and 100, the items end at 99.999999 and
        // resume at 100; 1e-6 is wide enough to escape the 1e-8 merge.
        if (i < na - 1)
            add(i, OfkBlock->AREA[i + 1].sta - 1e-6, true);
    }
    add(na - 1, Syu->esta, false);
    if (e.size() <= 1)
        return res;

    res->SetBlockCount(2);
    std::vector<TTeskHEI_DATA> items[2];
    for (std::size_t i = 0; i + 1 < e.size(); ++i) {
        // The item from a cut to the next area's start is left out, giving the lines a step there
        // instead of a slope.
        if (e[i].bCut)
            continue;
        for (int b = 0; b < 2; ++b) {
            TTeskHEI_DATA it{};
            it.lsta1 = e[i].Sta;
            it.d1 = b == 0 ? e[i].LDD : e[i].RDD;
            it.lsta2 = e[i + 1].Sta;
            it.d2 = b == 0 ? e[i + 1].LDD : e[i + 1].RDD;
            HeiDataAdjustMode(it);
            items[b].push_back(it);
        }
    }
    for (int b = 0; b < 2; ++b) {
        TTeskHEI_BLOCK* blk = res->GetBlocks(b);
        blk->Ssta = Syu->ssta;
        blk->Esta = Syu->esta;
        res->SetDataCounts(b, static_cast<std::int32_t>(items[b].size()));
        if (!items[b].empty())
            std::memcpy(static_cast<void*>(blk->DATA), items[b].data(),
                        items[b].size() * sizeof(TTeskHEI_DATA));
    }
    return res;
}

void MakeAreaHeiList(TTeskSYU* Syu, TTeskOFK_BLOCK* OfkBlock,
                     std::vector<std::unique_ptr<THeiData>>& HeiList) {
    HeiList.clear();
    if (!OfkBlock || OfkBlock->nn <= 0 || !OfkBlock->AREA)
        return;
    const int na = OfkBlock->nn;
    // A record is added for every area, also an empty one where the master block is missing, so
    // the list index equals the area index.
    for (int a = 0; a < na; ++a) {
        auto rec = std::make_unique<THeiData>();
        const TTeskOFK_AREA& area = OfkBlock->AREA[a];
        TTeskOFK_MST_BLOCK* mst = area.FK.MstBlk;
        if (mst) {
            const int nL = std::max(int{mst->DATA[0].nl}, 0);
            const int nR = std::max(int{mst->DATA[1].nl}, 0);
            // Room for one item per row of the three tables plus two; counts below zero are taken
            // as none.
            const int room = std::max(int{area.FK.nn}, 0) + std::max(int{area.SFD.nn}, 0) +
                             std::max(int{area.SLP.nn}, 0) + 2;
            // Block 0 is filled with side 0, then come the left components and after them the
            // right: nL 2 and nR 3 put left in 1 and 2, right in 3 to 5.
            rec->SetBlockCount(nL + nR + 1);
            const double aSta = area.sta;
            const double sSyu = Syu ? double{Syu->ssta} : aSta;
            const double eSyu = Syu ? double{Syu->esta} : aSta;
            const double s0 = a == 0 ? sSyu : aSta;
            const bool last = a == na - 1;
            const double sNext = last ? eSyu : double{OfkBlock->AREA[a + 1].sta};
            auto fill = [&](int b, int comp, int side, bool right) {
                rec->SetDataCounts(b, room);
                TTeskHEI_BLOCK* blk = rec->GetBlocks(b);
                const std::int32_t r = orvOfkToHei(Syu, OfkBlock, a, comp, side, blk);
                const std::int32_t got = blk->NN;
                const std::int32_t nn = r == 0 ? std::clamp<std::int32_t>(got, 0, room) : 0;
                // NN is put back to the size set before the call, so that SetDataCounts starts
                // from that count and not from what the library left there; the block is then
                // fetched anew, since the pointer may have changed.
                blk->NN = room;
                rec->SetDataCounts(b, nn);
                blk = rec->GetBlocks(b);
                blk->Ssta = s0;
                // Right-hand lines stop 1e-6 short of the next area, the others exactly at it; for
                // a next start of 100 that is 99.999999 and 100.
                blk->Esta = last ? sNext : (right ? sNext - 1e-6 : sNext);
            };
            fill(0, 0, 0, false);
            for (int k = nL - 1; k >= 0; --k)
                fill(1 + k, k, 1, false);
            for (int k = 0; k < nR; ++k)
                fill(nL + 1 + k, k, 2, true);
            rec->Ofk_nl = nL;
            rec->Ofk_nr = nR;
        }
        HeiList.push_back(std::move(rec));
    }
}

void FreeAreaHeiList(std::vector<std::unique_ptr<THeiData>>& HeiList) noexcept {
    HeiList.clear();
}

// Returns 0 even when no crossing was found, and Sta is then left untouched; a caller must preset
// it to tell the cases apart, as CalcFhPoints does with NaN.
std::int32_t NearestCrossSta(TTeskSYU* Syu, TTeskHEI_BLOCK* Line, const double (&StaRange)[2],
                             const double (&APnt)[3], double& Sta) {
    if (!Syu || Syu->nn <= 0 || !Syu->data)
        return 2001;
    double range[2] = {StaRange[0], StaRange[1]};
    if (range[0] == range[1]) {
        range[0] = Syu->ssta;
        range[1] = Syu->esta;
    }
    // Room for the library's worst case, which can exceed four per main point.
    const std::uint64_t room =
        std::max<std::uint64_t>(sorvan::StationRoom(Syu, Line, 6), std::uint64_t(4) * std::uint64_t(Syu->nn));
    std::vector<double> st(room, 0.0);
    double line[3] = {APnt[0], APnt[1], APnt[2]};
    std::int32_t cnt = 0;
    const std::int32_t r = orvSyuLine(Syu, Line, range, line, &cnt, st.data());
    if (r != 0)
        return r;
    cnt = std::clamp<std::int32_t>(cnt, 0, static_cast<std::int32_t>(st.size()));
    double best = 1e10;
    for (int i = 0; i < cnt; ++i) {
        TTeskXYD xyd{};
        if (orvSyuXYD1(Syu, Line, st[static_cast<std::size_t>(i)], &xyd) != 0)
            continue;
        double dir = 0, dist = 0;
        nubDirectiond(2, APnt[0], APnt[1], xyd.xx, xyd.yy, &dir, &dist);
        if (dist < best) {
            best = dist;
            Sta = st[static_cast<std::size_t>(i)];
        }
    }
    return 0;
}

// Needs x, y, Shift and AreaNo set in Kekka beforehand, and writes PHD, LRPH and StaFH for each
// side. If a required input is missing it returns without touching them.
void CalcFhPoints(TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock, TTeskHEI* PhHei,
                  const double (&APnt)[3], TM4_OP3_Kekka_Data& Kekka) {
    if (!PhHei || Kekka.AreaNo < 0 || !Syu || !OfkBlock)
        return;
    double range[2] = {Syu->ssta, Syu->esta};
    AreaStaRange(*Syu, *OfkBlock, Kekka.AreaNo, range);
    for (int lr = 0; lr < 2; ++lr) {
        auto missing = [&] {
            Kekka.PHD[lr] = kOW3HMissing;
            Kekka.LRPH[lr] = kOW3HMissing;
            Kekka.StaFH[lr] = kOW3HMissing;
        };
        if (lr >= PhHei->hnn || !PhHei->Block) {
            missing();
            continue;
        }
        TTeskHEI_BLOCK* blk = &PhHei->Block[lr];
        double s = 0;
        bool found = false;
        {
            double probe = std::nan("");
            if (NearestCrossSta(Syu, blk, range, APnt, probe) == 0 && !std::isnan(probe)) {
                s = probe;
                found = true;
            }
        }
        TTeskXYD p{};
        if (!found || orvSyuXYD1(Syu, blk, s, &p) != 0) {
            missing();
            continue;
        }
        // A foot point on the section's own centre takes Shift as it is, avoiding noise from the
        // coordinate change.
        if (SameRel(p.xx, Kekka.x) && SameRel(p.yy, Kekka.y)) {
            Kekka.PHD[lr] = Kekka.Shift;
        } else {
            double u = 0, v = 0;
            nubXY2Lcld(2, Kekka.x, Kekka.y, APnt[2], p.xx, p.yy, &u, &v);
            if (std::fabs(u) < 1e-8)
                u = 0;
            // u is the point's offset from the centre in the frame turned to APnt[2]; Shift 0.5
            // and u 3 give 3.5.
            Kekka.PHD[lr] = Kekka.Shift + u;
        }
        // The section is made at this side's own station, so left and right heights can come from
        // different stations.
        TOfkSingleData sec;
        MakeOfkSingleData(sec, Syu, JsfBlock, OfkBlock, s);
        Kekka.LRPH[lr] = sec.clJH;
        // The station is kept only when the section flags this side; PHD and LRPH stay filled
        // either way.
        Kekka.StaFH[lr] = sec.phdFlg[lr] ? s : kOW3HMissing;
    }
}

} // namespace kel
