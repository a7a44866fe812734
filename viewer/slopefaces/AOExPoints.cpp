/*
 * Keeps edges as rows of points with station, direction and slope ratio, and searches, divides,
 * copies, renumbers and streams them. A list holds edges and an edge holds points, each with a
 * pointer to its owner, which dividing and loading go through. FindLen is the binary search under
 * station inserts, lookups and range copies, so the points of an edge have to stand in rising dSta
 * for these. Saving numbers the points through all edges in Attr; loading collects them in the
 * same order, so that such a number finds its point again until EndLoadStream.
 */
#include "viewer/slopefaces/AOExPoints.h"

#include "core/base/ByteReader.h"
#include "core/base/ByteView.h"
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "core/values/DecimalRound.h"
#include "core/values/StaList.h"
#include "core/values/StaText.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/render/Lookup3.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A point record without its slope ratio, and the smallest edge block.
constexpr std::int64_t kOldPointSize = 49;

// Little-endian values appended to a buffer, as the stream writes them.
template <class T> void Put(std::vector<std::uint8_t>& b, T v) {
    // The bytes go out as they lie in memory, so the file is little-endian on a little-endian
    // machine.
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b.insert(b.end(), raw, raw + sizeof(T));
}

// The 57-byte point record.
void PutPoint(std::vector<std::uint8_t>& b, const TAOExPoint& p) {
    // Five doubles, one byte and two more doubles make 40 + 1 + 16 = 57 bytes. The order is the
    // file format and has to match ReadPointRecord and TAOExPoint::LoadFromStream.
    for (double v : {p.dx, p.dy, p.dz, p.dSta, p.dSS})
        Put(b, v);
    Put(b, static_cast<std::uint8_t>(p.IsMid ? 1 : 0));
    Put(b, p.MidFact);
    Put(b, p.dSlp);
}

constexpr std::uint32_t kPointSize = 57;

// A point record of 49 bytes or more; the slope ratio only when the record
// holds more than the older form.
void ReadPointRecord(TByteReader& r, TAOExPoint& p) {
    p.dx = r.Get<double>();
    p.dy = r.Get<double>();
    p.dz = r.Get<double>();
    p.dSta = r.Get<double>();
    p.dSS = r.Get<double>();
    p.IsMid = r.Get<std::uint8_t>() != 0;
    p.MidFact = r.Get<double>();
    // A 49-byte record ends after MidFact; dSlp then keeps the value the point already had.
    if (r.Left() > 0)
        p.dSlp = r.Get<double>();
}

double Round(double v, int keta) {
    return RoundDecText(v, keta);
}

double Dist3(const TAOExPoint& a, const TAOExPoint& b) {
    const double dx = b.dx - a.dx, dy = b.dy - a.dy, dz = b.dz - a.dz;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The limit applies to the squared distance, so points less than 1e-8 apart count as the same.
bool Same3(const TAOExPoint& a, const TAOExPoint& b) {
    const double dx = b.dx - a.dx, dy = b.dy - a.dy, dz = b.dz - a.dz;
    return dx * dx + dy * dy + dz * dz < 1e-16;
}

} // namespace

// --- one point ---

void TAOExPoint::SetData(const TPointX& APnt, double ASta, double ASS, double ASlp) {
    dx = APnt.dX;
    dy = APnt.dY;
    dz = APnt.dZ;
    dSta = ASta;
    dSS = ASS;
    dSlp = ASlp;
}

void TAOExPoint::SetData(const TTeskXYD& Xyd, double dh, double ASlp, bool IsRev, bool IsCL) {
    dSta = Xyd.sta;
    dx = Xyd.xx;
    dy = Xyd.yy;
    dz = dh;
    dSlp = ASlp;
    SetDirect(Xyd, IsRev, IsCL);
}

void TAOExPoint::SetDirect(const TTeskXYD& Xyd, bool IsRev, bool IsCL) {
    dSS = IsCL ? Xyd.sc : Xyd.ss;
    if (IsRev)
        ReversDirect();
}

// Adds half a turn and normalises the angle.
void TAOExPoint::ReversDirect() {
    dSS = nubNormRadd(dSS + kPi);
}

void TAOExPoint::SetDataXyz(const TPointX& APnt, double ASta) {
    SetData(APnt, ASta, 0, 0);
}

