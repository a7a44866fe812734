/*
 * Collects the stations along an alignment at which a track's railway data change, evaluates the
 * track there and turns the results into offset lines, stored as blocks of a THeiData. MakeRailHei
 * runs the whole path: MakeRailStaList gathers the stations, CalcRailD evaluates them, Reduce
 * drops those whose result equals both neighbours', CalcSect builds the sections and MakeSectHei
 * fills one target per kind. The station, result and section lists are matched by index, so a step
 * that leaves out an entry in one must leave it out in the others too.
 */
#include "engine/rail/RailStaLists.h"

#include "core/values/StaText.h"
#include "engine/rail/RailCalc.h"
#include "engine/rail/RailData.h"
#include "engine/rail/RailList.h"
#include "engine/rail/ZimSection.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/Tesksk20.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kel {

namespace {

// Slack at both ends of a range test, so that a station which rounding has put just past a range's
// end still counts as inside it.
constexpr double kHalfTol = 0.5e-6;

// Exact equality is what asks for the whole alignment, so a caller cannot ask for one single
// station this way. On an alignment running from 0 to 850 the pair (100, 100) becomes (0, 850),
// while (300, 120) becomes (120, 300). With a null ASyu an equal pair stays as it is.
void SettleRange(TTeskSYU* ASyu, double& Sta1, double& Sta2) {
    if (Sta1 == Sta2 && ASyu) {
        Sta1 = ASyu->ssta;
        Sta2 = ASyu->esta;
    } else if (Sta1 > Sta2) {
        std::swap(Sta1, Sta2);
    }
}

void SetRange(TStaList& L, double Sta1, double Sta2) {
    L.SetStSta(Sta1);
    L.SetEdSta(Sta2);
}

// The attribute 0 written here is also a valid row index, so it is the kind bits, not the
// attribute, that tell whether a station stands for a row of the alignment.
void AddKind(TStaList& L, double Sta, uint32_t Kinds) {
    L.Add(Sta, 0, TStaKinds(Kinds), 0);
}

// The widening lengths c and e (m) of ranges of length mode 2 per
// calculation mode.
void WideLengths(int32_t CalcMode, double& c, double& e) {
    // The lengths are measured outward from the arc station in AddRailStaList. Mode 5 gives c =
    // 13.8 and e = 2.85, so with no transition length the two stations lie 13.8 and 16.65 from
    // that point.
    switch (CalcMode) {
    case RCM_SubG:
        c = 10.5;
        e = 2.5;
        break;
    case 2:
    case 3:
        c = 12.0;
        e = 2.75;
        break;
    case 4:
    case 5:
    case 6:
        c = 13.8;
        e = 2.85;
        break;
    default:
        c = 13.4;
        e = 2.8;
        break;
    }
}

// The field has a fixed size and may be filled to its last byte with no terminator, so the length
// search is bounded by the size of the field.
std::string RowName(const TTeskSYU_DATA& d) {
    return FromAnsi(std::string_view(d.sokmei, strnlen(d.sokmei, sizeof(d.sokmei))));
}

// Texts of the kinds: a main point's name first, then W, C, S.
void WriteKindTexts(TTeskSYU* ASyu, TStaList& L) {
    for (int i = 0; i < L.Count(); ++i) {
        TStaRec& r = L.StaRec(i);
        if (r.Kinds.Bits & kRailStaMain) {
            // A row index outside the alignment leaves the text alone. The station does not go on
            // to the W, C and S tests either, because its main bit has already chosen this branch.
            if (ASyu && r.Attr >= 0 && r.Attr < ASyu->nn)
                r.Text = RowName(ASyu->data[r.Attr]);
        } else if (r.Kinds.Bits & kRailStaWide) {
            r.Text = "W逓減";
        } else if (r.Kinds.Bits & kRailStaCant) {
            r.Text = "C逓減";
        } else if (r.Kinds.Bits & kRailStaSlack) {
            r.Text = "S逓減";
        }
    }
}

// Keeps the stations on both sides of every change, so the start and the end of a step or ramp
// survive. Results A A A B B at 0, 20, 40, 60 and 80 keep 0, 40, 60 and 80; only 20 equals both of
// its neighbours and goes.
void Reduce(const TStaList& Full, TRailDList& FullD, TStaList& AStaList, TRailDList& ARailDList) {
    AStaList.Clear();
    ARailDList.Clear();
    const int n = std::min(Full.Count(), FullD.Count());
    for (int i = 0; i < n; ++i) {
        // The two end tests come first so that the lookups at i - 1 and i + 1 are reached only for
        // entries that have both neighbours.
        const bool keep = i == 0 || i == n - 1 || !SameRailD(FullD.GetItem(i), FullD.GetItem(i - 1)) ||
                          !SameRailD(FullD.GetItem(i), FullD.GetItem(i + 1));
        if (!keep)
            continue;
        // When the station list refuses the station, its result is skipped as well; otherwise
        // later loops would pair each following station with the wrong result. The kinds are not
        // carried over, only the attribute and the text.
        const int k = AStaList.Add(Full.Items(i), Full.Attr(i), TStaKinds{}, 0);
        if (k < 0)
            continue;
        AStaList.StaRec(k).Text = Full.StaRec(i).Text;
        ARailDList.GetItem(ARailDList.Add()) = FullD.GetItem(i);
    }
}

std::vector<double> Stations(const TStaList& L) {
    std::vector<double> v;
    v.reserve(static_cast<size_t>(L.Count()));
    for (int i = 0; i < L.Count(); ++i)
        v.push_back(L.Items(i));
    return v;
}

void AddPoint(TMakePolyline& P, double x, double y) {
    TPointX p{};
    p.dX = x;
    p.dY = y;
    P.Points().push_back(p);
}

double Rounded(double v, int n) {
    RoundDecimal(v, n, 1);
    return v;
}

// The mode is decided from the rounded offsets, not the raw ones: 1 when the offset changes
// between the two stations, 0 when it is constant. The 1e-8 only absorbs floating-point noise, as
// a difference that survives the rounding is far larger.
void FillItem(TTeskHEI_DATA& d, double s1, double x1, double s2, double x2) {
    std::memset(d.comment, 0, sizeof(d.comment));
    d.lsta1 = Rounded(s1, 6);
    d.d1 = Rounded(x1, 5);
    d.lsta2 = Rounded(s2, 6);
    d.d2 = Rounded(x2, 5);
    d.mode = std::fabs(d.d1 - d.d2) >= 1e-8 ? 1 : 0;
}

// The first point of the outline with the attribute (point Z), in metres.
bool AttrPoint(const TZimPolyline& P, int AAttr, double& x, double& y) {
    for (int i = 0; i < P.Count(); ++i)
        if (P.GetAttr(i) == AAttr) {
            x = P.GetPoint(i).dX / 1000;
            y = P.GetPoint(i).dY / 1000;
            return true;
        }
    return false;
}

// The common body of the two Get...PolyAttrPoints functions; the outline argument picks the
// polyline to search. A section without the attribute goes into neither output, so the outputs
// match each other but can be shorter than AStaList. If the second of four sections at 0, 20, 40
// and 60 has no such point, the hits are 0, 40 and 60.
template <class Outline>
void PolyAttrPoints(TZimSectList& ASectList, const TStaList& AStaList, int AAttr, TMakePolyline& APoly,
                    TStaList& AHitSta, Outline&& outline) {
    APoly.Clear();
    AHitSta.Clear();
    const int n = std::min(ASectList.Count(), AStaList.Count());
    for (int i = 0; i < n; ++i) {
        double x = 0, y = 0;
        if (!AttrPoint(outline(ASectList.GetItem(i)), AAttr, x, y))
            continue;
        AddPoint(APoly, x, y);
        const int k = AHitSta.Add(AStaList.Items(i), AStaList.Attr(i), AStaList.Kinds(i), 0);
        if (k >= 0)
            AHitSta.StaRec(k).Text = AStaList.StaRec(i).Text;
    }
}

void AttrBlocks(TRailData& ARail, const TStaList& AStaList, TZimSectList& ASectList, bool Bottom,
                THeiData& AHei) {
    const int attrs[2][4] = {{NUBKEN_HTOP_L, NUBKEN_HBTM_L, NUBKEN_HTOP_R, NUBKEN_HBTM_R},
                             {NUBKEN_HTOP_BL, NUBKEN_HBTM_BL, NUBKEN_HTOP_BR, NUBKEN_HBTM_BR}};
    (void)ARail;
    // The count has to be set before the loop, since StaListToHeiBlock ignores a block index the
    // target does not have yet.
    AHei.SetBlockCount(4);
    for (int k = 0; k < 4; ++k) {
        TMakePolyline p;
        // Each attribute gets its own hit list, because the sections that lack a point can differ
        // from one attribute to the next.
        TStaList hit;
        if (Bottom)
            GetBtmPolyAttrPoints(ASectList, AStaList, attrs[1][k], p, hit);
        else
            GetBasePolyAttrPoints(ASectList, AStaList, attrs[0][k], p, hit);
        StaListToHeiBlock(hit, p, k, AHei);
    }
}

void MaxBlocks(const TStaList& AStaList, TZimSectList& ASectList, bool Bottom, THeiData& AHei) {
    const int attrs[2][4] = {{NUBKEN_HTOP_L, NUBKEN_HBTM_L, NUBKEN_HTOP_R, NUBKEN_HBTM_R},
                             {NUBKEN_HTOP_BL, NUBKEN_HBTM_BL, NUBKEN_HTOP_BR, NUBKEN_HBTM_BR}};
    // The table holds two attributes per side, the left pair first: side 0 reads entries 0 and 1,
    // side 1 entries 2 and 3. Offsets -1.90 and -1.95 give -1.95 on the left, and 1.90 and 1.95
    // give 1.95 on the right, so each line keeps the outermost point.
    const int* a = attrs[Bottom ? 1 : 0];
    AHei.SetBlockCount(2);
    for (int side = 0; side < 2; ++side) {
        TMakePolyline p1, p2, out;
        TStaList h1, h2;
        auto get = [&](int attr, TMakePolyline& p, TStaList& h) {
            if (Bottom)
                GetBtmPolyAttrPoints(ASectList, AStaList, attr, p, h);
            else
                GetBasePolyAttrPoints(ASectList, AStaList, attr, p, h);
        };
        get(a[side * 2], p1, h1);
        get(a[side * 2 + 1], p2, h2);
        // The left side takes the smaller X, the right side the larger.
        MakeMaxMinPolyline(p1, p2, side == 1, out);
        // The stations of the first attribute stand for both, as the points were compared by
        // index. If the two polylines differ in length the joined one is empty, and the block then
        // gets no items.
        StaListToHeiBlock(h1, out, side, AHei);
    }
}

} // namespace

