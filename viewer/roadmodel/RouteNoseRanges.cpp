/*
 * Keeps a route's stations cut into ordered pieces, each marked with the ramps that join on its
 * left and right, and fills the station record of a single nose. AddNoseRange finds the pieces a
 * new range touches with FirstWhere, moves them out with TakeRun, splits and marks them as a local
 * run, and hands the run to Replace, which rebuilds the affected chunks and their index. The
 * searches rely on the items staying in station order and on no chunk being empty.
 */
#include "viewer/roadmodel/RouteNoseRanges.h"

#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"

#include "platform/sys/KelError.h"

#include <algorithm>

namespace kel {

namespace {

constexpr double kHalfTol = 0.5e-6;

bool Less(double a, double b) {
    return a < b - kHalfTol;
}
bool Greater(double a, double b) {
    return a > b + kHalfTol;
}
// Values up to 0.5e-6 apart count as equal: 100.0000003 is the same as 100, while 100.000001 is
// not.
bool Same(double a, double b) {
    return !Less(a, b) && !Greater(a, b);
}
// The ends themselves count as inside: with s = 50 and e = 100, x = 100 is in.
bool Inside(double x, double s, double e) {
    return x > s - kHalfTol && x < e + kHalfTol;
}

[[noreturn]] void IndexError(std::int64_t i) {
    throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(i) + ")");
}

void CheckSide(int lr) {
    if (lr < 0 || lr > 1)
        IndexError(lr);
}

bool AddsSide(const TNoseStaRangeItem& I, const TNoseStaRangeItem& N) {
    return (N.IsLeft() && !I.IsLeft()) || (N.IsRight() && !I.IsRight());
}

// Where two merged ranges claim the same side of a piece, the one merged first wins.
void GiveSides(TNoseStaRangeItem& I, const TNoseStaRangeItem& N) {
    if (N.IsLeft() && !I.IsLeft()) {
        I.SetIsLeft(true);
        I.FFB[0] = N.FFB[0];
        I.FRouteData[0] = N.FRouteData[0];
    }
    if (N.IsRight() && !I.IsRight()) {
        I.SetIsRight(true);
        I.FFB[1] = N.FFB[1];
        I.FRouteData[1] = N.FRouteData[1];
    }
}

// The copy keeps x's sides and indexes and points to the same ramp routes; only its stations
// differ.
std::unique_ptr<TNoseStaRangeItem> CopyWith(const TNoseStaRangeItem& x, double s, double e) {
    auto c = x.Clone();
    c->Setssta(s);
    c->Setesta(e);
    return c;
}

} // namespace

void SetNoseStaRange(TNoseStaRange& r, const TNOSE_OUT& o, const TNoseHeiData& h) {
    if (h.Mode <= 0)
        return;
    // Copies: the records are packed.
    const double bc = o.dBpStaC, nc = o.dNpStaC, br = o.dBpStaR, nr = o.dNpStaR, tep = h.TEP;
    // The raw points are kept unordered and stay as they are in height mode 2. With main-line
    // points at 120 and 100 and a taper end at 80, the ordered range is 100 to 120, or 80 to 100
    // in mode 2.
    r.BpStaC = bc;
    r.NpStaC = nc;
    r.BpStaR = br;
    r.NpStaR = nr;
    r.stCL = std::min(bc, nc);
    r.edCL = std::max(bc, nc);
    r.stRmp = std::min(br, nr);
    r.edRmp = std::max(br, nr);
    if (h.Mode == 2) {
        r.stCL = std::min(nc, tep);
        r.edCL = std::max(nc, tep);
    }
}

// ---- item

void TNoseStaRangeItem::Assign(const TStaRangeItem& Source) {
    TStaRangeItem::Assign(Source);
    // A source that is only a TStaRangeItem sets the base part and leaves the sides, indexes and
    // ramps here untouched.
    if (const auto* s = dynamic_cast<const TNoseStaRangeItem*>(&Source)) {
        FMode = s->FMode;
        FFB[0] = s->FFB[0], FFB[1] = s->FFB[1];
        FRouteData[0] = s->FRouteData[0], FRouteData[1] = s->FRouteData[1];
    }
}

std::unique_ptr<TNoseStaRangeItem> TNoseStaRangeItem::Clone() const {
    auto c = std::make_unique<TNoseStaRangeItem>();
    c->Assign(*this);
    return c;
}

std::int32_t TNoseStaRangeItem::GetFB(int lr) const {
    CheckSide(lr);
    return FFB[lr];
}
void TNoseStaRangeItem::SetFB(int lr, std::int32_t v) {
    CheckSide(lr);
    FFB[lr] = v;
}
TRDRouteData* TNoseStaRangeItem::GetRamp(int lr) const {
    CheckSide(lr);
    return FRouteData[lr];
}
void TNoseStaRangeItem::SetRamp(int lr, TRDRouteData* r) {
    CheckSide(lr);
    FRouteData[lr] = r;
}

