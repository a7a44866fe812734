/*
 * Builds a table of IPs from the element rows of an alignment and answers questions about each
 * IP's curve. An Init overload obtains the IP line, either from orvSyuToIPL2 or from the caller,
 * and hands over to Build, which makes the curve parameters, fills one TIpParam per IP row, links
 * reverse neighbours and numbers the result. A row sets its type flags first, because the sub-IP
 * split, the reverse length and the choice of centre depend on them. The side queries go through
 * GetTCLIdx to the curve parameters held by the parent list, so those must exist before a row is
 * initialised.
 */
#include "engine/roaddata/OrvIpList.h"

#include "alignment/Sorvan.h"
#include "core/values/RowAccess.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

const TTeskSYU_DATA& Elem(const TTeskSYU& Syu, int i) {
    return GetSyuDataRow(i, Syu);
}

// A transition between two curvatures of the same sign that gets flatter: sr 100 to er 300
// qualifies. One that starts or ends with radius 0 fails, because the product is 0.
bool IsEggOpening(const TTeskSYU_DATA& e) {
    return e.para != 0 && e.sr * e.er > 0 && std::fabs(e.er) > std::fabs(e.sr);
}

// The mirror case, a transition that tightens, such as sr 300 to er 100.
bool IsEggClosing(const TTeskSYU_DATA& e) {
    return e.para != 0 && e.sr * e.er > 0 && std::fabs(e.sr) > std::fabs(e.er);
}

double Sgn(double v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

} // namespace

// --- the table

void TIPList::Clear() {
    // StartIP, SIpType and the display settings are left alone, so they can be set before Init and
    // survive it.
    FList.clear();
    FIplRows.clear();
    FIPL = TTeskIPL2{};
    FCurveParams.clear();
    // Each Init overload leads to Clear, so a name list has to be set after Init, not before.
    FIPNameList.clear();
    FSyuCount = 0;
    FSyu = nullptr;
}

void TIPList::Init(const TTeskSYU* Syu) {
    Init(Syu, Syu ? roaddata::FieldText(Syu->comment, sizeof(Syu->comment)) : std::string());
}

// A null alignment, or one without rows, leaves the table empty.
void TIPList::Init(const TTeskSYU* Syu, const std::string& SyuComment) {
    Clear();
    if (!Syu || !Syu->data || Syu->nn <= 0)
        return;
    // The geometry library sizes the IP line within nn + 10 rows.
    std::vector<TTeskIPL2_DATA> rows(size_t(Syu->nn) + 10);
    TTeskIPL2 ipl{};
    ipl.DATA = rows.data();
    orvSyuToIPL2(const_cast<TTeskSYU*>(Syu), &ipl);
    // The count comes from the library, so it is held within the buffer before it is used as a
    // size; a negative count becomes 0 rows.
    const int ipnn = std::clamp(ipl.ipnn, 0, int(rows.size()));
    rows.resize(size_t(ipnn));
    rows.shrink_to_fit();
    FIplRows = std::move(rows);
    FIPL = ipl;
    FIPL.ipnn = ipnn;
    // The library's copy of the pointer still refers to the buffer as it was before shrink_to_fit,
    // which may have moved it, so DATA is set again from the vector that now owns the rows.
    FIPL.DATA = FIplRows.empty() ? nullptr : FIplRows.data();
    Build(Syu, SyuComment);
}

void TIPList::Init(const TTeskSYU* Syu, const TTeskIPL2& AIPL) {
    Init(Syu, AIPL, Syu ? roaddata::FieldText(Syu->comment, sizeof(Syu->comment)) : std::string());
}

// Copies the given IP rows, so the caller's buffer need not outlive the call. Without element rows
// the IP line is still kept and can be read through IPL(), but no TIpParam is made and Count() is
// 0.
void TIPList::Init(const TTeskSYU* Syu, const TTeskIPL2& AIPL, const std::string& SyuComment) {
    Clear();
    FIPL = AIPL;
    const int ipnn = AIPL.DATA ? std::max(AIPL.ipnn, 0) : 0;
    FIplRows.assign(AIPL.DATA, AIPL.DATA + ipnn);
    FIPL.ipnn = ipnn;
    FIPL.DATA = FIplRows.empty() ? nullptr : FIplRows.data();
    if (Syu && Syu->data && Syu->nn > 0)
        Build(Syu, SyuComment);
}

