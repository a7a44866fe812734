/*
 * Keeps the earthwork model in memory, moves it to and from a stream, and answers questions about
 * it by station. A layer list owns one vertex dictionary and its layers; a layer owns edge points,
 * a list of definitions by station, and an area, whose lines each carry the strip of faces
 * reaching to the next line. Vertices, points and lines refer to each other by pointer in memory
 * and by number in the stream, so the dictionary and the points are written and read before the
 * lines that name them. Outlines, ranges and wall pieces are worked out from the strips' clip
 * data, while definitions between two stations are blended from their neighbours. Several results
 * point into shared working members and hold only until the next query.
 */
#include "viewer/slopegen/EarthLayers.h"

#include "core/base/ByteReader.h"
#include "core/base/ByteView.h"
#include "core/base/Stream.h"
#include "core/values/StaList.h"
#include "core/values/StaRange.h"
#include "core/values/ToleranceMath.h"
#include "platform/sys/KelError.h"
#include "viewer/earthwork/AONoriMst.h"
#include "viewer/earthwork/AOPtnKinds.h"
#include "viewer/slopegen/NorimenInfo.h"
#include "viewer/slopegen/OrvODNNorimen20.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

// Widens the plain greater and less tests on station ranges, so that two ranges which only touch
// count as overlapping. Equality of two stations goes through SameSta instead.
constexpr double kStationTol = 0.5e-6;

bool SameSta(double a, double b) {
    return CompareTol6(a, b) == 0;
}

std::uint32_t LinkOf(const TaoStdEarthLine* L) {
    return L ? static_cast<std::uint32_t>(L->FIOattr) * 16u + 15u : 0u;
}

// Heights are left out on purpose of the measure: two vertices one above the other have distance
// 0, so a caller that divides by the result has to test for that.
double PlanDist(const dVertex& a, const dVertex& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Distance along and offset across the plan direction Dir from origin O.
void LocalOf(const dVertex& O, double Dir, const dVertex& P, double& Along, double& Across) {
    // A rotation by -Dir about O. Across is positive to the left of the direction: with Dir 0 and
    // P at (3, 2) from O, Along is 3 and Across is 2. Both are plain distances, not fractions of
    // an edge.
    const double dx = P.x - O.x, dy = P.y - O.y;
    Along = dx * std::cos(Dir) + dy * std::sin(Dir);
    Across = -dx * std::sin(Dir) + dy * std::cos(Dir);
}

double DirOf(const dVertex& a, const dVertex& b) {
    return std::atan2(b.y - a.y, b.x - a.x);
}

std::int32_t ReadInt(TStream& S) {
    std::int32_t v = 0;
    ReadValue(S, v);
    return v;
}

// The count is checked against the bytes left before a caller reserves memory by it. MinBytes is
// the least an item can take: with 100 bytes left and 4 per item, 25 passes and 26 is refused.
// Dividing the bytes left, rather than multiplying the count, keeps the test free of overflow.
std::int32_t ReadCount(TStream& S, int64_t MinBytes, const char* What) {
    const std::int32_t n = ReadInt(S);
    if (n < 0 || n > BytesLeft(S) / MinBytes)
        throw EReadError(std::string(What) + " count " + std::to_string(n) + " beyond the data");
    return n;
}

// A line's edge point: the layer's point of running number num.
TAOExPoint* LayerPoint(TAOExPointsList* APoints, std::int32_t num) {
    // A number can be looked up only while the list's cache is open, which is why the layer reads
    // its points before its area and ends their loading after it.
    if (!APoints || !APoints->CacheOpen())
        throw EReadError("edge point " + std::to_string(num) + " without the layer's points");
    // A number outside the list is turned into a read error here, so that callers see damaged data
    // as one kind of exception whatever part of the record it sits in.
    try {
        return APoints->FindCachePnt(num);
    } catch (const ERangeError& e) {
        throw EReadError(e.what());
    }
}

// The raw byte is compared with nkKdn, the highest kind accepted, before it is cast, so no value
// above it gets into the kind fields.
TNrKdnType ReadNrKdnType(TStream& S) {
    std::uint8_t b = 0;
    ReadValue(S, b);
    if (b > nkKdn)
        throw EReadError("layer kind " + std::to_string(b) + " unknown");
    return static_cast<TNrKdnType>(b);
}

// Only 0 and 1 are let through. Code further on takes the opposite kind as 1 - Mk(), which gives a
// kind only for these two.
std::int32_t ReadEarthKind(TStream& S) {
    const std::int32_t mk = ReadInt(S);
    if (mk < 0 || mk > 1)
        throw EReadError("earth kind " + std::to_string(mk) + " unknown");
    return mk;
}

// The bytes an empty face list's first face saves: every line has an attach
// face list, and it is empty on most lines.
[[gnu::cold, gnu::noinline]] std::vector<std::uint8_t> MakeEmptyFaceBytes() {
    TMemoryStream m;
    const TaoStdEarthLineFace empty(nullptr);
    empty.SaveToStream(m, nullptr);
    return m.Bytes();
}

// (Inline: each line of a file being read asks twice.)
[[gnu::always_inline]] inline const std::vector<std::uint8_t>& EmptyFaceBytes() {
    // Built on the first call and shared from then on. The same bytes serve both ways: an empty
    // face list is written with them, and data being read is compared with them to avoid making a
    // face.
    static const std::vector<std::uint8_t> b = MakeEmptyFaceBytes();
    return b;
}

// The ACount bytes at AData start with a line's attach part that reads as
// no attach side: no attach vertex, then a face list of the empty face,
// links to no line and a count block of 0 faces.
bool IsNoAttach(const std::uint8_t* AData, std::int64_t ACount) {
    const std::vector<std::uint8_t>& e = EmptyFaceBytes();
    // Four bytes of vertex count, the empty face, then four words: the two links, the block length
    // and the face count. A length of 4 means the block holds the count and nothing else. The
    // words are copied out with memcpy because they may lie at any address.
    const std::size_t n = 4 + e.size() + 16;
    if (ACount < static_cast<std::int64_t>(n))
        return false;
    std::uint32_t w[5];
    std::memcpy(&w[0], AData, 4);
    std::memcpy(&w[1], AData + 4 + e.size(), 16);
    // The words first: most lines that hold an attach side fail on them.
    return w[0] == 0 && w[1] % 16u != 15u && w[2] % 16u != 15u && w[3] == 4 && w[4] == 0 &&
           std::memcmp(AData + 4, e.data(), e.size()) == 0;
}

// Writes without a bounds check, so the caller must have sized the buffer first. The returned
// pointer is the place for the next value, which lets calls be chained.
template <class T> std::uint8_t* PutRaw(std::uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof(T));
    return p + sizeof(T);
}

template <class T> void Append(std::vector<std::uint8_t>& B, T v) {
    const std::size_t at = B.size();
    B.resize(at + sizeof(T));
    std::memcpy(B.data() + at, &v, sizeof(T));
}

// Int32 count and the vertices' Int32 numbers.
void AppendVertexNumbers(std::vector<std::uint8_t>& B, std::span<TVertexItem* const> V) {
    // Room for the count and the numbers is made in one step: 3 vertices take 16 bytes. What is
    // written is the number Attr holds at this moment, so the dictionary's BeginSaveStream has to
    // come before the lines are written, and V must hold no null.
    const std::size_t at = B.size();
    B.resize(at + 4 * (V.size() + 1));
    std::uint8_t* p = PutRaw(B.data() + at, static_cast<std::int32_t>(V.size()));
    for (const TVertexItem* v : V)
        p = PutRaw(p, static_cast<std::int32_t>(v->Attr));
}

// Patches the UInt32 length of the block whose length field is at AAt.
void CloseBlockAt(std::vector<std::uint8_t>& B, std::size_t AAt) {
    // The length leaves out its own 4 bytes. With the field at 10 and the buffer 34 bytes long, 20
    // is stored. The block must be the last thing in the buffer, since its end is taken to be the
    // buffer's end.
    const std::size_t n = B.size() - AAt - 4;
    if (n > std::numeric_limits<std::uint32_t>::max())
        throw EWriteError("Stream write error: block longer than 4 GiB");
    PutRaw(B.data() + AAt, static_cast<std::uint32_t>(n));
}

} // namespace

// --- faces ---

TaoStdEarthLine* TaoStdEarthLineFace::OwnerLine() const {
    // A face may stand without a list, as the one in MakeEmptyFaceBytes does. The methods that go
    // through FOwner then answer with null, false, 0 or mkKiri instead of failing.
    return FOwner ? FOwner->Owner() : nullptr;
}

TaoStdEarthLine* TaoStdEarthLineFace::PrevLine() const {
    return FOwner ? FOwner->FPrev : nullptr;
}

TaoStdEarthLine* TaoStdEarthLineFace::NextLine() const {
    return FOwner ? FOwner->FNext : nullptr;
}

bool TaoStdEarthLineFace::GetFaceRect(TVertexItem*& sv1, TVertexItem*& ev1, TVertexItem*& sv2,
                                      TVertexItem*& ev2) const {
    return FOwner && FOwner->GetFaceRect(sv1, ev1, sv2, ev2);
}

int TaoStdEarthLineFace::IsKoubaiToType(double AWallFact, double AFlatSlp) const {
    return FOwner ? FOwner->IsKoubaiToType(AWallFact, AFlatSlp) : 0;
}

TMKHEarthType TaoStdEarthLineFace::KoubaiToEarthType() const {
    return FOwner ? FOwner->KoubaiToEarthType() : mkKiri;
}

void TaoStdFaceList::BadLink(std::uint32_t ALine) {
    throw EReadError("face link to line " + std::to_string(ALine) + " outside the area");
}

void TaoStdFaceList::OutOfRange(int i) {
    throw EListError("TaoStdFaceList: index " + std::to_string(i) + " out of range");
}

// Takes over the face and stores its address with bit 0 telling where it lives: 1 for the arena, 0
// for the heap. EndFaces needs that bit to end the face properly. The bit is free because a face's
// address is even. The capacity must not be 0 at the start, since growth doubles it.
void TaoStdFaceList::TFaceRow::push_back(TArenaPtr<TaoStdEarthLineFace> AFace) {
    const bool inArena = AFace.get_deleter().InArena;
    const std::uintptr_t v = reinterpret_cast<std::uintptr_t>(AFace.get()) | (inArena ? 1u : 0u);
    if (FN == FCap) {
        const std::uint32_t cap = FCap * 2;
        // If this allocation throws, the row is unchanged and AFace still owns the face, because
        // release is the last step of the method. The old entries are copied before FHeap and FCap
        // change, and the old array is freed only after the copy.
        auto* p = new std::uintptr_t[cap];
        std::copy(Data(), Data() + FN, p);
        if (OnHeap())
            delete[] FHeap;
        FHeap = p;
        FCap = cap;
    }
    Data()[FN++] = v;
    static_cast<void>(AFace.release());
}

// A heap face is deleted; an arena face has at most its destructor run, since its memory belongs
// to the arena. FN and FHeap keep their values, so the row must be reset or end its life right
// afterwards, otherwise the faces would be ended twice.
void TaoStdFaceList::TFaceRow::EndFaces() noexcept {
    std::uintptr_t* d = Data();
    for (std::uint32_t i = 0; i < FN; ++i) {
        TaoStdEarthLineFace* f = Face(d[i]);
        if (!(d[i] & 1u))
            delete f;
        else if (!f->EndsWithoutWork()) // else its room just goes with the arena
            f->~TaoStdEarthLineFace();
    }
    if (OnHeap())
        delete[] FHeap;
}

// The row holds pointers, so the reference returned stays good while further faces are added; it
// ends when the face itself is removed.
TaoStdEarthLineFace& TaoStdFaceList::Add() {
    FList.push_back(std::make_unique<TaoStdEarthLineFace>(this));
    return *FList.back();
}

