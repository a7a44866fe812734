/*
 * Builds sorted lists of stations along an alignment, each tagged with the kinds of point found
 * there. MakeStaArray, which serves all the free builder functions, trims the range, lets the
 * collectors append through one TCollector, and has MergeStations sort the result and join
 * near-equal entries. TCSk20SyuRound::MakeList fills a station list object instead: it takes the
 * stations other than pitches from the same builder, then adds pitch stations itself, using a
 * pitch that TSk20SyuPit_Rec picks from each element's radius. Conversions between station and
 * length share a cache with one entry per element.
 */
#include "engine/roaddata/Tesksk20.h"

#include "alignment/Sorvan.h"
#include "engine/roaddata/JsfData.h"
#include "engine/roaddata/RailBaseSta.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kel {

namespace {

constexpr double kTol = kSk20MergeTol;
// Pitch stations beyond this count are not made: a pitch far too small for
// the interval would otherwise exhaust memory.
constexpr double kMaxPitchStations = 1e7;

// A null table or a count of zero or less gives 0, so loops over optional tables need no check of
// their own.
int Rows(std::int32_t n, const void* p) {
    return p && n > 0 ? n : 0;
}

bool HasRows(const TTeskHEI_BLOCK* Hei) {
    return Hei && Hei->DATA && Hei->NN > 0;
}

bool TooManyPitches(double from, double to, double p) {
    // The negated test also answers true for NaN, which a plain >= would let through. An interval
    // of 1000 with a pitch of 1e-5 means 1e8 steps and is refused.
    return !(std::fabs(to - from) / p < kMaxPitchStations);
}

// The collection of one call.
struct TCollector {
    // St, Kd and, when present, Ix grow together and stay equally long, because MergeStations
    // reads all three with one subscript. The lists belong to the caller and must outlive the
    // collector.
    double Sta1, Sta2;
    std::vector<double>& St;
    TArrayStaTypes& Kd;
    TArrayStaIndex* Ix;

    void Add(double s, TStaType k, int i) {
        // Written as a negation so that a NaN station is dropped too.
        if (!(s >= Sta1 - kTol && s <= Sta2 + kTol))
            return;
        // A station just outside the range but within the tolerance is moved onto the limit, so no
        // stored station lies beyond Sta1 or Sta2.
        s = std::clamp(s, Sta1, Sta2);
        if (St.size() == St.capacity()) {
            St.reserve(St.size() + 1000);
            Kd.reserve(St.size() + 1000);
            if (Ix)
                Ix->reserve(St.size() + 1000);
        }
        St.push_back(s);
        Kd.push_back(TStaTypes{k});
        if (Ix) {
            // One slot per kind: the source row goes into the slot of this kind, and -1 in the
            // others means no row.
            TStaIndex row;
            row.fill(-1);
            row[size_t(k)] = i;
            Ix->push_back(row);
        }
    }
};

} // namespace

// Without Hei rows, station and length are the same number and the cache is not touched.
// Sk20LenToSta mirrors this.
double Sk20StaToLen(TTeskSYU* Syu, TKfkLenAry& Cache, TTeskHEI_BLOCK* Hei, double Sta) {
    if (!HasRows(Hei))
        return Sta;
    double len = Sta;
    KfkLenAtSta(Syu, Cache, Hei, Sta, len);
    return len;
}

double Sk20LenToSta(TTeskSYU* Syu, TKfkLenAry& Cache, TTeskHEI_BLOCK* Hei, double Len) {
    if (!HasRows(Hei))
        return Len;
    double sta = Len;
    KfkStaAtLen(Syu, Cache, Hei, Len, sta);
    return sta;
}

// Sums the jumps of all breaks at or before e and reports where the next one lies. The breaks must
// be in ascending bsta1 order, since the scan stops at the first one beyond e. For a break from
// 100 to 130, e = 50 gives shift 0 and next 100, while e = 100 gives shift 30 and the largest
// double as next.
void Sk20BreakShift(const TTeskSYU& Syu, double e, double& Shift, double& NextBreak) {
    Shift = 0;
    NextBreak = std::numeric_limits<double>::max();
    const int n = Rows(Syu.bnn, Syu.break_);
    for (int j = 0; j < n; ++j) {
        const double b1 = Syu.break_[j].bsta1;
        if (b1 > e) {
            NextBreak = b1;
            return;
        }
        Shift += Syu.break_[j].bsta2 - b1;
    }
}

