/*
 * Holds the shapes of composite figures in memory, saves and loads them, and ties them into the
 * drawing. A TSFigShapes owns its shapes, which come from AddShape, Add or LoadFromStream, and a
 * TSFigShapesList groups such figures and finds them by name or curve ID once MakeTable has filled
 * its tables. Constructing the first figure installs the callbacks through which the drawing layer
 * copies, frees, visits and names figure data. Placements are stored once per drawing in a
 * TSFigLocList and referred to by index. The remaining functions move points and heights in and
 * out of shapes and drawing figures, and evaluate cubic curves with a division shared by the whole
 * process.
 */
#include "engine/sxf/SFigShapes.h"

#include "engine/drawing/BrelFind.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/BrelRenum.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureCopy.h"
#include "engine/raster/KelDibz.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

// Folds ASCII letters only, by hand, so the result does not depend on the locale; bytes above 127
// must match exactly. An empty prefix matches everything.
bool StartsNoCase(std::string_view s, std::string_view prefix) noexcept {
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(prefix[i]);
        if (a >= 'a' && a <= 'z')
            a = static_cast<unsigned char>(a - 32);
        if (b >= 'a' && b <= 'z')
            b = static_cast<unsigned char>(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

// With equal lengths, a prefix match covers the whole text, so StartsNoCase is enough.
bool SameNoCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && StartsNoCase(a, b);
}

// The table numbers of the shapes' records: layers, line types (each
// family of a hatching), fonts of the text-carrying kinds.
void VisitSFigRefs(void* data, TRefKind kind, const std::function<void(int32_t&)>& fn) {
    auto* f = static_cast<TSFigShapes*>(data);
    for (int32_t i = 0; i < f->Count(); ++i) {
        TSFigShape* s = f->GetItems(i);
        void* r = s->lpStruct;
        if (!r)
            continue;
        // Accessors hand out a copy of the number, so each case reads it into v, lets fn change it
        // and writes it back. Hatch line types are passed to fn in place instead.
        int32_t v;
        switch (kind) {
        case TRefKind::Layer:
            // Shapes of no known kind have no layer that the accessors could find, so the kind is
            // range-checked first.
            if (s->FType > fnNone && s->FType < kSxfFeatureKinds) {
                v = GetFeatureLayer(s->FType, r);
                fn(v);
                SetFeatureLayer(s->FType, r, v);
            }
            break;
        case TRefKind::Line:
            if (s->FType == fnFILL_AREA_STYLE_HATCHING) {
                auto* h = static_cast<TFillArea_Style_Hatching_Struct*>(r);
                // hatch_number comes from the record and may hold anything; the clamp keeps k
                // within the four entries visited, so -1 visits none and 9 visits four.
                for (int32_t k = 0; k < std::clamp(h->hatch_number, 0, 4); ++k)
                    fn(h->hatch_type[k]);
            } else if ((v = GetFeatureLineType(s->FType, r)) != -1) {
                // A result of -1 means that this kind has no line type; fn must not see it, or it
                // would treat -1 as a table number.
                fn(v);
                SetFeatureLineType(s->FType, r, v);
            }
            break;
        case TRefKind::Text:
            if ((v = GetFeatureFont(s->FType, r)) != -1) {
                fn(v);
                SetFeatureFont(s->FType, r, v);
            }
            break;
        default:
            break;
        }
    }
}

// Walks the block's figure chain and stops at the first composite figure with data; null when the
// block holds none. The block's SXF name and curve ID are taken from this one.
TSFigShapes* FirstSFigShapes(const TBlock& b) noexcept {
    for (const THeader* h = b.lpTop; h; h = h->lpNext)
        if (h->nType == BREL_SFIGSHAPES && h->lpData)
            return static_cast<TSFigShapes*>(h->lpData);
    return nullptr;
}

// A view of the composite figures of the drawing's SXF blocks.
void GatherSFigShapes(TPlotCtl& p, TSFigShapesList& list) {
    // Shared must be set, because the figures belong to the drawing: otherwise the list's
    // destructor would delete them while their headers still point at them.
    list.SetShared(true);
    for (TBlock* b = p.lpTopBlock; b; b = b->lpNext)
        if (brelBlockSxfState(b) != 0)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (h->nType == BREL_SFIGSHAPES && h->lpData)
                    list.AddShapes(static_cast<TSFigShapes*>(h->lpData));
}

// Reports the name and a curve tag for the block, false when it has no composite figure. The tag
// is the curve ID plus one, so that 0 can mean "not a curve": ID 7 gives 8. An ID of INT32_MAX
// gives 0, since adding one would overflow. RenumberSxfCurves undoes the shift.
bool SxfBlockName(const TBlock& b, std::string& name, int32_t& curveTag) {
    const TSFigShapes* f = FirstSFigShapes(b);
    if (!f)
        return false;
    name.assign(f->Name().view());
    curveTag = f->Flg() == kSFigFlagCurve && f->CurveID() < INT32_MAX ? f->CurveID() + 1 : 0;
    return true;
}

// Renames the block's own figure, then each placement in the drawing's SXF blocks that refers to
// the old name. Doing just one of the two would leave placements that name no figure.
void RenameSxfBlock(TPlotCtl& p, TBlock& b, const std::string& oldName, const std::string& newName) {
    TSFigShapes* f = FirstSFigShapes(b);
    if (!f)
        return;
    f->SetName(AnsiString(newName));
    TSFigShapesList list;
    GatherSFigShapes(p, list);
    list.RenameSfigLocate(AnsiString(oldName), AnsiString(newName));
}

// Composite curves whose IDs another drawing uses get IDs above every ID
// known in either drawing.
void RenumberSxfCurves(TPlotCtl& p, const std::vector<int32_t>& curveTags) {
    // Example: tags 4 and 6 stand for the foreign IDs 3 and 5. If this drawing has curves 3 and 7,
    // largest ends at 7, curve 3 becomes 8 and curve 7 stays.
    int32_t largest = 1;
    std::vector<int32_t> others;
    for (int32_t v : curveTags)
        if (v != 0 && v != INT32_MIN) {
            // Turns the tag back into an ID. Tag 0 is no curve, and INT32_MIN is left out because
            // subtracting one from it would overflow.
            others.push_back(v - 1);
            largest = std::max(largest, v - 1);
        }
    if (others.empty())
        return;
    TSFigShapesList list;
    GatherSFigShapes(p, list);
    std::vector<TSFigShapes*> curves;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (TSFigShapes* f = list.GetItems(i); f && f->Flg() == kSFigFlagCurve) {
            // The highest ID must be known over all curves before the first one is renumbered;
            // otherwise a new ID could hit a curve not yet looked at.
            curves.push_back(f);
            largest = std::max(largest, f->CurveID());
        }
    // The ID is read afresh for each curve. When two figures share an ID, the first call changes
    // both, and the second figure then no longer matches. At INT32_MAX no higher ID exists and the
    // curve keeps its own.
    for (TSFigShapes* f : curves)
        if (std::find(others.begin(), others.end(), f->CurveID()) != others.end() && largest < INT32_MAX)
            list.RenumberCurveID(f->CurveID(), ++largest);
}

// Passed by address to SetSxfBlockNameProcs, so it needs static storage.
constexpr TSxfBlockNameProcs kSxfBlockNames{SxfBlockName, RenameSxfBlock, RenumberSxfCurves};

// Figures of composite figures own their TSFigShapes: they are copied
// through its stream form and deleted with the figure; the drawing layer
// visits their references and names their blocks through this unit.
// Installed with the first composite figure: without one the drawing has
// nothing of this kind to copy, free, visit or name.
void InstallFigureProcs() {
    // A function-local static runs its initializer once, even when several threads construct their
    // first figure together; later calls only test it.
    static const bool done = [] {
        SetFigureDataCopier(BREL_SFIGSHAPES, [](const void* data) -> void* {
            // The name and flag given here are placeholders that AssignTo overwrites. The
            // unique_ptr frees the half-made copy if the stream copy throws.
            auto copy = std::make_unique<TSFigShapes>(AnsiString(), 0);
            static_cast<const TSFigShapes*>(data)->AssignTo(*copy);
            return copy.release();
        });
        SetFigureDataDisposer(BREL_SFIGSHAPES, [](void* data) { delete static_cast<TSFigShapes*>(data); });
        SetSFigRefsVisitor(VisitSFigRefs);
        SetSxfBlockNameProcs(&kSxfBlockNames);
        return true;
    }();
    (void)done;
}

// The word for contour lines in the system code page.
constexpr std::string_view kContourWord = "\x93\x99\x8d\x82\x90\xfc";

// Every occurrence of the suffix removed (letter case ignored).
std::string WithoutSheetSuffix(std::string_view s) {
    // One pass from left to right, with the output not scanned again. With a suffix "AB", the text
    // "xABaby" becomes "xy", and "AABB" becomes "AB".
    const std::string_view suffix(kSheetSuffix);
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (StartsNoCase(s.substr(i), suffix)) {
            i += suffix.size();
            continue;
        }
        out.push_back(s[i++]);
    }
    return out;
}