void TaoStdFaceList::SaveToStream(TStream& S, TDicVertexList*) const {
    // The buffer lives as long as the thread and keeps its capacity between calls, so it has to be
    // emptied first. Composing the whole record before writing gives the stream a single write.
    thread_local std::vector<std::uint8_t> bytes;
    bytes.clear();
    AppendBytes(bytes);
    S.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TaoStdFaceList::AppendBytes(std::vector<std::uint8_t>& B) const {
    // An empty list still writes one empty face, because the format has a first face in every
    // record. The count of 0 further on tells the reader to drop it. With three faces the order is
    // face 0, the links, the block length, 3, face 1, face 2.
    if (FList.empty()) {
        const std::vector<std::uint8_t>& e = EmptyFaceBytes();
        B.insert(B.end(), e.begin(), e.end());
    } else {
        FList.front()->AppendBytes(B);
    }
    // The links, then a block of the face count and the further faces.
    const std::size_t at = B.size();
    // Two links, the block's length and the face count, 4 bytes each. The length is written as 0
    // and patched at the end. With a single face the buffer ends at at + 16, so the patched length
    // is 4, the value the readers test for as their short path.
    B.resize(at + 16);
    std::uint8_t* p = PutRaw(B.data() + at, LinkOf(FPrev));
    p = PutRaw(p, LinkOf(FNext));
    p = PutRaw(p, std::uint32_t{0});
    PutRaw(p, static_cast<std::int32_t>(Count()));
    for (std::size_t i = 1; i < FList.size(); ++i)
        FList[i]->AppendBytes(B);
    CloseBlockAt(B, at + 8);
}

void TaoStdFaceList::LoadFromStream(TStream& S, TDicVertexList& AVertex) {
    Clear();
    FPrev = FNext = nullptr;
    // The first face lies ahead of the count that decides whether it belongs to the list. It is
    // held apart until then and destroyed unseen if the count turns out to be 0.
    auto first = std::make_unique<TaoStdEarthLineFace>(this);
    first->LoadFromStream(S, AVertex);
    // The links stay raw numbers at this point, as the lines they name may not exist yet.
    // UpdateIOattrToAddr turns them into pointers once the area's lines are all there.
    ReadValue(S, FPrevNum);
    ReadValue(S, FNextNum);
    // Data that ends right after the links has no count block; the face that was read is then the
    // whole strip.
    if (IsStreamEnd(S)) {
        FList.push_back(std::move(first));
        return;
    }
    // A block of the count alone (a strip of one face, the common case) read
    // without opening a window: the checks and the answer of the block read.
    const int64_t at = S.Position();
    if (BytesLeft(S) >= 8) {
        std::uint32_t len = 0;
        ReadValue(S, len);
        if (len == 4) {
            const std::int32_t c = ReadInt(S);
            if (c < 0 || c > 1)
                throw EReadError("face count " + std::to_string(c) + " beyond the data");
            if (c == 1)
                FList.push_back(std::move(first));
            return;
        }
        // The length word was only looked at. Going back over it lets the general block read below
        // take it again as the start of its block.
        S.SetPosition(at);
    }
    ReadBlockChecked(S, [&](TStream& B) {
        const std::int32_t c = ReadInt(B);
        // Every further face is a block of at least its length.
        if (c < 0 || (c > 0 && c - 1 > BytesLeft(B) / 4))
            throw EReadError("face count " + std::to_string(c) + " beyond the data");
        if (c == 0)
            return;
        FList.push_back(std::move(first));
        for (std::int32_t i = 1; i < c; ++i) {
            auto f = std::make_unique<TaoStdEarthLineFace>(this);
            f->LoadFromStream(B, AVertex);
            FList.push_back(std::move(f));
        }
    });
}

// Reads the format of LoadFromStream straight from memory. APos enters at the record's start and
// leaves just past it, so that the line can go on with the attach part. AData stays the caller's.
// Faces are made in AArena, which therefore must outlive them.
void TaoStdFaceList::LoadFromBytes(const std::uint8_t* AData, std::int64_t ACount, std::int64_t& APos,
                                   TDicVertexList& AVertex, TLoadArena* AArena) {
    FList.Reset(); // the old faces go
    FPrev = FNext = nullptr;
    TByteReader in(AData, ACount, APos);
    // The first face's block, cut at the end as a block's window is. The
    // bytes of a fresh face (the attach faces of most lines) make no face
    // until the list keeps one: loading them gives a fresh face.
    const std::int64_t at = in.Pos();
    // A face's stated length is cut to the bytes left, while the block of further faces below is
    // refused when it is too long.
    const std::int64_t stated = in.Get<std::uint32_t>();
    const std::int64_t len = std::min(stated, in.Left());
    const std::vector<std::uint8_t>& e = EmptyFaceBytes();
    TArenaPtr<TaoStdEarthLineFace> first;
    // No face is made when the bytes equal an empty face, and `first` then stays null. The
    // comparison takes in the length word, so a block cut short, whose stated length is larger
    // than what is there, does not pass as empty.
    if (static_cast<std::size_t>(4 + len) != e.size() || std::memcmp(AData + at, e.data(), e.size()) != 0) {
        first = MakeInArena<TaoStdEarthLineFace>(AArena, this);
        first->LoadFromBytes(AData + in.Pos(), len, AVertex, AArena);
    }
    in.Skip(len);
    // Run only once the count has shown that the first face is wanted. A null `first` means the
    // bytes were those of an empty face, so a fresh one gives the same result as loading them.
    const auto keepFirst = [&] {
        FList.push_back(first ? std::move(first) : MakeInArena<TaoStdEarthLineFace>(AArena, this));
    };
    FPrevNum = in.Get<std::uint32_t>();
    FNextNum = in.Get<std::uint32_t>();
    // Marks the place just after the links. If the short path below finds a length other than 4,
    // the reader returns to this mark and takes the length again.
    APos = in.Pos();
    if (in.Left() == 0) {
        keepFirst();
        return;
    }
    if (in.Left() >= 8) {
        if (in.Get<std::uint32_t>() == 4) {
            const auto c = in.Get<std::int32_t>();
            if (c < 0 || c > 1)
                throw EReadError("face count " + std::to_string(c) + " beyond the data");
            if (c == 1)
                keepFirst();
            APos = in.Pos();
            return;
        }
        in.SetPos(APos);
    }
    const auto blockLen = in.Get<std::uint32_t>();
    if (static_cast<std::int64_t>(blockLen) > in.Left())
        throw EReadError("block of " + std::to_string(blockLen) + " bytes beyond the data");
    const std::int64_t end = in.Pos() + blockLen;
    // This second reader stops at the block's end, so a damaged face inside cannot reach into the
    // data behind the block.
    TByteReader b(AData, end, in.Pos());
    const auto c = b.Get<std::int32_t>();
    // Each further face needs at least its 4-byte length. A count of 3 therefore asks for 8 bytes
    // after the count, and the test 2 > Left / 4 refuses anything shorter before a face is made.
    if (c < 0 || (c > 0 && c - 1 > b.Left() / 4))
        throw EReadError("face count " + std::to_string(c) + " beyond the data");
    if (c > 0) {
        keepFirst();
        for (std::int32_t i = 1; i < c; ++i) {
            auto f = MakeInArena<TaoStdEarthLineFace>(AArena, this);
            const std::int64_t stated = b.Get<std::uint32_t>();
            const std::int64_t n = std::min(stated, b.Left());
            f->LoadFromBytes(AData + b.Pos(), n, AVertex, AArena);
            b.Skip(n);
            FList.push_back(std::move(f));
        }
    }
    // Set from the block's stated length and not from the last face read, so bytes left over at
    // the end of the block are skipped.
    APos = end;
}

void TaoStdFaceList::UpdateIOattrToAddr() {
    TaoStdEarthArea* area = FOwner ? FOwner->Owner() : nullptr;
    const std::uint32_t lines = area ? static_cast<std::uint32_t>(area->Count()) : 0;
    const auto resolve = [&](std::uint32_t a) -> TaoStdEarthLine* {
        if (a % 16u != 15u)
            return nullptr;
        const std::uint32_t idx = a / 16u;
        if (idx >= lines) [[unlikely]]
            BadLink(idx);
        return &area->Items(static_cast<int>(idx));
    };
    FPrev = resolve(FPrevNum);
    FNext = resolve(FNextNum);
    FPrevNum = FNextNum = 0;
}

// amt_None does not mean nothing here: it selects the clip data, while any other value selects the
// set kept for that type.
void TaoStdFaceList::DataCopyAddr(TaoVertexListList& AList, bool AForced, TaoModelType AModelType) const {
    for (const auto& f : FList)
        (AModelType == amt_None ? f->ClipData() : f->ByType(AModelType)).CopyAddr(AList, AForced);
}

void TaoStdFaceList::ToPolyLineList(TPolylineList& APolyList, bool AForced, TaoModelType AModelType) const {
    APolyList.Clear();
    for (const auto& f : FList) {
        const TaoVertexListList& set = AModelType == amt_None ? f->ClipData() : f->ByType(AModelType);
        for (int i = 0; i < set.Count(); ++i)
            if (AForced || set[i].IsEnabled)
                set[i].ToPolyLine(APolyList.Items(APolyList.Add()));
    }
}

// Gathers the loops of the faces' clip data and leaves the joining to TaoFaceLoopList. Without
// AForced a face's set is taken or passed over as a whole, going by the set's own IsEnabled.
bool TaoStdFaceList::GetOuter(TaoVertexListList& AOuter, bool AForced) const {
    TaoFaceLoopList fl;
    for (const auto& f : FList) {
        const TaoVertexListList& set = f->ClipData();
        if (!AForced && !set.IsEnabled())
            continue;
        for (int i = 0; i < set.Count(); ++i)
            fl.AddFaceLoop(set[i]);
    }
    return fl.GetOuter(AOuter);
}

// Judges the strip by the straight chords of its two edge lines, first vertex to last: 1 for a
// wall, 2 for flat, 0 for neither. A missing or empty line counts as having neither length nor
// height.
int TaoStdFaceList::IsKoubaiToType(double AWallFact, double AFlatSlp) const {
    const auto zero = [](double v) { return std::fabs(v) <= 1e-12; };
    const auto hv = [](const TaoStdEarthLine* L, double& H, double& V) {
        H = V = 0;
        if (!L || L->Count() == 0)
            return;
        const dVertex& a = L->First()->Vertex;
        const dVertex& b = L->Last()->Vertex;
        H = PlanDist(a, b);
        V = std::fabs(b.z - a.z);
    };
    // Both tests guard their division and carry a margin. With a factor of 1.0, an edge 1 long and
    // 2 high is a wall, as 0.5 < 0.999. With a limit of 25, an edge 10 long and 2 high is flat, as
    // 25.1 > 20.
    const auto wall = [&](double H, double V) { return !zero(V) && H / V < AWallFact - 0.001; };
    const auto flat = [&](double H, double V) { return !zero(H) && AFlatSlp + 0.1 > 100.0 * V / H; };
    double Ho, Vo, Hn, Vn;
    hv(FOwner, Ho, Vo);
    hv(FNext, Hn, Vn);
    // With a level or missing edge, one edge is enough to decide, and a wall rules out flat. A
    // level edge beside one 10 long and 10 high gives 2; beside one 1 long and 2 high it gives 0.
    // When both edges have height they have to agree.
    if (zero(Vo) || zero(Vn)) {
        if (wall(Ho, Vo) || wall(Hn, Vn))
            return 0;
        return flat(Ho, Vo) || flat(Hn, Vn) ? 2 : 0;
    }
    if (wall(Ho, Vo) && wall(Hn, Vn))
        return 1;
    return flat(Ho, Vo) && flat(Hn, Vn) ? 2 : 0;
}

// Flat is tested first, so a gentle strip is mkFlat whichever way it leans. After that a line that
// falls from its first vertex to its last is mkMori, and everything else, an empty line included,
// is mkKiri.
TMKHEarthType TaoStdFaceList::KoubaiToEarthType() const {
    if (IsKoubaiToType(1.0, 25.0) == 2)
        return mkFlat;
    if (FOwner && FOwner->Count() > 0 && FOwner->First()->Vertex.z > FOwner->Last()->Vertex.z)
        return mkMori;
    return mkKiri;
}

// The strip covers the stations from its owner line to the next line, and touching ends count: a
// strip from 10 to 20 meets the range 20 to 30. ASta1 is expected not to exceed ASta2.
bool TaoStdFaceList::IsInterSta(double ASta1, double ASta2) const {
    if (!FOwner || !FNext)
        return false;
    return FOwner->Sta() <= ASta2 + 1e-9 && FNext->Sta() >= ASta1 - 1e-9;
}

bool TaoStdFaceList::IsEnabled() const {
    for (const auto& f : FList)
        if (f->ClipData().IsEnabled())
            return true;
    return false;
}

// The corners come as first and last vertex of the owner line, then first and last of the next
// line. On false the four references are left untouched, so they must not be read.
bool TaoStdFaceList::GetFaceRect(TVertexItem*& sv1, TVertexItem*& ev1, TVertexItem*& sv2,
                                 TVertexItem*& ev2) const {
    if (!FOwner || !FNext || FOwner->Count() == 0 || FNext->Count() == 0)
        return false;
    sv1 = FOwner->First();
    ev1 = FOwner->Last();
    sv2 = FNext->First();
    ev2 = FNext->Last();
    return true;
}

// Rebuilds each face's clip data from its origin loops, starting from empty so that repeated calls
// do not pile loops up. Loops of fewer than three vertices enclose nothing and are dropped. The
// new loops refer to the same vertex records as the origin, and AddClipPoly is handed each loop.
void TaoStdFaceList::CopyOriginToClipData() {
    for (const auto& f : FList) {
        f->AddrClipData().Clear();
        const TaoVertexListList& o = f->AddrOrigin();
        for (int i = 0; i < o.Count(); ++i) {
            if (o[i].Count() < 3)
                continue;
            auto* loop = new TaoVertexList(false);
            for (int k = 0; k < o[i].Count(); ++k)
                loop->AddItem(o[i].GetVertexRec(k));
            loop->IsEnabled = o[i].IsEnabled;
            f->AddClipPoly(loop);
        }
    }
}

// --- lines ---

TaoStdEarthLine::TaoStdEarthLine(TaoStdEarthArea* AOwner) : FOwner(AOwner) {}

TaoStdEarthLine::~TaoStdEarthLine() {
    DropAttach();
}

// Makes the attach side on first need and returns the existing one afterwards. FAttach is the
// address with bit 0 set when the memory is the arena's, the same marking the face row uses, so
// the raw value must not be used as a pointer.
TaoStdEarthLine::TAttachSide& TaoStdEarthLine::MakeAttach(TLoadArena* AArena) {
    if (!FAttach) {
        TArenaPtr<TAttachSide> a = MakeInArena<TAttachSide>(AArena, this);
        FAttach = reinterpret_cast<std::uintptr_t>(a.get()) | (a.get_deleter().InArena ? 1u : 0u);
        static_cast<void>(a.release());
    }
    return Attach();
}

// An arena attach side is only destroyed in place; deleting it would hand the heap memory it did
// not give out. FAttach goes back to 0, which makes a second call harmless.
void TaoStdEarthLine::DropAttach() noexcept {
    if (!FAttach)
        return;
    TAttachSide* a = &Attach();
    if (FAttach & 1u)
        a->~TAttachSide();
    else
        delete a;
    FAttach = 0;
}

// Lines without an attach side share this one empty row, and EmptyAttachFace does the same for the
// faces. Reading such a line therefore allocates nothing.
const TVertexRow& TaoStdEarthLine::EmptyAttachLine() noexcept {
    static const TVertexRow none{};
    return none;
}

const TaoStdFaceList& TaoStdEarthLine::EmptyAttachFace() noexcept {
    static const TaoStdFaceList none(nullptr);
    return none;
}

// Vertices belong to the area's dictionary, so a line without an area can neither take points nor
// be loaded.
TDicVertexList& TaoStdEarthLine::Dict() const {
    if (!FOwner)
        throw EKelError("TaoStdEarthLine: the line belongs to no area");
    return FOwner->Vertex();
}

TVertexItem* TaoStdEarthLine::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("TaoStdEarthLine: index " + std::to_string(i) + " out of range");
    return FVertex[static_cast<std::size_t>(i)];
}

// Refers to a point owned elsewhere. A made point held from before is dropped, unless APnt is that
// very point, in which case freeing it would leave FPnt pointing at nothing.
void TaoStdEarthLine::SetData(TAOExPoint* APnt) {
    if (FDmyPnt.get() != APnt)
        FDmyPnt.reset();
    FPnt = APnt;
}

// The vertices are added behind those the line already has; SetLine is the call that replaces
// them.
void TaoStdEarthLine::SetData(TAOExPoint* APnt, const TMakePolyline& APoly) {
    SetData(APnt);
    for (int i = 0; i < APoly.Count(); ++i)
        FVertex.push_back(Dict().AddPoint(APoly.GetPoint(i)));
}

void TaoStdEarthLine::SetDataDmy(TAOExPoint* APnt, const TMakePolyline& APoly) {
    SetDataDmy(APnt);
    for (int i = 0; i < APoly.Count(); ++i)
        FVertex.push_back(Dict().AddPoint(APoly.GetPoint(i)));
}

// The line takes ownership of APnt. The comparison matters: resetting a unique_ptr to the pointer
// it already holds would delete the point and keep its address.
void TaoStdEarthLine::SetDataDmy(TAOExPoint* APnt) {
    if (FDmyPnt.get() != APnt)
        FDmyPnt.reset(APnt);
    FPnt = APnt;
}

// The line's own vertices are replaced in any case, the attach line only when AAttachLine is
// given. A null leaves the attach line as it was, whereas an empty polyline clears it.
void TaoStdEarthLine::SetLine(const TMakePolyline& ALine, const TMakePolyline* AAttachLine) {
    FVertex.clear();
    for (int i = 0; i < ALine.Count(); ++i)
        FVertex.push_back(Dict().AddPoint(ALine.GetPoint(i)));
    if (AAttachLine) {
        if (HasAttach())
            Attach().Line.clear();
        SetAttachLine(*AAttachLine);
    }
}