// Expects a non-null alignment with rows, and FIplRows already filled with FIPL.DATA pointing at
// it. The alignment is borrowed, not copied, so it must stay alive for as long as Syu() is used.
void TIPList::Build(const TTeskSYU* Syu, const std::string& Name) {
    FSyu = Syu;
    FSyuCount = Syu->nn;
    FName = Name;
    // Must come before the rows are initialised: TIpParam::Init reads these parameters through its
    // parent for sub-IPs and for the transition pattern.
    MakeCurveParams(*Syu, FCurveParams);
    // Read by the same index as FIplRows below, so it has to hold an entry for each IP row.
    const TPL_IPDataAry plan = ToPLIPDataAry(*Syu, FIPL);
    FList.reserve(FIplRows.size());
    for (size_t k = 0; k < FIplRows.size(); ++k) {
        auto p = std::make_unique<TIpParam>(this);
        p->Init(Syu, FIplRows[k], plan[k], SIpType);
        FList.push_back(std::move(p));
    }
    // A second pass, because a link needs the finished type flags of both neighbours. The ipRev1
    // flag of the later row alone decides whether the two are linked.
    for (size_t k = 1; k < FList.size(); ++k) {
        if (!FList[k]->FTypes.Has(ipRev1))
            continue;
        FList[k]->FPrevItem = FList[k - 1].get();
        FList[k - 1]->FNextItem = FList[k].get();
        // Compound neighbours stay linked but do not get the combined flags, so IPNoTextRev does
        // not join their numbers.
        if (!FList[k - 1]->FTypes.Has(ipCompound) && !FList[k]->FTypes.Has(ipCompound)) {
            FList[k - 1]->FTypes.Add(ipRev2Comb);
            FList[k]->FTypes.Add(ipRev1Comb);
        }
    }
    // The number is written both to the row and to the IP line, so that IPL() and the table agree.
    // With StartIP 5 the rows become 5, 6, 7, while sub-IPs count from 1 again within each row.
    for (size_t k = 0; k < FList.size(); ++k) {
        FList[k]->FDATA.no = int32_t(k) + StartIP;
        FIplRows[k].no = FList[k]->FDATA.no;
        for (size_t s = 0; s < FList[k]->FSIP.size(); ++s)
            FList[k]->FSIP[s].ipno = int32_t(s) + 1;
    }
}

// Finds the row that covers a node number. The end node is left out on a reverse side, and both
// ends are left out for a bare IP. With sno 3 and eno 6 a plain row covers 3 to 6, an ipRev1 row 4
// to 6 and a bare IP 4 to 5. Where two rows share a node the earlier one wins; -1 means no row
// matches.
int TIPList::IndexOf(int SyuNo) const {
    for (size_t k = 0; k < FList.size(); ++k) {
        const TIpParam& p = *FList[k];
        const bool ip = p.FTypes.Has(ipIP);
        const int lo = ip || p.FTypes.Has(ipRev1) ? p.FDATA.sno + 1 : p.FDATA.sno;
        const int hi = ip || p.FTypes.Has(ipRev2) ? p.FDATA.eno - 1 : p.FDATA.eno;
        if (lo <= SyuNo && SyuNo <= hi)
            return int(k);
    }
    return -1;
}

// --- one row

void TIpParam::Clear() {
    // FParentList is not reset, as Init clears the row first and then still needs the parent for
    // curve lookups.
    FTypes = TIpTypes{};
    FDATA = TTeskIPL2_DATA{};
    FCCL = FRevCL = FXM = FYM = FR = 0;
    FSIP.clear();
    FPrevItem = FNextItem = nullptr;
    FKanwaParas.clear();
    FLC.clear();
    FSL = FD1 = FD2 = FCL = 0;
    FFlgW1 = FFlgW2 = false;
    FW1 = FW2 = 0;
    FTCLPattern = tclBothZero;
}