namespace {

// Lengths along the alignment for stations and back, through one cache.
struct TLengthScale {
    // Syu and Hei are borrowed. The cache must have one entry per element, each starting as not
    // yet filled.
    TTeskSYU* Syu;
    TTeskHEI_BLOCK* Hei;
    TKfkLenAry Cache;

    double Len(double s) { return Sk20StaToLen(Syu, Cache, Hei, s); }
    double Sta(double l) { return Sk20LenToSta(Syu, Cache, Hei, l); }
};

// The station of the plan alignment at a station of the vertical one.
double VerticalSta(TTeskSYU* Syu, TTeskSYU* BaseSyu, double s) {
    double r = s;
    TRailLineDataBase::RestoreBaseSta_Core(false, Syu, BaseSyu, s, r);
    return r;
}

// The vertical alignment's points, shifts, and crest and sag points.
void CollectVertical(TCollector& c, TSk20StaFlgs Flags, const TTeskJSF_BLOCK& Jsf, TTeskSYU* Syu,
                     TTeskSYU* BaseSyu) {
    const int jn = Rows(Jsf.nn, Jsf.Data);
    if (Flags.Has(sfJsf))
        for (int i = 0; i < jn; ++i)
            c.Add(VerticalSta(Syu, BaseSyu, Jsf.Data[i].sta), STA2_JSF, i);
    if (Flags.Has(sfJsfShift))
        for (int i = 0; i < Rows(Jsf.snn, Jsf.SHIFT); ++i)
            c.Add(VerticalSta(Syu, BaseSyu, Jsf.SHIFT[i].sta), STA2_JSF_SHIFT, i);
    if (Flags.Has(sfCrestSag))
        for (int i = 1; i + 1 < jn; ++i) {
            const double sta = Jsf.Data[i].sta, vcl = Jsf.Data[i].vcl;
            if (!(vcl > 0))
                continue;
            // The curve is centred on its point, so it begins and ends half its length to either
            // side.
            c.Add(VerticalSta(Syu, BaseSyu, sta - vcl / 2), STA2_JSF_VCL1, i);
            c.Add(VerticalSta(Syu, BaseSyu, sta + vcl / 2), STA2_JSF_VCL2, i);
            const double g1 = JsfBlockSlope(Jsf, i), g2 = JsfBlockSlope2(Jsf, i);
            double d = 0;
            // A crest or sag exists only where the grade changes sign; d is its offset from the
            // point. A rising first grade makes it a crest (STA2_JSF1), a falling one a sag
            // (STA2_JSF2).
            if (g1 * g2 < 0 && nubJyuKoubaiKensakud(g1, g2, vcl, 0, &d) == 0)
                c.Add(VerticalSta(Syu, BaseSyu, sta + d), g1 > 0 ? STA2_JSF1 : STA2_JSF2, i);
        }
}

// Pitch stations by length, by length restarting at each element, or by
// station across breaks.
void CollectPitches(TCollector& c, TLengthScale& scale, const TTeskSYU& Syu, TSk20PitMode PitMode,
                    double Pitch, double PitStart) {
    const int nn = Syu.nn;
    const TTeskSYU_DATA* data = Syu.data;
    const double p = Pitch;
    if (PitMode == pmLength) {
        double s = PitStart;
        // Moves the start forward by whole pitches so the stations stay in step with PitStart.
        // With PitStart 0, Sta1 50 and pitch 20, it goes up by 3 pitches to 60.
        if (std::isfinite(s) && s < c.Sta1 && !TooManyPitches(s, c.Sta1, p))
            s += std::ceil((c.Sta1 - s) / p) * p;
        // Steps are equal in length, not in station, so both limits are converted to lengths and
        // each step is converted back.
        const double L0 = scale.Len(s), Lend = scale.Len(c.Sta2);
        if (std::isfinite(L0) && !TooManyPitches(L0, Lend, p))
            for (double L = L0; L <= Lend + kTol; L += p)
                c.Add(scale.Sta(L), STA2_PIT, -1);
    } else if (PitMode == pmLengthEx) {
        if (!TooManyPitches(c.Sta1, c.Sta2, p))
            for (int k = 0; k < nn - 1;) {
                double g = data[k].sta;
                int k2 = k + 1;
                // Rows of kind 0x3000 do not restart the pitch; the run goes on to the next row of
                // another kind, or to the last row.
                while (k2 < nn - 1 && data[k2].curve == 0x3000)
                    ++k2;
                const double m = data[k2].sta;
                // Rows are taken to be in ascending order, so nothing after this one can lie in
                // the range.
                if (g > c.Sta2)
                    break;
                // Steps start at the element's own start, even when that lies before Sta1; Add
                // drops the ones outside the range.
                if (m >= c.Sta1 && !TooManyPitches(g, m, p))
                    for (; g <= m; g += p)
                        c.Add(scale.Sta(g), STA2_PIT, -1);
                k = k2;
            }
    } else if (!TooManyPitches(c.Sta1, c.Sta2, p)) {
        // Each pass covers the stretch up to the next break. Sk20BreakShift returns a next that is
        // greater than e, so the loop moves on, and after the last break the largest double ends
        // it.
        for (double e = c.Sta1; e <= c.Sta2 + kTol;) {
            double shift = 0, next = 0;
            Sk20BreakShift(Syu, e, shift, next);
            // Rounds in shifted stations and then takes the shift off again. With e = 100, shift
            // 30 and pitch 20, 130 rounds up to 140 and m starts at 110. A station exactly on the
            // next break is left to the next pass, which uses the new shift.
            for (double m = std::ceil((e + shift) / p) * p - shift; m < next && m <= c.Sta2 + kTol; m += p)
                c.Add(scale.Sta(m), STA2_PIT, -1);
            e = next;
        }
    }
}

// The spiral points of the curved IP groups.
void CollectSpiralPoints(TCollector& c, TTeskSYU* Syu) {
    const int nn = Syu->nn;
    const TTeskSYU_DATA* data = Syu->data;
    // ipl writes into this local buffer, so it has to be sized before the call and stay alive
    // while the rows are read.
    std::vector<TTeskIPL2_DATA> rows(size_t(nn) + 10);
    TTeskIPL2 ipl{};
    ipl.DATA = rows.data();
    if (orvSyuToIPL2(Syu, &ipl) == 0) {
        // The returned count is held to the buffer size before it is used as a loop limit.
        const int ipn = std::clamp<int>(ipl.ipnn, 0, int(rows.size()));
        for (int p = 0; p < ipn; ++p) {
            const TTeskIPL2_DATA& d = rows[size_t(p)];
            bool curved = false;
            // A group is curved as soon as one of its elements has a start radius or a parameter;
            // groups made only of straights give no point.
            for (int e = std::max<int>(d.sno, 0); e < std::min<int>(d.eno, nn) && !curved; ++e)
                curved = data[e].sr != 0 || data[e].para != 0;
            if (!curved)
                continue;
            // Such a group has two points, and both carry the same group index.
            if (d.fl_2PI != 0) {
                c.Add(d.spsta2[0], STA2_SP, p);
                c.Add(d.spsta2[1], STA2_SP, p);
            } else {
                c.Add(d.spsta, STA2_SP, p);
            }
        }
    }
}

// The collected stations sorted and merged into the caller's lists.
void MergeStations(const std::vector<double>& st, const TArrayStaTypes& kd, const TArrayStaIndex* ix,
                   std::vector<double>& Stations, TArrayStaTypes& Kinds, TArrayStaIndex* Indexes) {
    // Sort by station; equal stations keep their collection order.
    const size_t n = st.size();
    // Sorts subscripts rather than stations, so that the kinds and index rows can follow without
    // being moved.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return st[a] < st[b]; });

    // Merge: a run of close stations collapses into its first entry. A kind
    // the survivor lacks takes the merged entry's index, and so does a slot
    // the survivor holds negative.
    std::vector<double> outSt;
    TArrayStaTypes outKd;
    TArrayStaIndex outIx;
    outSt.reserve(n);
    outKd.reserve(n);
    if (ix)
        outIx.reserve(n);
    for (size_t r = 0; r < n; ++r) {
        const size_t o = order[r];
        // Compares with the surviving entry, not with the previous input, so a chain of small
        // steps does not collapse as a whole unless the survivor itself is moved.
        if (!outSt.empty() && std::fabs(outSt.back() - st[o]) < kTol) {
            const TStaTypes had = outKd.back();
            // An STA2_SYU entry imposes its exact station and its index on the survivor, even if a
            // nearby station of another kind sorted first.
            if (kd[o].Has(STA2_SYU)) {
                outSt.back() = st[o];
                if (Indexes)
                    outIx.back()[STA2_SYU] = (*ix)[o][STA2_SYU];
            }
            if (Indexes)
                for (int k = 0; k < kStaTypeCount; ++k) {
                    const auto kind = TStaType(k);
                    // A slot already holding a row number for its kind is kept, so the first entry
                    // in sorted order wins.
                    if (kd[o].Has(kind) && (!had.Has(kind) || outIx.back()[size_t(k)] < 0))
                        outIx.back()[size_t(k)] = (*ix)[o][size_t(k)];
                }
            outKd.back() |= kd[o];
            continue;
        }
        outSt.push_back(st[o]);
        outKd.push_back(kd[o]);
        if (Indexes)
            outIx.push_back((*ix)[o]);
    }
    // The caller's lists are replaced only here, once the merge is complete.
    Stations = std::move(outSt);
    Kinds = std::move(outKd);
    if (Indexes)
        *Indexes = std::move(outIx);
}

int MakeStaArray(TTeskSYU* Syu, TTeskSYU* BaseSyu, TTeskHEI_BLOCK* Hei, TTeskJSF_BLOCK* Jsf,
                 TTeskOFK_BLOCK* Ofk, TTeskNN* Nin, TSk20StaFlgs Flags, TSk20PitMode PitMode, double Pitch,
                 double Sta1, double Sta2, double PitStart, std::vector<double>& Stations,
                 TArrayStaTypes& Kinds, TArrayStaIndex* Indexes) {
    // Unusable input returns 0 before the output lists are touched, so the caller's earlier
    // contents remain.
    if (!Syu || !Syu->data || Syu->nn < 2 || Sta1 == Sta2)
        return 0;
    if (Sta1 > Sta2)
        std::swap(Sta1, Sta2);
    const double ssta = Syu->ssta, esta = Syu->esta;
    // The range is cut to the alignment and then, if there are Hei rows, to the span from the
    // first row's lsta1 to the last row's lsta2.
    Sta1 = std::max(Sta1, ssta);
    Sta2 = std::min(Sta2, esta);
    if (HasRows(Hei)) {
        Sta1 = std::max(Sta1, double(Hei->DATA[0].lsta1));
        Sta2 = std::min(Sta2, double(Hei->DATA[Hei->NN - 1].lsta2));
    }
    const int nn = Syu->nn;
    const TTeskSYU_DATA* data = Syu->data;

    std::vector<double> st;
    TArrayStaTypes kd;
    TArrayStaIndex ix;
    st.reserve(2000);
    kd.reserve(2000);
    if (Indexes)
        ix.reserve(2000);
    // Index rows are collected only if the caller asked for them; a null Ix makes Add skip that
    // work.
    TCollector c{Sta1, Sta2, st, kd, Indexes ? &ix : nullptr};
    TLengthScale scale{Syu, Hei, TKfkLenAry(size_t(nn), TKfkLen{false, 0.0})};

    if (Flags.Has(sfSyu))
        for (int i = 0; i < nn; ++i)
            c.Add(scale.Len(data[i].sta), data[i].curve == 0x3000 ? STA2_TURN : STA2_SYU, i);
    if (Flags.Has(sfBrake))
        for (int j = 0; j < Rows(Syu->bnn, Syu->break_); ++j)
            c.Add(scale.Sta(Syu->break_[j].bsta1), STA2_BREAK, j);
    if (Jsf)
        CollectVertical(c, Flags, *Jsf, Syu, BaseSyu);
    if (Flags.Has(sfOfk) && Ofk)
        for (int i = 0; i < Rows(Ofk->nn, Ofk->AREA); ++i) {
            // The area's own station carries the area index, while its inner stations carry -1.
            // When two of them merge, the negative slot takes the area index, so the link to the
            // area is kept.
            const TTeskOFK_AREA& a = Ofk->AREA[i];
            c.Add(a.sta, STA2_OFK_FK, i);
            for (int r = 0; r < Rows(a.FK.nn, a.FK.sta); ++r)
                c.Add(a.FK.sta[r], STA2_OFK_FK, -1);
            for (int r = 0; r < Rows(a.SLP.nn, a.SLP.sta); ++r)
                c.Add(a.SLP.sta[r], STA2_OFK_SLP, -1);
        }
    if (Flags.Has(sfNin) && Nin)
        for (int i = 0; i < Rows(Nin->nn, Nin->data); ++i)
            c.Add(Nin->data[i].sta, STA2_NIN, i);
    // A pitch of 0, as passed by MakeList, switches this step off even with sfPit set.
    if (Flags.Has(sfPit) && Pitch > 0 && std::isfinite(Pitch))
        CollectPitches(c, scale, *Syu, PitMode, Pitch, PitStart);
    // Adds both ends of the trimmed range, not the values passed in.
    if (Flags.Has(sfHoka)) {
        c.Add(Sta1, STA2_HOKA, -1);
        c.Add(Sta2, STA2_HOKA, -1);
    }
    if (Flags.Has(sfSP))
        CollectSpiralPoints(c, Syu);
    // Adds the middle of each curve 2 element; elements of 1e-6 or shorter are ignored.
    if (Flags.Has(sfSPEN))
        for (int i = 0; i + 1 < nn; ++i)
            if (data[i].curve == 2 && data[i].len > 1e-6)
                c.Add(data[i].sta + data[i].len / 2, STA2_SPEN, i);
    if (Flags.Has(sfRp))
        for (int i = 0; i + 1 < nn; ++i)
            if (data[i].sr * data[i].er < 0) {
                double d = 0;
                if (nubTetuK0d(data[i].curve, data[i].sr, data[i].para, data[i].er, 0, &d) == 0)
                    c.Add(data[i].sta + d, STA2_RP, i);
            }

    MergeStations(st, kd, Indexes ? &ix : nullptr, Stations, Kinds, Indexes);
    return int(Stations.size());
}

} // namespace