// Adds behind the vertices already there. An empty polyline returns before the attach row is asked
// for, so it does not lead to an attach side being made for nothing.
void TaoStdEarthLine::SetAttachLine(const TMakePolyline& APoly) {
    if (APoly.Count() == 0)
        return;
    TVertexRow& attach = MutableAttachLine();
    for (int i = 0; i < APoly.Count(); ++i)
        attach.push_back(Dict().AddPoint(APoly.GetPoint(i)));
}

TPointX TaoStdEarthLine::GetPointX(int idx) const {
    return TPointX(Items(idx)->Vertex);
}

bool TaoStdEarthLine::IsCuttingFace() const {
    for (int i = 0; i < FFace.Count(); ++i)
        if (FFace.Items(i).IsCuttingFace())
            return true;
    return false;
}

bool TaoStdEarthLine::ClearBlendTin() {
    bool r = false;
    for (int i = 0; i < FFace.Count(); ++i) {
        TaoStdEarthLineFace& f = FFace.Items(i);
        if (f.IsExData()) {
            f.ClearExClipData();
            r = true;
        }
    }
    return r;
}

// Gives the strip's edge between this line and the next: the first vertices when bNear, otherwise
// the last ones. When the two lines share that vertex the answer is false, yet VA and VB are set,
// and GetBoundaryPnt relies on this to recognise a strip that runs to a point.
bool TaoStdEarthLine::GetEdgePair(bool bNear, TVertexItem*& VA, TVertexItem*& VB) const {
    VA = VB = nullptr;
    const TaoStdEarthLine* n = FFace.FNext;
    if (!n || Count() == 0 || n->Count() == 0)
        return false;
    VA = bNear ? First() : Last();
    VB = bNear ? n->First() : n->Last();
    return VA != VB;
}

// Collects the clip vertices lying on the edge in plan, within 1e-8 across it. The position along
// the edge is not limited here, and a vertex used by several loops is listed once for each.
bool TaoStdEarthLine::GetOnLinePos(bool bNear, TVertexItem*& VA, TVertexItem*& VB,
                                   std::vector<TVertexItem*>& ptList) const {
    if (!GetEdgePair(bNear, VA, VB))
        return false;
    ptList.clear();
    const double a = DirOf(VA->Vertex, VB->Vertex);
    for (int i = 0; i < FFace.Count(); ++i) {
        const TaoVertexListList& set = FFace.Items(i).ClipData();
        for (int l = 0; l < set.Count(); ++l)
            for (int k = 0; k < set[l].Count(); ++k) {
                TVertexItem* v = set[l].GetVertexRec(k);
                double along, across;
                LocalOf(VA->Vertex, a, v->Vertex, along, across);
                if (std::fabs(across) < 1e-8)
                    ptList.push_back(v);
            }
    }
    return !ptList.empty();
}

// Gives each vertex found its place along the edge as a fraction from 0 to 1: 2.5 along an edge of
// 10 is 0.25. The order is that of collection, so callers sort. Two distinct vertices at the same
// plan position make an edge of length 0, which is refused before the division.
bool TaoStdEarthLine::GetBoundaryPos(std::vector<std::pair<double, TVertexItem*>>& xPos, bool bNear) const {
    xPos.clear();
    TVertexItem *VA, *VB;
    std::vector<TVertexItem*> pts;
    if (!GetOnLinePos(bNear, VA, VB, pts))
        return false;
    const double L = PlanDist(VA->Vertex, VB->Vertex);
    if (L == 0)
        return false;
    const double a = DirOf(VA->Vertex, VB->Vertex);
    for (TVertexItem* v : pts) {
        double along, across;
        LocalOf(VA->Vertex, a, v->Vertex, along, across);
        xPos.emplace_back(std::clamp(along / L, 0.0, 1.0), v);
    }
    return !xPos.empty();
}

// Adds exactly two points, the strip's start and end on the chosen edge, or none and returns
// false. MakeEarthRange reads the resulting list pairwise and depends on this.
bool TaoStdEarthLine::GetBoundaryPnt(bool bNear, TaoVertexStaList& APntList) const {
    const TaoStdEarthLine* n = FFace.FNext;
    if (!n || Count() == 0 || n->Count() == 0)
        return false;
    if (!IsCuttingFace()) {
        APntList.AddVertex(First(), Sta());
        APntList.AddVertex(n->First(), n->Sta());
        return true;
    }
    TVertexItem *VA, *VB;
    if (GetEdgePair(bNear, VA, VB)) {
        std::vector<std::pair<double, TVertexItem*>> xPos;
        if (!GetBoundaryPos(xPos, bNear))
            return false;
        std::stable_sort(xPos.begin(), xPos.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Fractions become stations by linear interpolation between the two lines. With lines at
        // 100 and 120 and fractions from 0.25 to 1, the points get stations 105 and 120. Only the
        // outermost vertices count; a gap between them does not show.
        const double d = n->Sta() - Sta();
        APntList.AddVertex(xPos.front().second, Sta() + xPos.front().first * d);
        APntList.AddVertex(xPos.back().second, Sta() + xPos.back().first * d);
        return true;
    }
    if (!VA)
        return false;
    // Reached when both lines share the edge's vertex, so the edge has no length. If a clip loop
    // still uses that vertex, the opposite ends of the lines are taken instead.
    for (int i = 0; i < FFace.Count(); ++i) {
        const TaoVertexListList& set = FFace.Items(i).ClipData();
        for (int l = 0; l < set.Count(); ++l)
            for (int k = 0; k < set[l].Count(); ++k)
                if (set[l].GetVertexRec(k) == VA) {
                    APntList.AddVertex(bNear ? Last() : First(), Sta());
                    APntList.AddVertex(bNear ? n->Last() : n->First(), n->Sta());
                    return true;
                }
    }
    return false;
}

// Decides whether a vertex belongs to this line and, if so, gives it the line's station. Identity
// is tested first and needs no geometry; only an enabled line goes on to test the position. ASta
// is left alone on false.
bool TaoStdEarthLine::GetVertexSta(const TVertexItem* AVertex, double& ASta) const {
    if (Count() < 2)
        return false;
    if (std::find(FVertex.begin(), FVertex.end(), AVertex) != FVertex.end()) {
        ASta = Sta();
        return true;
    }
    if (!IsEnabled())
        return false;
    const dVertex& p = First()->Vertex;
    const dVertex& q = Last()->Vertex;
    const double a = DirOf(p, q);
    // The vertex is measured from both ends with one direction: on a line of length 5, a point 2
    // along has alongP 2 and alongQ -3. It lies between the ends when the first is not below 0 and
    // the second not above 0, within 1e-8.
    double alongP, across, alongQ, acrossQ;
    LocalOf(p, a, AVertex->Vertex, alongP, across);
    LocalOf(q, a, AVertex->Vertex, alongQ, acrossQ);
    if (std::fabs(across) < 1e-8 && alongP > -1e-8 && alongQ < 1e-8) {
        ASta = Sta();
        return true;
    }
    return false;
}

// Raises wall pieces where the outline of the attach faces stands above the line's own faces.
// Pieces are added to AList, which may already hold those of other lines; the answer tells whether
// this call added any.
bool TaoStdEarthLine::MakeAttachWall(std::vector<std::unique_ptr<TPolylineList>>& AList) const {
    TaoVertexListList outer(true);
    if (!AttachFace().GetOuter(outer, true) || outer.Count() == 0)
        return false;
    TPolylineList tris(true);
    FFace.ToPolyLineList(tris, true, amt_None);
    // Finds the height of the line's faces under P. A triangle corner at the same plan position
    // wins, with 1e-16 being the square of 1e-8; next comes interpolation in a triangle that
    // contains P. Where nothing lies below, P's own height is returned, which makes the wall
    // height 0 there.
    const auto heightAt = [&](const TPointX& P) {
        for (int i = 0; i < tris.Count(); ++i) {
            const TMakePolyline& t = tris[i];
            if (t.Count() != 3)
                continue;
            for (int k = 0; k < 3; ++k) {
                const double dx = t[k].dX - P.dX, dy = t[k].dY - P.dY;
                if (dx * dx + dy * dy < 1e-16)
                    return t[k].dZ;
            }
        }
        for (int i = 0; i < tris.Count(); ++i) {
            const TMakePolyline& t = tris[i];
            if (t.Count() != 3 || !(t.PtInPolygon(P, 1e-6) || t.OnlineCheck(P)))
                continue;
            const TPoint3 a{t[0].dX, t[0].dY, t[0].dZ}, b{t[1].dX, t[1].dY, t[1].dZ},
                c{t[2].dX, t[2].dY, t[2].dZ};
            return TriangleInterpolateZ(P.dX, P.dY, a, b, c);
        }
        return P.dZ;
    };
    struct TPairPnt {
        TPointX tp, bp;
        bool IsEnabled;
    };
    // Leaves out a triangle with two equal corners, which is what remains of a wall's side where
    // its top and bottom meet.
    const auto tri = [](TPolylineList& L, const TPointX& a, const TPointX& b, const TPointX& c) {
        if (a == b || b == c || a == c)
            return;
        TMakePolyline& t = L.Items(L.Add());
        t.AddPoint(a);
        t.AddPoint(b);
        t.AddPoint(c);
    };
    const std::size_t before = AList.size();
    for (int l = 0; l < outer.Count(); ++l) {
        std::vector<TPairPnt> pairs;
        for (int k = 0; k < outer[l].Count(); ++k) {
            // Each outline point is paired with the point below it, and the pair counts as raised
            // only if the top is more than 1e-6 higher.
            const TPointX P = outer[l].GetPoints(k);
            TPointX bp = P;
            bp.dZ = heightAt(P);
            pairs.push_back({P, bp, P.dZ - bp.dZ > 1e-6});
        }
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const TPairPnt& a = pairs[k];
            // The modulo joins the last point to the first, as the outline is closed. An edge with
            // neither end raised gives no piece; with one end raised the wall tapers off towards
            // the other.
            const TPairPnt& b = pairs[(k + 1) % pairs.size()];
            if (!a.IsEnabled && !b.IsEnabled)
                continue;
            auto L = std::make_unique<TPolylineList>(true);
            tri(*L, b.tp, b.bp, a.tp);
            tri(*L, b.bp, a.bp, a.tp);
            AList.push_back(std::move(L));
        }
    }
    return AList.size() > before;
}

void TaoStdEarthLine::SaveToStream(TStream& S) const {
    thread_local std::vector<std::uint8_t> bytes;
    bytes.clear();
    AppendBytes(bytes);
    S.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TaoStdEarthLine::AppendBytes(std::vector<std::uint8_t>& B) const {
    // Four Booleans and the point's number.
    const std::size_t at = B.size();
    // The head has a fixed size of 8 bytes: flags in bytes 0 to 3 and a number in bytes 4 to 7.
    // LoadFromBytes picks the fields out by these positions.
    B.resize(at + 8);
    std::uint8_t* p = B.data() + at;
    p[0] = FIsSeparate ? 1 : 0;
    p[1] = IsDmyPnt() ? 1 : 0;
    p[2] = FIsDisablePnt ? 1 : 0;
    p[3] = FInterMode ? 1 : 0;
    // The number means two things. For a made point it is the number of the edge the point belongs
    // to, and the point itself follows as a block; otherwise it is the point's own number. In both
    // cases -1 stands for none.
    if (IsDmyPnt()) {
        PutRaw(p + 4, FPnt->Owner() ? FPnt->Owner()->Attr : std::int32_t{-1});
        // The made point's block, through its stream form (rare).
        TMemoryStream m;
        WriteBlock(m, [&](TStream& P) { FPnt->SaveToStream(P); });
        B.insert(B.end(), m.Bytes().begin(), m.Bytes().end());
    } else {
        PutRaw(p + 4, FPnt ? FPnt->Attr : std::int32_t{-1});
    }
    AppendVertexNumbers(B, FVertex);
    FFace.AppendBytes(B);
    // The attach part is written even when the line has no attach side: the accessors then give
    // the shared empty row and faces, and the bytes are those IsNoAttach recognises on reading.
    AppendVertexNumbers(B, AttachLine());
    AttachFace().AppendBytes(B);
}

// FPnt may point at the made point, so the two are cleared together. The attach side is dropped
// whole rather than emptied, so a line read without one ends up without one.
void TaoStdEarthLine::ClearForRead() {
    FDmyPnt.reset();
    FPnt = nullptr;
    FVertex.clear();
    FFace.Clear();
    DropAttach();
}

void TaoStdEarthLine::LoadFromStream(TStream& S) {
    ClearForRead();
    FIsSeparate = ReadBoolean(S);
    const bool dmy = ReadBoolean(S);
    FIsDisablePnt = ReadBoolean(S);
    FInterMode = ReadBoolean(S);
    TaoStdEarthData* layer = FOwner ? FOwner->Owner() : nullptr;
    TAOExPointsList* points = layer ? &layer->PointsList() : nullptr;
    // Must be interpreted after the made-point flag: it numbers an edge of the layer for a made
    // point and a point of the layer otherwise.
    const std::int32_t num = ReadInt(S);
    if (dmy) {
        TAOExPoints* edge = nullptr;
        if (num != -1) {
            if (!points || num < 0 || num >= points->Count())
                throw EReadError("edge " + std::to_string(num) + " of a made point not in the layer");
            edge = points->Items(num);
        }
        // The point stays in a local owner until it has been read and checked, so a failure leaves
        // the line without a point instead of with a half-read one. A station that is not finite
        // is refused because NaN fails every ordered comparison made on stations later.
        auto p = std::make_unique<TAOExPoint>(edge);
        ReadBlockChecked(S, [&](TStream& B) { p->LoadFromStream(B); });
        if (!std::isfinite(p->dSta))
            throw EReadError("a made edge point with a station that is not finite");
        FDmyPnt = std::move(p);
        FPnt = FDmyPnt.get();
    } else if (num != -1) {
        FPnt = LayerPoint(points, num);
    }
    TDicVertexList& dict = Dict();
    const auto readVertices = [&](TVertexRow& out) {
        const std::int32_t n = ReadCount(S, 4, "line vertex");
        // The numbers are there (ReadCount checked): read at once.
        thread_local std::vector<std::int32_t> no;
        no.resize(static_cast<std::size_t>(n));
        if (n > 0)
            S.ReadBuffer(no.data(), static_cast<int64_t>(n) * 4);
        out.reserve(static_cast<std::size_t>(n));
        for (const std::int32_t k : no)
            out.push_back(dict.FindCachePnt(k));
    };
    readVertices(FVertex);
    FFace.LoadFromStream(S, dict);
    if (IsStreamEnd(S))
        return;
    // Only asked for once there is data for it, so a record that ends after the faces makes no
    // attach side.
    readVertices(MutableAttachLine());
    MutableAttachFace().LoadFromStream(S, dict);
}

// Reads one line's record from memory, with ACount its exact length. The arena, if given, holds
// the faces and the attach side made here and must outlive the line's use of them.
void TaoStdEarthLine::LoadFromBytes(const std::uint8_t* AData, std::int64_t ACount, TLoadArena* AArena) {
    // A made point reads through its stream code, as does a head cut short.
    if (ACount < 8 || AData[1] != 0) {
        TMemoryStream m(AData, static_cast<std::size_t>(std::max<std::int64_t>(ACount, 0)));
        LoadFromStream(m);
        return;
    }
    // An area reads into fresh lines: nothing to clear there.
    if (FPnt || FDmyPnt || !FVertex.empty() || FFace.Count() > 0 || HasAttach())
        ClearForRead();
    // Byte 1 is missing from this group because it was already tested above: only records without
    // a made point get this far.
    FIsSeparate = AData[0] != 0;
    FIsDisablePnt = AData[2] != 0;
    FInterMode = AData[3] != 0;
    std::int32_t num = 0;
    std::memcpy(&num, AData + 4, 4);
    if (num != -1) {
        TaoStdEarthData* layer = FOwner ? FOwner->Owner() : nullptr;
        FPnt = LayerPoint(layer ? &layer->PointsList() : nullptr, num);
    }
    TDicVertexList& dict = Dict();
    // One running position for the whole record. Each readVertices call and each face list starts
    // where the last one stopped, so the calls have to keep the order in which AppendBytes writes.
    std::int64_t pos = 8;
    const auto readVertices = [&](TVertexRow& out) {
        TByteReader in(AData, ACount, pos);
        const auto n = in.Get<std::int32_t>();
        // Dividing the bytes left keeps the test free of overflow, and it comes before the
        // numbers' address is used. With 10 bytes left, 2 vertices pass and 3 do not.
        if (n < 0 || n > in.Left() / 4)
            throw EReadError("line vertex count " + std::to_string(n) + " beyond the data");
        const auto N = static_cast<std::size_t>(n);
        const std::uint8_t* numbers = AData + in.Pos();
        if (N <= TVertexRow::kInline) { // most lines: found beside and appended
            TVertexItem* v[TVertexRow::kInline];
            dict.FindCachePnts(numbers, N, v);
            out.reserve(out.size() + N);
            for (std::size_t i = 0; i < N; ++i)
                out.push_back(v[i]);
        } else {
            const std::size_t at = out.size();
            out.resize(at + N);
            dict.FindCachePnts(numbers, N, out.data() + at);
        }
        pos = in.Pos() + static_cast<std::int64_t>(n) * 4;
    };
    readVertices(FVertex);
    FFace.LoadFromBytes(AData, ACount, pos, dict, AArena);
    if (pos >= ACount || IsNoAttach(AData + pos, ACount - pos))
        return; // no attach side: the empty line and faces it reads as
    TAttachSide& attach = MakeAttach(AArena);
    readVertices(attach.Line);
    attach.Face.LoadFromBytes(AData, ACount, pos, dict, AArena);
}

// --- areas ---

TaoStdEarthArea::TaoStdEarthArea(TaoStdEarthData* AOwner, TDicVertexList* AVertex)
    : FOwner(AOwner), FVertex(AVertex) {}

TaoStdEarthArea::~TaoStdEarthArea() {
    // The lists gathered from the faces are emptied before the lines they came from. The lines are
    // dropped here in the body, while FArena still exists, since many of them lie in its memory.
    FFaceList.Clear();
    FClipList.Clear();
    FJsfPoly.Clear();
    DropLines();
}

void TaoStdEarthArea::DropLines() noexcept {
    // The lines a few ahead and their faces fetched while one goes: a
    // file's lines and faces lie in memory far larger than the caches.
    constexpr std::size_t kLineAhead = 16, kFaceAhead = 8;
    const std::size_t n = FLines.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Touches every 64-byte piece of the line object. The min keeps the last address inside
        // it: for an object of 100 bytes the offsets are 0, 64 and 99.
        if (i + kLineAhead < n)
            for (std::size_t k = 0; k < sizeof(TaoStdEarthLine) + 63; k += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(FLines[i + kLineAhead].get()) +
                                   std::min(k, sizeof(TaoStdEarthLine) - 1));
        // Reaching a line's faces means reading the line itself, which was asked for eight rounds
        // earlier by the prefetch above. Shortening the longer distance below this one would make
        // this read wait for memory.
        if (i + kFaceAhead < n)
            FLines[i + kFaceAhead]->Face().PrefetchFaces();
        FLines[i].reset();
    }
    FLines.clear();
}