// Constructor and destructor are defined here and not in the header, because the unique_ptr member
// needs the complete TZimSection, which the header only declares.
TRailHeiLines::TRailHeiLines() : HeiSect(std::make_unique<TZimSection>()) {}
TRailHeiLines::~TRailHeiLines() = default;

// Walks the track's range tables one after another and adds the ends of each range with a kind bit
// that tells the cause. The limits of AList are overwritten with Sta1 and Sta2, but the list is
// not cleared, so stations the caller added before stay in it.
void AddRailStaList(TRailData& ARail, double Sta1, double Sta2, TStaList& AList, bool ACross, bool AZero) {
    SetRange(AList, Sta1, Sta2);
    TRailInfo& info = ARail.RailInfo();
    TRailRangeSta& C = ARail.RangeStaC();
    for (int i = 0; i < C.Count(); ++i) {
        const TRailRangeSta_Rec& r = C.GetItem(i);
        AddKind(AList, r.Sta1, kRailStaCant);
        AddKind(AList, r.Sta2, kRailStaCant);
        // A positive RLen means one more change inside the range, counted from its start: a range
        // from 100 with RLen 20 adds 120.
        if (r.RLen > 0)
            AddKind(AList, r.Sta1 + r.RLen, r.mode == 6 ? kRailStaCantZero : kRailStaPlain);
        // CalcCantZeroSta gives x as a distance from Sta1, and x counts only when the call returns
        // 0. The C1, C2 pair is always tried here, the E1, E2 pair only when CeMode is not 1, so
        // one range can add two zero points.
        if (AZero && r.mode == 3 && info.CantPrcMode() == 0 && info.CalcMode() == RCM_Zim) {
            double x = 0;
            if (CalcCantZeroSta(r.tcl, r.C1, r.C2, r.Lmode, x) == 0)
                AddKind(AList, r.Sta1 + x, kRailStaCantZero);
            if (info.CeMode() != 1 && CalcCantZeroSta(r.tcl, r.E1, r.E2, r.Lmode, x) == 0)
                AddKind(AList, r.Sta1 + x, kRailStaCantZero);
        }
    }
    // One of the four settings is enough to bring in the extended ranges; without any of them
    // RangeStaCex is not looked at.
    if (info.WideCantModeI() == WIDE_MODE2ex || info.WideCantModeO() == WIDE_MODE2ex ||
        info.PF_WideCantModeI() == WIDE_MODE2ex || info.PF_WideCantModeO() == WIDE_MODE2ex) {
        TRailRangeSta& X = ARail.RangeStaCex();
        for (int i = 0; i < X.Count(); ++i) {
            AddKind(AList, X.GetItem(i).Sta1, kRailStaCantEx);
            AddKind(AList, X.GetItem(i).Sta2, kRailStaCantEx);
        }
    }
    TRailRangeSta& S = ARail.RangeStaS();
    for (int i = 0; i < S.Count(); ++i) {
        AddKind(AList, S.GetItem(i).Sta1, kRailStaSlack);
        AddKind(AList, S.GetItem(i).Sta2, kRailStaSlack);
    }
    TRailRangeSta& W = ARail.RangeStaW();
    double c = 0, e = 0;
    WideLengths(info.CalcMode(), c, e);
    for (int i = 0; i < W.Count(); ++i) {
        const TRailRangeSta_Rec& r = W.GetItem(i);
        if (r.Lmode == 2) {
            // The sign sends both distances back from the arc station when InCurve is set, and
            // forward otherwise. With ArcSta 500, InCurve set, tcl 30, c 13.4 and e 2.8 the
            // stations are 500 - 43.4 = 456.6 and 500 - 46.2 = 453.8.
            const double h = r.InCurve ? -1 : 1;
            const double T = r.tcl;
            const double a = T != 0 ? T + c : c;
            AddKind(AList, r.ArcSta + h * a, kRailStaWide);
            AddKind(AList, r.ArcSta + h * (a + e), kRailStaWide);
        } else {
            // The same data at both ends mean that the widening does not change along the range,
            // so its ends are plain stations and get no W text. The whole record is compared byte
            // by byte, not field by field.
            const bool same = std::memcmp(&r.Kaku1, &r.Kaku2, sizeof(r.Kaku1)) == 0;
            AddKind(AList, r.Sta1, same ? kRailStaPlain : kRailStaWide);
            AddKind(AList, r.Sta2, same ? kRailStaPlain : kRailStaWide);
        }
    }
    if (ACross) {
        // Only neighbours in the stored order are compared. Where one range ends past the start of
        // the next, each of the three widening values is crossed separately, since each has its
        // own slope; one overlap can thus add up to three stations.
        for (int i = 0; i + 1 < W.Count(); ++i) {
            const TRailRangeSta_Rec& a = W.GetItem(i);
            const TRailRangeSta_Rec& b = W.GetItem(i + 1);
            if (!(a.Sta2 > b.Sta1))
                continue;
            const int32_t TRailKaku_Rec::*fields[3] = {&TRailKaku_Rec::Wib, &TRailKaku_Rec::Wit,
                                                       &TRailKaku_Rec::Wip};
            for (auto f : fields) {
                double s = 0;
                if (CrossWideLines(a.Kaku1.*f, a.Kaku2.*f, a.Sta1, a.Sta2, b.Kaku1.*f, b.Kaku2.*f, b.Sta1,
                                   b.Sta2, s))
                    AddKind(AList, s, kRailStaPlain);
            }
        }
    }
    TRailFormRange& F = ARail.RailFormRange();
    for (int i = 0; i < F.Count(); ++i) {
        AddKind(AList, F.GetItem(i).Sta1, kRailStaPlain);
        AddKind(AList, F.GetItem(i).Sta2, kRailStaPlain);
    }
    TRailKimen& K = ARail.RailKimen();
    for (int i = 0; i < K.Count(); ++i) {
        AddKind(AList, K.GetItem(i).SSta, kRailStaPlain);
        AddKind(AList, K.GetItem(i).ESta, kRailStaPlain);
    }
    TRailKenRange& R = ARail.RailKenRange();
    for (int i = 0; i < R.Count(); ++i) {
        AddKind(AList, R.GetItem(i).Sta1, kRailStaPlain);
        AddKind(AList, R.GetItem(i).Sta2, kRailStaPlain);
    }
    // The tables were walked in turn, so the stations are out of order here, and an end shared by
    // two adjoining ranges is present twice.
    AList.Sort();
    AList.DeleteDup();
}