// A number text (blanks around it allowed); 0 when it is none.
double NumberOf(std::string_view s) {
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are taken off first.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    // The whole text must be consumed, so "12.5" gives 12.5 but "12.5mm" gives 0. The isfinite
    // test drops "inf" and "nan", which from_chars reads as numbers.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return 0;
    return v;
}

// Yields at least one part, and keeps empty ones: "A$$$$5" split at "$$" gives "A", "" and "5".
// The parts are views into s and last only as long as its text.
std::vector<std::string_view> SplitAt(std::string_view s, std::string_view sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = s.find(sep);
        if (at == std::string_view::npos) {
            parts.push_back(s);
            return parts;
        }
        parts.push_back(s.substr(0, at));
        s.remove_prefix(at + sep.size());
    }
}

// The name, cut to 255 bytes, and its kind.
void SetFeatureName(TSFigShape* s, std::string_view name, TFeatureType kind) {
    // Clearing the field before copying leaves zeros behind a shorter name, so no bytes of a
    // previous name remain and FeatureNameOf finds the end.
    const size_t n = std::min<size_t>(name.size(), 255);
    std::memset(s->FeatureName, 0, sizeof s->FeatureName);
    std::memcpy(s->FeatureName, name.data(), n);
    s->FType = kind;
}

// Looks the kind up from the name as it is stored, after the cut to 255 bytes, so FeatureName and
// FType agree.
void SetFeatureName(TSFigShape* s, std::string_view name) {
    SetFeatureName(s, name, SxfFeatureNameToType(name.substr(0, std::min<size_t>(name.size(), 255))));
}

// The length search is bounded by the field, so a name without a closing zero is not read past its
// end. The view points into the shape.
std::string_view FeatureNameOf(const TSFigShape* s) {
    return std::string_view(s->FeatureName, strnlen(s->FeatureName, sizeof s->FeatureName));
}

// A new shape with every owned part empty.
std::unique_ptr<TSFigShape> NewShape() {
    return std::make_unique<TSFigShape>();
}

// Offsets of the outer ID, inner count and inner array of the area kinds.
bool AreaIdOffsets(int32_t kind, int& out, int& count, int& ids) noexcept {
    // These are byte offsets into the records, used with GetAt and PutAt. They must follow the
    // layout of the four area records; the array entry holds a pointer to the inner IDs.
    switch (kind) {
    case fnFILL_AREA_STYLE_HATCHING:
        out = 184, count = 188, ids = 192;
        return true;
    case fnEXTERNALLY_DEFINED_HATCH:
        out = 264, count = 268, ids = 272;
        return true;
    case fnFILL_AREA_STYLE_COLOUR:
        out = 8, count = 12, ids = 16;
        return true;
    case fnFILL_AREA_STYLE_TILES:
        out = 344, count = 348, ids = 352;
        return true;
    default:
        return false;
    }
}

// Copies through memcpy because fields may lie at unaligned offsets, such as a pointer at byte 4,
// where a cast and dereference would be undefined.
template <class T> T GetAt(const void* p, int off) noexcept {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(p) + off, sizeof v);
    return v;
}
// Counterpart of GetAt. The stored width is that of T, so callers name the type explicitly to
// avoid writing a wider or narrower value than the field has.
template <class T> void PutAt(void* p, int off, T v) noexcept {
    std::memcpy(static_cast<uint8_t*>(p) + off, &v, sizeof v);
}

} // namespace

// ---------------------------------------------------------------------------
// TSFigShapes

TSFigShapes::TSFigShapes(const AnsiString& name, int32_t flag) : FName(name), FFlg(flag) {
    // Done in the constructor so that the copy and delete callbacks exist before any figure can be
    // attached to the drawing.
    InstallFigureProcs();
    ContourTest();
}

TSFigShapes::~TSFigShapes() {
    Clear();
}