int TaoStdEarthArea::LR() const {
    return FOwner ? FOwner->lr() : 0;
}

bool TaoStdEarthArea::IsCalcBezier() const {
    return FOwner && FOwner->IsCalcBezier();
}

// The leading number is 1000 times the side plus one, plus 3 per tier, plus 0, 1 or 2 for the
// kind. Side 0, tier 1 and nkNori give 1000 + 3 + 1, so with Fmk 0 the name is 1004_左_盛土_1_法面.
std::string TaoStdEarthArea::NrKdnName() const {
    int n = 3 * FNrKdn + 1000 * (LR() + 1);
    if (FNrKdnType == nkNori)
        n += 1;
    else if (FNrKdnType == nkKdn)
        n += 2;
    std::string s = std::to_string(n);
    s += LR() == 0 ? "_左" : "_右";
    s += Fmk == 0 ? "_盛土" : "_切土";
    s += "_" + std::to_string(FNrKdn);
    switch (FNrKdnType) {
    case nkHogo:
        s += "_保護路肩";
        break;
    case nkNori:
        s += "_法面";
        break;
    case nkKdn:
        s += "_小段";
        break;
    default:
        break;
    }
    return s;
}

void TaoStdEarthArea::OutOfRange(int i) {
    throw EListError("TaoStdEarthArea: index " + std::to_string(i) + " out of range");
}

// The new line gets no links to its neighbours; LinkLines has to run once the lines are in place.
TaoStdEarthLine& TaoStdEarthArea::Add() {
    FLines.push_back(std::make_unique<TaoStdEarthLine>(this));
    return *FLines.back();
}

// The order matters: cached loops first, then the lines and their faces, and the arena last,
// because the lines' destructors still use objects in its memory.
void TaoStdEarthArea::Clear() {
    ClearFaceData();
    DropLines();
    FArena.Clear();
}

// Sets the links purely by position in the list, for the faces and the attach faces alike, so it
// has to be repeated after lines are added or taken out.
void TaoStdEarthArea::LinkLines() {
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        TaoStdEarthLine* prev = i > 0 ? FLines[i - 1].get() : nullptr;
        TaoStdEarthLine* next = i + 1 < FLines.size() ? FLines[i + 1].get() : nullptr;
        FLines[i]->Face().FPrev = FLines[i]->MutableAttachFace().FPrev = prev;
        FLines[i]->Face().FNext = FLines[i]->MutableAttachFace().FNext = next;
    }
}

void TaoStdEarthArea::InitData(std::int32_t AMk, std::int32_t ANrKdn, TNrKdnType ANrKdnType) {
    Fmk = AMk;
    FNrKdn = ANrKdn;
    FNrKdnType = ANrKdnType;
}

void TaoStdEarthArea::NumberLines() const {
    for (std::size_t i = 0; i < FLines.size(); ++i)
        FLines[i]->FIOattr = static_cast<std::int32_t>(i);
}

// Numbers the lines before anything is written, because the face links are written as line
// numbers. An old numbering would link the strips to the wrong lines.
void TaoStdEarthArea::SaveToStream(TStream& S) {
    NumberLines();
    WriteValue(S, Fmk);
    WriteValue(S, FNrKdn);
    WriteValue(S, static_cast<std::uint8_t>(FNrKdnType));
    WriteValue(S, static_cast<std::int32_t>(Count()));
    // Each line's block composed in one buffer; the buffer goes out in
    // pieces of a few hundred KiB.
    constexpr std::size_t kFlush = std::size_t{256} << 10;
    thread_local std::vector<std::uint8_t> bytes;
    bytes.clear();
    for (const auto& l : FLines) {
        const std::size_t at = bytes.size();
        Append(bytes, std::uint32_t{0});
        l->AppendBytes(bytes);
        CloseBlockAt(bytes, at);
        // Tested only between lines. A line's length field is patched after its contents are
        // composed, so the buffer must not go out while a block is still open.
        if (bytes.size() >= kFlush) {
            S.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            bytes.clear();
        }
    }
    if (!bytes.empty())
        S.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // A large buffer is not kept for the thread's life.
    if (bytes.capacity() > (std::size_t{4} << 20))
        std::vector<std::uint8_t>().swap(bytes);
}

void TaoStdEarthArea::LoadFromStream(TStream& S) {
    Clear();
    Fmk = ReadEarthKind(S);
    FNrKdn = ReadInt(S);
    if (FNrKdn < 0)
        throw EReadError("tier number " + std::to_string(FNrKdn) + " below 0");
    FNrKdnType = ReadNrKdnType(S);
    const std::int32_t n = ReadCount(S, 4, "line");
    FLines.reserve(static_cast<std::size_t>(n)); // n within the bytes left
    // The lines' blocks read at once into one buffer kept between areas and
    // taken from there (two reads a line through the nested block windows
    // were a sixth of reading a file); the stream is left after the last.
    // Bytes held in memory are read in place.
    thread_local std::vector<std::uint8_t> buffer;
    // The position is kept because TakeBytes takes all the bytes left, including those behind the
    // area. At the end the stream is set to this start plus what the lines really used.
    const std::int64_t start = S.Position();
    const std::int64_t left = BytesLeft(S);
    const std::uint8_t* bytes = TakeBytes(S, left, buffer);
    // Each line numbered and its links set as it is read, instead of in a
    // pass over every line afterwards: a link to a line read already is set
    // at once, one to a line ahead (most lines link the next) as soon as
    // that line is made. The first link outside the area is refused once
    // every line was read, as the pass would.
    struct TPending {
        // Address of the link field to fill in later. It stays good while FLines grows, as the
        // list holds pointers and the lines and attach sides themselves do not move.
        TaoStdEarthLine** At;
        std::uint32_t Line;
    };
    thread_local std::vector<TPending> pending;
    pending.clear();
    std::int64_t bad = -1;
    const auto link = [&](TaoStdEarthLine*& AAt, std::uint32_t ANum) {
        if (ANum % 16u != 15u)
            return;
        const std::uint32_t k = ANum / 16u;
        // A link outside the area is only noted, the first one winning, and left unset. Reading
        // goes on, and the error is raised after the last line.
        if (k >= static_cast<std::uint32_t>(n)) [[unlikely]] {
            if (bad < 0)
                bad = k;
        } else if (k < FLines.size()) {
            AAt = FLines[k].get();
        } else {
            pending.push_back({&AAt, k});
        }
    };
    const auto links = [&](TaoStdFaceList& F) {
        const auto [prev, next] = F.TakeLinkNumbers();
        link(F.FPrev, prev);
        link(F.FNext, next);
    };
    TByteReader in(bytes, left);
    try {
        for (std::int32_t i = 0; i < n; ++i) {
            // The line enters the list before its record is read, so that a link to itself already
            // counts as a line present, and so that the waiting links can be pointed at it.
            FLines.push_back(MakeInArena<TaoStdEarthLine>(&FArena, this));
            TaoStdEarthLine& l = *FLines.back();
            while (!pending.empty() && pending.back().Line == static_cast<std::uint32_t>(i)) {
                *pending.back().At = &l;
                pending.pop_back();
            }
            const auto len = in.Get<std::uint32_t>();
            if (static_cast<int64_t>(len) > in.Left())
                throw EReadError("block of " + std::to_string(len) + " bytes beyond the data");
            l.LoadFromBytes(bytes + in.Pos(), len, &FArena);
            in.Skip(len);
            l.FIOattr = i;
            links(l.Face());
            if (TaoStdFaceList* a = l.AttachFaceIfAny())
                links(*a);
        }
    } catch (...) {
        // The lines read stay unnumbered and unlinked, as they were before
        // the pass.
        for (const auto& l : FLines) {
            l->FIOattr = 0;
            l->Face().FPrev = l->Face().FNext = nullptr;
            if (TaoStdFaceList* a = l->AttachFaceIfAny())
                a->FPrev = a->FNext = nullptr;
        }
        throw;
    }
    // All n lines exist here and `link` let only numbers below n into the list, so each lookup is
    // within range.
    for (const TPending& p : pending) // links further ahead than the next line
        *p.At = FLines[p.Line].get();
    pending.clear();
    S.SetPosition(start + in.Pos());
    if (bad >= 0)
        TaoStdFaceList::BadLink(static_cast<std::uint32_t>(bad));
}

// Drops everything derived from the faces before the faces themselves, but keeps the lines with
// their vertices and points. Resetting the flag makes JsfPoly compute its result afresh.
void TaoStdEarthArea::ClearFaceData() {
    FInitJsfPoly = false;
    FJsfPoly.Clear();
    FFaceList.Clear();
    FClipList.Clear();
    for (const auto& l : FLines) {
        l->Face().Clear();
        if (TaoStdFaceList* a = l->AttachFaceIfAny())
            a->Clear();
    }
}

bool TaoStdEarthArea::IsValidEarthTypeAt(double ASta) const {
    return !FOwner || FOwner->IsValidEarthTypeAt(ASta);
}

bool TaoStdEarthArea::IsNoneNorimenAt(double ASta) const {
    return FOwner && FOwner->IsNoneNorimenAt(ASta);
}

// Filled on the first call and kept as long as it is not empty, so a change to the faces shows
// only after ClearFaceData.
TaoVertexListList& TaoStdEarthArea::FaceList() {
    if (FFaceList.Count() > 0)
        return FFaceList;
    for (const auto& l : FLines)
        l->Face().DataCopyAddr(FFaceList, true, amt_Origin);
    return FFaceList;
}

// Returns the area's one cached list, so a call with other arguments empties what an earlier
// caller was given. The key tells the selections apart: true with kind 1 gives 1 + 4 = 5, false
// with any negative kind gives 14.
TaoVertexListList& TaoStdEarthArea::SelectClipList(bool bNoneSeparate, int AMkh) {
    int key = bNoneSeparate ? 1 : 0;
    key += AMkh == 0 ? 2 : AMkh == 1 ? 4 : AMkh == 2 ? 8 : 14;
    if (key != FClipListMode)
        FClipList.Clear();
    if (FClipList.Count() > 0)
        return FClipList;
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        const TaoStdEarthLine& l = *FLines[i];
        const TaoStdEarthLine* next = i + 1 < FLines.size() ? FLines[i + 1].get() : nullptr;
        // A line marked separate starts a new run, so the strip leading up to it is not part of
        // the surface. It is the next line's mark that counts, as a strip belongs to the line
        // where it begins.
        if (bNoneSeparate && next && next->FIsSeparate)
            continue;
        if (AMkh >= 0) {
            // A slope layer is judged strip by strip from its geometry, which can also come out as
            // mkFlat; the other layers are judged by the kind of the whole area.
            if (FNrKdnType == nkNori ? l.Face().KoubaiToEarthType() != AMkh : Fmk != AMkh)
                continue;
        }
        l.Face().DataCopyAddr(FClipList, false, amt_None);
    }
    FClipListMode = key;
    return FClipList;
}