int Sk20MakeStaArray(TTeskSYU* Syu, TTeskSYU* BaseSyu, TTeskHEI_BLOCK* Hei, TTeskJSF_BLOCK* Jsf,
                     TTeskOFK_BLOCK* Ofk, TTeskNN* Nin, TSk20StaFlgs Flags, TSk20PitMode PitMode,
                     double Pitch, double Sta1, double Sta2, double PitStart, std::vector<double>& Stations,
                     TArrayStaTypes& Kinds, TArrayStaIndex& Indexes) {
    return MakeStaArray(Syu, BaseSyu, Hei, Jsf, Ofk, Nin, Flags, PitMode, Pitch, Sta1, Sta2, PitStart,
                        Stations, Kinds, &Indexes);
}

int Sk20MakeStaArray(TTeskSYU* Syu, TTeskHEI_BLOCK* Hei, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk,
                     TTeskNN* Nin, TSk20StaFlgs Flags, TSk20PitMode PitMode, double Pitch, double Sta1,
                     double Sta2, double PitStart, std::vector<double>& Stations, TArrayStaTypes& Kinds,
                     TArrayStaIndex& Indexes) {
    // With no BaseSyu, a null is handed on to the vertical station conversion.
    return MakeStaArray(Syu, nullptr, Hei, Jsf, Ofk, Nin, Flags, PitMode, Pitch, Sta1, Sta2, PitStart,
                        Stations, Kinds, &Indexes);
}