// Recognizes contour figures by their name and takes the height from it. "$$CONTOUR$$12.5" splits
// into "CONTOUR" and "12.5" and gives height 12.5. In the "$$ATRU" form the fourth part must equal
// the contour word byte for byte and the fifth is the height. A height that is no number becomes
// 0, with the figure still marked as a contour.
void TSFigShapes::ContourTest() {
    const std::string_view n = FName.view();
    if (n.size() < 2 || n.substr(0, 2) != "$$")
        return;
    const std::vector<std::string_view> lines = SplitAt(n.substr(2), "$$");
    if (lines.size() >= 2 && SameNoCase(lines[0], "CONTOUR")) {
        FbCont = true;
        FdContH = NumberOf(lines[1]);
    } else if (lines.size() >= 5 && SameNoCase(lines[0], "ATRU") && lines[3] == kContourWord) {
        FbCont = true;
        FdContH = NumberOf(lines[4]);
    }
}

void TSFigShapes::Clear() {
    for (TSFigShape* s : FList)
        FreeSFigShape(s);
    FList.clear();
}

// Frees a shape with everything it owns; a plain delete would leave its raw pointers allocated.
// The record has to go first, while FType still tells how to take it apart.
void TSFigShapes::FreeSFigShape(TSFigShape* s) noexcept {
    if (!s)
        return;
    FreeSxfFeatureKind(s->FType, s->lpStruct);
    s->lpStruct = nullptr;
    delete s->Dibz;
    // A shape with OrgShape set borrows its header list from the shape it was copied from, so it
    // must not delete it. The source therefore has to outlive the use of that list.
    if (!s->OrgShape)
        delete s->SxfHeaderList;
    SxfFree(s->dHeights);
    // These nested figures are owned, and their destructors free their own shapes in turn.
    delete s->Out_Shapes;
    for (TSFigShapes* in : s->In_Shapes)
        delete in;
    delete s;
}

// Gives shape its own picture, heights, nested figures and placement numbers, copied from source.
// The shape must arrive without nested figures, as those pointers are overwritten and not freed.
// With force, OrgShape is left as the caller set it.
void TSFigShapes::SetOrgShape(TSFigShape* shape, TSFigShape* source, bool force) {
    if (!shape || !source)
        return;
    if (shape->IsRaster) {
        // The new picture is complete before the old one is deleted, so a failed copy leaves the
        // shape with its old picture.
        auto d = std::make_unique<TKelDibz>();
        d->CopyDibz(source->Dibz);
        delete shape->Dibz;
        shape->Dibz = d.release();
    }
    shape->HState = source->HState;
    SxfFree(shape->dHeights);
    // Pointer and count are reset before the allocation below; if that throws, freeing the shape
    // will not release the old array a second time.
    shape->dHeights = nullptr;
    shape->HCount = 0;
    if (source->HCount > 0 && source->dHeights) {
        shape->dHeights = static_cast<double*>(SxfAlloc(sizeof(double) * size_t(source->HCount)));
        std::memcpy(shape->dHeights, source->dHeights, sizeof(double) * size_t(source->HCount));
        shape->HCount = source->HCount;
    }
    // Callers have already copied source's OrgShape. It is replaced only when source is itself an
    // original, so copies of copies refer straight to the first shape and no chain builds up.
    if (!force && !source->OrgShape)
        shape->OrgShape = source;
    shape->Out_Shapes = nullptr;
    shape->In_Shapes.clear();
    if (source->Out_Shapes) {
        // Nested figures are recreated with name and flag only; their shapes are not copied. Null
        // entries stay null, so positions in In_Shapes match those of the source.
        shape->Out_Shapes = new TSFigShapes(source->Out_Shapes->Name(), source->Out_Shapes->Flg());
        for (TSFigShapes* in : source->In_Shapes)
            shape->In_Shapes.push_back(in ? new TSFigShapes(in->Name(), in->Flg()) : nullptr);
    }
    // Room for the placement number the expansion adds to a copy.
    shape->LocList.reserve(source->LocList.size() + 1);
    shape->LocList.assign(source->LocList.begin(), source->LocList.end());
}

// Builds a shape from a feature name and a copy of the caller's record, and returns its index, or
// -1 for an unknown name. With a source, the new shape also takes over that shape's state and
// links.
int32_t TSFigShapes::AddShape(std::string_view featureName, const void* record, TSFigShape* source) {
    const TFeatureType kind = SxfFeatureNameToType(featureName);
    if (kind == fnNone)
        return -1;
    std::unique_ptr<TSFigShape> s = NewShape();
    // A known kind's name is far below the 255 bytes kept: the kind stands.
    SetFeatureName(s.get(), featureName, kind);
    CopySxfFeatureKind(kind, s->lpStruct, record);
    // Deleting the bare shape would miss its record, heights and picture, so the guard frees it
    // through FreeSFigShape if a later step throws. After release() the pointer is null and the
    // guard does nothing.
    struct Guard {
        std::unique_ptr<TSFigShape>& s;
        ~Guard() {
            if (s)
                FreeSFigShape(s.release());
        }
    } guard{s};
    if (source) {
        // Must be in place before SetOrgShape, which looks at the source's OrgShape to decide
        // whether the link needs to be replaced.
        s->OrgShape = source->OrgShape;
        s->SxfHeaderList = source->SxfHeaderList;
        s->OwnerList = source->OwnerList;
        SetOrgShape(s.get(), source, false);
    } else
        s->HState = IsSxfCurveKind(kind) ? 1u : 2u;
    // Released only after push_back has succeeded, so the shape has an owner at each moment.
    FList.push_back(s.get());
    s.release();
    return Count() - 1;
}

namespace {

// A copy of every field of the shape with a deep copy of its record.
TSFigShape* CopyShape(const TSFigShape* src) {
    auto s = std::make_unique<TSFigShape>();
    std::memcpy(s->FeatureName, src->FeatureName, sizeof s->FeatureName);
    std::memcpy(s->TiffFileName, src->TiffFileName, sizeof s->TiffFileName);
    s->FType = src->FType;
    // The raster flag is dropped when the source has no picture, so SetOrgShape does not go on to
    // copy a null one. Picture, heights, nested figures and placement numbers are left to
    // SetOrgShape, which the callers run next.
    s->IsRaster = src->IsRaster && src->Dibz;
    s->OrgShape = src->OrgShape;
    s->SxfHeaderList = src->SxfHeaderList;
    s->OwnerList = src->OwnerList;
    s->DeleteFlg = src->DeleteFlg;
    CopySxfFeatureKind(src->FType, s->lpStruct, src->lpStruct);
    return s.release();
}

} // namespace

