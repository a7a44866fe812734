/*
 * Duplicates a figure or table record according to its kind. CopyFigureData picks the way: a plain
 * byte copy, a byte copy whose cached outline or work buffer is dropped, or a helper for records
 * that own points, texts or lists. The helpers hold the new record in a TOwnedData, fill in the
 * owned parts one after another and release it at the end, so an exception on the way frees what
 * was already made. Kinds without a case of their own go to a copier that must have been
 * registered in gCopiers beforehand; with none there, the call throws.
 */
#include "engine/drawing/FigureCopy.h"

#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelError.h"
#include "plot/PlotanDraw.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

namespace kel {

namespace {

// The record is held as void*, so the deleter carries the kind that tells FreeFigureData which
// owned parts to free with it.
struct TDataFree {
    uint32_t Kind;
    void operator()(void* d) const noexcept { FreeFigureData(Kind, d); }
};
using TOwnedData = std::unique_ptr<void, TDataFree>;

// Copies the bytes of the record, so pointer members of the result still point at the source's
// memory. A caller whose record owns memory has to null those members before anything can throw.
template <class T> T* Plain(const void* data) {
    auto* copy = static_cast<T*>(BrelAllocMem(sizeof(T)));
    std::memcpy(static_cast<void*>(copy), data, sizeof(T));
    return copy;
}

// Elements are copied as bytes, so this suits only element types that own nothing themselves. A
// null source or a count of zero or less gives null without allocating.
template <class T> T* CopyArray(const T* src, int64_t count) {
    if (!src || count <= 0)
        return nullptr;
    auto* out = static_cast<T*>(BrelAllocArray(static_cast<size_t>(count), sizeof(T)));
    std::memcpy(static_cast<void*>(out), src, sizeof(T) * static_cast<size_t>(count));
    return out;
}

char* CopyString(const char* s) {
    if (!s)
        return nullptr;
    size_t n = std::strlen(s) + 1;
    auto* out = static_cast<char*>(BrelAllocMem(n));
    std::memcpy(out, s, n);
    return out;
}

// n bytes and a zero; a single zero byte for no text.
char* CopyBytes(const char* s, int64_t n) {
    // Nothing here writes the closing zero: it is there because the allocator returns zero-filled
    // memory. A length of 3 allocates 4 bytes and fills the first 3.
    if (!s || n < 0)
        n = 0;
    auto* out = static_cast<char*>(BrelAllocMem(static_cast<size_t>(n) + 1));
    if (n > 0)
        std::memcpy(out, s, static_cast<size_t>(n));
    return out;
}

// Copiers of kinds owned by other subsystems.
struct TCopierEntry {
    // A slot is free while its Copier is null; Kind means something only next to a copier that is
    // set.
    std::atomic<uint32_t> Kind{0};
    std::atomic<TFigureDataCopier> Copier{nullptr};
};
TCopierEntry gCopiers[8];

TFigureDataCopier FindCopier(uint32_t kind) noexcept {
    for (const auto& c : gCopiers) {
        // The copier is read before the kind, the reverse of the order in which a free slot is
        // filled, so a copier seen here has its kind already in place.
        TFigureDataCopier f = c.Copier.load();
        if (f && c.Kind.load() == kind)
            return f;
    }
    return nullptr;
}

} // namespace

// A kind that is already registered gets its copier replaced in the same slot, so a kind does not
// take up a second one. Passing null for a registered kind frees its slot.
void SetFigureDataCopier(uint32_t kind, TFigureDataCopier copier) noexcept {
    for (auto& c : gCopiers)
        if (c.Copier.load() && c.Kind.load() == kind) {
            c.Copier.store(copier);
            return;
        }
    for (auto& c : gCopiers)
        if (!c.Copier.load()) {
            // The kind goes in first: storing the copier is what makes the slot visible to
            // FindCopier.
            c.Kind.store(kind);
            c.Copier.store(copier);
            return;
        }
}

bool HasFigureDataCopier(uint32_t kind) noexcept {
    return FindCopier(kind) != nullptr;
}

namespace {

// A point cloud with its own points.
void* CopyPointCloud(uint32_t kind, const void* data) {
    const auto* s = static_cast<const TBrelPointCloud*>(data);
    TOwnedData out(Plain<TBrelPointCloud>(data), {kind});
    auto* c = static_cast<TBrelPointCloud*>(out.get());
    // Until this line the copy shares the source's points. If CopyArray threw with the pointer
    // still set, the deleter would free points the source still uses.
    c->lpPoint = nullptr;
    c->lpPoint = CopyArray(s->lpPoint, s->nN);
    return out.release();
}

// A piece of a point cloud with its own items.
void* CopyPointCloudDiv(uint32_t kind, const void* data) {
    const auto* s = static_cast<const TBrelPointCloudDiv*>(data);
    TOwnedData out(Plain<TBrelPointCloudDiv>(data), {kind});
    auto* c = static_cast<TBrelPointCloudDiv*>(out.get());
    c->lpItems = nullptr;
    c->lpItems = CopyArray(s->lpItems, s->nN);
    return out.release();
}

// A polyline or polygon with its own points.
void* CopyPolyFigure(uint32_t kind, const void* data) {
    const auto* s = static_cast<const TPolyLine*>(data);
    // Starts from a zeroed record instead of a byte copy, so there is no borrowed pointer to clear
    // if the point allocation throws.
    TOwnedData out(BrelAllocMem(sizeof(TPolyLine)), {kind});
    auto* c = static_cast<TPolyLine*>(out.get());
    // A closed ring keeps its extra slot holding the first point.
    int64_t n = s->nN > 0 ? s->nN + (kind == BREL_POLYGON ? 1 : 0) : 0;
    // At least one slot is allocated, so even an empty figure gets a point array. A polygon with
    // nN 4 gets five slots, a polyline with nN 4 gets four.
    c->lpPoint = static_cast<TPointX*>(BrelAllocArray(static_cast<size_t>(n > 0 ? n : 1), sizeof(TPointX)));
    if (s->lpPoint && s->nN > 0)
        std::memcpy(static_cast<void*>(c->lpPoint), s->lpPoint, sizeof(TPointX) * static_cast<size_t>(s->nN));
    // The closing point is rebuilt from the first point, not read from the source's extra slot.
    // The count stored below leaves it out, as in the source.
    if (kind == BREL_POLYGON && s->lpPoint && s->nN > 0)
        c->lpPoint[s->nN] = s->lpPoint[0];
    c->nN = s->nN;
    return out.release();
}

// A text with its own string.
void* CopyTextFigure(uint32_t kind, const void* data) {
    const auto* s = static_cast<const TText*>(data);
    TOwnedData out(Plain<TText>(data), {kind});
    auto* c = static_cast<TText*>(out.get());
    c->lpStr = nullptr;
    c->lpStr = CopyString(s->lpStr);
    return out.release();
}

// A line dimension with its own text.
void* CopyLineDim(uint32_t kind, const void* data) {
    const auto* s = static_cast<const TBrelLineDim*>(data);
    TOwnedData out(Plain<TBrelLineDim>(data), {kind});
    auto* c = static_cast<TBrelLineDim*>(out.get());
    c->lpStr = nullptr;
    c->lpStr = CopyString(s->lpStr);
    return out.release();
}

// A parallel dimension with its own four texts.
void* CopyParaDim(uint32_t kind, const void* data) {
    const auto* s = static_cast<const TBrelParaDim*>(data);
    TOwnedData out(Plain<TBrelParaDim>(data), {kind});
    auto* c = static_cast<TBrelParaDim*>(out.get());
    // All four pointers are cleared before the first string is copied. Were each cleared just
    // before its own copy, a failure at the second text would leave the third and fourth pointing
    // at the source's strings, and the deleter would free them.
    for (char*& str : c->lpStr)
        str = nullptr;
    for (int i = 0; i < 4; ++i)
        c->lpStr[i] = CopyString(s->lpStr[i]);
    return out.release();
}

// A route dimension with its own two texts.
void* CopyRouteDim(uint32_t kind, const void* data) {
    const auto* s = static_cast<const TRouteDim*>(data);
    TOwnedData out(Plain<TRouteDim>(data), {kind});
    auto* c = static_cast<TRouteDim*>(out.get());
    // Both are cleared together, since the first CopyString may throw while szStr2 would still be
    // the source's.
    c->szStr1 = c->szStr2 = nullptr;
    c->szStr1 = CopyString(s->szStr1);
    c->szStr2 = CopyString(s->szStr2);
    return out.release();
}

// A NURBS curve with its own control and curve points.
void* CopyNurbs(uint32_t kind, const void* data) {
    const auto* s = static_cast<const TBrelNurbs*>(data);
    TOwnedData out(Plain<TBrelNurbs>(data), {kind});
    auto* c = static_cast<TBrelNurbs*>(out.get());
    // Control points and curve points are separate arrays with their own counts; both pointers are
    // cleared before either is allocated, for the same reason as in the other helpers.
    c->lpCtrl = c->lpPoint = nullptr;
    c->lpCtrl = CopyArray(s->lpCtrl, s->nCtrl);
    c->lpPoint = CopyArray(s->lpPoint, s->nPoint);
    return out.release();
}

// A solid hatch with its own outline and holes.
void* CopyHatchSolid(uint32_t kind, const void* data) {
    const auto* s = static_cast<const THatchSolid*>(data);
    TOwnedData out(BrelAllocMem(sizeof(THatchSolid)), {kind});
    auto* c = static_cast<THatchSolid*>(out.get());
    CopyPolyLine(c->Outer, s->Outer);
    if (s->nHole > 0 && s->lpHole) {
        c->lpHole = static_cast<TPolyLine*>(BrelAllocArray(static_cast<size_t>(s->nHole), sizeof(TPolyLine)));
        // Packed 12-byte records: copied through locals, never by reference.
        for (int32_t i = 0; i < s->nHole; ++i) {
            const TPolyLine from = s->lpHole[i];
            TPolyLine to;
            CopyPolyLine(to, from);
            c->lpHole[i] = to;
            // The count grows only after a hole is stored, so the record describes finished holes
            // at any moment. If copying the third hole throws, nHole is 2 and the deleter deals
            // with two outlines.
            c->nHole = i + 1;
        }
    }
    return out.release();
}

// A polyline with texts, each its own.
void* CopyPolyline2(uint32_t kind, const void* data) {
    const auto* s = static_cast<const TPolyline2*>(data);
    TOwnedData out(BrelAllocMem(sizeof(TPolyline2)), {kind});
    auto* c = static_cast<TPolyline2*>(out.get());
    c->nLineLayer = s->nLineLayer;
    c->nTextLayer = s->nTextLayer;
    c->lpPnt = CopyArray(s->lpPnt, s->nn);
    // The count follows the array: without points it is 0, even if the source record states
    // another number.
    c->nn = c->lpPnt ? s->nn : 0;
    if (s->lpText && s->snn > 0) {
        c->lpText = static_cast<TMText*>(BrelAllocArray(static_cast<size_t>(s->snn), sizeof(TMText)));
        for (int32_t i = 0; i < s->snn; ++i) {
            // The assignment brings over the source's string pointer, so it is cleared at once.
            // Only then does snn take in this text, and only after that comes the allocation that
            // may throw; in any other order the deleter could free the source's string or miss a
            // finished one.
            c->lpText[i] = s->lpText[i];
            c->lpText[i].lpStr = nullptr;
            c->snn = i + 1;
            // The text is copied by its stated length, not up to a zero, so zero bytes within it
            // are kept.
            c->lpText[i].lpStr = CopyBytes(s->lpText[i].lpStr, s->lpText[i].nn);
        }
    }
    return out.release();
}

} // namespace

void* CopyFigureData(uint32_t kind, const void* data) {
    if (!data)
        return nullptr;
    switch (kind) {
    // For this kind and the ones down to BREL_SET_DSTYLE the byte copy is the whole copy; no
    // member is reset or duplicated.
    case BREL_POINT:
    case BREL_POINTZ:
        return Plain<TPointX>(data);
    case BREL_LINE:
        return Plain<TLine>(data);
    case BREL_LINE2:
        return Plain<TBrelLine2>(data);
    case BREL_LINEOFFSET:
        return Plain<TBrelLineOffset>(data);
    case BREL_RECT:
        return Plain<TRectX>(data);
    case BREL_ROUTE:
        return Plain<TBrelRoute>(data);
    case BREL_DANMEN:
        return Plain<TBrelDanmen>(data);
    case BREL_SXFTEXT:
        return Plain<TText_Struct>(data);
    case BREL_PAPERLINE:
        return Plain<TPaperLine>(data);
    case BREL_SET_POINT:
        return Plain<TSetPoint>(data);
    case BREL_SET_LINE:
        return Plain<TSetLine>(data);
    case BREL_SET_TEXT:
        return Plain<TSetText>(data);
    case BREL_SET_LAYER:
        return Plain<TSetLayer>(data);
    case BREL_SET_VIEW:
        return Plain<TSetViewAngle>(data);
    case BREL_SET_HATA:
        return Plain<TSetHata>(data);
    case BREL_SET_DAN:
        return Plain<TSetDan>(data);
    case BREL_SET_ARROW:
        return Plain<TSetArrow>(data);
    case BREL_SET_DSTYLE:
        return Plain<TSetDStyle>(data);
    case BREL_AXISLINE: {
        auto* a = Plain<TBrelAxisLine>(data);
        // The byte copy took over the address of the source's work buffer. Left in place, two
        // records would refer to one buffer.
        a->lpWork = nullptr;
        return a;
    }
    case BREL_POINTCLOUD:
        return CopyPointCloud(kind, data);
    case BREL_POLYLINE_DIV:
        // A piece of the area index points into its parent's points, and so
        // does its copy (the record is all a piece owns).
        return Plain<TPolyLine>(data);
    case BREL_POINTCLOUD_DIV:
        return CopyPointCloudDiv(kind, data);
    case BREL_POLYLINE:
    case BREL_POLYGON:
        return CopyPolyFigure(kind, data);
    case BREL_CIRCLE: {
        auto* c = Plain<TCircle>(data);
        // Dropping the cached outline keeps the two circles from sharing one point array. It can
        // be made again from the centre, radius and angles, so nothing is lost; the ellipse and
        // BREL_ORVLINE2R below are treated alike.
        c->PlotPoly = TPolyLine{};
        return c;
    }
    case BREL_ELLIPSE: {
        auto* c = Plain<TEllipse>(data);
        c->PlotPoly = TPolyLine{};
        return c;
    }
    case BREL_ORVLINE2R: {
        auto* c = Plain<TOrvLine2R>(data);
        c->PlotPoly = TPolyLine{};
        return c;
    }
    case BREL_TEXT:
        return CopyTextFigure(kind, data);
    case BREL_LINEDIM:
        return CopyLineDim(kind, data);
    case BREL_PARADIM:
        return CopyParaDim(kind, data);
    case BREL_ROUTEDIM:
        return CopyRouteDim(kind, data);
    case BREL_NURBS:
        return CopyNurbs(kind, data);
    case BREL_HATCHSOLID:
        return CopyHatchSolid(kind, data);
    case BREL_POLYLINE2:
        return CopyPolyline2(kind, data);
    default:
        // Registered copiers are asked only here, so registering one for a kind that has a case
        // above does not change how that kind is copied.
        if (TFigureDataCopier copier = FindCopier(kind))
            return copier(data);
        throw EKelError(std::string("図形データを複製できません: ") + KindName(kind));
    }
}

} // namespace kel
