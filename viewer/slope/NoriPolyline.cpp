/*
 * Handles a slope line whose points carry modes, and the earth-volume record of a head with its
 * polygons by side and layer. A mode belongs to the segment that ends at its point, and mode 1
 * marks the segments that the length methods count. The polygons lie flat in three arrays: the
 * points in a row, the end of each polygon among the points, and the first polygon of each layer,
 * so adding or loading must keep the three in step. Stored areas do not follow the polygons by
 * themselves; GetKMSSALL recomputes them.
 */
#include "viewer/slope/NoriPolyline.h"

#include "core/base/ByteReader.h"
#include "core/base/Stream.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace kel {

// --- slope line with modes ---

void TNoriPolyline::clear() {
    MakePoly.Clear();
    FMode.clear();
}

// The mode array is sized to the polyline's count after the add, so mode i stays with point i, and
// the last entry takes the new mode.
bool TNoriPolyline::AddPoint(const TPointX& p, std::int32_t Mode) {
    MakePoly.AddPoint(p);
    FMode.resize(static_cast<std::size_t>(MakePoly.Count()));
    if (!FMode.empty())
        FMode.back() = Mode;
    return true;
}

// The first point cannot be deleted here, and an index outside either array does nothing.
void TNoriPolyline::DelPoint(int idx, int Count) {
    if (Count <= 0 || idx < 1 || idx >= MakePoly.Count() || idx >= static_cast<int>(FMode.size()))
        return;
    MakePoly.DelPoint(idx, 1);
    const auto i = static_cast<std::size_t>(idx);
    // Points i-1 and i become one, and mode 1 wins over another mode: modes {0, 1, 0} without
    // point 2 become {0, 1}, and {0, 0, 1} without point 2 also become {0, 1}. In the second case
    // the earlier entry is erased, so the later mode moves into its place.
    if (FMode[i - 1] == 1 && FMode[i] != 1)
        FMode.erase(FMode.begin() + idx);
    else
        FMode.erase(FMode.begin() + (idx - 1));
}

double TNoriPolyline::CalcLen_Nori() const {
    const int n = MakePoly.Count();
    if (n < 2)
        return 0;
    double len = 0;
    // Starts at 1 because a segment needs a point before it, so the mode of the first point adds
    // no length. A mode-1 segment from (0, 0) to (3, 4) adds 5.
    for (int i = 1; i < n && i < static_cast<int>(FMode.size()); ++i) {
        if (FMode[static_cast<std::size_t>(i)] != 1)
            continue;
        const TPointX& a = MakePoly.GetPoint(i - 1);
        const TPointX& b = MakePoly.GetPoint(i);
        len += std::hypot(b.dX - a.dX, b.dY - a.dY);
    }
    return len;
}

void TNoriPolyline::NoriPoly_check1() {
    // Runs from the end so that a deletion does not shift the pairs still to be checked. A run of
    // coinciding points shrinks to its first one, and DelPoint keeps a mode 1 found among them.
    for (int i = MakePoly.Count() - 1; i >= 1; --i) {
        const TPointX& a = MakePoly.GetPoint(i - 1);
        const TPointX& b = MakePoly.GetPoint(i);
        if (std::fabs(a.dX - b.dX) < 1e-8 && std::fabs(a.dY - b.dY) < 1e-8)
            DelPoint(i, 1);
    }
}

double TNoriPolyline::Len_kei(const TPointX& a, const TPointX& b) {
    // Points with equal dX give length 0 however far apart they are in dY, so level pieces add
    // nothing in KiriLen_KEI.
    if (std::fabs(a.dX - b.dX) < 1e-8)
        return 0;
    double dir = 0, dist = 0;
    nubDirectiond(2, a.dX, a.dY, b.dX, b.dY, &dir, &dist);
    return dist;
}