// Appends a copy that refers to the original through OrgShape. The caller keeps its own shape;
// null gives -1.
int32_t TSFigShapes::AddShape(TSFigShape* shape) {
    if (!shape)
        return -1;
    TSFigShape* s = CopyShape(shape);
    try {
        SetOrgShape(s, shape, false);
        FList.push_back(s);
    } catch (...) {
        FreeSFigShape(s);
        throw;
    }
    return Count() - 1;
}

// Like AddShape with a shape, but passes force, so the copy keeps the source's OrgShape value
// instead of being linked to the source.
int32_t TSFigShapes::Add(TSFigShape* shape) {
    if (!shape)
        return -1;
    TSFigShape* s = CopyShape(shape);
    try {
        SetOrgShape(s, shape, true);
        FList.push_back(s);
    } catch (...) {
        FreeSFigShape(s);
        throw;
    }
    return Count() - 1;
}

void TSFigShapes::AdjustStruct() {
    for (TSFigShape* s : FList)
        AdjustSxfFeature(s->FType, s->lpStruct);
}

// Throws ERangeError for a bad index and so does not return null for one.
TSFigShape* TSFigShapes::GetItems(int32_t index) const {
    if (index < 0 || index >= Count())
        throw ERangeError("TSFigShapes: index out of range");
    return FList[size_t(index)];
}

// Takes the shape out without freeing it: ownership passes to the caller. Later shapes move down
// by one index.
TSFigShape* TSFigShapes::Extract(int32_t index) {
    TSFigShape* s = GetItems(index);
    FList.erase(FList.begin() + index);
    return s;
}

// Decides whether a shape goes to the stream. Deleted shapes do not, nor do shapes on a layer that
// the reference drawing lacks, if one is set. A negative layer number passes.
bool TSFigShapes::Writes(const TSFigShape* s) const {
    if (s->DeleteFlg)
        return false;
    if (FRefPlot) {
        const int32_t layer = GetFeatureLayer(s->FType, s->lpStruct);
        if (layer >= 0 && !brelGetLayer(FRefPlot, layer))
            return false;
    }
    return true;
}

// Field order and widths here are the format LoadFromStream reads, so both must change together. A
// sheet's name goes out without its suffix, which loading adds again.
void TSFigShapes::SaveToStream(TStream& S) const {
    const std::string name =
        FFlg == kSFigFlagSheet ? WithoutSheetSuffix(FName.view()) : std::string(FName.view());
    WriteString(S, AnsiString(name.data(), name.size()));
    WriteValue(S, FFlg);
    WriteValue(S, uint8_t(FbCont ? 1 : 0));
    WriteValue(S, FdContH);
    WriteValue(S, Fcolor);
    WriteValue(S, FLtype);
    WriteValue(S, Fline_width);
    WriteValue(S, FLineVisible);
    WriteValue(S, FCurveID);
    // The count precedes the shapes and must equal the number written, so both loops ask the same
    // Writes test.
    int32_t n = 0;
    for (const TSFigShape* s : FList)
        n += Writes(s) ? 1 : 0;
    WriteValue(S, n);
    for (const TSFigShape* s : FList) {
        if (!Writes(s))
            continue;
        WriteSxfFeature(S, FeatureNameOf(s), s->lpStruct);
        WriteValue(S, uint8_t(s->IsRaster ? 1 : 0));
        // A raster shape without a picture still gets its block, left empty, because the reader
        // expects one whenever the flag is set.
        if (s->IsRaster)
            WriteBlock(S, [&](TStream& W) {
                if (s->Dibz)
                    s->Dibz->SaveDibzData(W);
            });
        WriteValue(S, s->HState);
        WriteValue(S, s->HCount);
        // If a count has no array behind it, filler of the same size is written; otherwise the
        // reader would take the next shape's bytes for heights.
        if (s->HCount > 0 && s->dHeights)
            S.WriteBuffer(s->dHeights, int64_t(sizeof(double)) * s->HCount);
        else if (s->HCount > 0)
            WriteReserved(S, int64_t(sizeof(double)) * s->HCount);
    }
}

void TSFigShapes::LoadFromStream(TStream& S) {
    Clear();
    // Read into a fresh list so that a failure leaves this object empty,
    // never with part of the shapes.
    std::vector<TSFigShape*> shapes;
    // Frees what has been read if anything below throws. On success the swap at the end leaves it
    // the object's old list, which Clear has emptied.
    struct Guard {
        std::vector<TSFigShape*>& v;
        ~Guard() {
            for (TSFigShape* s : v)
                FreeSFigShape(s);
        }
    } guard{shapes};
    AnsiString name = ReadAnsiString(S);
    int32_t flag, color, ltype, width, visible, curve;
    uint8_t cont;
    double contH;
    ReadValue(S, flag);
    ReadValue(S, cont);
    ReadValue(S, contH);
    ReadValue(S, color);
    ReadValue(S, ltype);
    ReadValue(S, width);
    ReadValue(S, visible);
    ReadValue(S, curve);
    int32_t n;
    ReadValue(S, n);
    // The smallest shape is a name count, the raster flag, HState and HCount.
    if (n < 0 || int64_t(n) * 13 > BytesLeft(S))
        throw EReadError("SXF: shape count out of range");
    // With the room reserved, the push_back in the loop cannot reallocate and throw after the
    // shape has been released from its unique_ptr.
    shapes.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        auto s = NewShape();
        AnsiString fname;
        void* rec = nullptr;
        ReadSxfFeature(S, fname, rec);
        SetFeatureName(s.get(), fname.view());
        s->lpStruct = rec;
        shapes.push_back(s.release());
        TSFigShape* sh = shapes.back();
        uint8_t raster;
        ReadValue(S, raster);
        sh->IsRaster = raster != 0;
        if (sh->IsRaster) {
            sh->Dibz = new TKelDibz();
            bool ok = false;
            ReadBlock(S, [&](TStream& W) {
                // A picture that cannot be read costs only the picture: the error is caught here
                // and the shape goes on as a non-raster one.
                try {
                    ok = sh->Dibz->LoadDibzData(W);
                } catch (const EKelError&) {
                    ok = false;
                }
            });
            if (!ok) {
                sh->IsRaster = false;
                delete sh->Dibz;
                sh->Dibz = nullptr;
            }
        }
        ReadValue(S, sh->HState);
        int32_t hc;
        ReadValue(S, hc);
        if (hc > 0) {
            // Tested before allocating, so a damaged count cannot request memory far beyond the
            // data.
            if (int64_t(hc) * 8 > BytesLeft(S))
                throw EReadError("SXF: height count beyond the end of the data");
            sh->dHeights = static_cast<double*>(SxfAlloc(sizeof(double) * size_t(hc)));
            sh->HCount = hc;
            S.ReadBuffer(sh->dHeights, int64_t(sizeof(double)) * hc);
        }
        // Bit 0 of HState marks a curve kind. It is set from the kind just read, whatever the
        // stream says; the other bits are kept.
        if (IsSxfCurveKind(sh->FType))
            sh->HState |= 1u;
        else
            sh->HState &= ~1u;
        // A shape of unknown kind is dropped only here, after all its fields have been read, so
        // that the stream stands at the start of the next shape.
        if (sh->FType == fnNone) {
            FreeSFigShape(sh);
            shapes.pop_back();
        }
    }
    if (flag == kSFigFlagSheet)
        name = AnsiString(std::string(name.view()) + kSheetSuffix);
    // The fields are assigned after the last read that can fail, so an exception above leaves the
    // old name and settings with an empty shape list.
    FName = name;
    FFlg = flag;
    FbCont = cont != 0;
    FdContH = contH;
    Fcolor = color;
    FLtype = ltype;
    Fline_width = width;
    FLineVisible = visible;
    FCurveID = curve;
    FList.swap(shapes);
}