// Takes the strips whose starting line lies within the range, limits included. The loop ends at
// the first line beyond ASta2, so the lines have to be in ascending order of station.
void TaoStdEarthArea::GetRangeClipList(double ASta1, double ASta2, bool AForced, TaoVertexListList& AList,
                                       TaoModelType AModelType) const {
    for (const auto& l : FLines) {
        if (l->Sta() < ASta1)
            continue;
        if (l->Sta() > ASta2)
            break;
        l->Face().DataCopyAddr(AList, AForced, AModelType);
    }
}

void TaoStdEarthArea::GetClipSeparateList(int AMkh,
                                          std::vector<std::unique_ptr<TaoVertexListList>>& AList) const {
    ClipSeparate(AMkh, false, AList);
}

void TaoStdEarthArea::GetClipSeparateListAsc(std::vector<std::unique_ptr<TaoVertexListList>>& AList) const {
    if (FNrKdnType == nkHogo)
        ClipSeparate(-1, true, AList);
}

// Cuts the strips into runs and adds, for each run, one list per face position. W holds the lists
// of the run in progress: strips of 2 and then 1 faces give two lists, and the second strip goes
// into the first of them. Emptying W ends the run without touching the lists already handed over.
void TaoStdEarthArea::ClipSeparate(int AMkh, bool AAttach,
                                   std::vector<std::unique_ptr<TaoVertexListList>>& AList) const {
    std::vector<TaoVertexListList*> W;
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        const TaoStdEarthLine& l = *FLines[i];
        const TaoStdEarthLine* next = i + 1 < FLines.size() ? FLines[i + 1].get() : nullptr;
        if (next && next->FIsSeparate) {
            W.clear();
            continue;
        }
        if (AMkh >= 0) {
            if (FNrKdnType == nkNori) {
                if (l.Face().KoubaiToEarthType() != AMkh) {
                    W.clear();
                    continue;
                }
            } else if (Fmk != AMkh) {
                continue;
            }
        }
        const TaoStdFaceList& faces = AAttach ? l.AttachFace() : l.Face();
        while (static_cast<int>(W.size()) < faces.Count()) {
            // AList owns the list and W keeps a plain pointer to it. That pointer stays valid as
            // AList grows, since only the owners move.
            AList.push_back(std::make_unique<TaoVertexListList>(false));
            W.push_back(AList.back().get());
        }
        for (int j = 0; j < faces.Count(); ++j)
            faces.Items(j).ClipData().CopyAddr(*W[static_cast<std::size_t>(j)], false);
    }
}

void TaoStdEarthArea::AddFaceLoop(TaoFaceLoopList& AFaceLoop, bool bBreakSeparate, int AMkh) {
    TaoVertexListList& clip = SelectClipList(bBreakSeparate, AMkh);
    for (int i = 0; i < clip.Count(); ++i)
        AFaceLoop.AddFaceLoop(clip[i]);
}

bool TaoStdEarthArea::GetOuterCore(TaoVertexListList& AOuter, bool bBreakSeparate, int AMkh) {
    TaoFaceLoopList fl;
    AddFaceLoop(fl, bBreakSeparate, AMkh);
    return fl.GetOuter(AOuter);
}

bool TaoStdEarthArea::GetOuter(TPolylineList& AOuter, bool bBreakSeparate) {
    TaoVertexListList loops(true);
    const bool r = GetOuterCore(loops, bBreakSeparate, -1);
    AOuter.Clear();
    loops.ToPolyLineList(AOuter);
    return r;
}

bool TaoStdEarthArea::GetOuter2D(TPolylineList& AOuter, bool bBreakSeparate, int AMkh) {
    TaoVertexListList loops(true);
    const bool r = GetOuterCore(loops, bBreakSeparate, AMkh);
    AOuter.Clear();
    loops.To2DPolyLineList(AOuter);
    return r;
}

// Computed once and kept. The flag is set before the work, so an area without an outline keeps its
// empty result and is not searched again until ClearFaceData.
TPolylineList& TaoStdEarthArea::JsfPoly() {
    if (!FInitJsfPoly) {
        FJsfPoly.Clear();
        FInitJsfPoly = true;
        TaoVertexListList loops(true);
        if (GetOuter(loops, true))
            GetOuterToJsfPoly(loops, FJsfPoly);
    }
    return FJsfPoly;
}

// Unrolls the outline into a side view with station as x and height as y. Each vertex takes the
// station of the first line that claims it. Vertices on no line are left out, and a loop without
// any such vertex makes no polyline.
void TaoStdEarthArea::GetOuterToJsfPoly(const TaoVertexListList& AOuter, TPolylineList& AJsfPoly) const {
    AJsfPoly.Clear();
    for (int i = 0; i < AOuter.Count(); ++i) {
        TMakePolyline* cur = nullptr;
        const TaoVertexList& loop = AOuter[i];
        for (int k = 0; k < loop.Count(); ++k) {
            TVertexItem* v = loop.GetVertexRec(k);
            double s = 0;
            bool found = false;
            for (const auto& l : FLines)
                if (l->GetVertexSta(v, s)) {
                    found = true;
                    break;
                }
            if (!found)
                continue;
            if (!cur)
                cur = &AJsfPoly.Items(AJsfPoly.Add());
            cur->AddPoint(s, v->Vertex.z, 0);
        }
    }
}

// Tells whether the outer edge is interrupted between two lines: they meet at their first or last
// vertex although their edge points differ. Points with the same data count as one point, and in
// curve mode a made point does not cause a break.
bool TaoStdEarthArea::IsBreakBetween(const TaoStdEarthLine* A, const TaoStdEarthLine* B) const {
    if (!A || !B || A->Count() == 0 || B->Count() == 0)
        return false;
    if (A->First() != B->First() && A->Last() != B->Last())
        return false;
    if (IsCalcBezier() && (A->IsDmyPnt() || B->IsDmyPnt()))
        return false;
    const TAOExPoint* a = A->Pnt();
    const TAOExPoint* b = B->Pnt();
    if (a == b)
        return false;
    return !(a && b && a->SameData(*b));
}

void TaoStdEarthArea::GetVertexList(TAOExPointsList& AOwnerPointsList, TAOExPointsList& APointsList) const {
    // The lines' points may belong to APointsList itself: the outer edge is
    // made apart and handed over at the end.
    TAOExPointsList out(true);
    const TaoStdEarthLine* P = nullptr;
    TAOExPoints* S = nullptr;
    // The copy keeps the data of the line's edge point but takes its position from the line's last
    // vertex, so the new edge follows the outer end of the lines.
    const auto endPoint = [&](const TaoStdEarthLine& L) {
        if (!L.Pnt() || L.Count() == 0)
            return;
        auto* p = new TAOExPoint(S);
        p->Assign(*L.Pnt());
        const dVertex& v = L.Last()->Vertex;
        p->dx = v.x;
        p->dy = v.y;
        p->dz = v.z;
        S->Add(p);
    };
    for (const auto& up : FLines) {
        const TaoStdEarthLine& L = *up;
        if (L.FIsDisablePnt)
            continue;
        // The line after a break is only remembered, and the next line opens a new edge with it.
        // For lines A, B, C, D with a break between B and C, the edges are A-B and C-D. If C were
        // the last line it would give no edge.
        if (IsBreakBetween(&L, P)) {
            S = nullptr;
            P = &L;
            continue;
        }
        if (!S) {
            S = new TAOExPoints(&AOwnerPointsList, true);
            out.Add(S);
            if (P)
                endPoint(*P);
            const TaoStdEarthLine* src = P ? P : &L;
            if (src->Pnt() && src->Pnt()->Owner())
                S->SetData(src->Pnt()->Owner()->SSta(), src->Pnt()->Owner()->ESta(), 0);
        }
        endPoint(L);
        P = &L;
    }
    APointsList.Clear();
    APointsList.AddPointsList(out);
}

// Each enabled strip adds its own span from its line to the next. The last line has no strip, so
// the loop stops one short.
void TaoStdEarthArea::CalcEnabledSta(TStaRange& ARange) const {
    ARange.Clear();
    for (std::size_t i = 0; i + 1 < FLines.size(); ++i)
        if (FLines[i]->IsEnabled())
            ARange.Add(FLines[i]->Sta(), FLines[i + 1]->Sta());
}

// ARange receives the spans of all enabled strips, AStaRange only those of strips that are cut. A
// cut strip counts from its first to its last cut position on the far edge: lines at 100 and 110
// with fractions 0.2 and 0.7 give 102 to 107. Neither range is emptied first.
void TaoStdEarthArea::SearchBoundary(TStaRange& AStaRange, TStaRange& ARange) const {
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        const TaoStdEarthLine& l = *FLines[i];
        std::vector<std::pair<double, TVertexItem*>> xPos;
        if (l.IsCuttingFace() && l.GetBoundaryPos(xPos, false)) {
            if (i + 1 >= FLines.size())
                throw EListError("TaoStdEarthArea: a cutting strip without a next line");
            const double s0 = l.Sta(), s1 = FLines[i + 1]->Sta();
            std::vector<double> sta;
            for (const auto& x : xPos)
                sta.push_back(s0 + x.first * (s1 - s0));
            std::sort(sta.begin(), sta.end());
            AStaRange.Add(sta.front(), sta.back());
            ARange.Add(sta.front(), sta.back());
        } else if (l.IsEnabled() && i + 1 < FLines.size()) {
            ARange.Add(l.Sta(), FLines[i + 1]->Sta());
        }
    }
}

// Adds the boundary in pairs of points, one pair per strip. A line without faces adds a pair only
// if its first vertex is the point added last, which carries an existing boundary on but cannot
// begin one.
void TaoStdEarthArea::MakeEarthBoundaryPnt(TaoVertexStaList& APntList, bool bNear) const {
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        const TaoStdEarthLine& l = *FLines[i];
        if (l.Face().Count() > 0) {
            if (l.IsEnabled())
                l.GetBoundaryPnt(bNear, APntList);
            continue;
        }
        if (APntList.Count() == 0 || i + 1 >= FLines.size() || l.Count() == 0)
            continue;
        const TaoStdEarthLine& n = *FLines[i + 1];
        if (n.Count() == 0 || l.First() != APntList.Items(APntList.Count() - 1).Pnt)
            continue;
        APntList.AddVertex(l.First(), l.Sta());
        APntList.AddVertex(n.First(), n.Sta());
    }
}

void TaoStdEarthArea::MakeAttachWall(TPolylineList& AList) const {
    TaoFaceLoopList fl;
    for (const auto& l : FLines)
        for (int f = 0; f < l->AttachFace().Count(); ++f) {
            const TaoVertexListList& set = l->AttachFace().Items(f).ClipData();
            for (int k = 0; k < set.Count(); ++k)
                if (set[k].IsEnabled)
                    fl.AddFaceLoop(set[k]);
        }
    TaoVertexListList outer(true);
    fl.GetOuter(outer);
    // Holds the corners of the common outline of all attach faces. Each line makes its wall pieces
    // from its own outline alone, so pieces can arise between neighbouring strips too; the lookup
    // below keeps a piece only when its corners are found here at least twice.
    TDicVertexList dict(8, true);
    for (int i = 0; i < outer.Count(); ++i)
        for (int k = 0; k < outer[i].Count(); ++k)
            dict.AddPoint(outer[i].GetPoints(k));
    std::vector<std::unique_ptr<TPolylineList>> cands;
    for (const auto& l : FLines)
        l->MakeAttachWall(cands);
    for (const auto& c : cands) {
        int hits = 0;
        for (int i = 0; i < c->Count(); ++i) {
            for (int k = 0; k < (*c)[i].Count(); ++k) {
                TVertexItem* v = nullptr;
                if (dict.TryGetXyz((*c)[i][k], v) && v)
                    ++hits;
            }
            if (hits >= 2) {
                AList.AddLines(c.get());
                break;
            }
        }
    }
}

bool TaoStdEarthArea::ClearBlendTin() {
    bool r = false;
    // The call stands on the left of the || so that it runs for each line; the other way round it
    // would stop clearing after the first hit.
    for (const auto& l : FLines)
        r = l->ClearBlendTin() || r;
    return r;
}

// --- earthwork definitions by station ---

TEarthInfoData::TEarthInfoData() {
    FEarths[0] = std::make_unique<TAOEarth>();
}

// A second definition counts only if it differs from the first, so an equal pair behaves like a
// single definition everywhere, GetEarths included.
bool TEarthInfoData::IsSeparate() const {
    return FEarths[1] && !FEarths[1]->SameData(*FEarths[0]);
}

TAOEarth& TEarthInfoData::GetEarths(int se) const {
    return se == 1 && IsSeparate() ? *FEarths[1] : *FEarths[0];
}

// Copies AEarth as the definition valid behind the station. With IsSameChk an AEarth equal to the
// front one is refused, and a second definition set earlier then stays as it is.
bool TEarthInfoData::SetSeparate(const TAOEarth& AEarth, bool IsSameChk) {
    if (IsSameChk && AEarth.SameData(*FEarths[0]))
        return false;
    FEarths[1] = std::make_unique<TAOEarth>(AEarth);
    return true;
}

void TEarthInfoData::AssignTo(TEarthInfoData& Dest) const {
    Dest.FSta = FSta;
    Dest.FEarths[0]->Assign(*FEarths[0]);
}

void TEarthInfoData::SaveToStream(TStream& S) const {
    WriteValue(S, FSta);
    WriteBoolean(S, FIsMiddle);
    const int c = Count();
    WriteValue(S, static_cast<std::int32_t>(c));
    for (int i = 0; i < c; ++i)
        WriteBlock(S, [&](TStream& B) { FEarths[static_cast<std::size_t>(i)]->SaveToStream(B); });
}

void TEarthInfoData::LoadFromStream(TStream& S) {
    // Both definitions go before reading starts, so an exception leaves the entry without the
    // front definition other methods dereference. An entry whose reading failed must be thrown
    // away, as the list's loading does.
    FEarths[0].reset();
    FEarths[1].reset();
    FSta = ReadFiniteDouble(S, "earth information station");
    FIsMiddle = ReadBoolean(S);
    const std::int32_t c = ReadInt(S);
    if (c != 1 && c != 2)
        throw EReadError("earth information entry of " + std::to_string(c) + " definitions");
    for (std::int32_t i = 0; i < c; ++i) {
        auto e = std::make_unique<TAOEarth>();
        ReadBlockChecked(S, [&](TStream& B) { e->LoadFromStream(B); });
        FEarths[static_cast<std::size_t>(i)] = std::move(e);
    }
}

TEarthInfoData& TEarthInfoList::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("TEarthInfoList: index " + std::to_string(i) + " out of range");
    return *FList[static_cast<std::size_t>(i)];
}

// Appends without regard to the station. FindSta searches by halving and needs ascending stations,
// so SortList is due after adding out of order.
int TEarthInfoList::Add(std::unique_ptr<TEarthInfoData> AItem) {
    FList.push_back(std::move(AItem));
    return Count() - 1;
}