void MakeRailStaList(TTeskSYU* ASyu, TTeskJSF_BLOCK* AJsf, TRailData* ARail, TTeskNN* ANin, double APitch,
                     double Sta1, double Sta2, int32_t APitMode, TStaList& AList, bool ACross, bool AExMain,
                     bool AExJsf, bool ASkipRail) {
    // The list is emptied before the checks, so a missing alignment gives an empty list and not
    // the stations of an earlier call.
    AList.Clear();
    if (!ASyu || !ASyu->data || ASyu->nn <= 0)
        return;
    SettleRange(ASyu, Sta1, Sta2);
    SetRange(AList, Sta1, Sta2);
    // Any mode other than 1 and 2 takes pmRound, mode 3 included; what sets mode 3 apart is the
    // mask below.
    const TSk20PitMode pm = APitMode == 1 ? pmLength : APitMode == 2 ? pmLengthEx : pmRound;
    uint32_t mask = 0x1000 | 0x400 | 0x200 | 0x100 | 0x10;
    if (!AExMain)
        mask |= 0x3;
    TTeskJSF_BLOCK* jsf = nullptr;
    if (AJsf && !AExJsf) {
        jsf = AJsf;
        mask |= 0x20;
    }
    TTeskSYU* base = ARail && ARail->ParentList() ? ARail->ParentList()->BaseSYU() : nullptr;
    double pitch = APitch;
    // Written as a negated test so that a NaN pitch is caught together with zero and negative
    // ones. The call below still gets a positive pitch, although the bits cleared here switch the
    // pitch stations off.
    if (APitMode == 3 || !(pitch > 0)) {
        mask &= ~(0x400u | 0x1000u);
        pitch = 20.0;
    }
    TSk20StaFlgs flags;
    flags.Bits = static_cast<uint16_t>(mask);
    std::vector<double> st;
    TArrayStaTypes kinds;
    TArrayStaIndex ix;
    Sk20MakeStaArray(ASyu, base, nullptr, jsf, nullptr, ANin, flags, pm, pitch, Sta1, Sta2, Sta1, st, kinds,
                     ix);
    for (size_t i = 0; i < st.size(); ++i) {
        // st, kinds and ix are matched by index. A main point keeps its row index as the
        // attribute, from which WriteKindTexts later fetches its name.
        if (kinds[i].Has(STA2_SYU))
            AList.Add(st[i], ix[i][STA2_SYU], TStaKinds(kRailStaMain), 0);
        else
            AddKind(AList, st[i], kRailStaPlain);
    }
    if (!ASkipRail && ARail) {
        AddRailStaList(*ARail, Sta1, Sta2, AList, ACross, true);
        SetRange(AList, Sta1, Sta2);
    }
    AList.Sort();
    AList.DeleteDup();
    // The texts come last because they depend on the kinds and the attribute that a station has
    // once the list is sorted and its duplicates are gone.
    WriteKindTexts(ASyu, AList);
}

