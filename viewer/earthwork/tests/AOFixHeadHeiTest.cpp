// The offset lines of the fixed heads on seeded random models against the
// straightforward construction they were first built with: one growth of
// the blocks per item, the strips and tier edges recomputed for every pair
// of sections. The two must give the same bytes.
#include "viewer/earthwork/AOCalcStd.h"

#include "core/base/Stream.h"
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"
#include "engine/roaddata/HeiData.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "viewer/earthwork/AONrFix.h"
#include "viewer/earthwork/AONrHead.h"
#include "viewer/routecache/TeskRampCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace kel {
namespace {

// --- the straightforward construction ---
namespace plain {

// Two sections may share a station; there is then no length to interpolate over and the first
// value is taken.
double Lerp(double s1, double v1, double s2, double v2, double s) {
    if (s1 == s2)
        return v1;
    return nubHDaiked(s1, v1, s2, v2, s);
}

// The field is cleared before the copy because the sets are compared byte by byte, and remains of
// a longer label would show up as a difference. At most 38 bytes of the ANSI text are kept.
void SetComment(TTeskHEI_DATA& d, const std::string& label) {
    std::memset(d.comment, 0, sizeof d.comment);
    const AnsiString a = ToAnsi(label);
    std::memcpy(d.comment, a.data(), std::min<std::size_t>(a.size(), 38));
}

// One stretch between two neighbouring sections. t1 and t2 are the stations of the sections, s1
// and s2 the ends of the stretch within them, and e1 and e2 the width edge's offsets at s1 and s2.
struct TPiece {
    double t1, t2, s1, s2, e1, e2;
};

// Makes index c of block b usable. The count is raised to c + 100, so while items are being
// written it says how much room there is, not how many items exist; the true counts are set at the
// end of MakeFixHeadHei.
void Room(THeiData& O, int b, int c) {
    if (O.GetDataCounts(b) <= c)
        O.SetDataCounts(b, c + 100);
}

// Writes item c of block b. p and q are offsets from the width edge at the two sections; they are
// interpolated to the ends of the stretch, and the edge's own offset there is added. With sections
// at 100 and 110, p = 2, q = 4, a stretch from 105 to 110 and an edge at 3 throughout, d1 = 3 + 3
// = 6 and d2 = 3 + 4 = 7.
void Item(THeiData& O, int b, int c, const TPiece& P, double p, double q, const std::string& label) {
    Room(O, b, c);
    TTeskHEI_DATA& d = O.GetBlocks(b)->DATA[c];
    d.lsta1 = P.s1;
    d.d1 = P.e1 + Lerp(P.t1, p, P.t2, q, P.s1);
    d.lsta2 = P.s2;
    d.d2 = P.e2 + Lerp(P.t1, p, P.t2, q, P.s2);
    d.mode = 1;
    SetComment(d, label);
}

// Writes the two border lines of one strip, slope or berm into neighbouring blocks under the same
// index. p1 and p2 belong to the first section, q1 and q2 to the second, so each line joins p1 to
// q1 or p2 to q2.
void Pair(THeiData& O, int b, int c, const TPiece& P, double p1, double p2, double q1, double q2,
          const std::string& label) {
    Item(O, b, c, P, p1, q1, label);
    Item(O, b + 1, c, P, p2, q2, label);
}

// Builds the sets group by group: the blocks are sized for the section with the most tiers, each
// pair of neighbouring sections is split at the stations of S, and every stretch adds its items.
// Afterwards the counts are cut back to the items written and BlockOptimization2 is run on each
// set.
void MakeFixHeadHei(TAOCalcStd_Rec& rec, const TAONrHeadList& AHeadList, TAONrFixHeadList& AFixHeadList) {
    const int lr = rec.lr;
    TAOStaList S;
    rec.MakeFixHeadSta(AHeadList, S);
    TTeskSYU* syu = rec.AraCache ? rec.AraCache->GetSyuData() : nullptr;
    const double ssta = syu ? syu->ssta : 0, esta = syu ? syu->esta : 0;
    for (int gi = 0; gi < AFixHeadList.Count(); ++gi) {
        TAONrFixHeads& G = AFixHeadList.GetItems(gi);
        // A skipped group keeps the offset lines it had, since the clearing comes after this test.
        if (G.IsNrNone())
            continue;
        G.ClearHeiData();
        int m = 0;
        for (int i = 0; i < G.Count(); ++i)
            m = std::max(m, G.GetItems(i).Count());
        // Each tier owns seven blocks here, of which the first two receive items. HeiNrKdn has
        // four per tier: the slope's two borders, then the berm's two.
        G.HeiData().SetBlockCount(7 * m);
        G.HeiHogo().SetBlockCount(2);
        G.HeiHogoBtm().SetBlockCount(2);
        G.HeiRohai().SetBlockCount(2);
        G.HeiNrKdn().SetBlockCount(4 * m);
        G.HeiHogoAsc().SetBlockCount(0);
        // Each tier counts its own items, because a tier or its berm may be absent from some
        // sections and the items in a block have to follow one another without gaps.
        std::vector<int> slopeN(static_cast<std::size_t>(m), 0), bermN(static_cast<std::size_t>(m), 0);
        int hogoN = 0, btmN = 0;
        std::vector<int> ascN;
        // A group of one section or none gives no pair and ends up with empty sets.
        for (int i = 0; i + 1 < G.Count(); ++i) {
            TAONrFixLineList& L1 = G.GetItems(i);
            TAONrFixLineList& L2 = G.GetItems(i + 1);
            bool f = false;
            const int i1 = S.IndexOfSta(L1.Sta(), f);
            const int i2 = S.IndexOfSta(L2.Sta(), f);
            // The stretch boundaries start and end with the sections' own stations. If both are
            // found in S, the stations from i1 up to but not including i2 go between them: i1 = 2
            // and i2 = 4 add S.Sta(2) and S.Sta(3). If either index is negative, the pair stays in
            // one piece.
            std::vector<double> cuts{L1.Sta()};
            if (i1 >= 0 && i2 >= 0)
                for (int j = i1; j < i2; ++j)
                    cuts.push_back(S.Sta(j));
            cuts.push_back(L2.Sta());
            for (std::size_t j = 0; j + 1 < cuts.size(); ++j) {
                const double s1 = cuts[j], s2 = cuts[j + 1];
                TPointX E1, E2;
                double sl = 0, dr = 0;
                // Only the offset dX of the edge is used below; sl and dr are there to satisfy the
                // call.
                rec.GetEdgeAtSta(s1, E1, sl, dr);
                rec.GetEdgeAtSta(s2, E2, sl, dr);
                const TPiece P{L1.Sta(), L2.Sta(), s1, s2, E1.dX, E2.dX};
                // The strip is laid out from the origin because Item adds the width edge's offset
                // later. H1.dX and H2.dX are then the distances from that edge at which the tiers
                // begin.
                const TPointX H1 = L1.Hogo().CalcHogoEdge(lr, TPointX(0, 0, 0), 0);
                const TPointX H2 = L2.Hogo().CalcHogoEdge(lr, TPointX(0, 0, 0), 0);
                // One section with a strip is enough for the strip's borders, so a strip may run
                // out towards a section without one. The underside and the curb need both
                // sections.
                if (L1.Hogo().IsHogo() || L2.Hogo().IsHogo()) {
                    Pair(G.HeiHogo(), 0, hogoN++, P, L1.Hogo().HogoPnt1().dX, L1.Hogo().HogoPnt2().dX,
                         L2.Hogo().HogoPnt1().dX, L2.Hogo().HogoPnt2().dX, std::string());
                    TPointX a1, b1, a2, b2;
                    if (L1.Hogo().GetHogoSub(a1, b1) && L2.Hogo().GetHogoSub(a2, b2))
                        Pair(G.HeiHogoBtm(), 0, btmN++, P, a1.dX, b1.dX, a2.dX, b2.dX, std::string());
                    TMakePolyline c1, c2;
                    // The curb outlines are joined point by point, t to t, which only works when
                    // both have the same number of points.
                    if (L1.Hogo().GetHogoAsc(c1, true) && L2.Hogo().GetHogoAsc(c2, true) &&
                        c1.Count() == c2.Count())
                        for (int t = 0; t < c1.Count(); ++t) {
                            const std::size_t tt = static_cast<std::size_t>(t);
                            if (ascN.size() <= tt)
                                ascN.resize(tt + 1, 0);
                            if (G.HeiHogoAsc().BlockCount() <= t)
                                G.HeiHogoAsc().SetBlockCount(t + 1);
                            // A curb point gives a single line in a block of its own, so Item is
                            // called directly and not through Pair.
                            Item(G.HeiHogoAsc(), t, ascN[tt]++, P, c1.GetPoint(t).dX, c2.GetPoint(t).dX,
                                 std::string());
                        }
                }
                // Tiers are joined only as far as both sections have them: between sections of 3
                // and 5 tiers, tiers 3 and 4 get no item in this stretch.
                for (int k = 0; k < m && k < L1.Count() && k < L2.Count(); ++k) {
                    const std::size_t kk = static_cast<std::size_t>(k);
                    const TAONrFixLine_Rec& r1 = *L1.GetItems(k).Data();
                    const TAONrFixLine_Rec& r2 = *L2.GetItems(k).Data();
                    // The first section names the stretch, unless the types differ and one of them
                    // is 2; then the tier of type 2 does. Going from type 0 to type 2 therefore
                    // takes the second section's name.
                    const std::string label = r1.NrType != r2.NrType && (r1.NrType == 2 || r2.NrType == 2)
                                                  ? FixLineTypeName(r1.NrType == 2 ? r1 : r2)
                                                  : FixLineTypeName(r1);
                    const TPointX bg1 = L1.NrEdgeBegin(lr, k), en1 = L1.NrEdgeEnd(lr, k);
                    const TPointX bg2 = L2.NrEdgeBegin(lr, k), en2 = L2.NrEdgeEnd(lr, k);
                    // The same two lines go into HeiData with the label and into HeiNrKdn without
                    // it. Both use slopeN[kk], so the counter may only advance after the second
                    // call.
                    Pair(G.HeiData(), 7 * k, slopeN[kk], P, H1.dX + bg1.dX, H1.dX + en1.dX, H2.dX + bg2.dX,
                         H2.dX + en2.dX, label);
                    Pair(G.HeiNrKdn(), 4 * k, slopeN[kk], P, H1.dX + bg1.dX, H1.dX + en1.dX, H2.dX + bg2.dX,
                         H2.dX + en2.dX, std::string());
                    ++slopeN[kk];
                    // A berm is drawn only where both sections have one, hence its own counter,
                    // which can fall behind that of the slope.
                    if (L1.GetItems(k).kUmu() && L2.GetItems(k).kUmu())
                        Pair(G.HeiNrKdn(), 4 * k + 2, bermN[kk]++, P, H1.dX + L1.KdnEdgeBegin(lr, k).dX,
                             H1.dX + L1.KdnEdgeEnd(lr, k).dX, H2.dX + L2.KdnEdgeBegin(lr, k).dX,
                             H2.dX + L2.KdnEdgeEnd(lr, k).dX, std::string());
                }
            }
        }
        // Replaces the spare room left by Room with the real counts. This has to come before
        // BlockOptimization2, which would otherwise be handed unused items as well.
        for (int b = 0; b < 2; ++b) {
            G.HeiHogo().SetDataCounts(b, hogoN);
            G.HeiHogoBtm().SetDataCounts(b, btmN);
            G.HeiRohai().SetDataCounts(b, 0);
        }
        for (int k = 0; k < m; ++k) {
            const std::size_t kk = static_cast<std::size_t>(k);
            // The five blocks of a tier that hold no items still receive the route's start and end
            // stations, since those are part of the bytes compared.
            for (int j = 0; j < 7; ++j) {
                G.HeiData().SetDataCounts(7 * k + j, j < 2 ? slopeN[kk] : 0);
                G.HeiData().GetBlocks(7 * k + j)->Ssta = ssta;
                G.HeiData().GetBlocks(7 * k + j)->Esta = esta;
            }
            G.HeiNrKdn().SetDataCounts(4 * k, slopeN[kk]);
            G.HeiNrKdn().SetDataCounts(4 * k + 1, slopeN[kk]);
            G.HeiNrKdn().SetDataCounts(4 * k + 2, bermN[kk]);
            G.HeiNrKdn().SetDataCounts(4 * k + 3, bermN[kk]);
        }
        for (std::size_t t = 0; t < ascN.size(); ++t)
            G.HeiHogoAsc().SetDataCounts(static_cast<int>(t), ascN[t]);
        // HeiData is handled apart, with true: its items carry labels, and stretches with
        // different labels must not be joined.
        for (THeiData* h : {&G.HeiHogo(), &G.HeiHogoBtm(), &G.HeiRohai(), &G.HeiNrKdn(), &G.HeiHogoAsc()})
            h->BlockOptimization2(false);
        G.HeiData().BlockOptimization2(true);
    }
}

} // namespace plain

// --- seeded models ---

// One side: slope heads (some not used for the model, runs of width-edge
// heads), groups of fixed sections whose tiers, berms and strips keep their
// values for a few sections and then change, and width edges known at part
// of the stations (the others fall back to the route's own section).
struct TSeeded {
    int lr;
    TAONrHeadList heads;
    TAONrFixHeadList fix;
    TAOPtnFkEdgeList rows;
    TAOStaList edges;