int Sk20MakeStaArray(TTeskSYU* Syu, TTeskHEI_BLOCK* Hei, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk,
                     TTeskNN* Nin, TSk20StaFlgs Flags, TSk20PitMode PitMode, double Pitch, double Sta1,
                     double Sta2, std::vector<double>& Stations, TArrayStaTypes& Kinds,
                     TArrayStaIndex& Indexes) {
    // There is no PitStart parameter here, so Sta1 as passed serves as the pitch origin.
    return MakeStaArray(Syu, nullptr, Hei, Jsf, Ofk, Nin, Flags, PitMode, Pitch, Sta1, Sta2, Sta1, Stations,
                        Kinds, &Indexes);
}

int Sk20MakeStaArrayKinds(TTeskSYU* Syu, TTeskHEI_BLOCK* Hei, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk,
                          TTeskNN* Nin, TSk20StaFlgs Flags, TSk20PitMode PitMode, double Pitch, double Sta1,
                          double Sta2, std::vector<double>& Stations, TArrayStaTypes& Kinds) {
    return MakeStaArray(Syu, nullptr, Hei, Jsf, Ofk, Nin, Flags, PitMode, Pitch, Sta1, Sta2, Sta1, Stations,
                        Kinds, nullptr);
}

// ---------------------------------------------------------------------------
// TSk20SyuPit_Rec