// FOwner, IsMid and MidFact are not taken over: a copy stays with the edge it was created for.
void TAOExPoint::Assign(const TAOExPoint& Src) {
    dx = Src.dx;
    dy = Src.dy;
    dz = Src.dz;
    dSS = Src.dSS;
    dSta = Src.dSta;
    dSlp = Src.dSlp;
    Attr = Src.Attr;
}

void TAOExPoint::RoundPoint(int AKeta) {
    dx = Round(dx, AKeta);
    dy = Round(dy, AKeta);
    dz = Round(dz, AKeta);
}

// The comparison is exact and leaves the slope ratio out. The address test comes first so that a
// point equals itself even when it holds a NaN.
bool TAOExPoint::SameData(const TAOExPoint& Src) const {
    return this == &Src ||
           (dx == Src.dx && dy == Src.dy && dz == Src.dz && dSta == Src.dSta && dSS == Src.dSS);
}

// Heights may differ by 1e-4. In plan the squared distance is compared, which allows about 1e-5
// between the points.
bool TAOExPoint::SameDataNear(const TAOExPoint& Src) const {
    if (std::fabs(dz - Src.dz) > 1e-4)
        return false;
    const double x = dx - Src.dx, y = dy - Src.dy;
    return x * x + y * y <= 1.0000000000000002e-10;
}

// Moves the point onto Src but leaves its station and Attr, so its place along its own edge stays
// the same.
void TAOExPoint::SetDataNear(const TAOExPoint& Src) {
    dx = Src.dx;
    dy = Src.dy;
    dz = Src.dz;
    dSS = Src.dSS;
    dSlp = Src.dSlp;
}

// Divides the stretch to ANext at xLen, measured in plan from this point. A length within dEps of
// an end snaps to that end, and the owner then hands back the existing point. With a distance of
// 10 and dEps 0.01, xLen 0.005 becomes 0 and gives this point, 9.995 becomes 10 and gives ANext,
// and 4 gives a new point that is not yet in the edge.
int TAOExPoint::MakeDivPoint(const TAOExPoint& ANext, double xLen, double dEps, TAOExPoint*& APnt) {
    if (!FOwner)
        throw EKelError("TAOExPoint.MakeDivPoint: no owner");
    double dir = 0, d = 0;
    nubDirectiond(1, dx, dy, ANext.dx, ANext.dy, &dir, &d);
    if (xLen - dEps < 0)
        xLen = 0;
    if (d < xLen + dEps)
        xLen = d;
    return FOwner->MakeDivPoint(*this, const_cast<TAOExPoint&>(ANext), 0, d, xLen, APnt);
}

void TAOExPoint::SaveToStream(TStream& S) const {
    std::vector<std::uint8_t> b;
    b.reserve(kPointSize);
    PutPoint(b, *this);
    S.WriteBuffer(b.data(), static_cast<std::int64_t>(b.size()));
}

// The stream's end is what marks a record without slope ratio, so S should hold this one record;
// bytes that follow would be read as dSlp.
void TAOExPoint::LoadFromStream(TStream& S) {
    ReadValue(S, dx);
    ReadValue(S, dy);
    ReadValue(S, dz);
    ReadValue(S, dSta);
    ReadValue(S, dSS);
    IsMid = ReadBoolean(S);
    ReadValue(S, MidFact);
    if (!IsStreamEnd(S))
        ReadValue(S, dSlp);
}

// --- one edge ---

TAOExPoints::~TAOExPoints() {
    Clear();
}

TAOExPoint* TAOExPoints::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("TAOExPoints: index " + std::to_string(i) + " out of range");
    return FItems[static_cast<std::size_t>(i)];
}

// Points loaded from a stream live in one array and go with FBlock, so only points outside it are
// deleted singly. InBlock needs the array's address, hence the block is released after the loop.
void TAOExPoints::Clear() {
    if (FOwnsObjects)
        for (TAOExPoint* p : FItems)
            if (!InBlock(p))
                delete p;
    FItems.clear();
    FBlock.reset();
    FBlockN = 0;
}

bool TAOExPoints::InBlock(const TAOExPoint* P) const noexcept {
    // std::less orders any two pointers, while a plain < between pointers of different arrays has
    // no defined order.
    const std::less<const TAOExPoint*> below;
    return FBlockN > 0 && !below(P, FBlock.get()) && below(P, FBlock.get() + FBlockN);
}

int TAOExPoints::Add(TAOExPoint* P) {
    FItems.push_back(P);
    return Count() - 1;
}