    // Every random draw comes from one generator in a fixed order, so two models made with the
    // same seed and side are identical. The comparison depends on that, because each construction
    // works on its own copy.
    TSeeded(unsigned seed, int side) : lr(side), heads(side), fix(side) {
        std::mt19937 g(seed);
        auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
        auto chance = [&](double p) { return uni(0, 1) < p; };
        auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); };

        double sta = uni(0, 20);
        const int groups = pick(2, 5);
        fix.SetCount(groups);
        // These values live outside the loops so that consecutive sections share them until
        // change() draws new ones. Runs of equal sections give the construction pieces to join and
        // values to reuse.
        TAONrFixLine_Rec tier[6]{};
        TAOHogoWidth_Rec hogo{};
        int tiers = 3, asc = -1;
        auto change = [&] {
            tiers = pick(0, 6);
            for (TAONrFixLine_Rec& t : tier) {
                t.NrDirect = pick(0, 1);
                t.NrType = chance(0.25) ? 2 : pick(0, 1);
                t.nHeight = uni(0.5, 7);
                t.nSlp = uni(0.3, 2);
                t.hWidth = uni(0, 3);
                t.hSlp = uni(-8, 8);
                t.kUmu = chance(0.6);
                t.kWidth = uni(0.5, 3);
                t.kSlp = uni(-6, 6);
            }
            hogo = TAOHogoWidth_Rec{};
            hogo.IsHogo = chance(0.6);
            hogo.dWidth = uni(0.5, 1.5);
            hogo.dWidth1 = chance(0.5) ? uni(0.1, 0.5) : 0;
            hogo.dSlope1 = uni(-6, 6);
            hogo.dSlope2 = uni(-6, 6);
            // A value of -1 stands for no curb; 0 to 3 is the type passed to InitData.
            asc = chance(0.5) ? pick(0, 3) : -1;
        };
        for (int gi = 0; gi < groups; ++gi) {
            TAONrFixHeads& G = fix.GetItems(gi);
            // The last group gets one section or none, which covers groups without any pair.
            const int n = gi == groups - 1 ? pick(0, 1) : pick(2, 40);
            G.SetCount(n);
            for (int i = 0; i < n; ++i) {
                // Each group starts with fresh values; after that about three sections in ten
                // change them.
                if (i == 0 || chance(0.3))
                    change();
                TAONrFixLineList& L = G.GetItems(i);
                // Now and then two sections at one station (a piece of no length).
                sta += chance(0.05) ? 0 : uni(0.2, 30);
                L.SetSta(sta);
                L.Data()->EarthDir = pick(0, 2);
                L.SetCount(tiers);
                for (int k = 0; k < tiers; ++k)
                    *L.GetItems(k).Data() = tier[k];
                *L.Hogo().Data() = hogo;
                if (asc >= 0) {
                    L.Hogo().ASC().InitData(asc);
                    L.Hogo().ASC().Data()->IsASC = true;
                }
            }
        }
        const double end = sta + 20;
        // Most heads stand 3 to 25 apart and about one in ten follows more closely, so some pairs
        // of sections are split several times and others not at all. The heads run on past the
        // last section.
        for (double s = uni(0, 5); s < end; s += chance(0.1) ? uni(0.2, 3) : uni(3, 25)) {
            TAONrHeadData& h = *heads.Items(heads.Add(s));
            h.Data()->IsUsedMdl = !chance(0.4);
            h.Data()->IsFkEdge = chance(0.5);
            if (chance(0.5)) {
                const int k = edges.Add2(s, {});
                // Edge offsets are negative on side 0 and positive on side 1.
                edges.SetFkEdge(k, TPointX((side == 0 ? -1 : 1) * uni(3, 12), uni(-1, 1), 0));
            }
        }
        // A few sections share a station with a known edge or a head.
        for (int gi = 0; gi < groups; ++gi)
            for (int i = 0; i < fix.GetItems(gi).Count(); ++i)
                if (chance(0.2) && heads.Count() > 0)
                    fix.GetItems(gi).GetItems(i).SetSta(heads.Items(pick(0, heads.Count() - 1))->Sta());
        // Keep each group in station order after that.
        for (int gi = 0; gi < groups; ++gi) {
            // Only the stations are sorted; tiers and strips stay at their index. Different groups
            // may overlap afterwards, as order is restored within each group alone.
            TAONrFixHeads& G = fix.GetItems(gi);
            std::vector<double> s;
            for (int i = 0; i < G.Count(); ++i)
                s.push_back(G.GetItems(i).Sta());
            std::sort(s.begin(), s.end());
            for (int i = 0; i < G.Count(); ++i)
                G.GetItems(i).SetSta(s[static_cast<std::size_t>(i)]);
        }
    }
};