// Copies through the stream form, so dest receives only what SaveToStream writes: shapes rejected
// by Writes are missing, and OrgShape, header lists, nested figures and placement numbers are not
// carried over.
void TSFigShapes::AssignTo(TSFigShapes& dest) const {
    if (&dest == this)
        return;
    TMemoryStream m;
    SaveToStream(m);
    // Writing leaves the position at the end; without going back, the load would find no data.
    m.SetPosition(0);
    dest.LoadFromStream(m);
}

// ---------------------------------------------------------------------------
// TSFigShapesList

TSFigShapesList::~TSFigShapesList() {
    Clear();
    FreeSFigShapes();
    FreeMakePolyline();
}

// Deletes the figures unless the list is shared and merely views them. The tables go too, since
// their indices would point into an emptied list.
void TSFigShapesList::Clear() {
    if (!FShared)
        for (TSFigShapes* f : FList)
            delete f;
    FList.clear();
    ClearTable();
}

// Creates the figure itself; the unique_ptr keeps it until push_back has succeeded.
int32_t TSFigShapesList::AddShapes(const AnsiString& name, int32_t flag) {
    auto f = std::make_unique<TSFigShapes>(name, flag);
    FList.push_back(f.get());
    f.release();
    return Count() - 1;
}

// Stores the pointer as it is. The list becomes its owner unless it is shared.
int32_t TSFigShapesList::AddShapes(TSFigShapes* figure) {
    FList.push_back(figure);
    return Count() - 1;
}

TSFigShapes* TSFigShapesList::GetItems(int32_t index) const {
    if (index < 0 || index >= Count())
        throw ERangeError("TSFigShapesList: index out of range");
    return FList[size_t(index)];
}

void TSFigShapesList::AdjustStruct() {
    for (TSFigShapes* f : FList)
        if (f)
            f->AdjustStruct();
}

// Enters curves by ID and other figures by name, with their current index. Earlier entries are not
// removed, so call ClearTable first when figures have changed. If two curves share an ID, the
// later one is found.
void TSFigShapesList::MakeTable() {
    for (int32_t i = 0; i < Count(); ++i) {
        const TSFigShapes* f = FList[size_t(i)];
        if (!f)
            continue;
        if (f->Flg() == kSFigFlagCurve)
            FCurveIDList[f->CurveID()] = i;
        else
            FSheetList.emplace(std::string(f->Name().view()), i);
    }
}

void TSFigShapesList::ClearTable() {
    FSheetList.clear();
    FCurveIDList.clear();
}

// Answers from the table that MakeTable builds, not from the list itself; -1 when the name is not
// in it.
int32_t TSFigShapesList::IndexOf(const AnsiString& name) const {
    const auto it = FSheetList.find(std::string(name.view()));
    return it == FSheetList.end() ? -1 : it->second;
}

int32_t TSFigShapesList::IndexOf_Curve(int32_t curveID) const {
    const auto it = FCurveIDList.find(curveID);
    return it == FCurveIDList.end() ? -1 : it->second;
}

// Changes the name in placement records only; the figure's own name is the caller's business.
// Letter case is ignored in the match, and the length search is bounded by the 257 bytes of the
// field.
void TSFigShapesList::RenameSfigLocate(const AnsiString& oldName, const AnsiString& newName) {
    for (TSFigShapes* f : FList) {
        if (!f)
            continue;
        for (int32_t i = 0; i < f->Count(); ++i) {
            TSFigShape* s = f->GetItems(i);
            if (s->FType != fnSFIG_LOCATE || !s->lpStruct)
                continue;
            auto* loc = static_cast<TSfigloc_Struct*>(s->lpStruct);
            if (SameNoCase(std::string_view(loc->name, strnlen(loc->name, 257)), oldName.view()))
                SetSxfText(loc->name, newName.view());
        }
    }
}

// Changes the curve's ID together with the outer and inner boundaries of fill areas that refer to
// it, so that areas keep finding their curves. The list must hold all figures that may refer to
// the curve.
void TSFigShapesList::RenumberCurveID(int32_t oldID, int32_t newID) {
    for (TSFigShapes* f : FList) {
        if (!f)
            continue;
        if (f->Flg() == kSFigFlagCurve && f->CurveID() == oldID)
            f->SetCurveID(newID);
        for (int32_t i = 0; i < f->Count(); ++i) {
            TSFigShape* s = f->GetItems(i);
            int out, count, ids;
            if (!s->lpStruct || !AreaIdOffsets(s->FType, out, count, ids))
                continue;
            if (GetAt<int32_t>(s->lpStruct, out) == oldID)
                PutAt<int32_t>(s->lpStruct, out, newID);
            // Inner IDs are changed in place in the record's own array. The array may be null,
            // hence the test inside the loop condition.
            const int32_t n = GetAt<int32_t>(s->lpStruct, count);
            auto* a = GetAt<int32_t*>(s->lpStruct, ids);
            for (int32_t k = 0; a && k < n; ++k)
                if (a[k] == oldID)
                    a[k] = newID;
        }
    }
}