// Gives null for a missing parent or an index out of range, which lets callers pass the -1 from
// GetTCLIdx without checking it first.
const TCurveParam* TIpParam::CurveParam(int i) const {
    if (!FParentList || i < 0 || i >= FParentList->ParamCount())
        return nullptr;
    return FParentList->GetCurveParam(i);
}

// The row's elements are sno to eno - 1; eno is the node that closes them. When there are no
// element rows only the IP data is kept, and the flags and derived values stay cleared.
void TIpParam::Init(const TTeskSYU* SyuP, const TTeskIPL2_DATA& IPData, const TPL_IPData& IPData2,
                    int SIpType) {
    Clear();
    FDATA = IPData;
    if (!SyuP || !SyuP->data || SyuP->nn <= 0)
        return;
    const TTeskSYU& Syu = *SyuP;
    const int sno = FDATA.sno, eno = FDATA.eno;
    for (int j = sno; j < eno; ++j)
        if (Elem(Syu, j).curve == 2)
            FCCL += Elem(Syu, j).len;
    // Counts circles, including those that lie just outside the IP: a first or last transition
    // with two radii of the same sign leads from or to another circle. A row of transition 300 to
    // 100 followed by a circle of 100 counts 2 and becomes compound. A lone transition of this
    // sort sets both end flags but is counted once.
    int circles = 0;
    for (int j = sno; j < eno; ++j) {
        const TTeskSYU_DATA& e = Elem(Syu, j);
        if (e.curve == 1)
            continue;
        if (e.curve == 2) {
            ++circles;
            continue;
        }
        if ((j == sno || j == eno - 1) && std::fabs(e.sr) >= 1e-8 && std::fabs(e.er) >= 1e-8 &&
            e.sr * e.er > 0) {
            ++circles;
            if (j == sno)
                FTypes.Add(ipStCompound);
            if (j == eno - 1)
                FTypes.Add(ipEdCompound);
        }
    }
    // The circles account for the whole curve length, so there is no transition length. Two zero
    // lengths also match.
    if (std::fabs(FCCL - FDATA.cl) < 1e-8)
        FTypes.Add(ipArc);
    if (circles >= 2)
        FTypes.Add(ipCompound);
    // Bit 1 marks a reverse curve shared with the previous IP and bit 2 one shared with the next;
    // a value of 3 sets both.
    if (FDATA.fl_hankou & 1)
        FTypes.Add(ipRev1);
    if (FDATA.fl_hankou & 2)
        FTypes.Add(ipRev2);
    if (FDATA.fl_2PI != 0)
        FTypes.Add(ipHairpin);

    // A non-zero SIpType asks for one sub-IP per element on each row. Otherwise a plain curve gets
    // none, and only compound curves and hairpins are split.
    if (SIpType != 0)
        OnePerElement(Syu);
    else if (FTypes.Has(ipCompound) || FTypes.Has(ipStCompound) || FTypes.Has(ipEdCompound) ||
             FTypes.Has(ipHairpin))
        SplitAtCircles(Syu);

    // Sums the curve length without the transitions shared with a reverse neighbour. With ipRev1
    // alone and lengths 40, 100 and 50 around a circle, the leading 40 is dropped and FRevCL is
    // 150.
    if (FDATA.fl_hankou != 0) {
        for (int j = sno; j < eno; ++j) {
            const TTeskSYU_DATA& e = Elem(Syu, j);
            if (e.curve == 1)
                continue;
            const bool sharedStart = j == sno && FTypes.Has(ipRev1);
            const bool sharedEnd = j == eno - 1 && FTypes.Has(ipRev2);
            if (e.curve == 2 || (!sharedStart && !sharedEnd))
                FRevCL += e.len;
        }
    }

    // A compound curve has no single centre, so its centre and radius stay 0. Otherwise the first
    // circle supplies them, and the cases below deal with rows that have no circle.
    if (!FTypes.Has(ipCompound)) {
        int transitions = 0;
        bool found = false;
        for (int j = sno; j < eno && !found; ++j) {
            const TTeskSYU_DATA& e = Elem(Syu, j);
            if (e.curve == 1)
                continue;
            if (e.curve == 2) {
                FXM = e.xm1;
                FYM = e.ym1;
                FR = e.sr;
                found = true;
            } else {
                ++transitions;
            }
        }
        if (!found) {
            // One transition whose radii have opposite signs, at an end of the alignment. At the
            // first element the start radius is used, at the last the end radius; if the element
            // is both, the second test overwrites the first.
            if (transitions == 1 && eno - sno == 1) {
                const TTeskSYU_DATA& e = Elem(Syu, sno);
                if (sno == 0 && e.sr * e.er < 0) {
                    FXM = e.xm1;
                    FYM = e.ym1;
                    FR = e.sr;
                }
                if (eno == Syu.nn - 1 && e.sr * e.er < 0) {
                    FXM = e.xm2;
                    FYM = e.ym2;
                    FR = e.er;
                }
            } else if (transitions == 2) {
                // Two transitions that meet without a circle between them: the radius they share
                // at the joint, say 80 and 80, stands in for the circle.
                const TTeskSYU_DATA& a = Elem(Syu, sno);
                const TTeskSYU_DATA& b = Elem(Syu, eno - 1);
                if (std::fabs(a.er - b.sr) < 1e-8 && a.para != 0 && b.para != 0) {
                    FXM = a.xm2;
                    FYM = a.ym2;
                    FR = a.er;
                }
            } else if (transitions == 0) {
                // No circle and no transition: a bare IP. IndexOf relies on this flag to leave out
                // both end nodes.
                FTypes.Add(ipIP);
            }
        }
    }

    FKanwaParas = IPData2.Para;
    FLC = IPData2.Lc;
    FSL = IPData2.sl;
    FD1 = IPData2.D1;
    FD2 = IPData2.D2;
    FCL = IPData2.CL;
    FFlgW1 = IPData2.wFlg1;
    FFlgW2 = IPData2.wFlg2;
    FW1 = IPData2.W1;
    FW2 = IPData2.W2;
    // SideTCL depends on the type flags, so the pattern is worked out last. An entry of 40 and an
    // exit of 0 give tcl1Valid.
    const bool a = SideTCL(0) != 0, b = SideTCL(1) != 0;
    FTCLPattern = a && b ? tclBothValid : a ? tcl1Valid : b ? tcl2Valid : tclBothZero;
}