void TSk20SyuPit_Rec::Init(double ALPit) {
    // Zero, negative and NaN pitches fall back to 20. Resetting Count empties the radius table.
    LPit = ALPit > 0 ? ALPit : 20;
    Count = 0;
}

void TSk20SyuPit_Rec::Init2(const std::vector<double>& ARLen, const std::vector<double>& ARPit) {
    // An empty ARLen passes 0, which Init turns into 20. The table pairs start at index 1 and end
    // with the shorter list.
    Init(ARLen.empty() ? 0 : ARLen[0]);
    for (size_t i = 1; i < ARPit.size() && i < ARLen.size(); ++i)
        Add(ARLen[i], ARPit[i]);
}

// Refuses a pitch that is not positive or a full table and leaves the record unchanged. Rows stay
// in the order added, so the caller must add them with rising RLen for GetPit to work as a
// threshold table.
bool TSk20SyuPit_Rec::Add(double ARLen, double ARPit) {
    if (!(ARPit > 0) || Count < 0 || Count >= kCapacity)
        return false;
    RLen[Count] = ARLen;
    RPit[Count] = ARPit;
    ++Count;
    return true;
}

// Looks up the tighter of the two end radii, ignoring sign and treating 0 as a straight end. With
// rows (100, 5) and (500, 10) and a default of 20, radius 80 gives 5, radius 300 gives 10 and
// radius 800 gives 20.
double TSk20SyuPit_Rec::GetPit(const TTeskSYU_DATA& Elem) const {
    if (Elem.curve == 1)
        return LPit;
    const double a = std::fabs(double(Elem.sr)), b = std::fabs(double(Elem.er));
    const double r = a == 0 ? b : (b == 0 ? a : std::min(a, b));
    const int n = std::clamp<int>(Count, 0, kCapacity);
    for (int i = 0; i < n; ++i)
        if (RLen[i] >= r)
            return RPit[i];
    return LPit;
}