// The index is clamped: -3 inserts at the front, and one beyond the count appends.
void TAOExPoints::Insert(int Index, TAOExPoint* P) {
    Index = std::max(0, std::min(Index, Count()));
    FItems.insert(FItems.begin() + Index, P);
}

void TAOExPoints::SetData(double ASta1, double ASta2, double) {
    FSSta = ASta1;
    FESta = ASta2;
}

bool TAOExPoints::SetDataAuto() {
    const TAOExPoint *a = FirstPoint(), *b = LastPoint();
    if (!a || !b)
        return false;
    // An edge with falling stations also gets a rising range. Without points both ends keep their
    // old values.
    FSSta = std::min(a->dSta, b->dSta);
    FESta = std::max(a->dSta, b->dSta);
    return true;
}

int TAOExPoints::AddPoint(const TTeskXYD& Xyd, double dh, double ASlp, bool IsRev, bool IsCL) {
    auto* p = new TAOExPoint(this);
    p->SetData(Xyd, dh, ASlp, IsRev, IsCL);
    return Add(p);
}

// Adds a copy owned by this edge, so the caller keeps its point; null adds nothing and gives -1.
int TAOExPoints::AddPoint(const TAOExPoint* APnt) {
    if (!APnt)
        return -1;
    auto* p = new TAOExPoint(this);
    p->Assign(*APnt);
    return Add(p);
}

void TAOExPoints::InsertPoint(int Index, const TAOExPoint* APnt) {
    if (!APnt)
        return;
    auto* p = new TAOExPoint(this);
    p->Assign(*APnt);
    Insert(Index, p);
}

// Each insert goes to the front and so turns the order round once more. Points 1, 2, 3 inserted
// with bRev false end up as 3, 2, 1 ahead of the existing points, and with bRev true as 1, 2, 3.
void TAOExPoints::AddPoints(const TAOExPoints& ASrc, bool bRev, bool bIns) {
    const int n = ASrc.Count();
    for (int k = 0; k < n; ++k) {
        const TAOExPoint* s = ASrc.FItems[static_cast<std::size_t>(bRev ? n - 1 - k : k)];
        if (bIns)
            InsertPoint(0, s);
        else
            AddPoint(s);
    }
}

// The range is replaced but the points are appended, so a true copy needs an empty edge, as
// AddCopy provides.
void TAOExPoints::Copy(const TAOExPoints& ASrc) {
    FSSta = ASrc.FSSta;
    FESta = ASrc.FESta;
    AddPoints(ASrc, false, false);
}

TAOExPoint* TAOExPoints::GetPoint(bool IsFirst) const {
    const int n = Count();
    for (int k = 0; k < n; ++k)
        if (TAOExPoint* p = FItems[static_cast<std::size_t>(IsFirst ? k : n - 1 - k)])
            return p;
    return nullptr;
}

void TAOExPoints::ToPolyLine(TMakePolyline& APolyLine) const {
    APolyLine.Clear();
    for (const TAOExPoint* p : FItems)
        APolyLine.Points().push_back(p->PntX());
}

// On a match Idx is the first point with that station; otherwise it is the place where the station
// would be inserted. With points at 0, 10 and 20, station 10 gives true and 1, 15 gives false and
// 2, -5 gives 0 and 25 gives 3. Callers therefore take 0 < Idx < Count() to mean that the station
// lies between two points.
bool TAOExPoints::FindLen(double ALen, int& Idx) const {
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (FItems[static_cast<std::size_t>(mid)]->dSta < ALen)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < Count() && FItems[static_cast<std::size_t>(lo)]->dSta == ALen) {
        Idx = lo;
        return true;
    }
    while (lo < Count() && !(FItems[static_cast<std::size_t>(lo)]->dSta > ALen))
        ++lo; // NaN stations never match
    Idx = lo;
    return false;
}