// Hands out a spare figure from the pool, or a new one when the pool is empty. It is not in the
// list, so the caller must give it back through UnusedSFigShapes or delete it.
TSFigShapes* TSFigShapesList::UseSFigShapes(const AnsiString& name) {
    if (FSFigShapeList.empty())
        return new TSFigShapes(name, kSFigFlagPooled);
    TSFigShapes* f = FSFigShapeList.back();
    FSFigShapeList.pop_back();
    f->SetName(name);
    return f;
}

// Frees the figure's shapes at once but keeps the object for reuse. It must be handed back once
// only and not used afterwards: a second entry in the pool would be deleted twice.
void TSFigShapesList::UnusedSFigShapes(TSFigShapes* figure) {
    if (!figure)
        return;
    figure->Clear();
    FSFigShapeList.push_back(figure);
}

void TSFigShapesList::FreeSFigShapes() {
    for (TSFigShapes* f : FSFigShapeList)
        delete f;
    FSFigShapeList.clear();
}

// Same pooling as for figures: the caller holds the object until it returns it to
// UnusedMakePolyline.
TMakePolyline* TSFigShapesList::UseMakePolyline() {
    if (FMakePolylineList.empty())
        return new TMakePolyline();
    TMakePolyline* p = FMakePolylineList.back();
    FMakePolylineList.pop_back();
    return p;
}

void TSFigShapesList::UnusedMakePolyline(TMakePolyline* p) {
    if (!p)
        return;
    // Emptied before pooling, so the next user does not start with old points.
    p->SetCount(0);
    FMakePolylineList.push_back(p);
}

void TSFigShapesList::FreeMakePolyline() {
    for (TMakePolyline* p : FMakePolylineList)
        delete p;
    FMakePolylineList.clear();
}

// ---------------------------------------------------------------------------
// Placements.

void TSFigLocList::Clear() {
    // Both go together, because the hash buckets hold indices into FList.
    FList.clear();
    for (auto& b : FList2)
        b.clear();
}

// The pointer leads into a vector, so it holds only until the next placement is added or the list
// is cleared. A bad index gives null, not an exception.
const TBrel_Sfigloc_Struct* TSFigLocList::GetLocParam(int32_t index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return &FList[size_t(index)];
}

// Returns the index of an equal placement, or adds this one. Indices stay valid until Clear, since
// entries are only appended.
int32_t TSFigLocList::GetLocParamNo(const TBrel_Sfigloc_Struct& loc) {
    uint32_t words[10];
    std::memcpy(words, &loc, sizeof words);
    // XOR of the first ten 32-bit words. Its low four bits choose one of 16 buckets: hash 0x25
    // goes to bucket 5.
    uint32_t hash = 0;
    for (uint32_t w : words)
        hash ^= w;
    auto& bucket = FList2[hash % 16];
    // XOR ignores word order, so different placements can share a hash; the byte comparison
    // decides. It also tells 0.0 from -0.0, which then become separate entries.
    auto it = bucket.find(hash);
    if (it != bucket.end())
        for (int32_t i : it->second)
            if (std::memcmp(&FList[size_t(i)], &loc, sizeof loc) == 0)
                return i;
    FList.push_back(loc);
    const int32_t index = Count() - 1;
    bucket[hash].push_back(index);
    return index;
}

// Creates the drawing's table on first use and returns the placement's index in it, or -1 without
// a drawing.
int32_t RegisterSfigLocParam(TPlotCtl* plot, const TBrel_Sfigloc_Struct& loc) {
    if (!plot)
        return -1;
    if (!plot->SfiglocList) {
        // The table goes with the drawing whenever the drawing is reset.
        static const bool observed = [] {
            AddPlotCtlResetObserver([](TPlotCtl* p) { FreeSfigLocParams(p); });
            return true;
        }();
        (void)observed;
        plot->SfiglocList = new TSFigLocList();
    }
    return plot->SfiglocList->GetLocParamNo(loc);
}

const TBrel_Sfigloc_Struct* GetSfigLocParam(const TPlotCtl* plot, int32_t index) {
    if (!plot || !plot->SfiglocList)
        return nullptr;
    return plot->SfiglocList->GetLocParam(index);
}

// Empties the table but keeps the object. Indices given out before no longer name their
// placements.
void ClearSfigLocParams(TPlotCtl* plot) {
    if (plot && plot->SfiglocList)
        plot->SfiglocList->Clear();
}

void FreeSfigLocParams(TPlotCtl* plot) noexcept {
    if (!plot)
        return;
    // Setting the pointer to null lets the next RegisterSfigLocParam build a new table, and makes
    // a repeated call harmless.
    delete plot->SfiglocList;
    plot->SfiglocList = nullptr;
}

// ---------------------------------------------------------------------------
// Heights and points of shapes.

void SetShapeHeightCount(TSFigShape* shape, int32_t count) {
    // Only ever grows: with HCount 5, asking for 3 leaves all 5 heights in place.
    if (!shape || count <= shape->HCount)
        return;
    // The new array is allocated before the old one is touched, so a failed allocation leaves the
    // shape as it was.
    auto* h = static_cast<double*>(SxfAlloc(sizeof(double) * size_t(count)));
    if (shape->HCount > 0 && shape->dHeights)
        std::memcpy(h, shape->dHeights, sizeof(double) * size_t(shape->HCount));
    SxfFree(shape->dHeights);
    shape->dHeights = h;
    shape->HCount = count;
}

// Heights beyond count keep their values: with HCount 4 and count 2, the first two change. The
// loop tests shape because SetShapeHeightCount just returns on null.
void FillShapeHeights(TSFigShape* shape, int32_t count, double value) {
    SetShapeHeightCount(shape, count);
    for (int32_t i = 0; shape && i < count; ++i)
        shape->dHeights[i] = value;
}

void SetShapeHeights(TSFigShape* shape, const std::vector<double>& heights) {
    const int32_t n = int32_t(heights.size());
    SetShapeHeightCount(shape, n);
    for (int32_t i = 0; shape && i < n; ++i)
        shape->dHeights[i] = heights[size_t(i)];
}

// Replaces each of the first count heights by what proc makes of it. Without a proc, only the room
// is provided.
void ApplyShapeHeights(TSFigShape* shape, int32_t count, const std::function<double(double)>& proc) {
    SetShapeHeightCount(shape, count);
    for (int32_t i = 0; shape && proc && i < count; ++i)
        shape->dHeights[i] = proc(shape->dHeights[i]);
}