// Measures how much of Poly runs along the mode-1 segments: a piece of Poly counts with its whole
// length when both its ends pass the check against the segment, and not at all when one fails.
double TNoriPolyline::KiriLen_KEI(const TMakePolyline& Poly) const {
    const int n = MakePoly.Count();
    if (n < 2)
        return 0;
    double len = 0;
    for (int i = 1; i < n && i < static_cast<int>(FMode.size()); ++i) {
        if (FMode[static_cast<std::size_t>(i)] != 1)
            continue;
        for (int j = 0; j + 1 < Poly.Count(); ++j) {
            const TPointX& p = Poly.GetPoint(j);
            const TPointX& q = Poly.GetPoint(j + 1);
            if (MakePoly.Online_hani_Check(i - 1, i, p) && MakePoly.Online_hani_Check(i - 1, i, q))
                len += Len_kei(p, q);
        }
    }
    return len;
}

// --- earth-volume data ---

std::size_t TDryouPolygons::LayerIndex(int k, int l) {
    // Sides and layers share one numbering: side 0 takes the first kDryouLayers indexes and side 1
    // follows, so k = 1, l = 0 gives kDryouLayers. The check comes first, as a wrong index would
    // reach into FFirst unchecked.
    if (k < 0 || k > 1 || l < 0 || l >= kDryouLayers)
        throw ERangeError("TDryouPolygons: layer " + std::to_string(k) + ", " + std::to_string(l));
    return static_cast<std::size_t>(k * kDryouLayers + l);
}

void TDryouPolygons::Add(int k, int l, std::span<const TPointX> points) {
    const std::size_t layer = LayerIndex(k, l);
    const std::size_t n = points.size();
    // Ends and counts are kept in 32 bits, so the limit is tested before any array changes.
    if (FPoints.size() + n > UINT32_MAX || FEnd.size() >= UINT32_MAX)
        throw ERangeError("TDryouPolygons: more than 2^32 points");
    // Points of a polygon of this record are copied before the array moves.
    const std::vector<TPointX> copy(points.begin(), points.end());
    // The new polygon goes behind the last one of its layer, and its points start where the
    // polygon before it ends, or at 0 if there is none.
    const std::size_t at = FFirst[layer + 1];
    const std::uint32_t from = at == 0 ? 0 : FEnd[at - 1];
    FPoints.insert(FPoints.begin() + from, copy.begin(), copy.end());
    FEnd.insert(FEnd.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint32_t>(from + n));
    // Later polygons and layers move up. With FEnd {4, 7} and one polygon in each of layers 0 and
    // 1, adding 5 points to layer 0 inserts the end 9 and raises 7 to 12, giving {4, 9, 12};
    // FFirst goes from {0, 1, 2} to {0, 2, 3}.
    for (std::size_t j = at + 1; j < FEnd.size(); ++j)
        FEnd[j] += static_cast<std::uint32_t>(n);
    for (std::size_t j = layer + 1; j <= kLayers; ++j)
        ++FFirst[j];
}

void TDryouPolygons::clear() noexcept {
    FPoints.clear();
    FEnd.clear();
    // With all starts at 0, every layer is an empty range, in agreement with the emptied arrays.
    std::fill(std::begin(FFirst), std::end(FFirst), 0u);
}

TDryouData::TDryouData() {
    clear();
}

void TDryouData::clear() {
    KMLIST.clear();
    for (auto& k : KMSS)
        for (double& v : k)
            v = 0;
    KMSSALL[0] = KMSSALL[1] = 0;
    for (auto& k : KMLen)
        for (auto& l : k)
            l[0] = l[1] = 0;
}

// Recomputes the area of each layer and the total of each side from KMLIST. It has to run after
// the polygons change, since adding one does not touch the areas; the lengths in KMLen are left
// alone.
void TDryouData::GetKMSSALL() {
    TMakePolyline poly;
    for (int k = 0; k < 2; ++k) {
        KMSSALL[k] = 0;
        for (int l = 0; l < kDryouLayers; ++l) {
            double a = 0;
            for (const std::span<const TPointX> p : KMLIST(k, l)) {
                poly.Points().assign(p.begin(), p.end());
                a += poly.Menseki();
            }
            KMSS[k][l] = a;
            KMSSALL[k] += a;
        }
    }
}

namespace {

// The fixed part of the record: the layer areas, the two totals and the
// layer lengths.
constexpr std::size_t kDryouFixedBytes = (2 * kDryouLayers + 2 + 2 * kDryouLayers * 2) * sizeof(double);

} // namespace