// The short counterpart of AddRailStaList: only the ends of the widening ranges and the crossings
// of their Wib lines, all of them plain. Cant, slack and the other tables add nothing here.
void AddWideStaList(TRailData& ARail, double Sta1, double Sta2, TStaList& AList) {
    SetRange(AList, Sta1, Sta2);
    TRailRangeSta& W = ARail.RangeStaW();
    for (int i = 0; i < W.Count(); ++i) {
        AddKind(AList, W.GetItem(i).Sta1, kRailStaPlain);
        AddKind(AList, W.GetItem(i).Sta2, kRailStaPlain);
    }
    for (int i = 0; i + 1 < W.Count(); ++i) {
        const TRailRangeSta_Rec& a = W.GetItem(i);
        const TRailRangeSta_Rec& b = W.GetItem(i + 1);
        double s = 0;
        if (a.Sta2 > b.Sta1 && CrossWideLines(a.Kaku1.Wib, a.Kaku2.Wib, a.Sta1, a.Sta2, b.Kaku1.Wib,
                                              b.Kaku2.Wib, b.Sta1, b.Sta2, s))
            AddKind(AList, s, kRailStaPlain);
    }
    AList.Sort();
    AList.DeleteDup();
}

void MakeSyuStaList(TTeskSYU* ASyu, TRailData* ARail, double Sta1, double Sta2, TStaList& AList) {
    AList.Clear();
    if (!ASyu || !ASyu->data || ASyu->nn <= 0)
        return;
    SettleRange(ASyu, Sta1, Sta2);
    SetRange(AList, Sta1, Sta2);
    for (int32_t i = 0; i < ASyu->nn; ++i)
        AddKind(AList, ASyu->data[i].sta, kRailStaPlain);
    // The limits are added on their own because they need not fall on a row. With rows at 0, 100
    // and 250, a range from 50 to 200 would otherwise have no entry at either of its ends.
    AddKind(AList, Sta1, kRailStaPlain);
    AddKind(AList, Sta2, kRailStaPlain);
    if (ARail)
        AddWideStaList(*ARail, Sta1, Sta2, AList);
    AList.Sort();
    AList.DeleteDup();
}