void TEarthInfoList::Insert(int i, std::unique_ptr<TEarthInfoData> AItem) {
    i = std::clamp(i, 0, Count());
    FList.insert(FList.begin() + i, std::move(AItem));
}

void TEarthInfoList::Delete(int i) {
    if (i >= 0 && i < Count())
        FList.erase(FList.begin() + i);
}

// Copies by saving to memory and loading again, which gives the list its own entries and
// definitions. The position has to return to 0 because saving leaves it at the end.
void TEarthInfoList::Assign(const TEarthInfoList& ASrc) {
    if (&ASrc == this)
        return;
    TMemoryStream m;
    ASrc.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TEarthInfoList::SortList() {
    std::stable_sort(FList.begin(), FList.end(),
                     [](const auto& a, const auto& b) { return a->FSta < b->FSta; });
}

// On a hit within 1e-8 idx is the entry, otherwise the place where the station would be inserted.
// With stations 0, 10 and 20, a search for 12 gives false and 2, and one for 25 gives false and 3.
bool TEarthInfoList::FindSta(double ASta, int& idx) const {
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const double d = FList[static_cast<std::size_t>(mid)]->FSta - ASta;
        if (std::fabs(d) < 1e-8) {
            idx = mid;
            return true;
        }
        if (d < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    idx = lo;
    return false;
}

// Finds the definitions in front of and behind a station. Ahead of the first entry its front
// definition holds, past the last one its back definition, and between two entries a blend is made
// in FdmyEarth. ABack is set only on true. The next query may overwrite the results, so callers
// that need them longer take a copy.
bool TEarthInfoList::FindStdEarthInfoCore(double ASta, TAOEarth*& AFront, TAOEarth*& ABack) {
    ABack = nullptr;
    if (FList.empty()) {
        FdmyEarth.InitData(Mk());
        AFront = &FdmyEarth;
        return false;
    }
    int k = 0;
    if (FindSta(ASta, k)) {
        TEarthInfoData& e = Items(k);
        AFront = &e.GetEarths(0);
        if (e.IsSeparate()) {
            ABack = &e.GetEarths(1);
            return true;
        }
        return false;
    }
    if (k == 0) {
        AFront = &Items(0).GetEarths(0);
    } else if (k >= Count()) {
        AFront = &Items(Count() - 1).GetEarths(1);
    } else {
        TEarthInfoData& a = Items(k - 1);
        TEarthInfoData& b = Items(k);
        bool sep = false;
        // The blend runs from what holds behind the earlier entry to what holds in front of the
        // later one, so a jump at either station stays out of the span between them.
        FdmyEarth.SetDataDaikeiEx(a.GetEarths(1), b.GetEarths(0), a.FSta, b.FSta, ASta, sep);
        AFront = &FdmyEarth;
    }
    return false;
}

TAOEarth* TEarthInfoList::FindStdEarthInfo(double ASta) {
    TAOEarth *f, *b;
    FindStdEarthInfoCore(ASta, f, b);
    return f;
}

// Gives the rows valid before and after a station, with -1 for none, and the zone s1 to s2 over
// which one passes into the other. For a lone row 100 to 200 with rounding to 110 and from 190,
// station 105 gives {-1, n}, 100, 110 and -1; 150 gives {n, n} and 0; 195 gives {n, -1}, 190, 200
// and 1.
int TEarthInfoList::GetPtnIdx(double ASta, std::array<int, 2>& idx, double& s1, double& s2) const {
    idx = {-1, -1};
    s1 = s2 = ASta;
    const TAOPtnStdNoriList* ptn = PtnNorimen();
    if (!ptn)
        return 0;
    const int n = ptn->FindSta(ASta);
    if (n < 0)
        return 0;
    const TAOPtnStdNoriData* row = ptn->GetItems(n);
    const double r0 = row->GetEarthRoundSta(0), r1 = row->GetEarthRoundSta(1);
    const auto neighbour = [&](int se) { return ptn->GetItems(se == 0 ? n - 1 : n + 1); };
    // Tells whether the row on side se adjoins at sta. The null test covers the ends of the list;
    // elsewhere neighbour is dereferenced only after this has answered true.
    const auto touches = [&](int se, double sta) {
        const TAOPtnStdNoriData* r = neighbour(se);
        return r && SameSta(se == 0 ? r->Sta2() : r->Sta1(), sta);
    };
    if (CompareTol6(ASta, r0) >= 0 && CompareTol6(ASta, r1) <= 0) {
        // Inside the full part both sides are this row, except at the row's own end. There the
        // outer side is the adjoining row if one touches, but stays this row when the neighbour
        // rounds at the joint, since the change then happens within the neighbour.
        for (int se = 0; se < 2; ++se) {
            if (!SameSta(ASta, row->GetSta(se)))
                idx[static_cast<std::size_t>(se)] = n;
            if (touches(se, ASta)) {
                const TAOPtnStdNoriData* r = neighbour(se);
                idx[static_cast<std::size_t>(se)] =
                    r->GetIsEarthRound(se == 0 ? 1 : 0) ? n : (se == 0 ? n - 1 : n + 1);
            }
        }
        return 0;
    }
    int result;
    if (ASta < r0) {
        idx = {-1, n};
        s1 = row->Sta1();
        s2 = r0;
        result = -1;
    } else {
        idx = {n, -1};
        s1 = r1;
        s2 = row->Sta2();
        result = 1;
    }
    // An adjoining row stretches the zone into that row's own rounding. If the row before ends at
    // 100 and its rounding starts at 95, then s1 moves from 100 to 95 and the change runs from
    // that row's style instead of from none.
    if (touches(0, s1)) {
        idx[0] = n - 1;
        s1 = neighbour(0)->GetEarthRoundSta(1);
    }
    if (touches(1, s2)) {
        idx[1] = n + 1;
        s2 = neighbour(1)->GetEarthRoundSta(0);
    }
    return result;
}

// FIsEndEarth is only ever lowered here, so it stays set only if every definition checked reported
// an end. Whoever starts a pass has to set it.
void TEarthInfoList::EndCheck(TAOEarth& AEarth) {
    bool end = false;
    AEarth.EarthUnUsedDump(FOwner ? FOwner->FNrKdnType : nkNone, FOwner ? FOwner->FNrKdnNum : 0, end);
    if (!end)
        FIsEndEarth = false;
}

namespace {

// The definition of kind mk of the style valid at ASta, or none without styles.
const TAOEarth* StyleEarthAt(const TaoStdEarthData* L, double ASta, int mk) {
    const TOrvODNNorimenMstList* mst = L ? L->MstNorimen() : nullptr;
    const TAOPtnStdNoriList* ptn = L ? L->PtnNorimen() : nullptr;
    if (!mst || !ptn || mst->Count() == 0)
        return nullptr;
    return &FindMstDataAtSta(*mst, *ptn, ASta).GetEarth(mk);
}

void ClearEnd(TAOEarth& AEarth) {
    AEarth.SetIsEndOfEarth(false);
    AEarth.ERSlpList().Clear();
}

} // namespace

// Blends the shoulder definition within a rounding zone, in layers of kind nkHogo only. An enabled
// end uses the opposite kind, 1 - Mk(), so the shoulder passes from one kind to the other. Outside
// a zone, or without styles, AEarth stays as the caller filled it.
void TEarthInfoList::EarthHogoRound(double ASta, TAOEarth& AEarth, bool& bMiddle) const {
    bMiddle = false;
    if (!FOwner || FOwner->FNrKdnType != nkHogo || !FOwner->HogoRound())
        return;
    TaoRoundingInfo st, ed;
    if (!FOwner->HogoRound()->GetRoundInfo(ASta, Mk(), st, ed))
        return;
    const TAOEarth* a = StyleEarthAt(FOwner, st.Sta, st.IsEnabled ? 1 - Mk() : Mk());
    const TAOEarth* b = StyleEarthAt(FOwner, ed.Sta, ed.IsEnabled ? 1 - Mk() : Mk());
    if (!a || !b)
        return;
    TAOEarth e1(*a), e2(*b);
    bool sep = false;
    AEarth.SetDataDaikeiEx(e1, e2, st.Sta, ed.Sta, ASta, sep);
    ClearEnd(AEarth);
    bMiddle = !(st.IsEnabled && ed.IsEnabled);
}

void TEarthInfoList::EarthHogoRound2(double ASta, TAOEarth& AEarth, TAOEarth& AFront, TAOEarth& ABack,
                                     bool& bMiddle, bool& bSeparate) const {
    bMiddle = bSeparate = false;
    if (!FOwner || FOwner->FNrKdnType != nkHogo || !FOwner->HogoRound())
        return;
    TaoRoundingInfo st, ed;
    if (!FOwner->HogoRound()->GetRoundInfo(ASta, Mk(), st, ed))
        return;
    bool e1 = st.IsEnabled, e2 = ed.IsEnabled, switched = false;
    const double t1 = st.Sta, t2 = ed.Sta;
    const bool onT1 = SameSta(ASta, t1), onT2 = SameSta(ASta, t2);
    // Exactly on one end of a zone enabled at both, only that end keeps the opposite kind. With
    // Mk() 0 at t1 the kinds become 1 and 0, so the two definitions can differ there and give a
    // front and a back.
    if (e1 && e2 && (onT1 || onT2)) {
        e1 = onT1;
        e2 = onT2;
        switched = true;
    }
    const int k1 = e1 ? 1 - Mk() : Mk(), k2 = e2 ? 1 - Mk() : Mk();
    const TAOEarth* d1 = StyleEarthAt(FOwner, t1, k1);
    const TAOEarth* d2 = StyleEarthAt(FOwner, t2, k2);
    if (!d1 || !d2)
        return;
    TAOEarth D1(*d1), D2(*d2);
    AEarth.SetDataDaikeiEx(D1, D2, t1, t2, ASta, bSeparate);
    if (e1 && e2) {
        bMiddle = bSeparate = false;
    } else {
        bMiddle = true;
        // On the zone's first station the blend lies behind, on its last station in front; the
        // other side is the definition valid outside the zone. With switched ends the sides are
        // exchanged. The StyleEarthAt results can be dereferenced, as its null answer depends only
        // on lists already found present above.
        if (bSeparate) {
            if (onT1) {
                AFront.Assign(switched ? AEarth : D1);
                ABack.Assign(switched ? *StyleEarthAt(FOwner, t2, k1) : AEarth);
            } else if (onT2) {
                AFront.Assign(switched ? *StyleEarthAt(FOwner, t1, k2) : AEarth);
                ABack.Assign(switched ? AEarth : D2);
            } else {
                bSeparate = false;
            }
        }
        // A station on the zone's end without a jump is an ordinary place for an entry. Strictly
        // inside a zone with one end switched bMiddle stays true, which tells FindStdEarthAutoCore
        // not to enter the blend.
        if (!bSeparate && (onT1 || onT2))
            bMiddle = false;
    }
    ClearEnd(AEarth);
    ClearEnd(AFront);
    ClearEnd(ABack);
}

// Derives the definition at ASta from the styles instead of the entries, and adds an entry at
// stations where the definition is to be fixed. True means front and back differ. Both pointers
// lead to working members that the next call overwrites. Entries are appended, so stations should
// come in ascending order or be sorted afterwards.
bool TEarthInfoList::FindStdEarthAutoCore(double ASta, TAOEarth*& AFront, TAOEarth*& ABack) {
    ABack = nullptr;
    AFront = &FdmyEarth;
    const TOrvODNNorimenMstList* mst = FOwner ? FOwner->MstNorimen() : nullptr;
    const TAOPtnStdNoriList* ptn = PtnNorimen();
    if (!mst || !ptn || mst->Count() == 0) {
        FdmyEarth.InitData(Mk());
        return false;
    }
    std::array<int, 2> idx{};
    double s1 = 0, s2 = 0;
    GetPtnIdx(ASta, idx, s1, s2);
    std::array<int, 2> m{};
    // A side without a row falls back on the pattern list's own default index.
    for (std::size_t k = 0; k < 2; ++k)
        m[k] = idx[k] >= 0 ? ptn->GetItems(idx[k])->DataIndex() : ptn->DataIndex();
    const auto entry = [&](const TAOEarth& front, const TAOEarth* back) {
        auto e = std::make_unique<TEarthInfoData>();
        e->FSta = ASta;
        e->Earth().Assign(front);
        if (back)
            e->SetSeparate(*back, true);
        const bool sep = e->IsSeparate();
        Add(std::move(e));
        return sep;
    };
    if (m[0] == m[1]) {
        FdmyEarth.Assign(mst->IndexOfData(m[0]).GetEarth(Mk()));
        bool bMiddle = false, bSeparate = false;
        EarthHogoRound2(ASta, FdmyEarth, FdmyEarthFb[0], FdmyEarthFb[1], bMiddle, bSeparate);
        if (!bSeparate) {
            EndCheck(FdmyEarth);
            if (!bMiddle)
                entry(FdmyEarth, nullptr);
            return false;
        }
        EndCheck(FdmyEarthFb[0]);
        EndCheck(FdmyEarthFb[1]);
        AFront = &FdmyEarthFb[0];
        ABack = &FdmyEarthFb[1];
        return entry(*AFront, ABack);
    }
    bool middle = false;
    for (std::size_t k = 0; k < 2; ++k) {
        FdmyEarthFb[k].Assign(mst->IndexOfData(m[k]).GetEarth(Mk()));
        EarthHogoRound(ASta, FdmyEarthFb[k], middle);
        EndCheck(FdmyEarthFb[k]);
    }
    // Inside a zone only the blend is returned. Entries are made just at its two ends, since
    // FindStdEarthInfoCore blends between entries on its own.
    if (s1 != s2) {
        bool sep = false;
        FdmyEarth.SetDataDaikeiEx(FdmyEarthFb[0], FdmyEarthFb[1], s1, s2, ASta, sep);
        const int c = SameSta(ASta, s1) ? 1 : SameSta(ASta, s2) ? 2 : 0;
        if (c == 0)
            return false;
        if (!sep) {
            entry(FdmyEarth, nullptr);
            return false;
        }
        // At the zone's start the old style lies in front and the blend behind, at its end the
        // blend in front and the new style behind.
        if (c == 1) {
            AFront = &FdmyEarthFb[0];
            ABack = &FdmyEarth;
        } else {
            AFront = &FdmyEarth;
            ABack = &FdmyEarthFb[1];
        }
        return entry(*AFront, ABack);
    }
    // A zone of no length is an abrupt change: both styles meet at this one station.
    AFront = &FdmyEarthFb[0];
    ABack = &FdmyEarthFb[1];
    return entry(*AFront, ABack);
}

bool TEarthInfoList::DeleteDump() {
    std::vector<char> repeat(FList.size(), 0);
    const TAOEarth* R = nullptr;
    for (std::size_t i = 0; i < FList.size(); ++i) {
        const TEarthInfoData& e = *FList[i];
        // An entry repeats if it has a single definition equal to R, which is what held behind the
        // last entry that differed. In a run of four equal entries, numbers 1 to 3 are repeats; 1
        // and 2 go, while 0 and 3 stay and still mark the span over which the definition is
        // constant.
        if (!R || e.IsSeparate() || !e.GetEarths(0).SameData(*R))
            R = &e.GetEarths(1);
        else
            repeat[i] = 1;
    }
    bool removed = false;
    std::vector<std::unique_ptr<TEarthInfoData>> kept;
    for (std::size_t i = 0; i < FList.size(); ++i) {
        // Of a run of repeats only the last stays.
        if (repeat[i] && i + 1 < FList.size() && repeat[i + 1]) {
            removed = true;
            continue;
        }
        kept.push_back(std::move(FList[i]));
    }
    FList.swap(kept);
    return removed;
}

void TEarthInfoList::AddEarthData(double sta1, double sta2, const TAOEarth& AEarth, bool ASeparate1,
                                  bool ASeparate2) {
    if (sta2 < sta1)
        std::swap(sta1, sta2);
    // Copies, because the result may be FdmyEarth, which the second search overwrites, or an entry
    // that is erased further down. Both are taken before the list changes.
    const TAOEarth E1(*FindStdEarthInfo(sta1));
    const TAOEarth E2(*FindStdEarthInfo(sta2));
    // The span's first entry. Separated, it keeps what was there in front and puts AEarth behind,
    // so the change is a jump; otherwise it holds AEarth alone, and the stretch before it blends.
    // make2 mirrors this for the span's end.
    const auto make1 = [&] {
        auto e = std::make_unique<TEarthInfoData>();
        e->FSta = sta1;
        if (ASeparate1) {
            e->Earth().Assign(E1);
            e->SetSeparate(AEarth, true);
        } else {
            e->Earth().Assign(AEarth);
        }
        return e;
    };
    const auto make2 = [&] {
        auto e = std::make_unique<TEarthInfoData>();
        e->FSta = sta2;
        e->Earth().Assign(AEarth);
        if (ASeparate2)
            e->SetSeparate(E2, true);
        return e;
    };
    const auto plain = [&](double sta) {
        auto e = std::make_unique<TEarthInfoData>();
        e->FSta = sta;
        e->Earth().Assign(AEarth);
        return e;
    };
    int i1 = 0, i2 = 0;
    const bool f1 = FindSta(sta1, i1);
    const bool f2 = FindSta(sta2, i2);
    const int n = Count();
    const bool firstSide = i1 == 0;
    const bool lastSide = (f2 && i2 == n - 1) || (!f2 && i2 >= n);
    if (n == 0) {
        // Nothing to keep outside the span: the span alone.
        Add(plain(sta1));
        Add(plain(sta2));
    } else if (!f2 && i2 == 0) {
        // The whole span lies ahead of the first entry, so one entry at its end is enough: a
        // search ahead of the first entry returns that entry's front definition, which is AEarth.
        Insert(0, make2());
    } else if (firstSide && lastSide) {
        FList.clear();
        Add(plain(sta1));
        Add(plain(sta2));
    } else if (firstSide) {
        // Entries before sta2 are covered by the span. What stands at index 0 afterwards is the
        // entry at sta2, if there was one, and it is replaced; otherwise the new one goes in
        // front.
        FList.erase(FList.begin(), FList.begin() + i2);
        if (f2)
            FList[0] = make2();
        else
            Insert(0, make2());
    } else if (lastSide) {
        // Everything behind sta1 goes and one entry at sta1 remains as the last. Its back
        // definition then holds for all stations after it.
        const int from = f1 ? i1 + 1 : i1;
        FList.erase(FList.begin() + from, FList.end());
        if (f1)
            FList[static_cast<std::size_t>(i1)] = make1();
        else
            Add(make1());
    } else {
        // Replaces the entries from sta1 to sta2, both included. With stations 0, 50 and 100, a
        // span of 20 to 60 erases 50 and leaves 0, 20, 60, 100. The end is inserted first, as the
        // second insertion at the same index pushes it back.
        const int to = f2 ? i2 + 1 : i2;
        FList.erase(FList.begin() + i1, FList.begin() + to);
        Insert(i1, make2());
        Insert(i1, make1());
    }
}

void TEarthInfoList::AddEarthData(double sta1, double sta2, double ASlp, double AHeight, std::int32_t nMode) {
    TAOEarth e;
    e.InitData(Mk());
    e.SetIsHogo(false);
    TAOERSlpList& rows = e.ERSlpList();
    rows.Clear();
    TAOERSlpData& row = rows.GetItems(rows.Add());
    // The defaults have to be in place before the three values, or they would overwrite them.
    row.InitData(Mk());
    row.Data()->nSlp = ASlp;
    row.Data()->nHeight = AHeight;
    row.Data()->nMode = nMode;
    AddEarthData(sta1, sta2, e, true, true);
}

// Sets AEarth with a gradual change at rounded ends. For 100 to 200 with 10 at both ends, the old
// definition is first fixed on 100 to 110 and 190 to 200, then AEarth on 110 to 190 without a
// jump. The entries at 110 and 190 now hold AEarth alone, so a search at 105 blends old and new.
void TEarthInfoList::AddEarthData(double sta1, double sta2, const TAOEarth& AEarth,
                                  const std::array<bool, 2>& AIsRound,
                                  const std::array<double, 2>& ARoundLen) {
    double c1 = sta1, c2 = sta2;
    if (AIsRound[0]) {
        TAOEarth *f, *b;
        const bool sep = FindStdEarthInfoCore(sta1, f, b);
        // Copied because both pointers may lead into the list or to FdmyEarth, and the call below
        // changes both.
        const TAOEarth zone(sep ? *b : *f);
        c1 = sta1 + ARoundLen[0];
        AddEarthData(sta1, c1, zone, true, true);
    }
    if (AIsRound[1]) {
        const TAOEarth zone(*FindStdEarthInfo(sta2));
        c2 = sta2 - ARoundLen[1];
        AddEarthData(c2, sta2, zone, true, true);
    }
    AddEarthData(c1, c2, AEarth, !AIsRound[0], !AIsRound[1]);
}

void TEarthInfoList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (const auto& e : FList)
        WriteBlock(S, [&](TStream& B) { e->SaveToStream(B); });
}

void TEarthInfoList::LoadFromStream(TStream& S) {
    Clear();
    const std::int32_t n = ReadCount(S, 4, "earth information");
    // Entries are gathered apart and swapped in at the end, so a failed read leaves the list empty
    // and not half filled.
    std::vector<std::unique_ptr<TEarthInfoData>> l;
    for (std::int32_t i = 0; i < n; ++i) {
        auto e = std::make_unique<TEarthInfoData>();
        ReadBlockChecked(S, [&](TStream& B) { e->LoadFromStream(B); });
        l.push_back(std::move(e));
    }
    FList.swap(l);
}

int TEarthInfoList::Mk() const {
    return FOwner ? FOwner->Mk() : 0;
}

const TAOPtnStdNoriList* TEarthInfoList::PtnNorimen() const {
    return FOwner ? FOwner->PtnNorimen() : nullptr;
}

// --- layers ---

TaoStdEarthData::TaoStdEarthData(TaoStdEarthList* AOwner)
    : FOwner(AOwner), FEarthInfoList(this), FEarthFace(this, AOwner ? &AOwner->Vertex() : nullptr) {}

TaoStdEarthData::~TaoStdEarthData() = default;

// A layer outside any list has side and kind 0, no styles and no flags. The lookups below follow
// the same rule, so their callers test for null rather than for an owner.
int TaoStdEarthData::lr() const {
    return FOwner ? FOwner->FLr : 0;
}

int TaoStdEarthData::Mk() const {
    return FOwner ? FOwner->FMk : 0;
}

bool TaoStdEarthData::IsCalcBezier() const {
    return FOwner && FOwner->IsCalcBezier();
}

bool TaoStdEarthData::IsStruct() const {
    return FOwner && FOwner->IsStruct();
}

const TOrvODNnorimenInfo* TaoStdEarthData::DataInfo() const {
    return FOwner ? FOwner->DataInfo() : nullptr;
}

const TOrvODNNorimenMstList* TaoStdEarthData::MstNorimen() const {
    return FOwner ? FOwner->MstNorimen() : nullptr;
}

const TAOPtnStdNoriList* TaoStdEarthData::PtnNorimen() const {
    return FOwner ? FOwner->PtnNorimen() : nullptr;
}

const TAOPtnStdNoriList* TaoStdEarthData::NoneNorimen() const {
    return FOwner ? FOwner->NoneNorimen() : nullptr;
}

const TaoRoundingList* TaoStdEarthData::HogoRound() const {
    return FOwner ? FOwner->HogoRound() : nullptr;
}

// AMk reaches only the area. The layer's own Mk() comes from the list it belongs to, as does its
// side, and neither is changed here.
void TaoStdEarthData::InitData(int /*alr*/, int AMk, std::int32_t ANrKdnNum, TNrKdnType ANrKdnType) {
    FNrKdnNum = ANrKdnNum;
    FNrKdnType = ANrKdnType;
    FEarthFace.InitData(AMk, ANrKdnNum, ANrKdnType);
}

// Works on a copy, so the caller's points stay as they are. Rounding goes first, so that
// ReplaceSamePoint sees the rounded positions.
void TaoStdEarthData::SetVertexList(const TAOExPointsList& APointsList) {
    FPointsList.Copy(APointsList);
    FPointsList.RoundPoint(8);
    FPointsList.ReplaceSamePoint();
}

void TaoStdEarthData::GetVertexList(TAOExPointsList& APointsList) const {
    // One list serves as owner and as target. This works because the area builds its result apart
    // and empties the target only at the end.
    FEarthFace.GetVertexList(APointsList, APointsList);
}

// The edge points are kept; only the area and the definitions go.
void TaoStdEarthData::Clear() {
    FEarthFace.Clear();
    FEarthInfoList.Clear();
}

// Takes over tier, kind and definitions. The area's lines and faces and the edge points are not
// copied.
void TaoStdEarthData::AssignEarthData(const TaoStdEarthData& ASrc) {
    InitData(ASrc.lr(), ASrc.Mk(), ASrc.FNrKdnNum, ASrc.FNrKdnType);
    FEarthInfoList.Assign(ASrc.FEarthInfoList);
}

bool TaoStdEarthData::IsValidEarthTypeAt(double ASta) const {
    const TAOPtnStdNoriList* ptn = PtnNorimen();
    if (!ptn)
        return true;
    std::array<int, 2> idx{};
    double s1 = 0, s2 = 0;
    const int c = FEarthInfoList.GetPtnIdx(ASta, idx, s1, s2);
    // In a leading rounding zone or at a joint the row behind the station decides, in a trailing
    // zone the row in front. Where that side has no row, the pattern list's own set of allowed
    // kinds applies.
    int row = idx[0];
    if (idx[0] != idx[1] && c <= 0)
        row = idx[1];
    const TAOPtnStdNoriData* r = row >= 0 ? ptn->GetItems(row) : nullptr;
    const TMKHEarthTypes allowed = r ? r->ValidEarthType() : ptn->ValidEarthType();
    return ((allowed & kEarthFill) != 0 && Mk() == 0) || ((allowed & kEarthCut) != 0 && Mk() == 1);
}

bool TaoStdEarthData::IsNoneNorimenAt(double ASta) const {
    const TAOPtnStdNoriList* none = NoneNorimen();
    if (!none)
        return false;
    const int n = none->FindSta(ASta);
    if (n < 0)
        return false;
    // The row's end station is no longer part of it: in a row from 50 to 80, station 80 answers
    // false, so adjoining stretches do not both claim it.
    return !SameSta(ASta, none->GetItems(n)->Sta2());
}

void TaoStdEarthData::SaveToStream(TStream& S) {
    WriteValue(S, FNrKdnNum);
    WriteValue(S, static_cast<std::uint8_t>(FNrKdnType));
    // The points come before the area because its lines refer to them by number, and their saving
    // is ended only after the area has been written.
    WriteBlockBuffered(S, [&](TStream& B) { FPointsList.BeginSaveStream(B); });
    WriteBlockBuffered(S, [&](TStream& B) { FEarthInfoList.SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FEarthFace.SaveToStream(B); });
    FPointsList.EndSaveStream();
}

void TaoStdEarthData::LoadFromStream(TStream& S) {
    Clear();
    FNrKdnNum = ReadInt(S);
    if (FNrKdnNum < 0)
        throw EReadError("tier number " + std::to_string(FNrKdnNum) + " below 0");
    FNrKdnType = ReadNrKdnType(S);
    // From here the points list is in its loading state, which LayerPoint needs while the area is
    // read. It has to be ended on both ways out, so the handler ends it and passes the exception
    // on.
    try {
        // The points list reads each edge's block at once: a window will do.
        ReadBlockChecked(S, [&](TStream& B) { FPointsList.BeginLoadStream(B); });
        CheckPointStations(FPointsList);
        ReadBlockBuffered(S, [&](TStream& B) { FEarthInfoList.LoadFromStream(B); });
        ReadBlockChecked(S, [&](TStream& B) { FEarthFace.LoadFromStream(B); });
    } catch (...) {
        FPointsList.EndLoadStream();
        throw;
    }
    FPointsList.EndLoadStream();
}

// --- layer lists ---

TaoStdEarthList::TaoStdEarthList(TOrvODNnorimenData* AOwner)
    : FOwner(AOwner), FVertex(std::make_unique<TDicVertexList>(8, true)) {}

TaoStdEarthList::~TaoStdEarthList() {
    // Layers refer to the dictionary's vertices: they go first.
    FList.clear();
}

bool TaoStdEarthList::IsCalcBezier() const {
    return FOwner && FOwner->FIsCalcBezier;
}

bool TaoStdEarthList::IsStruct() const {
    return FOwner && FOwner->FDataType == ndt_Struct;
}

const TOrvODNnorimenInfo* TaoStdEarthList::DataInfo() const {
    return FOwner ? FOwner->DataInfo() : nullptr;
}

const TOrvODNNorimenMstList* TaoStdEarthList::MstNorimen() const {
    return FOwner ? &FOwner->MstNorimen() : nullptr;
}

const TAOPtnStdNoriList* TaoStdEarthList::PtnNorimen() const {
    return FOwner ? &FOwner->PtnNorimen() : nullptr;
}

const TAOPtnStdNoriList* TaoStdEarthList::NoneNorimen() const {
    return FOwner ? &FOwner->NoneNorimen() : nullptr;
}

const TaoRoundingList* TaoStdEarthList::HogoRound() const {
    return FOwner ? &FOwner->HogoRound() : nullptr;
}

TaoStdEarthData& TaoStdEarthList::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("TaoStdEarthList: index " + std::to_string(i) + " out of range");
    return *FList[static_cast<std::size_t>(i)];
}