void TDryouData::SaveToStream(TStream& S) const {
    // The record composed in one buffer and written at once: a slope file
    // holds one per head, of about 130 values and 42 polygons each.
    const TDryouPolygons& P = KMLIST;
    // The exact record size: the fixed values, 4 bytes for each layer's polygon count and each
    // polygon's point count, then the points. put does not check bounds, so a field added below
    // must be added here too.
    const std::size_t n = kDryouFixedBytes + 4 * (TDryouPolygons::kLayers + P.PolygonCount()) +
                          P.PointCount() * sizeof(TPointX);
    // Kept per thread, so saving many heads in a row reuses the memory already taken.
    thread_local std::vector<std::uint8_t> bytes;
    bytes.resize(n);
    std::uint8_t* at = bytes.data();
    const auto put = [&at](const void* v, std::size_t len) {
        std::memcpy(at, v, len);
        at += len;
    };
    put(KMSS, sizeof KMSS);
    put(KMSSALL, sizeof KMSSALL);
    put(KMLen, sizeof KMLen);
    // Runs on across the layers, as the polygons are stored in layer order.
    std::size_t poly = 0;
    for (std::size_t layer = 0; layer < TDryouPolygons::kLayers; ++layer) {
        const auto count = static_cast<std::int32_t>(P.FFirst[layer + 1] - P.FFirst[layer]);
        put(&count, 4);
        for (; poly < P.FFirst[layer + 1]; ++poly) {
            const std::span<const TPointX> p = P.Polygon(poly);
            const auto points = static_cast<std::int32_t>(p.size());
            put(&points, 4);
            if (points > 0)
                put(p.data(), p.size() * sizeof(TPointX));
        }
    }
    S.WriteBuffer(bytes.data(), static_cast<std::int64_t>(n));
}

void TDryouData::LoadFromStream(TStream& S) {
    // At the end of the stream the record counts as absent: nothing is read and the present values
    // stay as they are.
    if (IsStreamEnd(S))
        return;
    clear();
    try {
        // From memory, the values are taken where they lie; other streams
        // read them one by one. Both fail alike on short data.
        if (auto* m = dynamic_cast<TMemoryStream*>(&S)) {
            TByteReader r(m->Memory(), m->Size(), m->Position());
            LoadFromBytes(m->Memory(), r);
            // Set only after a full read; when LoadFromBytes throws, the memory stream keeps its
            // old position.
            m->SetPosition(r.Pos());
            return;
        }
        for (auto& k : KMSS)
            for (double& v : k)
                ReadValue(S, v);
        ReadValue(S, KMSSALL[0]);
        ReadValue(S, KMSSALL[1]);
        for (auto& k : KMLen)
            for (auto& l : k) {
                ReadValue(S, l[0]);
                ReadValue(S, l[1]);
            }
        LoadPolygons(S);
    } catch (...) {
        // A failure may leave points without matching ends or layer starts, so the record is
        // emptied before the error goes on.
        clear();
        throw;
    }
}

namespace {

// The checks of a layer's polygon count and of a polygon's point count
// and bytes (as TMakePolyline::LoadFromStream reads a polyline).
void CheckPolygonCount(std::int32_t n, std::int64_t left) {
    // Each polygon needs at least 4 bytes for its point count, so 10 bytes left allow 2 polygons
    // at most.
    if (n < 0 || n > left / 4)
        throw EReadError("TDryouData: polygon count " + std::to_string(n) + " beyond the data");
}

std::size_t CheckedPointBytes(std::int32_t points, std::int64_t left) {
    // A negative count must be refused before the cast below, which would turn it into a huge
    // size.
    if (points < 0)
        throw EReadError("点列の点数が不正です");
    const auto bytes = static_cast<std::size_t>(points) * sizeof(TPointX);
    if (left < static_cast<std::int64_t>(bytes))
        throw EReadError("ストリームの読み込みエラー");
    return bytes;
}

} // namespace