// ---- list storage

void TNoseStaRangeList::Reindex() {
    FStart.resize(FChunks.size());
    std::int32_t n = 0;
    for (std::size_t b = 0; b < FChunks.size(); ++b) {
        FStart[b] = n;
        n += static_cast<std::int32_t>(FChunks[b].size());
    }
    FCount = n;
}

// Needs p from 0 to FCount. With chunks of 256 and 44 items, p = 256 gives chunk 1, offset 0, and
// p = 300 gives chunk 1, offset 44, one past its end, which Replace uses for appending.
void TNoseStaRangeList::Locate(std::int32_t p, std::size_t& b, std::size_t& o) const {
    if (FChunks.empty()) {
        b = o = 0;
        return;
    }
    // The last chunk starting at or before p.
    b = static_cast<std::size_t>(std::upper_bound(FStart.begin(), FStart.end(), p) - FStart.begin()) - 1;
    o = static_cast<std::size_t>(p - FStart[b]);
}

TNoseStaRangeItem& TNoseStaRangeList::GetItems(std::int32_t nIdx) {
    if (nIdx < 0 || nIdx >= FCount)
        IndexError(nIdx);
    std::size_t b, o;
    Locate(nIdx, b, o);
    return *FChunks[b][o];
}

const TNoseStaRangeItem& TNoseStaRangeList::GetItems(std::int32_t nIdx) const {
    return const_cast<TNoseStaRangeList*>(this)->GetItems(nIdx);
}

void TNoseStaRangeList::Clear() {
    FChunks.clear();
    Reindex();
}

void TNoseStaRangeList::Assign(const TNoseStaRangeList& Source) {
    if (&Source == this)
        return;
    // The clones are built aside and swapped in last, so an exception while copying leaves this
    // list as it was.
    std::vector<TItems> c;
    c.reserve(Source.FChunks.size());
    for (const TItems& s : Source.FChunks) {
        TItems d;
        d.reserve(s.size());
        for (const auto& x : s)
            d.push_back(x->Clone());
        c.push_back(std::move(d));
    }
    FChunks.swap(c);
    Reindex();
}

void TNoseStaRangeList::Append(const TNoseStaRangeItem& N) {
    TItems one;
    one.push_back(N.Clone());
    Replace(FCount, FCount, std::move(one));
}

// The slots left behind hold null pointers, so no item may be read between this call and the
// Replace over the same range.
void TNoseStaRangeList::TakeRun(std::int32_t p, std::int32_t q, TItems& Out) {
    std::size_t b, o;
    Locate(p, b, o);
    for (std::int32_t i = p; i < q; ++i) {
        while (o >= FChunks[b].size())
            ++b, o = 0;
        Out.push_back(std::move(FChunks[b][o++]));
    }
}

// Two binary searches, which work only because both station ends rise along the list. Reading
// back() needs every chunk to hold an item.
template <class Pred> std::int32_t TNoseStaRangeList::FirstWhere(Pred p) const {
    // The first chunk whose last item satisfies it, then inside that chunk.
    const auto c = std::partition_point(FChunks.begin(), FChunks.end(),
                                        [&](const TItems& ch) { return !p(*ch.back()); });
    if (c == FChunks.end())
        return FCount;
    const auto it = std::partition_point(c->begin(), c->end(), [&](const auto& x) { return !p(*x); });
    const std::size_t b = static_cast<std::size_t>(c - FChunks.begin());
    return FStart[b] + static_cast<std::int32_t>(it - c->begin());
}

// Only the chunks from the one holding p to the one holding q are rebuilt. With p equal to q
// nothing is dropped and Items are inserted before p.
void TNoseStaRangeList::Replace(std::int32_t p, std::int32_t q, TItems Items) {
    if (FChunks.empty()) {
        FChunks.emplace_back();
        FStart.assign(1, 0);
    }
    std::size_t b1, o1, b2, o2;
    Locate(p, b1, o1);
    Locate(q, b2, o2);
    TItems merged;
    merged.reserve(o1 + Items.size() + (FChunks[b2].size() - o2));
    for (std::size_t i = 0; i < o1; ++i)
        merged.push_back(std::move(FChunks[b1][i]));
    for (auto& x : Items)
        merged.push_back(std::move(x));
    for (std::size_t i = o2; i < FChunks[b2].size(); ++i)
        merged.push_back(std::move(FChunks[b2][i]));
    FChunks.erase(FChunks.begin() + static_cast<std::ptrdiff_t>(b1),
                  FChunks.begin() + static_cast<std::ptrdiff_t>(b2) + 1);
    std::vector<TItems> parts;
    // Cuts the merged items into chunks of at most 256, so 257 items become 256 and 1. No items
    // give no parts, which keeps empty chunks out of the list.
    for (std::size_t i = 0; i < merged.size(); i += kChunk) {
        const std::size_t e = std::min(merged.size(), i + kChunk);
        parts.emplace_back(std::make_move_iterator(merged.begin() + static_cast<std::ptrdiff_t>(i)),
                           std::make_move_iterator(merged.begin() + static_cast<std::ptrdiff_t>(e)));
    }
    FChunks.insert(FChunks.begin() + static_cast<std::ptrdiff_t>(b1), std::make_move_iterator(parts.begin()),
                   std::make_move_iterator(parts.end()));
    Reindex();
}