bool CrossWideLines(int32_t W1a, int32_t W2a, double s1a, double s2a, int32_t W1b, int32_t W2b, double s1b,
                    double s2b, double& ASta) {
    ASta = 0;
    // The first line must end at zero, the second must start there, and both must really change;
    // any other pair is refused with ASta at 0.
    if (W2a != 0 || W1b != 0 || W1a == W2a || W1b == W2b)
        return false;
    // W = W1a + ka (s - s1a) and W = W1b + kb (s - s1b).
    const double da = s2a - s1a, db = s2b - s1b;
    if (da == 0 || db == 0)
        return false;
    // With a falling from 100 to 0 over 0 to 20 and b rising from 0 to 50 over 10 to 30, ka is -5
    // and kb 2.5. Then s = (0 - 100 + 0 - 25) / -7.5 = 16.67, where both widenings are 16.67.
    // Equal slopes have no single meeting point and are refused.
    const double ka = (W2a - W1a) / da, kb = (W2b - W1b) / db;
    if (ka == kb)
        return false;
    const double s = (W1b - W1a + ka * s1a - kb * s1b) / (ka - kb);
    if (!std::isfinite(s))
        return false;
    ASta = s;
    // Only a crossing inside the overlap, from the start of b to the end of a, counts; in the
    // example that is 10 to 20. ASta already holds the station even when the answer is false, so
    // callers must go by the result.
    return s1b - kHalfTol < s && s < s2a + kHalfTol;
}