// Adds the sub-IP for elements f to t - 1, whose end tangents P0 and P1 cross at (qx, qy).
// Transitions met before the circle fill the entry values, later ones the exit values; `passed`
// marks the change. When the row already holds kMaxSubIps entries, nothing is added.
void TIpParam::AddSubIP(const TTeskSYU& Syu, const TLine& P0, const TLine& P1, double qx, double qy, int f,
                        int t) {
    if (int(FSIP.size()) >= kMaxSubIps)
        return;
    TSIP s;
    const int sno = FDATA.sno, eno = FDATA.eno;
    bool passed = false, takeEndRadius = false;
    // A lone transition at a compound end has no circle of its own. At the start it leaves a
    // circle, so its start radius is taken and it counts as an exit; at the end it runs into one,
    // so its end radius is taken and it counts as an entry.
    if (t - f == 1 && f == sno && FTypes.Has(ipStCompound)) {
        s.r = Elem(Syu, f).sr;
        passed = true;
    } else if (t - f == 1 && t == eno && FTypes.Has(ipEdCompound)) {
        takeEndRadius = true;
    }
    const bool first = f == sno;
    const bool last = !first && t == eno;
    const bool middle = !first && !last;
    for (int j = f; j < t; ++j) {
        const TTeskSYU_DATA& e = Elem(Syu, j);
        if (e.curve == 1)
            continue;
        if (e.curve == 2) {
            s.r = e.sr;
            s.cl += e.len;
            s.ccl += e.len;
            passed = true;
            continue;
        }
        const TCurveParam* cp = CurveParam(j);
        const bool reverse = cp && cp->IsReveseCurve;
        double len = std::fabs(e.len);
        // A reverse transition is shared by two IPs. The IP that starts with it takes part 1, the
        // IP that ends with it part 0, the same choice GetTCLIdx makes.
        if (reverse)
            len = j == sno ? cp->rvTCL[1] : cp->rvTCL[0];
        // Circle lengths are added for each piece, but transitions depend on its place: a middle
        // piece takes all of them, the first piece those before its circle, the last those after.
        // A first piece of 40, 100 and 30 gives cl 140 and ccl 100.
        if (middle || (first && !passed) || (last && passed))
            s.cl += len;
        double R1 = e.er, R2 = e.sr;
        // Puts the flatter end in R1, with radius 0 standing for a straight: 100 to 0 becomes R1
        // 0, R2 100, and 300 to 100 stays as it is. A reverse transition keeps its own order.
        if (reverse || e.sr == 0 || (e.er != 0 && std::fabs(e.sr) > std::fabs(e.er))) {
            R1 = e.sr;
            R2 = e.er;
        }
        double X = 0, Y = 0, tau = 0, xm = 0, dr = 0;
        nubCurvesd(e.curve, 1e-8, R1, std::fabs(e.para), R2, &X, &Y, &tau, &xm, &dr);
        if (!passed) {
            // Lengths add up over several transitions on one side, while the values below are
            // replaced, so the last transition supplies them. Bit 1 of type1 means an entry is
            // present, bit 2 an exit.
            s.tcl1 += len;
            s.type1 |= 1;
            s.x1 = cp ? cp->X : X;
            s.xm1 = xm;
            s.tau1 = tau;
            s.F1 = dr;
        } else {
            s.tcl2 += len;
            s.type1 |= 2;
            s.x2 = cp ? cp->X : X;
            s.xm2 = xm;
            s.tau2 = tau;
            s.F2 = dr;
        }
    }
    if (takeEndRadius)
        s.r = Elem(Syu, f).er;
    // Fills what depends on the two tangents alone, kept apart so that a split loop can work it
    // out for each half. The local v of point b in a's frame gives the sign of the turn.
    auto geometry = [](TSIP& x, const TLine& a, const TLine& b, double px, double py) {
        x.ipx1 = a.x;
        x.ipy1 = a.y;
        x.ipxx = px;
        x.ipyy = py;
        x.ipx2 = b.x;
        x.ipy2 = b.y;
        double u = 0, v = 0;
        nubXY2Lcld(2, a.x, a.y, a.s, b.x, b.y, &u, &v);
        x.ia = nubNormRadd(Sgn(v) * (b.s - a.s));
        double dir = 0, d = 0;
        nubDirectiond(2, a.x, a.y, b.x, b.y, &dir, &d);
        x.gs = dir;
        x.gl = d;
        nubDirectiond(2, a.x, a.y, px, py, &dir, &d);
        x.tl1 = d;
        nubDirectiond(2, b.x, b.y, px, py, &dir, &d);
        x.tl2 = d;
    };
    s.sno = f;
    s.eno = t;
    geometry(s, P0, P1, qx, qy);
    // Both halves need a slot, so with only one left the piece is kept whole.
    if (std::fabs(s.ia) > M_PI && int(FSIP.size()) + 2 <= kMaxSubIps) {
        // A loop of more than a half-turn: two sub-IPs meeting at the
        // centre-line point halfway along.
        TTeskXYD m{};
        orvSyuXYD1(const_cast<TTeskSYU*>(&Syu), nullptr, (Elem(Syu, f).sta + Elem(Syu, t).sta) / 2, &m);
        const TLine M{m.xc, m.yc, m.sc};
        double ax = 0, ay = 0, bx = 0, by = 0;
        nubInterLined(2, P0.x, P0.y, P0.s, 0, M.x, M.y, M.s, 0, &ax, &ay);
        nubInterLined(2, M.x, M.y, M.s, 0, P1.x, P1.y, P1.s, 0, &bx, &by);
        // The halves keep the radius, the lengths and the element range of the whole piece; only
        // the tangent geometry differs.
        TSIP s1 = s, s2 = s;
        geometry(s1, P0, M, ax, ay);
        geometry(s2, M, P1, bx, by);
        FSIP.push_back(s1);
        FSIP.push_back(s2);
        return;
    }
    FSIP.push_back(s);
}