// The result tells whose point APnt is: 0 and 1 mean the existing neighbour, -1 means a new point,
// which the caller must insert or delete since it is not in FItems yet.
int TAOExPoints::MakeDivPoint(TAOExPoint& APrev, TAOExPoint& ANext, double Sta1, double Sta2, double xSta,
                              TAOExPoint*& APnt) {
    if (Sta1 >= xSta) {
        APnt = &APrev;
        return 0;
    }
    if (Sta2 <= xSta) {
        APnt = &ANext;
        return 1;
    }
    auto* p = new TAOExPoint(this);
    p->dx = nubHDaiked(Sta1, APrev.dx, Sta2, ANext.dx, xSta);
    p->dy = nubHDaiked(Sta1, APrev.dy, Sta2, ANext.dy, xSta);
    p->dz = nubHDaiked(Sta1, APrev.dz, Sta2, ANext.dz, xSta);
    // Sta1 and Sta2 may be plan lengths instead of stations, as in TAOExPoint::MakeDivPoint, so
    // the station is derived from the neighbours' own and not set to xSta.
    p->dSta = nubHDaiked(Sta1, APrev.dSta, Sta2, ANext.dSta, xSta);
    // Angles don't average like lengths: halfway between 6.2 and 0.1 rad would be 3.15, nearly
    // backwards. The new point takes the next point's direction instead.
    p->dSS = ANext.dSS;
    p->dSlp = nubHDaiked(Sta1, APrev.dSlp, Sta2, ANext.dSlp, xSta);
    APnt = p;
    return -1;
}

// Goes through a rising list from its end, so that an insert doesn't shift the places still to be
// filled. With points at 0 and 10 and stations 3 and 7, station 7 goes in at index 1. Station 3
// then finds index 1 too, where Items would now give the point at 7; the remembered neighbours
// keep the original 0 and 10 as the base of the division.
void TAOExPoints::AddStaList(const TStaList& AStaList) {
    int lastIdx = -1;
    TAOExPoint *lastP = nullptr, *lastN = nullptr;
    for (int k = AStaList.Count() - 1; k >= 0; --k) {
        const double st = AStaList.Items(k);
        int idx = 0;
        // Stations that a point already has, and those before the first or after the last point,
        // add nothing.
        if (FindLen(st, idx) || idx == 0 || idx == Count())
            continue;
        TAOExPoint* P = idx == lastIdx ? lastP : Items(idx - 1);
        TAOExPoint* N = idx == lastIdx ? lastN : Items(idx);
        // Stations of kind 2 are also dropped when they equal a neighbour within the tolerance;
        // others are inserted however close they lie.
        if (AStaList.Kinds(k).Has(2) && (CompareTol6(P->dSta, st) == 0 || CompareTol6(N->dSta, st) == 0))
            continue;
        lastIdx = idx;
        lastP = P;
        lastN = N;
        TAOExPoint* np = nullptr;
        // Only a new point may be inserted. For 0 or 1 np is a point already in the edge, and
        // inserting it would list it, and later delete it, twice.
        if (MakeDivPoint(*P, *N, P->dSta, N->dSta, st, np) == -1)
            Insert(idx, np);
    }
}

// Sets the stations to the length run in space from ASta and returns the last one, so that the
// next edge can go on from there. Points (0,0,0), (3,4,0) and (3,4,12) from 100 get 100, 105 and
// 117.
double TAOExPoints::TestSta(double ASta) {
    double r = ASta;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0) {
            const TAOExPoint &a = *FItems[static_cast<std::size_t>(i - 1)],
                             &b = *FItems[static_cast<std::size_t>(i)];
            if (!Same3(a, b))
                r += Dist3(a, b);
        }
        FItems[static_cast<std::size_t>(i)]->dSta = r;
    }
    FSSta = ASta;
    FESta = r;
    return r;
}

// As TestSta, but with lengths in plan: the same three points get 100, 105 and 105, since a
// vertical step adds nothing.
double TAOExPoints::ResetStaCalc2D(double ASta) {
    double r = ASta;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0) {
            const TAOExPoint &a = *FItems[static_cast<std::size_t>(i - 1)],
                             &b = *FItems[static_cast<std::size_t>(i)];
            const double x = b.dx - a.dx, y = b.dy - a.dy;
            if (!Same3(a, b) && x * x + y * y >= 1e-16)
                r += std::sqrt(x * x + y * y);
        }
        FItems[static_cast<std::size_t>(i)]->dSta = r;
    }
    FSSta = ASta;
    FESta = r;
    return r;
}

// Shifts the stations so that the range starts at ARsLen, or mirrors them within it; the order of
// the points stays. For a range of 10 to 30 and ARsLen 100, station 12 becomes 102, or 118 when
// reversed, and the result is 120. It relies on FSSta and FESta being set.
double TAOExPoints::ResetSta(double ARsLen, bool IsRev) {
    for (TAOExPoint* p : FItems)
        p->dSta = IsRev ? ARsLen + (FESta - p->dSta) : ARsLen + (p->dSta - FSSta);
    // The old ends are needed up to here, so the end is moved after the points and before the
    // start.
    FESta = ARsLen + FESta - FSSta;
    FSSta = ARsLen;
    return FESta;
}