// ---------------------------------------------------------------------------
// TCSk20SyuRound

TCSk20SyuRound::TCSk20SyuRound(TStaList& AStaList) : FIsCustomSta(false), FStaList(&AStaList) {
    FSyuPit.Init(20);
}

TCSk20SyuRound::TCSk20SyuRound(TCustomStaList& AStaList) : FIsCustomSta(true), FCustomList(&AStaList) {
    FSyuPit.Init(20);
}

int TCSk20SyuRound::StaListAdd(double ASta) {
    return FIsCustomSta ? FCustomList->Add(ASta, 0, {}) : FStaList->Add(ASta, 0, {}, 0);
}

void TCSk20SyuRound::StaListInsert(int Idx, double ASta, TStaKinds AKinds) {
    if (FIsCustomSta)
        FCustomList->Insert(Idx, ASta, 0, AKinds);
    else
        FStaList->Insert(Idx, ASta, 0, AKinds);
}

void TCSk20SyuRound::StaListItemsKinds(int idx, TStaKinds AKinds) {
    if (FIsCustomSta) {
        FCustomList->SetKinds(idx, AKinds);
    } else {
        // Kinds are read, combined and written back, so an entry reached by several passes keeps
        // the bits it already had.
        TStaKinds k = FStaList->Kinds(idx);
        k |= AKinds;
        FStaList->SetKinds(idx, k);
    }
}

int TCSk20SyuRound::StaListBinarySearch(double ASta) const {
    return FIsCustomSta ? FCustomList->BinarySearch(ASta) : FStaList->BinarySearch(ASta);
}

int TCSk20SyuRound::StaListIndexOfSortPos(double ASta, bool bInsFornt) const {
    return FIsCustomSta ? FCustomList->IndexOfSortPos(ASta, bInsFornt)
                        : FStaList->IndexOfSortPos(ASta, bInsFornt);
}

int TCSk20SyuRound::StaListCount() const {
    return FIsCustomSta ? FCustomList->Count() : FStaList->Count();
}

void TCSk20SyuRound::StaListClear() {
    if (FIsCustomSta)
        FCustomList->Clear();
    else
        FStaList->Clear();
}

void TCSk20SyuRound::SetListRange(double s, double e) {
    if (FIsCustomSta) {
        FCustomList->SetStSta(s);
        FCustomList->SetEdSta(e);
    } else {
        FStaList->SetStSta(s);
        FStaList->SetEdSta(e);
    }
}

namespace {

// Whether the list takes station s (what its Add and Insert check first).
template <class List> bool ListAccepts(const List& l, double s) {
    // Equal limits mean that no range is set and every station is accepted.
    return l.StSta() == l.EdSta() || l.IsInRange(l.StSta(), l.EdSta(), s);
}

} // namespace