// Cuts a compound row into one sub-IP per circle. A row of one element has no inner joint to cut
// at and gets no sub-IPs.
void TIpParam::SplitAtCircles(const TTeskSYU& Syu) {
    FSIP.clear();
    const int sno = FDATA.sno, eno = FDATA.eno;
    if (eno - sno <= 1)
        return;
    TLine start{FDATA.BPEPxx[0], FDATA.BPEPyy[0], FDATA.BPEPss[0]};
    int startElem = sno;
    for (int p = sno + 1; p <= eno && int(FSIP.size()) < kMaxSubIps; ++p) {
        const TTeskSYU_DATA& prev = Elem(Syu, p - 1);
        const TTeskSYU_DATA& next = Elem(Syu, p);
        // The cut goes after a flattening transition and before a tightening one, so the
        // transition stays with the tighter circle. For circle 100, transition 100 to 300, circle
        // 300, the cut lies between the transition and the second circle.
        const bool ends =
            IsEggOpening(prev) || IsEggClosing(next) || (prev.curve == 2 && next.curve == 2) || p == eno;
        if (!ends)
            continue;
        const TLine end = p == eno ? TLine{FDATA.BPEPxx[1], FDATA.BPEPyy[1], FDATA.BPEPss[1]}
                                   : TLine{next.x1, next.y1, next.s1};
        double qx = 0, qy = 0;
        // Without a crossing the start is not moved, so this piece grows on to the next joint.
        if (nubInterLined(2, start.x, start.y, start.s, 0, end.x, end.y, end.s, 0, &qx, &qy) != 0)
            continue;
        AddSubIP(Syu, start, end, qx, qy, startElem, p);
        start = end;
        startElem = p;
    }
    // Only one piece was found although another circle adjoins the row. An entry holding just that
    // circle's radius is put on its side, with the start taking precedence.
    if (FSIP.size() == 1) {
        if (FTypes.Has(ipStCompound)) {
            TSIP lead;
            lead.r = Elem(Syu, sno).sr;
            FSIP.insert(FSIP.begin(), lead);
        } else if (FTypes.Has(ipEdCompound)) {
            TSIP tail;
            tail.r = Elem(Syu, eno - 1).er;
            FSIP.push_back(tail);
        }
    }
}