// ---- merge

void TNoseStaRangeList::AddNoseRange(const TNoseStaRangeItem& N) {
    const double ns = N.ssta(), ne = N.esta();
    // Crossing items: the end does not compare less than ns and the start
    // does not compare greater than ne (touching counts).
    const std::int32_t first = FirstWhere([&](const TNoseStaRangeItem& x) { return !Less(x.esta(), ns); });
    const std::int32_t past = FirstWhere([&](const TNoseStaRangeItem& x) { return Greater(x.ssta(), ne); });
    if (first >= past) {
        // In a gap, before the first item starting after ne (or at an end).
        TItems one;
        one.push_back(N.Clone());
        Replace(past, past, std::move(one));
        return;
    }
    // The crossed items, worked on as a local run and put back in one go.
    TItems L;
    L.reserve(static_cast<std::size_t>(past - first) * 2 + 4);
    TakeRun(first, past, L);
    // The stretch of N past the last crossed piece is added before the loop, which starts below it
    // and so does not visit it.
    if (Greater(ne, L.back()->esta()))
        L.push_back(CopyWith(N, L.back()->esta(), ne));
    // Runs from the back so that insertions after k do not shift the pieces still to be visited.
    // The references stay valid through insertions because the vector holds pointers to the items.
    for (std::ptrdiff_t k = past - first - 1; k >= 0; --k) {
        TNoseStaRangeItem& I = *L[static_cast<std::size_t>(k)];
        const auto at = L.begin() + k;
        const bool startIn = Inside(I.ssta(), ns, ne), endIn = Inside(I.esta(), ns, ne);
        if (startIn && endIn) {
            GiveSides(I, N);
        } else if (!startIn && !endIn) {
            // N lies within one piece, which becomes three: 0 to 100 with N from 40 to 60 gives 0
            // to 40, 40 to 60 and 60 to 100. The middle one gains N's sides.
            if (Inside(ns, I.ssta(), I.esta()) && Inside(ne, I.ssta(), I.esta())) {
                auto tail = CopyWith(I, ne, I.esta());
                auto mid = CopyWith(I, ns, ne);
                GiveSides(*mid, N);
                I.Setesta(ns);
                L.insert(at + 1, std::move(tail));
                // The position is computed afresh because the insertion before it may have moved
                // the vector's storage.
                L.insert(L.begin() + k + 1, std::move(mid));
            }
        } else if (endIn) {
            // Only the end of the piece is covered. A left piece from 0 to 100 and a right range
            // from 50 to 150 give left 0 to 50, both sides 50 to 100 and right 100 to 150.
            if (AddsSide(I, N)) {
                auto rest = CopyWith(I, ns, I.esta());
                GiveSides(*rest, N);
                I.Setesta(ns);
                L.insert(at + 1, std::move(rest));
            }
        } else if (AddsSide(I, N)) {
            // Only the start is covered. The remainder is copied first, so it keeps the old end
            // and does not gain N's sides.
            auto rest = CopyWith(I, ne, I.esta());
            I.Setesta(ne);
            GiveSides(I, N);
            L.insert(at + 1, std::move(rest));
        }
        // Fills a gap before this piece with N. Splitting changes neither a piece's start nor the
        // end of its last part, so comparing with the unsplit previous piece is enough.
        if (k > 0) {
            const TNoseStaRangeItem& prev = *L[static_cast<std::size_t>(k - 1)];
            const double s = L[static_cast<std::size_t>(k)]->ssta();
            if (!Same(s, prev.esta()))
                L.insert(L.begin() + k, CopyWith(N, prev.esta(), s));
        }
    }
    if (Less(ns, L.front()->ssta()))
        L.insert(L.begin(), CopyWith(N, ns, L.front()->ssta()));
    Replace(first, past, std::move(L));
}

} // namespace kel