// Numbers the points from St on and returns the first free number for the next edge. The length in
// front doesn't count its own four bytes: two points make 4 + 28 + 2 * 61 = 154 bytes, and 150 is
// stored.
std::int32_t TAOExPoints::SaveToStream(TStream& S, std::int32_t St) {
    for (int i = 0; i < Count(); ++i)
        FItems[static_cast<std::size_t>(i)]->Attr = St + i;
    // The edge's block of point blocks composed in memory and written at
    // once (one buffer a thread, kept between edges).
    thread_local std::vector<std::uint8_t> b;
    b.clear();
    b.reserve(4 + 28 + FItems.size() * (4 + kPointSize));
    // Holds the place of the length, which is filled in once the size is known.
    Put(b, std::uint32_t{0});
    Put(b, static_cast<std::int32_t>(Count()));
    Put(b, FSSta);
    Put(b, FESta);
    Put(b, 0.0);
    for (const TAOExPoint* p : FItems) {
        Put(b, kPointSize);
        PutPoint(b, *p);
    }
    // Checked before the cast, which would otherwise cut the length to 32 bits and leave a block
    // that can't be read back.
    if (b.size() - 4 > std::numeric_limits<std::uint32_t>::max())
        throw EWriteError("Stream write error: block longer than 4 GiB");
    const auto len = static_cast<std::uint32_t>(b.size() - 4);
    std::memcpy(b.data(), &len, 4);
    S.WriteBuffer(b.data(), static_cast<std::int64_t>(b.size()));
    return St + Count();
}

// Works only between BeginLoadStream and EndLoadStream of the owning list, since each point is
// also entered in the list's cache.
void TAOExPoints::LoadFromStream(TStream& S) {
    if (!FOwner || !FOwner->FCacheOpen)
        throw EKelError("TAOExPoints.LoadFromStream: no open point cache");
    Clear();
    // The edge's block read at once and its point blocks taken from memory,
    // with the checks of the block streams: a block ends at its length or at
    // the data's end, whichever comes first.
    std::uint32_t blockLen = 0;
    ReadValue(S, blockLen);
    const std::int64_t size = std::min<std::int64_t>(blockLen, BytesLeft(S));
    // Bytes held in memory are read in place.
    thread_local std::vector<std::uint8_t> bytes;
    const std::uint8_t* data = TakeBytes(S, size, bytes);
    TByteReader B(data, size);
    const auto n = B.Get<std::int32_t>();
    FSSta = B.Get<double>();
    FESta = B.Get<double>();
    B.Get<double>(); // reserved
    // A point takes at least 4 + 49 = 53 bytes, so the count is checked against what is left
    // before memory is reserved for it. With 100 bytes left one point is possible and a count of 2
    // is refused.
    if (n < 0 || n > B.Left() / (4 + kOldPointSize))
        throw EReadError("TAOExPoints: point count " + std::to_string(n) + " beyond the data");
    FItems.reserve(static_cast<std::size_t>(n));
    FOwner->FCachePnt.reserve(FOwner->FCachePnt.size() + static_cast<std::size_t>(n));
    if (n == 0)
        return;
    // One array for all points of the edge. It is never resized, so the pointers in FItems and in
    // the cache stay valid until Clear.
    FBlock = std::make_unique<TAOExPoint[]>(static_cast<std::size_t>(n));
    FBlockN = static_cast<std::size_t>(n);
    for (std::int32_t i = 0; i < n; ++i) {
        TAOExPoint* p = &FBlock[static_cast<std::size_t>(i)];
        // The array's points are default-constructed, so the owner that TAOExPoint::MakeDivPoint
        // asks for is set here.
        p->FOwner = this;
        const auto len = B.Get<std::uint32_t>();
        if (len < kOldPointSize || static_cast<std::int64_t>(len) > B.Left())
            throw EReadError("TAOExPoints: point block of " + std::to_string(len) + " bytes");
        // A reader of its own, limited to this record, lets ReadPointRecord see whether a slope
        // ratio follows. The skip by the stored length also passes over anything a longer record
        // holds beyond it.
        TByteReader P(data + B.Pos(), len);
        ReadPointRecord(P, *p);
        B.Skip(len);
        // The position in the cache equals the number that SaveToStream gave the point in Attr,
        // counted on across the edges.
        FOwner->FCachePnt.push_back(p);
        FItems.push_back(p);
    }
}