// Gives each element its own sub-IP, except where its two end tangents yield no crossing.
void TIpParam::OnePerElement(const TTeskSYU& Syu) {
    FSIP.clear();
    const int sno = FDATA.sno, eno = FDATA.eno;
    for (int i = sno; i < eno && int(FSIP.size()) < kMaxSubIps; ++i) {
        const TTeskSYU_DATA& e = Elem(Syu, i);
        // On a reverse side the IP line ends at its own point rather than at the element's node,
        // so that point and direction replace the element's.
        const TLine start = i == sno && FTypes.Has(ipRev1)
                                ? TLine{FDATA.BPEPxx[0], FDATA.BPEPyy[0], FDATA.BPEPss[0]}
                                : TLine{e.x1, e.y1, e.s1};
        const TLine end = i == eno - 1 && FTypes.Has(ipRev2)
                              ? TLine{FDATA.BPEPxx[1], FDATA.BPEPyy[1], FDATA.BPEPss[1]}
                              : TLine{e.x2, e.y2, e.s2};
        double qx = 0, qy = 0;
        if (nubInterLined(2, start.x, start.y, start.s, 0, end.x, end.y, end.s, 0, &qx, &qy) == 0)
            AddSubIP(Syu, start, end, qx, qy, i, i + 1);
    }
}