// The saved stream serves as the value to compare, so counts, stations, offsets and labels are
// checked in one go.
std::vector<std::uint8_t> Image(const THeiData& H) {
    TMemoryStream m;
    H.SaveToStream(m);
    return m.Bytes();
}

// Everything the construction leaves behind: the six offset-line sets of
// every group, the strips placed on every section and the side's edge cache.
struct TOutcome {
    std::vector<std::vector<std::uint8_t>> images;
    std::vector<double> strips;
    std::vector<double> edges;
};

// Six images are added per group in a fixed order, so a failing index leads back to its set: 13 =
// 6 * 2 + 1 is HeiHogo of group 2, counted from 0.
TOutcome Outcome(TSeeded& m) {
    TOutcome o;
    for (int gi = 0; gi < m.fix.Count(); ++gi) {
        TAONrFixHeads& G = m.fix.GetItems(gi);
        for (THeiData* h :
             {&G.HeiData(), &G.HeiHogo(), &G.HeiHogoBtm(), &G.HeiHogoAsc(), &G.HeiRohai(), &G.HeiNrKdn()})
            o.images.push_back(Image(*h));
        for (int i = 0; i < G.Count(); ++i) {
            const TAOHogoWidth& h = G.GetItems(i).Hogo();
            for (const TPointX& p : {h.HogoPnt1(), h.HogoPnt2()}) {
                o.strips.push_back(p.dX);
                o.strips.push_back(p.dY);
            }
        }
    }
    // The edge cache is included because looking up edges may add to it, and both constructions
    // must leave it in the same state.
    for (int i = 0; i < m.edges.Count(); ++i) {
        const TAOStaData& d = m.edges.Data(i);
        for (double v : {d.Sta(), d.FFkEdge.dX, d.FFkEdge.dY, d.FSlp, d.FDir, double(d.Attr())})
            o.edges.push_back(v);
    }
    return o;
}