// --- all edges ---

TAOExPointsList::~TAOExPointsList() {
    Clear();
}

TAOExPoints* TAOExPointsList::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("TAOExPointsList: index " + std::to_string(i) + " out of range");
    return FItems[static_cast<std::size_t>(i)];
}

void TAOExPointsList::Clear() {
    if (FOwnsObjects)
        for (TAOExPoints* p : FItems)
            delete p;
    FItems.clear();
}

int TAOExPointsList::Add(TAOExPoints* P) {
    FItems.push_back(P);
    return Count() - 1;
}

// The list keeps the new edge; the caller only borrows the pointer.
TAOExPoints* TAOExPointsList::NewPoints() {
    auto* p = new TAOExPoints(this, true);
    Add(p);
    return p;
}

void TAOExPointsList::Copy(const TAOExPointsList& ASrc) {
    // Clearing first would empty the source when a list is copied onto itself.
    if (this == &ASrc)
        return;
    Clear();
    for (const TAOExPoints* e : ASrc.FItems)
        AddCopy(e);
}

int TAOExPointsList::AddCopy(const TAOExPoints* APoints) {
    if (!APoints)
        return -1;
    TAOExPoints* e = NewPoints();
    e->Copy(*APoints);
    return Count() - 1;
}

// Appends copies and leaves out edges without points, which Copy keeps.
void TAOExPointsList::AddPointsList(const TAOExPointsList& APointsList) {
    for (const TAOExPoints* s : APointsList.FItems) {
        if (s->Count() == 0)
            continue;
        TAOExPoints* e = NewPoints();
        e->SetData(s->SSta(), s->ESta());
        e->AddPoints(*s, false, false);
    }
}

void TAOExPointsList::AddPointsListRvin(const TAOExPointsList& APointsList, bool bRev, bool bIns) {
    const int n = APointsList.Count();
    for (int k = 0; k < n; ++k) {
        // Inserting at the front reverses the order of the edges by itself, so the source is
        // walked forwards when both flags agree and backwards otherwise. Edges A, B come out as B,
        // A with bRev and as A, B without it, whether they are put in front or behind.
        const TAOExPoints* s = APointsList.FItems[static_cast<std::size_t>(bRev == bIns ? k : n - 1 - k)];
        if (s->Count() == 0)
            continue;
        auto* e = new TAOExPoints(this, true);
        if (bIns)
            FItems.insert(FItems.begin(), e);
        else
            Add(e);
        e->SetData(s->SSta(), s->ESta());
        e->AddPoints(*s, bRev, false);
        const double F = s->FItems.front()->dSta, L = s->FItems.back()->dSta;
        for (TAOExPoint* p : e->FItems) {
            if (bRev)
                p->ReversDirect();
            // Mirrors the stations within the range of the source where they would otherwise fall
            // along the new edge. An edge from 10 to 30 copied in reverse starts with 30, which
            // becomes 30 - 30 + 10 = 10. A falling edge copied in reverse already rises and is
            // left alone.
            if (bRev != (F > L))
                p->dSta = L - p->dSta + F;
        }
    }
}

TAOExPoint* TAOExPointsList::FirstPoint() const {
    for (const TAOExPoints* e : FItems)
        if (TAOExPoint* p = e->FirstPoint())
            return p;
    return nullptr;
}

TAOExPoint* TAOExPointsList::LastPoint() const {
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if (TAOExPoint* p = (*it)->LastPoint())
            return p;
    return nullptr;
}

// Gives the stations of the first and last point as they are, not sorted; without points the
// arguments stay unchanged.
bool TAOExPointsList::GetRange(double& ASta1, double& ASta2) const {
    const TAOExPoint *a = FirstPoint(), *b = LastPoint();
    if (!a || !b)
        return false;
    ASta1 = a->dSta;
    ASta2 = b->dSta;
    return true;
}

// True means an error: some edge starts at a higher station than it ends. Only the two ends are
// compared, not the points between.
bool TAOExPointsList::IsDataErrChk() const {
    for (const TAOExPoints* e : FItems)
        if (e->Count() > 0 && e->FirstPoint()->dSta > e->LastPoint()->dSta)
            return true;
    return false;
}

void TAOExPointsList::RoundPoint(int AKeta) {
    for (TAOExPoints* e : FItems)
        for (TAOExPoint* p : e->FItems)
            p->RoundPoint(AKeta);
}