// Decides which stations Reduce may drop. A field that affects the lines but is not compared here
// would be lost wherever it alone changes, so new ones belong in this list.
bool SameRailD(const TRailD_Rec& A, const TRailD_Rec& B) {
    auto eq = [](double a, double b) { return std::fabs(a - b) <= 1e-8; };
    return eq(A.PlatFormH, B.PlatFormH) && eq(A.PlatFormW, B.PlatFormW) && eq(A.Cant, B.Cant) &&
           eq(A.SlackL, B.SlackL) && eq(A.SlackR, B.SlackR) && eq(A.WL1, B.WL1) && eq(A.WL2, B.WL2) &&
           eq(A.WL3, B.WL3) && eq(A.WR1, B.WR1) && eq(A.WR2, B.WR2) && eq(A.WR3, B.WR3) && eq(A.KL, B.KL) &&
           eq(A.KR, B.KR) && A.IsFormL == B.IsFormL && A.IsFormR == B.IsFormR;
}

void MakeRailDStaList(TStaList& AStaList, TRailDList& ARailDList, TTeskSYU* ASyu, TRailData& ARail,
                      bool AExtend, double Sta1, double Sta2) {
    TStaList full;
    MakeSyuStaList(ASyu, &ARail, Sta1, Sta2, full);
    TRailDList fullD;
    ARail.CalcRailD(Stations(full), fullD, AExtend);
    Reduce(full, fullD, AStaList, ARailDList);
}

void MakeRailHei(TTeskSYU* ASyu, TRailData& ARail, bool AExtend, double APitch, double Sta1, double Sta2,
                 int32_t APitMode, const TRailHeiTargets& ATargets) {
    TStaList full;
    MakeRailStaList(ASyu, nullptr, &ARail, nullptr, APitch, Sta1, Sta2, APitMode, full, true, false, false,
                    false);
    TRailDList fullD;
    ARail.CalcRailD(Stations(full), fullD, AExtend);
    TStaList red;
    TRailDList redD;
    // Reduced before the sections are built, so CalcSect works only on the stations that are kept,
    // and the sections line up with red and redD.
    Reduce(full, fullD, red, redD);
    TZimSectList sects;
    ARail.CalcSect(redD, sects);
    // Each target is paired with its kind code in MakeSectHei. All of them share the one set of
    // sections, and null targets are skipped there.
    const std::pair<int, THeiData*> jobs[] = {
        {0, ATargets.BHei},    {1, ATargets.THei},  {8, ATargets.TroHei},
        {2, ATargets.RHei},    {3, ATargets.DHei},  {4, ATargets.PHei},
        {5, ATargets.DHeiMax}, {6, ATargets.BDHei}, {7, ATargets.BDHeiMax}};
    for (const auto& [kind, target] : jobs)
        MakeSectHei(ARail, red, redD, sects, kind, target);
}