TaoStdEarthData& TaoStdEarthList::Add() {
    FList.push_back(std::make_unique<TaoStdEarthData>(this));
    return *FList.back();
}

void TaoStdEarthList::Delete(int i) {
    if (i >= 0 && i < Count())
        FList.erase(FList.begin() + i);
}

// Collects the stations where a section is needed: ends of roundings and rows, plus steps inside
// rounding zones. Values that are not finite are left out before sorting, since NaN would break
// the order.
void TaoStdEarthList::MakeDivStaList(TStaList& AStaList) const {
    AStaList.Clear();
    const TStaKinds kind(4u);
    const auto add = [&](double s) {
        if (std::isfinite(s))
            AStaList.Add(s, 0, kind, 0);
    };
    if (const TaoRoundingList* r = HogoRound())
        for (int i = 0; i < r->Count(); ++i) {
            const TaoRoundingData& d = r->Items(i);
            add(d.StSta());
            add(d.EdSta());
            add(d.FSta1);
            add(d.FSta2);
        }
    if (const TAOPtnStdNoriList* ptn = PtnNorimen())
        for (int i = 0; i < ptn->Count(); ++i) {
            const TAOPtnStdNoriData* row = ptn->GetItems(i);
            for (int se = 0; se < 2; ++se) {
                const double s = row->GetSta(se), rs = row->GetEarthRoundSta(se);
                add(s);
                add(rs);
                if (!row->GetIsEarthRound(se))
                    continue;
                // Steps of 2 go outwards from the middle and stop once an end is 1 or less away. A
                // zone from 100 to 110 gives 103, 105 and 107; 101 and 109 are too close. The
                // length test is written as a negated less-than, so a length of NaN skips the
                // steps as well.
                const double a = std::min(s, rs), b = std::max(s, rs);
                // A rounding zone longer than 2000 km gets no intermediate
                // stations: a damaged length must not run for ever.
                if (!(b - a < 2e6))
                    continue;
                const double m = (a + b) * 0.5;
                for (double x = m; x - 1 > a; x -= 2)
                    add(x);
                for (double x = m + 2; x + 1 < b; x += 2)
                    add(x);
            }
        }
    AStaList.Sort();
    AStaList.DeleteDup();
}