void TAOExPointsList::AddStaList(const TStaList& AStaList) {
    for (TAOExPoints* e : FItems)
        e->AddStaList(AStaList);
}

// Each edge starts at the station where the one before ended, so gaps between edges add no length.
void TAOExPointsList::testSta() {
    double r = 0;
    for (TAOExPoints* e : FItems)
        r = e->TestSta(r);
}

void TAOExPointsList::ResetSta(double ALen) {
    for (TAOExPoints* e : FItems)
        ALen = e->ResetSta(ALen, false);
}

// Returns true only for a point exactly at the station. Between two points the result is false,
// yet APnt is the point after it with bEnd and the one before it without. APnt stays null only
// when no edge contains the station.
bool TAOExPointsList::SearchPnt(double ALen, TAOExPoint*& APnt, bool bEnd) const {
    APnt = nullptr;
    for (const TAOExPoints* e : FItems) {
        int idx = 0;
        if (e->FindLen(ALen, idx)) {
            APnt = e->FItems[static_cast<std::size_t>(idx)];
            return true;
        }
        if (idx > 0 && idx < e->Count()) {
            APnt = e->FItems[static_cast<std::size_t>(bEnd ? idx : idx - 1)];
            return false;
        }
    }
    return false;
}

// Copies the stretch between two stations, with interpolated points at its ends where no point
// lies. From points at 0, 10 and 20, the range 5 to 15 gives 5, 10 and 15.
bool TAOExPointsList::CopyPoints(double ASta1, double ASta2, TAOExPointsList& APointsList) const {
    struct TIdxRec {
        int se, nGrp, nIdx;
        bool bFind;
    };
    std::vector<TIdxRec> recs;
    for (int se = 0; se < 2; ++se) {
        const double sta = se == 0 ? ASta1 : ASta2;
        for (int g = 0; g < Count(); ++g) {
            int idx = 0;
            const bool f = FItems[static_cast<std::size_t>(g)]->FindLen(sta, idx);
            if (f || (idx > 0 && idx < FItems[static_cast<std::size_t>(g)]->Count()))
                recs.push_back({se, g, idx, f});
        }
    }
    // The start records come before the end records, so the first record is the start in the
    // earliest edge that has it and the last one is the end in the latest edge.
    if (recs.empty())
        return false;
    TIdxRec st = recs.front(), en = recs.back();
    // No edge contains the start station, so the copy begins with the very first point.
    if (st.se == 1)
        st = {0, 0, 0, true};
    // No edge contains the end station, so the copy runs to the last point of the last edge: 5 to
    // 50 on points 0, 10 and 20 gives 5, 10 and 20.
    if (en.se != 1) {
        const int g = Count() - 1;
        en = {1, g, FItems[static_cast<std::size_t>(g)]->Count() - 1, true};
    }
    // Adds the point at a cut between idx - 1 and idx. Direction and slope ratio come from the
    // later point, and the station is set to the exact value asked for. If an index or the
    // interpolation throws, the end is left without this point and the copy goes on.
    auto boundary = [](const TAOExPoints& E, int idx, double sta, TAOExPoints& Dst) {
        try {
            const TAOExPoint& a = *E.Items(idx - 1);
            const TAOExPoint& b = *E.Items(idx);
            auto* p = new TAOExPoint(&Dst);
            p->Assign(b);
            p->dSta = sta;
            p->dx = nubHDaiked(a.dSta, a.dx, b.dSta, b.dx, sta);
            p->dy = nubHDaiked(a.dSta, a.dy, b.dSta, b.dy, sta);
            p->dz = nubHDaiked(a.dSta, a.dz, b.dSta, b.dz, sta);
            Dst.Add(p);
        } catch (const std::exception&) {
        }
    };
    TAOExPoints* out = APointsList.NewPoints();
    if (!st.bFind)
        boundary(*FItems[static_cast<std::size_t>(st.nGrp)], st.nIdx, ASta1, *out);
    for (int j = st.nGrp; j <= en.nGrp; ++j) {
        const TAOExPoints& src = *FItems[static_cast<std::size_t>(j)];
        const int from = j == st.nGrp ? st.nIdx : 0;
        // An end station between points has nIdx on the first point beyond it, so the copy stops
        // one earlier and the cut point follows after the loop.
        const int to = j == en.nGrp ? (en.bFind ? en.nIdx : en.nIdx - 1) : src.Count() - 1;
        for (int i = from; i <= to; ++i) {
            // Each further source edge starts an edge of its own in the result. The first goes on
            // with the one that may already hold the cut point at the start.
            if (j != st.nGrp && i == from)
                out = APointsList.NewPoints();
            out->AddPoint(src.FItems[static_cast<std::size_t>(i)]);
        }
    }
    if (!en.bFind)
        boundary(*FItems[static_cast<std::size_t>(en.nGrp)], en.nIdx, ASta2, *out);
    return true;
}