// Looks up the name by position: with StartIP 1, row 1 reads entry 1, so entry 0 is not used by
// the first row. Outside the list, or without a parent, the number itself is the text.
std::string TIpParam::IPNoText() const {
    if (FParentList) {
        const long idx = long(FDATA.no) + 1 - FParentList->StartIP;
        const auto& names = FParentList->IPNameList();
        if (idx >= 0 && idx < long(names.size()))
            return names[size_t(idx)];
    }
    return std::to_string(FDATA.no);
}

// The later row of a combined pair shows both numbers, as in 3～4; the earlier row shows only its
// own.
std::string TIpParam::IPNoTextRev() const {
    if (FTypes.Has(ipRev1Comb) && FPrevItem)
        return FPrevItem->IPNoText() + "～" + IPNoText();
    return IPNoText();
}

// Succeeds on the later row of a pair only. On failure both pointers are set to null; on success
// they are borrowed from the list.
bool TIpParam::GetRevItem(TIpParam*& Item1, TIpParam*& Item2) {
    if (FTypes.Has(ipRev1) && FPrevItem) {
        Item1 = FPrevItem;
        Item2 = this;
        return true;
    }
    Item1 = Item2 = nullptr;
    return false;
}

// Tells which element holds the transition of a side. SyuIdx -1 means there is none; RvIdx is the
// part of a reverse transition, or -1 for a whole element. A row made of one reverse element has a
// transition on a single side: the entry for ipRev1, the exit for ipRev2.
void TIpParam::GetTCLIdx(int nIdx, int& SyuIdx, int& RvIdx) const {
    const int sno = FDATA.sno, eno = FDATA.eno;
    SyuIdx = RvIdx = -1;
    const TCurveParam* cp = CurveParam(sno);
    if (eno == sno + 1 && cp && cp->IsReveseCurve) {
        if (FTypes.Has(ipRev1)) {
            if (nIdx == 0) {
                SyuIdx = sno;
                RvIdx = 1;
            }
        } else if (FTypes.Has(ipRev2)) {
            if (nIdx != 0) {
                SyuIdx = sno;
                RvIdx = 0;
            }
        }
        return;
    }
    // The element returned here may be a circle or a straight; SideTCL filters those out by their
    // curve kind.
    if (nIdx == 0) {
        SyuIdx = sno;
        RvIdx = FTypes.Has(ipRev1) ? 1 : -1;
    } else {
        SyuIdx = eno - 1;
        RvIdx = FTypes.Has(ipRev2) ? 0 : -1;
    }
}

double TIpParam::SideTCL(int nIdx) const {
    int s = -1, rv = -1;
    GetTCLIdx(nIdx, s, rv);
    const TCurveParam* cp = CurveParam(s);
    if (s < 0 || !cp)
        return 0;
    if (rv >= 0)
        return std::fabs(cp->rvTCL[rv]);
    if (cp->curve != 1 && cp->curve != 2)
        return std::fabs(cp->TCL);
    return 0;
}

// Returns 0 whenever SideTCL does, so a side without a transition reports no angle from the circle
// or straight found there. SideDR follows the same rule.
double TIpParam::SideTau(int nIdx) const {
    int s = -1, rv = -1;
    GetTCLIdx(nIdx, s, rv);
    const TCurveParam* cp = CurveParam(s);
    if (s < 0 || !cp || SideTCL(nIdx) == 0)
        return 0;
    return rv >= 0 ? cp->rvTau[rv] : cp->Tau;
}

double TIpParam::SideDR(int nIdx) const {
    int s = -1, rv = -1;
    GetTCLIdx(nIdx, s, rv);
    const TCurveParam* cp = CurveParam(s);
    if (s < 0 || !cp || SideTCL(nIdx) == 0)
        return 0;
    return rv >= 0 ? cp->rvDR[rv] : cp->DR;
}

// Each record adds 0, 1 or 2, so one with both ends valid and one with a single valid end give 3.
int TIpParam::ValidEnds() const {
    int e = 0;
    for (const auto& k : FKanwaParas)
        e += int(k.Param[0].valid) + int(k.Param[1].valid);
    return e;
}

} // namespace kel