// Cuts the span at every row border inside it, so one style holds over each section, and returns
// those whose style has a wall. Height is the wall's height less its depth.
void TaoStdEarthList::MakeWallSections(double ASta1, double ASta2,
                                       std::vector<TWallSection_Rec>& ASections) const {
    ASections.clear();
    const TOrvODNNorimenMstList* mst = MstNorimen();
    const TAOPtnStdNoriList* ptn = PtnNorimen();
    if (!mst || !ptn || mst->Count() == 0)
        return;
    std::vector<double> sta{ASta1, ASta2};
    for (int i = 0; i < ptn->Count(); ++i) {
        const TAOPtnStdNoriData* row = ptn->GetItems(i);
        for (const double s : {row->Sta1(), row->Sta2()})
            if (s > ASta1 - kStationTol && s < ASta2 + kStationTol)
                sta.push_back(s);
    }
    std::sort(sta.begin(), sta.end());
    // Sorted values put near-equal stations side by side, so comparing with the last one kept is
    // enough to drop doubles and avoid sections without length.
    std::vector<double> uniq;
    for (double s : sta)
        if (uniq.empty() || !SameSta(uniq.back(), s))
            uniq.push_back(s);
    for (std::size_t i = 0; i + 1 < uniq.size(); ++i) {
        // The style is asked for just past the section's start, because on the border itself the
        // row that ends there could answer.
        const TAONoriMstData& style = FindMstDataAtSta(*mst, *ptn, uniq[i] + 1e-8);
        const TAOWallEarth_Rec* wall = style.GetEarth(FMk).WallEarth();
        if (wall->IsWall)
            ASections.push_back({uniq[i], uniq[i + 1], wall->Slope, wall->Height - wall->Depth});
    }
}

// Puts walls into the slope layers at stations where the layer is the outermost one present.
// AReplaeIdx becomes the index of the first layer changed and stays -1 if none was; the result
// says the same as a flag.
bool TaoStdEarthList::ReplaeEarthWall(int& AReplaeIdx) {
    AReplaeIdx = -1;
    bool result = false;
    // Runs parallel to FList, with null for layers that are not slopes. `tiers` lists the indexes
    // of the slope layers in order, so neighbouring tiers can be compared whatever lies between
    // them.
    std::vector<std::unique_ptr<TStaRange>> ranges(FList.size());
    std::vector<std::size_t> tiers;
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->FNrKdnType == nkNori) {
            ranges[i] = std::make_unique<TStaRange>();
            FList[i]->EarthFace().CalcEnabledSta(*ranges[i]);
            tiers.push_back(i);
        }
    // Removes from R every item that overlaps or touches [s, e].
    const auto removeTouching = [](TStaRange& R, double s, double e) {
        // Goes backwards, as deleting shifts the items behind.
        for (int k = R.Count() - 1; k >= 0; --k)
            if (R[k].esta() > s - kStationTol && R[k].ssta() < e + kStationTol)
                R.Delete(k);
    };
    const auto removeFrom = [&](std::size_t from, std::size_t to) {
        TStaRange& src = *ranges[tiers[from]];
        TStaRange& dst = *ranges[tiers[to]];
        for (int k = 0; k < src.Count(); ++k)
            removeTouching(dst, src[k].ssta(), src[k].esta());
    };
    // For kind 0 the later tiers take precedence and strike what they touch from the earlier ones;
    // for kind 1 the earlier tiers strike it from the later ones. A range goes as a whole: with
    // kind 0, tier 2 at 40 to 60 removes a range 0 to 100 of tier 1 altogether.
    if (FMk == 0) {
        for (std::size_t t = tiers.size(); t-- > 1;)
            for (std::size_t e = 0; e < t; ++e)
                removeFrom(t, e);
    } else if (FMk == 1) {
        for (std::size_t t = 0; t < tiers.size(); ++t)
            for (std::size_t l = t + 1; l < tiers.size(); ++l)
                removeFrom(t, l);
    } else {
        for (auto& r : ranges)
            r.reset();
    }
    std::vector<TWallSection_Rec> secs;
    for (std::size_t i = 0; i < FList.size(); ++i) {
        if (!ranges[i])
            continue;
        TStaRange& r = *ranges[i];
        for (int k = r.Count() - 1; k >= 0; --k) {
            const double s = r[k].ssta(), e = r[k].esta();
            // Stretches shorter than 10 get no wall.
            if (std::fabs(e - s) < 10)
                continue;
            MakeWallSections(s, e, secs);
            for (const TWallSection_Rec& w : secs) {
                FList[i]->EarthInfoList().AddEarthData(w.Sta1, w.Sta2, w.Slope, w.Height, 1);
                if (AReplaeIdx < 0)
                    AReplaeIdx = static_cast<int>(i);
                result = true;
            }
        }
    }
    return result;
}

// Puts one cross-section together from the layers in list order: the shoulder part, one row per
// slope, and the berm's width and slope added to the row last made. A berm layer thus has to
// follow its slope layer. ANum ends the work at the first slope of a higher tier; a negative ANum
// takes all layers.
void TaoStdEarthList::GetEarthData(TAOEarth& AEarthData, double ASta, bool IsFront, int ANum) {
    AEarthData.Clear();
    AEarthData.ERSlpList().Clear();
    AEarthData.Data()->TypeOfEarth = FMk;
    for (const auto& layer : FList) {
        if (ANum >= 0 && layer->FNrKdnType == nkNori && layer->FNrKdnNum > ANum)
            break;
        TAOEarth *f, *b;
        const bool sep = layer->EarthInfoList().FindStdEarthInfoCore(ASta, f, b);
        const TAOEarth& d = sep && !IsFront ? *b : *f;
        switch (layer->FNrKdnType) {
        case nkHogo:
            AEarthData.Hogo().Assign(d.Hogo());
            break;
        case nkNori:
            if (d.ERSlpList().Count() > 0) {
                TAOERSlpList& rows = AEarthData.ERSlpList();
                rows.GetItems(rows.Add()).Assign(d.ERSlpList().GetItems(0));
            }
            break;
        case nkKdn:
            if (AEarthData.ERSlpList().Count() > 0 && d.ERSlpList().Count() > 0) {
                TAOERSlpData_Rec* last = AEarthData.ERSlpList().Last().Data();
                const TAOERSlpData_Rec* src = d.ERSlpList().GetItems(0).Data();
                last->kWidth = src->kWidth;
                last->kSlp = src->kSlp;
            }
            break;
        default:
            break;
        }
    }
}

// As GetEarthData, but the shoulder comes unblended from a style, without the rounding. Afterwards
// the rows are filled up to number ANum.
void TaoStdEarthList::GetEarthDataNormalHogo(TAOEarth& AEarthData, double ASta, bool IsFront, int ANum) {
    GetEarthData(AEarthData, ASta, IsFront, ANum);
    const TOrvODNNorimenMstList* mst = MstNorimen();
    const TAOPtnStdNoriList* ptn = PtnNorimen();
    if (mst && ptn && mst->Count() > 0)
        for (const auto& layer : FList) {
            if (layer->FNrKdnType != nkHogo)
                continue;
            std::array<int, 2> idx{};
            double s1 = 0, s2 = 0;
            layer->EarthInfoList().GetPtnIdx(ASta, idx, s1, s2);
            std::array<int, 2> m{};
            for (std::size_t k = 0; k < 2; ++k)
                m[k] = idx[k] >= 0 ? ptn->GetItems(idx[k])->DataIndex() : ptn->DataIndex();
            int pick = m[0];
            if (m[0] != m[1]) {
                // Within a zone the nearer end decides, and the middle goes to the later one. In a
                // zone from 100 to 110, station 103 takes the first style and 105 the second.
                // Without a zone the side asked for decides.
                if (s1 != s2)
                    pick = std::fabs(s2 - ASta) <= std::fabs(s1 - ASta) ? m[1] : m[0];
                else
                    pick = IsFront ? m[0] : m[1];
            }
            AEarthData.Hogo().Assign(mst->IndexOfData(pick).GetEarth(FMk).Hogo());
        }
    if (ANum >= 0) {
        TAOERSlpList& rows = AEarthData.ERSlpList();
        // Missing tiers repeat the row before them: with ANum 2 and one row present, the list
        // grows to three equal rows. If there was no row at all, the first keeps the state Add
        // gave it.
        while (rows.Count() <= ANum) {
            const int at = rows.Add();
            if (at > 0)
                rows.GetItems(at).Assign(rows.GetItems(at - 1));
        }
    }
}

bool TaoStdEarthList::GetOuter(TaoVertexListList& AOuter) {
    TaoFaceLoopList fl;
    for (const auto& layer : FList)
        layer->EarthFace().AddFaceLoop(fl, false, -1);
    return fl.GetOuter(AOuter);
}

bool TaoStdEarthList::GetOuter(TPolylineList& AOuter) {
    TaoVertexListList loops(true);
    const bool r = GetOuter(loops);
    AOuter.Clear();
    loops.ToPolyLineList(AOuter);
    return r;
}

void TaoStdEarthList::MakeEarthBoundaryPnt(TaoVertexStaList& APntList) const {
    if (FList.empty())
        return;
    // The boundary is taken from the first layer alone, along its near edge, or along the far edge
    // when that layer is a shoulder.
    FList.front()->EarthFace().MakeEarthBoundaryPnt(APntList, FList.front()->FNrKdnType != nkHogo);
}

// Reads the boundary points as pairs of start and end and joins pairs that meet: 0-10, 10-20 and
// 30-40 give the ranges 0-20 and 30-40. The range in progress is added only when a gap follows or
// the points run out. AStaRange is not emptied first.
void TaoStdEarthList::MakeEarthRange(TStaRange& AStaRange) const {
    TaoVertexStaList pts;
    MakeEarthBoundaryPnt(pts);
    bool have = false;
    double st = 0, ed = 0;
    for (int i = 0; i + 1 < pts.Count(); i += 2) {
        const double a = pts.Items(i).Sta, b = pts.Items(i + 1).Sta;
        if (have && SameSta(a, ed)) {
            ed = b;
            continue;
        }
        if (have)
            AStaRange.Add(st, ed);
        st = a;
        ed = b;
        have = true;
    }
    if (have)
        AStaRange.Add(st, ed);
}

void TaoStdEarthList::DeleteItemsOfType(TNrKdnType AType) {
    for (int i = Count() - 1; i >= 0; --i)
        if (FList[static_cast<std::size_t>(i)]->FNrKdnType == AType)
            FList.erase(FList.begin() + i);
}

void TaoStdEarthList::AssignEarthData(const TaoStdEarthList& ASrc) {
    // Without this test the clear below would empty the source before it is copied.
    if (&ASrc == this)
        return;
    FList.clear();
    for (const auto& s : ASrc.FList)
        Add().AssignEarthData(*s);
}

void TaoStdEarthList::SaveToStream(TStream& S) {
    WriteValue(S, static_cast<std::int32_t>(Count()));
    WriteValue(S, static_cast<std::int32_t>(FLr));
    WriteValue(S, static_cast<std::int32_t>(FMk));
    // Vertices go first because lines store only vertex numbers. The dictionary's save state is
    // ended after the last layer, when no more numbers are needed.
    WriteBlockBuffered(S, [&](TStream& B) { FVertex->BeginSaveStream(B); });
    for (const auto& l : FList)
        WriteBlock(S, [&](TStream& B) { l->SaveToStream(B); });
    FVertex->EndSaveStream();
}

void TaoStdEarthList::LoadFromStream(TStream& S) {
    FList.clear();
    const std::int32_t n = ReadInt(S);
    const std::int32_t lr = ReadInt(S);
    // Both side and kind are checked before any layer is read, since the layers take theirs from
    // this list.
    if (lr < 0 || lr > 1)
        throw EReadError("layer list side " + std::to_string(lr) + " unknown");
    FLr = lr;
    FMk = ReadEarthKind(S);
    if (n < 0 || n > BytesLeft(S) / 4)
        throw EReadError("layer count " + std::to_string(n) + " beyond the data");
    try {
        // The dictionary reads its vertex block at once: a window will do.
        ReadBlockChecked(S, [&](TStream& B) {
            // Every stored vertex is entered in its stored order, so that the
            // dictionary saves again as it was read.
            const int64_t at = B.Position();
            // The length is only looked at and the position put back, so the dictionary still
            // finds its block from the start. The value serves afterwards to check how many
            // vertices arrived.
            std::uint32_t len = 0;
            ReadValue(B, len);
            B.SetPosition(at);
            FVertex->BeginLoadStreamEntered(B);
            // A block cut short holds fewer vertices than its length says.
            if (len / 24 > static_cast<std::uint32_t>(FVertex->CacheCount()))
                FVertex->FindCachePnt(FVertex->CacheCount());
        });
        for (std::int32_t i = 0; i < n; ++i) {
            TaoStdEarthData& d = Add();
            ReadBlockChecked(S, [&](TStream& B) { d.LoadFromStream(B); });
        }
    } catch (...) {
        // Layers are dropped before the dictionary's loading is ended, because their lines point
        // at its vertices. The list is left empty, with side and kind already changed.
        FList.clear();
        FVertex->EndLoadStream();
        throw;
    }
    // Ended only now, as the lines of every layer look their vertices up by number in the
    // dictionary's cache.
    FVertex->EndLoadStream();
}

} // namespace kel