// Evens out the directions where consecutive points coincide in plan, also from the end of one
// edge to the start of the next. A difference below one degree is removed by taking the earlier
// direction, and prev then carries that value on through a run of such points. Heights are not
// compared.
bool TAOExPointsList::ReplaceSamePoint() {
    bool changed = false;
    TAOExPoint* prev = nullptr;
    for (TAOExPoints* e : FItems)
        for (TAOExPoint* p : e->FItems) {
            if (prev && prev->dx == p->dx && prev->dy == p->dy &&
                std::fabs(nubNormShiftRadd(prev->dSS - p->dSS)) < 0.017453292519943295) {
                p->dSS = prev->dSS;
                changed = true;
            }
            prev = p;
        }
    return changed;
}

// Makes one polyline per edge; edges without points give none.
void TAOExPointsList::ToPolyLineList(TPolylineList& APolyLineList) const {
    for (const TAOExPoints* e : FItems) {
        if (e->Count() == 0)
            continue;
        TMakePolyline& p = APolyLineList.Items(APolyLineList.Add());
        for (const TAOExPoint* q : e->FItems)
            p.Points().push_back(q->PntX());
    }
}

// Joins all edges into one polyline and appends to what it holds, unlike the version for a single
// edge, which clears it first.
void TAOExPointsList::ToPolyLine(TMakePolyline& APolyLine) const {
    for (const TAOExPoints* e : FItems)
        for (const TAOExPoint* q : e->FItems)
            APolyLine.Points().push_back(q->PntX());
}

// Each point's hash seeds the next, so the order of the points counts but not how they are split
// into edges. Only coordinates go in, and a list without points gives 0.
std::int32_t TAOExPointsList::PntHashCode() const {
    std::uint32_t h = 0;
    for (const TAOExPoints* e : FItems)
        for (const TAOExPoint* q : e->FItems) {
            const double xyz[3] = {q->dx, q->dy, q->dz};
            h = hashlittle24(xyz, h);
        }
    return static_cast<std::int32_t>(h);
}

// Writes the edge count and then the edges. The point numbers run on: edges with 3 and 2 points
// get 0 to 2 and 3 to 4.
void TAOExPointsList::BeginSaveStream(TStream& S) {
    WriteValue(S, static_cast<std::int32_t>(Count()));
    std::int32_t st = 0;
    for (int i = 0; i < Count(); ++i) {
        FItems[static_cast<std::size_t>(i)]->Attr = i;
        st = FItems[static_cast<std::size_t>(i)]->SaveToStream(S, st);
    }
}

// Replaces the content and leaves the cache open on return, so that data read afterwards can look
// up its points with FindCachePnt. EndLoadStream has to follow.
void TAOExPointsList::BeginLoadStream(TStream& S) {
    Clear();
    FCachePnt.clear();
    FCacheOpen = true;
    try {
        std::int32_t n = 0;
        ReadValue(S, n);
        // An edge block holds at least its length and 28 bytes.
        if (n < 0 || n > BytesLeft(S) / 32)
            throw EReadError("TAOExPointsList: edge count " + std::to_string(n) + " beyond the data");
        for (std::int32_t i = 0; i < n; ++i)
            NewPoints()->LoadFromStream(S);
    } catch (...) {
        // The cache points into the edges just deleted, so it is emptied with them before the
        // error goes on.
        Clear();
        FCachePnt.clear();
        throw;
    }
}

TAOExPoint* TAOExPointsList::FindCachePnt(std::int32_t AAttr) const {
    if (!FCacheOpen || AAttr < 0 || static_cast<std::size_t>(AAttr) >= FCachePnt.size())
        throw ERangeError("TAOExPointsList: point " + std::to_string(AAttr) + " not in the cache");
    return FCachePnt[static_cast<std::size_t>(AAttr)];
}

// Gives back the cache's memory and ends the lookup by number; the points themselves stay in their
// edges.
void TAOExPointsList::EndLoadStream() {
    FCachePnt.clear();
    FCachePnt.shrink_to_fit();
    FCacheOpen = false;
}

} // namespace kel