void MakeSectHei(TRailData& ARail, const TStaList& AStaList, const TRailDList& ARailDList,
                 TZimSectList& ASectList, int AKind, THeiData* AHei) {
    if (!AHei)
        return;
    // Cleared before anything else, so a kind that finds no data, or an unknown kind code, leaves
    // the target empty instead of holding old lines.
    AHei->Clear();
    // The cast is there only to call GetItem; the results are read and not changed.
    auto& results = const_cast<TRailDList&>(ARailDList);
    switch (AKind) {
    case 0:
    case 1:
    case 8: {
        auto outline = [AKind](TZimSection& s) -> const TZimPolyline& {
            return AKind == 0 ? s.BasePoly() : AKind == 1 ? s.TopPoly() : s.TroPoly();
        };
        const int n = std::min(ASectList.Count(), AStaList.Count());
        if (n == 0)
            return;
        // The first section fixes the number of blocks, and block j then follows point j of the
        // outline through all the sections.
        const int blocks = outline(ASectList.GetItem(0)).Count();
        AHei->SetBlockCount(blocks);
        for (int j = 0; j < blocks; ++j) {
            TMakePolyline p;
            TStaList st;
            for (int i = 0; i < n; ++i) {
                const TZimPolyline& o = outline(ASectList.GetItem(i));
                // A section with fewer points has none to give here.
                if (j >= o.Count())
                    continue;
                AddPoint(p, o.GetPoint(j).dX / 1000, o.GetPoint(j).dY / 1000);
                st.Add(AStaList.Items(i), AStaList.Attr(i), AStaList.Kinds(i), 0);
            }
            StaListToHeiBlock(st, p, j, *AHei);
        }
        break;
    }
    case 2: {
        AHei->SetBlockCount(3);
        const char* names[3] = {"RailL", "RCL", "RailR"};
        for (int k = 0; k < 3; ++k) {
            TMakePolyline p;
            const int n = std::min(results.Count(), AStaList.Count());
            for (int i = 0; i < n; ++i) {
                const TRailD_Rec& d = results.GetItem(i);
                // The rail offsets come from the evaluated results and not from an outline, so no
                // station can lack a point and AStaList is used as it is. Y stays 0 because
                // StaListToHeiBlock reads only X.
                AddPoint(p, k == 0 ? d.Rail_LX : k == 1 ? d.Rail_CX : d.Rail_RX, 0);
            }
            AHei->SetNames(k, names[k]);
            StaListToHeiBlock(AStaList, p, k, *AHei);
        }
        break;
    }
    case 3:
    case 6:
        AttrBlocks(ARail, AStaList, ASectList, AKind == 6, *AHei);
        break;
    case 5:
    case 7:
        MaxBlocks(AStaList, ASectList, AKind == 7, *AHei);
        break;
    case 4: {
        TRailFormRange& F = ARail.RailFormRange();
        for (int i = 0; i < F.Count(); ++i) {
            const TRailFormRange_Rec& f = F.GetItem(i);
            for (int side = 0; side < 2; ++side) {
                // Blocks are appended only for the sides a range has, so a block's index says
                // nothing about its range; the name does. The right side of the third range is
                // PFR3.
                if ((side == 0 ? f.Umu1 : f.Umu2) == 0)
                    continue;
                TStaList st;
                TMakePolyline p;
                const int n = std::min(results.Count(), AStaList.Count());
                for (int k = 0; k < n; ++k) {
                    const double s = AStaList.Items(k);
                    // AddRailStaList puts the ends of these ranges into the list, and the slack
                    // keeps them inside after rounding.
                    if (!(s > f.Sta1 - kHalfTol && s < f.Sta2 + kHalfTol))
                        continue;
                    st.Add(s, AStaList.Attr(k), AStaList.Kinds(k), 0);
                    AddPoint(p, results.GetItem(k).Plat_X[side], results.GetItem(k).Plat_Y[side]);
                }
                // A single station makes no stretch from one station to the next, so no block is
                // added for it.
                if (st.Count() <= 1)
                    continue;
                char name[32];
                std::snprintf(name, sizeof(name), side == 0 ? "PFL%d" : "PFR%d", i + 1);
                const int b = AHei->BlockCount();
                AHei->SetBlockCount(b + 1);
                AHei->SetNames(b, name);
                StaListToHeiBlock(st, p, b, *AHei);
            }
        }
        break;
    }
    default:
        break;
    }
}