// With store false, or without values, the call just makes sure that count heights exist.
void SetShapeHeightsFrom(TSFigShape* shape, int32_t count, const double* values, bool store) {
    SetShapeHeightCount(shape, count);
    if (shape && store && values)
        for (int32_t i = 0; i < count; ++i)
            shape->dHeights[i] = values[i];
}

void GetShapeHeights(const TSFigShape* shape, int32_t& count, std::vector<double>& values, bool& hasHeights) {
    // The count and hasHeights follow HCount, while values follows dHeights, and a null shape
    // gives 0, false and an empty vector.
    count = shape ? std::max(shape->HCount, 0) : 0;
    hasHeights = count >= 1;
    values.assign(shape && shape->dHeights ? shape->dHeights : nullptr,
                  shape && shape->dHeights ? shape->dHeights + count : nullptr);
}

namespace {

// Replaces a coordinate pair of arrays by count new ones.
void ResizeCoords(int32_t& number, double*& x, double*& y, int32_t count) {
    // When the size already fits, the arrays are kept. Otherwise the new ones hold none of the old
    // coordinates, so the caller has to fill them all.
    if (count == number)
        return;
    auto* nx = count > 0 ? static_cast<double*>(SxfAlloc(sizeof(double) * size_t(count))) : nullptr;
    double* ny = nullptr;
    // Both arrays exist before either old one is freed. If the second allocation throws, the first
    // is released and the record keeps its old points.
    try {
        ny = count > 0 ? static_cast<double*>(SxfAlloc(sizeof(double) * size_t(count))) : nullptr;
    } catch (...) {
        SxfFree(nx);
        throw;
    }
    SxfFree(x);
    SxfFree(y);
    x = nx;
    y = ny;
    number = count;
}

} // namespace

void SetSFigShapePoints(TSFigShape* shape, int32_t count, const TPointX* points, bool storeHeights,
                        bool exchangeXY) {
    if (!shape || !shape->lpStruct || count <= 0 || !points)
        return;
    // With exchangeXY the axes are swapped on reading, so a point (3, 7) is stored as (7, 3).
    auto px = [&](int i) { return exchangeXY ? points[i].dY : points[i].dX; };
    auto py = [&](int i) { return exchangeXY ? points[i].dX : points[i].dY; };
    void* r = shape->lpStruct;
    switch (shape->FType) {
    case fnLINE: {
        auto* l = static_cast<TLine_Struct*>(r);
        l->start_x = px(0);
        l->start_y = py(0);
        // With a single point the line's end stays where it was, so the line changes its direction
        // and length instead of moving.
        if (count >= 2) {
            l->end_x = px(1);
            l->end_y = py(1);
        }
        break;
    }
    case fnCIRCLE:
    case fnARC:
    case fnELLIPSE:
    case fnELLIPSE_ARC:
        // The four kinds share the centre's place, X at byte 16 and Y at byte 24. Radii and angles
        // are not touched.
        PutAt<double>(r, 16, px(0));
        PutAt<double>(r, 24, py(0));
        break;
    case fnTEXT: {
        auto* t = static_cast<TText_Struct*>(r);
        t->text_x = px(0);
        t->text_y = py(0);
        break;
    }
    case fnPOLYLINE: {
        auto* p = static_cast<TPolyline_Struct*>(r);
        ResizeCoords(p->number, p->x, p->y, count);
        for (int i = 0; i < count; ++i) {
            p->x[i] = px(i);
            p->y[i] = py(i);
        }
        break;
    }
    case fnSPLINE: {
        auto* p = static_cast<TSpline_Struct*>(r);
        ResizeCoords(p->number, p->x, p->y, count);
        for (int i = 0; i < count; ++i) {
            p->x[i] = px(i);
            p->y[i] = py(i);
        }
        break;
    }
    default:
        // Other kinds return here, so their heights are not stored either.
        return;
    }
    if (storeHeights) {
        SetShapeHeightCount(shape, count);
        for (int i = 0; i < count; ++i)
            shape->dHeights[i] = points[i].dZ;
    }
}

// ---------------------------------------------------------------------------
// Heights and points of drawing figures.

namespace {

// Offsets of the heights a figure of the type carries (point clouds and
// poly figures are handled by their own branches).
std::vector<int> HeightOffsets(uint32_t type) {
    // An offset is the point's offset plus 16, past X and Y. A line's points start at 0 and 24,
    // giving 16 and 40; an offset line's start at 4 and 28, giving 20 and 44. A rectangle's
    // corners have no Z, and its one height follows them at 32.
    switch (type) {
    case BREL_POINT:
    case BREL_POINTZ:
        return {16};
    case BREL_LINE:
        return {16, 40};
    case BREL_LINE2:
        return {16};
    case BREL_LINEOFFSET:
        return {20, 44};
    case BREL_CIRCLE:
    case BREL_ELLIPSE:
        return {16};
    case BREL_RECT:
        return {32};
    case BREL_TEXT:
        return {20};
    default:
        return {};
    }
}

} // namespace

// Writes points into a figure's data at the offsets of its type. A plain line takes X and Y only
// and keeps its heights, while polylines and polygons take whole points including dZ. Unlisted
// types are left alone.
void SetHeaderPoints(THeader* h, int32_t count, const TPointX* points) {
    if (!h || !h->lpData || count <= 0 || !points)
        return;
    void* d = h->lpData;
    auto xy = [&](int off, const TPointX& p) {
        PutAt<double>(d, off, p.dX);
        PutAt<double>(d, off + 8, p.dY);
    };
    switch (h->nType) {
    case BREL_LINE:
        xy(0, points[0]);
        if (count >= 2)
            xy(24, points[1]);
        break;
    case BREL_LINE2:
    case BREL_CIRCLE:
    case BREL_ELLIPSE:
        xy(0, points[0]);
        break;
    case BREL_LINEOFFSET:
        xy(4, points[0]);
        PutAt<double>(d, 20, points[0].dZ);
        if (count >= 2)
            xy(28, points[1]);
        break;
    case BREL_RECT:
        xy(0, points[0]);
        if (count >= 2)
            xy(16, points[1]);
        break;
    case BREL_TEXT:
        xy(4, points[0]);
        break;
    case BREL_SXFTEXT:
        PutAt<double>(d, 272, points[0].dX);
        PutAt<double>(d, 280, points[0].dY);
        break;
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        // The data starts with a 4-byte count, directly followed by the pointer to the points at
        // byte 4, which is why GetAt and PutAt are needed.
        int32_t n = GetAt<int32_t>(d, 0);
        auto* a = GetAt<TPointX*>(d, 4);
        if (n != count) {
            auto* na = static_cast<TPointX*>(BrelAllocArray(size_t(count), sizeof(TPointX)));
            BrelFreeMem(a);
            a = na;
            n = count;
            PutAt<int32_t>(d, 0, n);
            PutAt<TPointX*>(d, 4, a);
        }
        std::memcpy(static_cast<void*>(a), points, sizeof(TPointX) * size_t(count));
        break;
    }
    default:
        break;
    }
}