// Steps from a by p and marks each station with kind bit k, until past b (inclusive, with
// tolerance) or at c (exclusive). RunByRound passes the next break as c, so a station on the break
// is left to the following stretch.
void TCSk20SyuRound::InsertRun(TKfkLenAry& Cache, double a, double p, int k, double b, double c) {
    if (!(p > 0) || TooManyPitches(a, std::min(b, c), p))
        return;
    const TStaKinds kind{k};
    while (a < c && a < b + kTol) {
        const double s = Sk20LenToSta(FSyu, Cache, FHei, a);
        // The step must come before the range check, because the continue below would otherwise
        // repeat the same station forever.
        a += p;
        // A station outside the list's range matches no entry (every entry
        // was taken by the same check) and would be refused: a run over a
        // whole element then costs no search for the stations beyond it.
        if (FIsCustomSta ? !ListAccepts(*FCustomList, s) : !ListAccepts(*FStaList, s))
            continue;
        // A negative result is the complement of the insert position, so ~idx keeps the list
        // sorted. A station already present only gains the kind bit.
        const int idx = StaListBinarySearch(s);
        if (idx >= 0)
            StaListItemsKinds(idx, kind);
        else
            StaListInsert(~idx, s, kind);
    }
}

void TCSk20SyuRound::RunByLength(TKfkLenAry& Cache, double a, double b, double c, double p, int k) {
    if (!(p > 0) || !std::isfinite(a))
        return;
    // Brings the start up to the lower limit b by whole pitches, keeping the phase of a. With a =
    // 30, b = 100 and p = 20 it adds 4 pitches and starts at 110.
    if (a < b && !TooManyPitches(a, b, p))
        a += std::ceil((b - a) / p) * p;
    InsertRun(Cache, a, p, k, c, c + kTol);
}

// Covers a to b in stretches between breaks, taking round stations in each with that stretch's
// shift. This is the same rule as the break-aware mode of CollectPitches, but the stations go
// straight into the list.
void TCSk20SyuRound::RunByRound(TKfkLenAry& Cache, double a, double b, double p, int k) {
    if (!(p > 0))
        return;
    while (a <= b + kTol) {
        double shift = 0, next = 0;
        Sk20BreakShift(*FSyu, a, shift, next);
        InsertRun(Cache, std::ceil((a + shift) / p) * p - shift, p, k, b, next);
        a = next;
    }
}

namespace {

// The list's kind bits of the builder's kinds.
TStaKinds ListKinds(TStaTypes t) {
    // Kinds without a line below, such as STA2_TURN or STA2_BREAK, add no bit, so a station of
    // only such a kind enters the list unmarked.
    TStaKinds k;
    auto on = [&](TStaType s, std::initializer_list<int> bits) {
        if (t.Has(s))
            k |= TStaKinds(bits);
    };
    on(STA2_HOKA, {0});
    on(STA2_SYU, {1});
    on(STA2_PIT, {2});
    on(STA2_OFK_AREA, {5});
    on(STA2_OFK_FK, {6});
    on(STA2_OFK_SLP, {6});
    on(STA2_JSF, {7});
    on(STA2_JSF_VCL1, {8});
    on(STA2_JSF_VCL2, {8});
    on(STA2_JSF1, {7, 8});
    on(STA2_JSF2, {7, 8});
    on(STA2_NIN, {22});
    on(STA2_SP, {23});
    on(STA2_JSF_SHIFT, {26});
    return k;
}

} // namespace