// Returns the total number of bytes in the images, not a number of offset-line items.
std::size_t Items(const TOutcome& o) {
    std::size_t n = 0;
    for (const auto& b : o.images)
        n += b.size();
    return n;
}

// Three sections of one tier: a cut height tier, a width tier, a fill
// height tier. The items of the two pieces carry "平" (a change between a
// width and a height tier takes the width tier's name) and stay apart from
// a following "切" piece; the names read back through the offset lines as
// text, and the filter by earth direction keeps the cut items only.
TEST(AOFixHeadHei, TierLabelsReadAsTextOfTheOffsetLines) {
    TAONrHeadList heads(1);
    TAOPtnFkEdgeList rows;
    TAOStaList edges;
    TAOCalcStd_Rec rec;
    rec.SetHeadData(&rows, &edges, 1);
    TAONrFixHeadList fix(1);
    fix.SetCount(1);
    TAONrFixHeads& g = fix.GetItems(0);
    struct {
        double sta;
        std::int32_t type, direct;
    } secs[] = {{100, 0, 1}, {110, 2, 1}, {120, 0, 0}, {130, 0, 1}};
    g.SetCount(4);
    for (int i = 0; i < 4; ++i) {
        TAONrFixLineList& l = g.GetItems(i);
        l.SetSta(secs[i].sta);
        l.SetCount(1);
        TAONrFixLine_Rec& d = *l.GetItems(0).Data();
        d.NrType = secs[i].type;
        d.NrDirect = secs[i].direct;
        d.nHeight = 2;
        d.nSlp = 1;
        d.hWidth = 2; // the width tier's run equals the height tiers' 2 x 1
    }
    rec.MakeFixHeadHei(heads, fix);
    THeiData& H = g.HeiData();
    // [100, 110] and [110, 120] both "平" and continuing: one item; then
    // [120, 130] labelled from the fill tier at 120.
    ASSERT_EQ(H.GetDataCounts(0), 2);
    // The first two stretches each touch the width tier at 110, so both take its name and join
    // into one item ending at 120. Between 120 and 130 both types are 0, and the section at 120
    // gives the name.
    EXPECT_EQ(H.GetDataNames(0, 0), "平");
    EXPECT_EQ(+H.GetBlocks(0)->DATA[0].lsta2, 120.0);
    EXPECT_EQ(H.GetDataNames(0, 1), "盛");
    EXPECT_EQ(H.GetDataNames(1, 1), "盛");
    fix.GetItems(0).GetItems(2).GetItems(0).Data()->NrDirect = 1;
    // H still refers to the group's set. The second run has to replace the first one's items, so
    // the count stays at 2 and does not grow to 4.
    rec.MakeFixHeadHei(heads, fix);
    ASSERT_EQ(H.GetDataCounts(0), 2);
    EXPECT_EQ(H.GetDataNames(0, 1), "切");
    // Of the joined item and the cut item only the cut one is left, and it moves to index 0.
    H.FilterKiriMori(true);
    ASSERT_EQ(H.GetDataCounts(0), 1);
    EXPECT_EQ(+H.GetBlocks(0)->DATA[0].lsta1, 120.0);
}