// Each item joins two neighbouring stations, so count points give count - 1 items. Stations 0, 20
// and 50 with offsets 1.5, 1.5 and 1.7 give an item from 0 to 20 of mode 0 and one from 20 to 50
// of mode 1. A single point gives a block with its start and end station but no items.
void StaListToHeiBlock(const TStaList& AStaList, const TMakePolyline& APoly, int n, THeiData& AHei) {
    if (n < 0 || n >= AHei.BlockCount())
        return;
    const int count = std::min(APoly.Count(), AStaList.Count());
    if (count == 0) {
        AHei.SetDataCounts(n, 0);
        return;
    }
    AHei.SetDataCounts(n, count - 1);
    TTeskHEI_BLOCK& b = AHei.Block()[n];
    b.Ssta = AStaList.Items(0);
    b.Esta = AStaList.Items(count - 1);
    for (int i = 0; i + 1 < count; ++i)
        FillItem(b.DATA[i], AStaList.Items(i), APoly.GetPoint(i).dX, AStaList.Items(i + 1),
                 APoly.GetPoint(i + 1).dX);
    AHei.BlockOptimization(n, false);
}

// Compares by index, so both polylines must belong to the same stations; different lengths leave
// AOut empty. The whole point is taken over, its Y included, and a tie goes to A.
void MakeMaxMinPolyline(const TMakePolyline& A, const TMakePolyline& B, bool ALarger, TMakePolyline& AOut) {
    AOut.Clear();
    if (A.Count() != B.Count())
        return;
    for (int i = 0; i < A.Count(); ++i) {
        const TPointX& a = A.GetPoint(i);
        const TPointX& b = B.GetPoint(i);
        const bool takeA = ALarger ? a.dX >= b.dX : a.dX <= b.dX;
        AOut.Points().push_back(takeA ? a : b);
    }
}

void GetBasePolyAttrPoints(TZimSectList& ASectList, const TStaList& AStaList, int AAttr, TMakePolyline& APoly,
                           TStaList& AHitSta) {
    PolyAttrPoints(ASectList, AStaList, AAttr, APoly, AHitSta,
                   [](TZimSection& s) -> const TZimPolyline& { return s.BasePoly(); });
}

void GetBtmPolyAttrPoints(TZimSectList& ASectList, const TStaList& AStaList, int AAttr, TMakePolyline& APoly,
                          TStaList& AHitSta) {
    PolyAttrPoints(ASectList, AStaList, AAttr, APoly, AHitSta,
                   [](TZimSection& s) -> const TZimPolyline& { return s.BtmPoly(); });
}

void MakeTouchHei(TTeskSYU* ASyu, TRailData& ARail, double ADist, double APitch, double Sta1, double Sta2,
                  int32_t APitMode, THeiData& AHei) {
    (void)APitch;
    (void)APitMode;
    TStaList st;
    TRailDList d;
    MakeRailDStaList(st, d, ASyu, ARail, true, Sta1, Sta2);
    AHei.Clear();
    AHei.SetBlockCount(2);
    AHei.SetNames(0, ARail.Name() + "WL");
    AHei.SetNames(1, ARail.Name() + "WR");
    const int n = std::min(st.Count(), d.Count());
    for (int side = 0; side < 2; ++side) {
        TMakePolyline p;
        for (int i = 0; i < n; ++i) {
            const TRailD_Rec& r = d.GetItem(i);
            // Left offsets are negative and right ones positive, and the widening is divided by
            // 1000 to match ADist. With ADist 1.9, a WL1 of 50 gives -1.95 on the left, and a WR1
            // of 0 gives 1.9 on the right.
            AddPoint(p, side == 0 ? -(ADist + r.WL1 / 1000) : ADist + r.WR1 / 1000, 0);
        }
        StaListToHeiBlock(st, p, side, AHei);
    }
}

} // namespace kel