// Appends to KMLIST and therefore relies on the caller having cleared it.
void TDryouData::LoadPolygons(TStream& S) {
    TDryouPolygons& P = KMLIST;
    for (std::size_t layer = 0; layer < TDryouPolygons::kLayers; ++layer) {
        std::int32_t n = 0;
        ReadValue(S, n);
        // Every polygon takes at least its count.
        CheckPolygonCount(n, BytesLeft(S));
        for (std::int32_t i = 0; i < n; ++i) {
            std::int32_t points = 0;
            ReadValue(S, points);
            const std::size_t bytes = CheckedPointBytes(points, BytesLeft(S));
            const std::size_t from = P.FPoints.size();
            P.FPoints.resize(from + static_cast<std::size_t>(points));
            if (bytes > 0)
                S.ReadBuffer(P.FPoints.data() + from, static_cast<std::int64_t>(bytes));
            P.FEnd.push_back(static_cast<std::uint32_t>(P.FPoints.size()));
        }
        // The number of polygons so far is where the next layer starts; an empty layer repeats the
        // value before it.
        P.FFirst[layer + 1] = static_cast<std::uint32_t>(P.FEnd.size());
    }
}

// AData is the start of the whole memory block, not of the record, because the reader's position
// is used as the offset into it.
void TDryouData::LoadFromBytes(const std::uint8_t* AData, TByteReader& r) {
    const auto take = [&](void* v, std::size_t len) {
        // An empty polygon copies nothing, which also keeps a null data pointer of an empty vector
        // away from memcpy.
        if (len == 0)
            return;
        if (r.Left() < static_cast<std::int64_t>(len))
            throw EReadError("Stream read error");
        std::memcpy(v, AData + r.Pos(), len);
        r.Skip(static_cast<std::int64_t>(len));
    };
    take(KMSS, sizeof KMSS);
    take(KMSSALL, sizeof KMSSALL);
    take(KMLen, sizeof KMLen);
    // The counts checked and the sizes summed first, so that the points
    // and the polygon ends each take one block.
    const std::int64_t start = r.Pos();
    std::size_t polygons = 0, points = 0;
    for (std::size_t layer = 0; layer < TDryouPolygons::kLayers; ++layer) {
        const auto n = r.Get<std::int32_t>();
        CheckPolygonCount(n, r.Left());
        for (std::int32_t i = 0; i < n; ++i) {
            const auto count = r.Get<std::int32_t>();
            r.Skip(static_cast<std::int64_t>(CheckedPointBytes(count, r.Left())));
            points += static_cast<std::size_t>(count);
        }
        polygons += static_cast<std::size_t>(n);
    }
    if (points > UINT32_MAX)
        throw EReadError("TDryouData: more than 2^32 points");
    TDryouPolygons& P = KMLIST;
    P.FPoints.resize(points);
    P.FEnd.resize(polygons);
    // Goes back to the first polygon count. The second pass meets the same counts that the first
    // one checked, so it can fill the sized arrays by index.
    r.SetPos(start);
    std::uint32_t end = 0;
    std::size_t poly = 0;
    for (std::size_t layer = 0; layer < TDryouPolygons::kLayers; ++layer) {
        const auto n = r.Get<std::int32_t>();
        for (std::int32_t i = 0; i < n; ++i) {
            const auto count = static_cast<std::uint32_t>(r.Get<std::int32_t>());
            take(P.FPoints.data() + end, count * sizeof(TPointX));
            end += count;
            P.FEnd[poly++] = end;
        }
        P.FFirst[layer + 1] = static_cast<std::uint32_t>(poly);
    }
}

// Exchanges the two lengths kept for each layer of both sides; areas and polygons are unchanged,
// and a second call restores the old state.
void TDryouData::ReverseSta() {
    for (auto& k : KMLen)
        for (auto& l : k)
            std::swap(l[0], l[1]);
}

void TDryouData::Assign(const TDryouData& Source) {
    // Besides saving work, this keeps memcpy from getting the same memory as source and target,
    // which it does not allow.
    if (this == &Source)
        return;
    KMLIST = Source.KMLIST;
    std::memcpy(KMSS, Source.KMSS, sizeof KMSS);
    std::memcpy(KMSSALL, Source.KMSSALL, sizeof KMSSALL);
    std::memcpy(KMLen, Source.KMLen, sizeof KMLen);
}

} // namespace kel