void TCSk20SyuRound::MakeList(double ASta1, double ASta2) {
    // Clearing comes first, so input rejected below leaves an empty list rather than an old one.
    StaListClear();
    if (!FSyu || !FSyu->data || FSyu->nn <= 1 || ASta1 == ASta2)
        return;
    if (ASta1 > ASta2)
        std::swap(ASta1, ASta2);
    const double ssta = FSyu->ssta, esta = FSyu->esta;
    // This test has to precede the clamps, which would otherwise squeeze a range wholly off the
    // alignment onto one of its ends.
    if (ASta2 < ssta || ASta1 > esta)
        return;
    ASta1 = std::clamp(ASta1, ssta, esta);
    ASta2 = std::clamp(ASta2, ssta, esta);
    // The range must be set before anything is added, because the list checks each station against
    // it.
    SetListRange(ASta1, ASta2);

    std::vector<double> st;
    TArrayStaTypes kd;
    // Pitch 0 keeps the builder from making pitch stations; they are added further down with a
    // pitch for each element.
    Sk20MakeStaArrayKinds(FSyu, FHei, FJsf, FOfkB, FNin, FStaFlgs, FPitMode, 0, ASta1, ASta2, st, kd);
    for (size_t i = 0; i < st.size(); ++i) {
        const int idx = StaListAdd(st[i]);
        // A negative result means the list did not take the station, so there is no entry to mark.
        if (idx >= 0)
            StaListItemsKinds(idx, ListKinds(kd[i]));
    }
    const int nn = FSyu->nn;
    const TTeskSYU_DATA* data = FSyu->data;
    TKfkLenAry cache(size_t(nn), TKfkLen{false, 0.0});

    if (FJsf && FStaFlgs.Has(sfJsf)) {
        const int jn = Rows(FJsf->nn, FJsf->Data);
        if (FStaFlgs.Has(sfJsfPit))
            for (int i = 1; i + 1 < jn; ++i) {
                const double sta = FJsf->Data[i].sta, vcl = FJsf->Data[i].vcl;
                // Adds round stations inside each vertical curve. They use the first pitch of the
                // record, since plan radii have no bearing here.
                if (vcl != 0)
                    RunByRound(cache, sta - vcl / 2, sta + vcl / 2, FSyuPit.FirstPit(), 28);
            }
        // With sfCrestSag set, the builder has already supplied the curve ends with bit 8;
        // otherwise they are added here.
        if (!FStaFlgs.Has(sfCrestSag))
            for (int i = 1; i + 1 < jn; ++i) {
                const double sta = FJsf->Data[i].sta, vcl = FJsf->Data[i].vcl;
                if (!(vcl > 0))
                    continue;
                for (double s : {sta - vcl / 2, sta + vcl / 2}) {
                    const int idx = StaListBinarySearch(s);
                    if (idx >= 0)
                        StaListItemsKinds(idx, TStaKinds{8});
                    else
                        StaListInsert(~idx, s, TStaKinds{8});
                }
            }
    }
    if (FbSyuOre && FStaFlgs.Has(sfSyu))
        for (int i = 0; i + 1 < nn; ++i) {
            const TTeskSYU_DATA &a = data[i], &b = data[i + 1];
            // Only a joint between two straights counts as a kink: every radius and parameter on
            // both sides must be 0.
            if (a.sr != 0 || a.para != 0 || a.er != 0 || b.sr != 0 || b.para != 0 || b.er != 0)
                continue;
            const double kink = b.sta;
            const int m = StaListIndexOfSortPos(kink, false);
            // A kink beyond the last entry has its twin appended.
            if (m >= 0)
                StaListInsert(std::min(m + 1, StaListCount()), kink + 1e-6, TStaKinds{0});
        }
    if (FStaFlgs.Has(sfPit)) {
        TKfkLenAry walk(size_t(nn), TKfkLen{false, 0.0});
        bool reached = false;
        for (int i = 0; i < nn; ++i) {
            const double len = std::fabs(double(data[i].len));
            // Skips rows of practically no length, and NaN lengths as well.
            if (!(len >= 1e-8))
                continue;
            const double s = data[i].sta, e = s + len;
            // In pmLength every element counts from the start of the range, so the phase carries
            // across elements; in the other modes it restarts at each element.
            const double start = FPitMode == pmLength ? ASta1 : s;
            const double p = FSyuPit.GetPit(data[i]);
            const bool round = FPitMode == pmRound;
            const auto in = [&](double v) { return v >= s - kTol && v <= e + kTol; };
            // Pitches begin at the element that contains ASta1. If ASta2 lies in it too, the run
            // still goes to the element's end, and InsertRun passes over the stations beyond the
            // list range.
            if (in(ASta1)) {
                if (round)
                    RunByRound(walk, start, e, p, 2);
                else
                    RunByLength(walk, start, ASta1, e, p, 2);
                reached = true;
            } else if (in(ASta2)) {
                if (round)
                    RunByRound(walk, start, ASta2, p, 2);
                else
                    RunByLength(walk, start, s, ASta2, p, 2);
                // Later elements lie past the end of the range, so the walk can stop.
                break;
            } else if (reached) {
                if (round)
                    RunByRound(walk, start, e, p, 2);
                else
                    RunByLength(walk, start, s, e, p, 2);
            }
        }
    }
}

} // namespace kel