// Runs 60 seeds on both sides, 120 models in all. The plain construction also asks TAOCalcStd_Rec
// for the cut stations and the edges, so what is compared is how the lines are built from them.
TEST(AOFixHeadHei, SeededModelsGiveTheBytesOfThePlainConstruction) {
    std::size_t bytes = 0;
    for (unsigned seed = 1; seed <= 60; ++seed)
        for (int lr = 0; lr < 2; ++lr) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " side " << lr);
            // Each construction gets its own model and its own record because it writes into them:
            // the offset lines, the strips on the sections and the edge cache.
            TSeeded a(seed, lr), b(seed, lr);
            TAOCalcStd_Rec ra, rb;
            ra.SetHeadData(&a.rows, &a.edges, lr);
            rb.SetHeadData(&b.rows, &b.edges, lr);
            ra.MakeFixHeadHei(a.heads, a.fix);
            plain::MakeFixHeadHei(rb, b.heads, b.fix);
            const TOutcome oa = Outcome(a), ob = Outcome(b);
            // The sizes are asserted first because the loop below indexes both lists with one
            // counter.
            ASSERT_EQ(oa.images.size(), ob.images.size());
            for (std::size_t i = 0; i < oa.images.size(); ++i)
                ASSERT_EQ(oa.images[i], ob.images[i]) << "offset-line set " << i;
            EXPECT_EQ(oa.strips, ob.strips);
            EXPECT_EQ(oa.edges, ob.edges);
            bytes += Items(oa);
        }
    EXPECT_GT(bytes, 100000u); // the models are not empty
}

} // namespace
} // namespace kel