// Returns the heights in the order SetHeaderHeights takes them. pointIndex matters for point
// clouds only; a bad index there gives an empty result.
std::vector<double> GetHeaderHeights(const THeader* h, int32_t pointIndex) {
    std::vector<double> out;
    if (!h || !h->lpData)
        return out;
    const void* d = h->lpData;
    switch (h->nType) {
    case BREL_POINTCLOUD: {
        const int32_t n = GetAt<int32_t>(d, 0);
        const auto* a = GetAt<const uint8_t*>(d, 4);
        // Cloud points take 32 bytes each with the height at byte 16, so point 3 has its height at
        // byte 3 * 32 + 16 = 112.
        if (a && pointIndex >= 0 && pointIndex < n)
            out.push_back(GetAt<double>(a + 32 * size_t(pointIndex), 16));
        return out;
    }
    case BREL_SXFTEXT:
        // An SXF text stores no height. It reports a single 0, and SetHeaderHeights ignores it.
        out.push_back(0);
        return out;
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        const int32_t n = GetAt<int32_t>(d, 0);
        const auto* a = GetAt<const TPointX*>(d, 4);
        for (int32_t i = 0; a && i < n; ++i)
            out.push_back(a[i].dZ);
        return out;
    }
    default:
        for (int off : HeightOffsets(h->nType))
            out.push_back(GetAt<double>(d, off));
        return out;
    }
}

void SetHeaderHeights(THeader* h, int32_t pointIndex, const std::vector<double>& values) {
    if (!h || !h->lpData || values.empty())
        return;
    void* d = h->lpData;
    switch (h->nType) {
    case BREL_POINTCLOUD: {
        const int32_t n = GetAt<int32_t>(d, 0);
        auto* a = GetAt<uint8_t*>(d, 4);
        if (a && pointIndex >= 0 && pointIndex < n)
            PutAt<double>(a + 32 * size_t(pointIndex), 16, values[0]);
        return;
    }
    case BREL_SXFTEXT:
        return;
    case BREL_POLYLINE:
    case BREL_POLYGON: {
        const int32_t n = GetAt<int32_t>(d, 0);
        auto* a = GetAt<TPointX*>(d, 4);
        // Stops at the shorter of points and values, so a short list changes just the leading
        // points.
        for (int32_t i = 0; a && i < n && i < int32_t(values.size()); ++i)
            a[i].dZ = values[size_t(i)];
        return;
    }
    default: {
        const std::vector<int> offs = HeightOffsets(h->nType);
        // One value given for a line sets its start height and leaves the end height; surplus
        // values are ignored.
        for (size_t i = 0; i < offs.size() && i < values.size(); ++i)
            PutAt<double>(d, offs[i], values[i]);
        return;
    }
    }
}

// ---------------------------------------------------------------------------
// Cubic curves.

namespace {

// Precomputed cubic Bezier weights, so that drawing a curve needs no powers per point. The first
// index is the division itself, which leaves rows 0 to 4 unused.
struct TCubicTables {
    // rows[n][i]: the weights of row i for division n (5 to 20).
    std::array<std::array<std::array<double, 4>, 20>, 21> rows{};
    TCubicTables() {
        for (int n = 5; n <= 20; ++n)
            for (int i = 0; i < n; ++i) {
                // For n = 5 and i = 1, t is 0.2 and the weights are 0.512, 0.384, 0.096 and 0.008,
                // which sum to 1. Since i stays below n, t = 1 is not in the table.
                const double t = double(i) / n, u = 1 - t;
                rows[size_t(n)][size_t(i)] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
            }
    }
};

const TCubicTables& CubicTables() {
    // Built on first use; the language makes this initialization happen once across threads.
    static const TCubicTables tables;
    return tables;
}

// Atomic, since the division is one setting for the whole process and may be changed while curves
// are being evaluated.
std::atomic<int32_t> gSplineDivision{20};

} // namespace

// Values outside 5 to 20 are replaced by 20, not moved to the nearest limit: 4 gives 20, as does
// 21.
void SetSplineDivision(int32_t n) noexcept {
    gSplineDivision.store(n < 5 || n > 20 ? 20 : n);
}

int32_t GetSplineDivision() noexcept {
    const int32_t n = gSplineDivision.load();
    return n < 5 || n > 20 ? 20 : n;
}

// Point number row of the curve with control points x and y. A row beyond the table is clamped, so
// row n gives the point at (n - 1) / n and not the curve's end; SplinePoint with t = 1 gives that.
void SplinePointAt(int32_t row, const double x[4], const double y[4], double& px, double& py) noexcept {
    // Read once, so the clamp and the table row use the same division even if another thread
    // changes it meanwhile.
    const int32_t n = GetSplineDivision();
    const auto& w = CubicTables().rows[size_t(n)][size_t(std::clamp(row, 0, n - 1))];
    px = w[0] * x[0] + w[1] * x[1] + w[2] * x[2] + w[3] * x[3];
    py = w[0] * y[0] + w[1] * y[1] + w[2] * y[2] + w[3] * y[3];
}

// The same weights computed for a free t, without the table or the division. At t = 0.5 they are
// 0.125, 0.375, 0.375 and 0.125, so x values 0, 0, 10, 10 give 5.
void SplinePoint(double t, const double x[4], const double y[4], double& px, double& py) noexcept {
    const double u = 1 - t;
    const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    px = w[0] * x[0] + w[1] * x[1] + w[2] * x[2] + w[3] * x[3];
    py = w[0] * y[0] + w[1] * y[1] + w[2] * y[2] + w[3] * y[3];
}

} // namespace kel

// Exported entry to the shared setting; out-of-range values become 20 as in SetSplineDivision.
KEL_EXPORT void brelSetSplineDivision(std::int32_t n) {
    kel::SetSplineDivision(n);
}

KEL_EXPORT std::int32_t brelGetSplineDivision() {
    return kel::GetSplineDivision();
}
