#include "engine/landxml/LandXMLData.h"

#include "core/base/ScopedSetter.h"
#include "core/values/StaText.h"
#include "engine/drawing/BrelColor.h"
#include "engine/landxml/LandXMLFeatures.h"
#include "engine/landxml/LandXMLSource.h"
#include "engine/landxml/LandXMLText.h"
#include "engine/tin/HalfEdge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unordered_map>

namespace kel::landxml {

std::string_view LocalNameOf(const pugi::xml_node& N) {
    std::string_view n = N.name();
    if (auto c = n.find(':'); c != std::string_view::npos)
        n.remove_prefix(c + 1);
    return n;
}

pugi::xml_node FirstChildNamed(const pugi::xml_node& Parent, std::string_view Local) {
    for (pugi::xml_node c = Parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalNameOf(c) == Local)
            return c;
    return {};
}

bool TLXMLFace::ChkEdgeFace(int32_t A, int32_t B) const {
    const int32_t* p = FDATA.PointID;
    for (int k = 0; k < 3; ++k) {
        int32_t u = p[k], v = p[(k + 1) % 3];
        if ((u == A && v == B) || (u == B && v == A))
            return true;
    }
    return false;
}

void TLXMLPointList::Sort() {
    // Writers number points in order: a sorted list is left as it is.
    if (std::is_sorted(FList.begin(), FList.end(),
                       [](const TLXMLPoint_Rec& a, const TLXMLPoint_Rec& b) { return a.ID < b.ID; }))
        return;
    std::stable_sort(FList.begin(), FList.end(),
                     [](const TLXMLPoint_Rec& a, const TLXMLPoint_Rec& b) { return a.ID < b.ID; });
}

int TLXMLPointList::SearchPointID(int32_t Value) const {
    auto it = std::lower_bound(FList.begin(), FList.end(), Value,
                               [](const TLXMLPoint_Rec& a, int32_t v) { return a.ID < v; });
    if (it == FList.end() || it->ID != Value)
        return -1;
    return static_cast<int>(it - FList.begin());
}

void TLXMLPointList::GetLimPoint(double& dX1, double& dY1, double& dX2, double& dY2) const {
    for (const auto& p : FList) {
        dX1 = std::min(dX1, p.xyz.dX);
        dY1 = std::min(dY1, p.xyz.dY);
        dX2 = std::max(dX2, p.xyz.dX);
        dY2 = std::max(dY2, p.xyz.dY);
    }
}

void GetLimPoint(const TLXMLPointListGrp& Grp, double& dX1, double& dY1, double& dX2, double& dY2) {
    for (const auto& l : Grp)
        l.GetLimPoint(dX1, dY1, dX2, dY2);
}

// ---------------------------------------------------------------------------

namespace {

std::string Format(const char* fmt, int a, int b) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// The colour of a "Colors" property value: four numbers separated by single
// spaces, the first three red, green and blue; 256 otherwise.
int32_t PropertyColorOf(std::string_view Value) {
    std::vector<std::string_view> parts;
    size_t s = 0;
    for (size_t i = 0; i <= Value.size(); ++i)
        if (i == Value.size() || Value[i] == ' ') {
            parts.push_back(Value.substr(s, i - s));
            s = i + 1;
        }
    if (parts.size() != 4)
        return 256;
    uint32_t c[3];
    for (int k = 0; k < 3; ++k) {
        int32_t v = 0;
        if (!ParseInt32(parts[size_t(k)], v))
            return 256;
        c[k] = uint32_t(v) & 0xFF;
    }
    if ((c[0] | c[1] | c[2]) == 0)
        return 256;
    return brelRGBToColorNo(c[0] | (c[1] << 8) | (c[2] << 16));
}

// Duplicate points: X and Y within the thread's vertex tolerance, Z within
// 1e-5. Cells of the tolerance's size; a point is looked for in the 3 x 3
// cells around its own, the earliest kept point winning. The kept points
// are the caller's list, each added to it before Add, which takes the
// point last looked for.
class TPointMerger {
public:
    TPointMerger(double Tol, const std::vector<TLXMLPoint_Rec>& Kept)
        : FTol(Tol > 0 ? Tol : 1e-3), FPts(Kept) {}
    // The id of an equal kept point, or false.
    bool Find(const TPointX& p, int32_t& id) {
        const int64_t cx = Cell(p.dX), cy = Cell(p.dY);
        FFoundKey = Key(cx, cy);
        if (FPts.empty())
            return false;
        // The key's two halves of the three columns and rows.
        const uint64_t kx[3] = {KeyX(cx - 1), KeyX(cx), KeyX(cx + 1)};
        const uint64_t ky[3] = {KeyY(cy - 1), KeyY(cy), KeyY(cy + 1)};
        size_t best = kNone;
        for (int dx = 0; dx < 3; ++dx)
            for (int dy = 0; dy < 3; ++dy) {
                const uint64_t key = kx[dx] ^ ky[dy];
                // Most cells around a point are empty: the small bit table
                // says so without touching the large one.
                if (!MayHold(key))
                    continue;
                Flush();
                // Points of cells sharing a key share a chain; the tolerance
                // decides.
                for (size_t k = FHeads[Slot(key)].Head(key); k != kNone; k = FNext[k]) {
                    const TPointX& q = FPts[k].xyz;
                    if (k < best && std::fabs(q.dX - p.dX) <= FTol && std::fabs(q.dY - p.dY) <= FTol &&
                        std::fabs(q.dZ - p.dZ) <= 1e-5)
                        best = k;
                }
            }
        if (best == kNone)
            return false;
        id = FPts[best].ID;
        return true;
    }
    // The newest kept point goes into its chain when the table is next
    // needed: the slot's cache line is fetched meanwhile, while the next
    // point is read.
    void Add() {
        Flush();
        if (FPts.size() * 2 > FHeads.size())
            Rehash(std::max<size_t>(FHeads.size() * 2, 1024));
        const uint64_t key = FFoundKey;
        Mark(key);
        FNext.push_back(kNone);
        FPending = key;
        FPendingIndex = FPts.size() - 1;
        FHasPending = true;
        __builtin_prefetch(&FHeads[Home(key)]);
    }
    void Reserve(size_t n) {
        FNext.reserve(n);
        size_t cap = 1024;
        while (cap < n * 2)
            cap *= 2;
        if (cap > FHeads.size())
            Rehash(cap);
    }

private:
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();
    // One cell key of the open table and the newest point of its chain.
    struct TSlot {
        uint64_t Key = 0;
        size_t First = kNone;
        size_t Head(uint64_t key) const { return Key == key ? First : kNone; }
    };
    int64_t Cell(double v) const {
        double c = std::floor(v / FTol);
        if (!(c > -4e18))
            return int64_t(-4e18);
        if (!(c < 4e18))
            return int64_t(4e18);
        return int64_t(c);
    }
    static uint64_t KeyX(int64_t x) { return uint64_t(x) * 0x9E3779B97F4A7C15ull; }
    static uint64_t KeyY(int64_t y) { return uint64_t(y) + 0x632BE59BD9B4E019ull; }
    static uint64_t Key(int64_t x, int64_t y) { return KeyX(x) ^ KeyY(y); }
    // One bit per hash of a cell key, set for every cell holding a point
    // (false positives only): eight bits per slot, small enough to stay in
    // cache while the slots do not.
    size_t Bit(uint64_t key) const {
        return size_t((key * 0x9FB21C651E98DF25ull) >> 29) & (FBits.size() * 64 - 1);
    }
    bool MayHold(uint64_t key) const {
        const size_t b = Bit(key);
        return (FBits[b >> 6] >> (b & 63)) & 1;
    }
    void Mark(uint64_t key) {
        const size_t b = Bit(key);
        FBits[b >> 6] |= uint64_t(1) << (b & 63);
    }
    // The slot holding the key, or the empty one where it goes (linear
    // probing in a table at most half full).
    size_t Home(uint64_t key) const {
        return size_t((key * 0xD6E8FEB86659FD93ull) >> 20) & (FHeads.size() - 1);
    }
    size_t Slot(uint64_t key) const {
        const size_t mask = FHeads.size() - 1;
        size_t i = Home(key);
        while (FHeads[i].First != kNone && FHeads[i].Key != key)
            i = (i + 1) & mask;
        return i;
    }
    // The newest point into its chain.
    void Flush() {
        if (!FHasPending)
            return;
        FHasPending = false;
        TSlot& s = FHeads[Slot(FPending)];
        s.Key = FPending;
        FNext[FPendingIndex] = s.First;
        s.First = FPendingIndex;
    }
    void Rehash(size_t capacity) {
        Flush();
        std::vector<TSlot> old = std::move(FHeads);
        FHeads.assign(capacity, TSlot{});
        FBits.assign(capacity / 8, 0);
        for (const TSlot& s : old)
            if (s.First != kNone) {
                FHeads[Slot(s.Key)] = s;
                Mark(s.Key);
            }
    }
    double FTol;
    const std::vector<TLXMLPoint_Rec>& FPts;
    std::vector<size_t> FNext;    // the next older point of the same chain
    std::vector<TSlot> FHeads{1}; // one empty slot until the first point
    std::vector<uint64_t> FBits;  // the cells' bit table (Bit, Mark)
    uint64_t FFoundKey = 0;       // the cell key of the point last looked for
    uint64_t FPending = 0;        // the key of the newest point, not yet in the table
    size_t FPendingIndex = 0;
    bool FHasPending = false;
};

} // namespace

namespace {

// The points of a Pnts element into the point list, in the length unit; a
// point on one already there is merged into it (its id into merged).
// The number of points the element lists.
int ReadTinPoints(TLXMLTIN& t, const pugi::xml_node& pnts, double LengthFactor,
                  std::unordered_map<int32_t, int32_t>& merged) {
    TPointMerger merger(VertexTolerance(), t.PointList.FList);
    const bool unitFactor = LengthFactor == 1;
    // The list read from the text with the document, else from the tree.
    std::vector<TLXMLPointWords> fromTree;
    const std::vector<TLXMLPointWords>* read = t.Lists ? t.Lists->PointsOf(pnts) : nullptr;
    if (!read) {
        ReadPntsElement(pnts, fromTree);
        read = &fromTree;
    }
    const int pCount = static_cast<int>(read->size());
    t.PointList.FList.reserve(size_t(pCount));
    if (!t.noMergePoint)
        merger.Reserve(size_t(pCount));
    for (const TLXMLPointWords& w : *read) {
        // The first three words in the length unit, rounded to eight
        // decimals (in metres a short decimal is its own rounding).
        double c[3] = {w.C[0], w.C[1], w.C[2]};
        const int k = w.Words;
        for (int j = 0; j < k; ++j) {
            c[j] *= LengthFactor;
            if (!unitFactor || !((w.Short >> j) & 1))
                RoundDecimal(c[j], 8, 1);
        }
        const TPointX xyz(c[0], c[1], c[2]);
        const int32_t id = w.ID;
        // A point without its plan position is left out; its faces do
        // not resolve and go with the unresolved ones.
        if (k < 2) {
            if (t.LogList)
                t.LogList->push_back("TLXMLTIN.MakeTINData(座標のない点:" + std::to_string(id) + ")");
            continue;
        }
        if (!t.noMergePoint) {
            int32_t keptId = 0;
            if (merger.Find(xyz, keptId)) {
                merged[id] = keptId;
                continue;
            }
        }
        TLXMLPoint_Rec r;
        r.ID = id;
        r.xyz = xyz;
        r.CadColor = t.GeoFormColor ? w.NameColor : 256;
        t.PointList.FList.push_back(r);
        if (!t.noMergePoint)
            merger.Add();
    }
    return pCount;
}

// Point colours of the "Colors" feature.
void ApplyPointColours(TLXMLTIN& t, const pugi::xml_node& Surface) {
    ForEachChildNamed(Surface, "Feature", [&](const pugi::xml_node& feat) {
        if (feat != FirstChildNamed(Surface, "Feature") ||
            !SameAscii(feat.attribute("name").value(), "Colors"))
            return;
        ForEachChildNamed(feat, "Property", [&](const pugi::xml_node& prop) {
            int32_t label = 0;
            if (!ParseInt32(prop.attribute("label").value(), label))
                label = 0;
            const int32_t color = PropertyColorOf(prop.attribute("value").value());
            if (label < 0)
                return;
            int idx = t.PointList.PointIDToIndex(label);
            if (idx >= 0)
                t.PointList.FList[size_t(idx)].CadColor = color;
        });
    });
}

// The list place of each id in one array when the ids span not much
// more than the list (writers number points from 1 on), the first of
// equal ids as PointIDToIndex gives it; the search otherwise.
class TPointPlaces {
public:
    explicit TPointPlaces(const TLXMLPointList& List) : FList(List) {
        if (!FList.FList.empty()) {
            const auto& l = FList.FList;
            FBase = l.front().ID;
            const uint64_t span = uint64_t(int64_t(l.back().ID) - FBase) + 1;
            if (span <= 2 * uint64_t(l.size()) + 1024) {
                FPlace.assign(size_t(span), -1);
                for (size_t i = l.size(); i-- > 0;)
                    FPlace[size_t(l[i].ID - FBase)] = int32_t(i);
            }
        }
    }
    int IndexOf(int32_t id) const {
        if (FPlace.empty())
            return FList.PointIDToIndex(id);
        const uint64_t o = uint64_t(int64_t(id) - FBase);
        return o < FPlace.size() ? FPlace[size_t(o)] : -1;
    }

private:
    const TLXMLPointList& FList;
    std::vector<int32_t> FPlace;
    int64_t FBase = 0;
};

// The faces of every Faces element of the definition, through the merged
// points' ids; the number of faces whose points do not resolve.
size_t ReadTinFaces(TLXMLTIN& t, const pugi::xml_node& def, bool isTin,
                    const std::unordered_map<int32_t, int32_t>& merged) {
    const TPointPlaces places(t.PointList);
    size_t unresolved = 0;
    auto addFace = [&](int32_t a, int32_t b, int32_t c) {
        if (a == b && b == c)
            return;
        TLXMLFace& f = t.FaceList.emplace_back();
        const int32_t ids[3] = {a, b, c};
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            f.FDATA.PointID[k] = ids[k];
            f.FDATA.PointIdx[k] = places.IndexOf(ids[k]);
            ok &= f.FDATA.PointIdx[k] >= 0;
        }
        f.FDATA.IsOK = ok;
        unresolved += ok ? 0 : 1;
    };
    // Room for the faces of a triangulation of the points (twice as many
    // as points), so that the list is not copied as it grows; the faces of
    // a surface are not counted first (a pass over a tree larger than the
    // cache), and more of them grow the list. Room never touched costs no
    // memory.
    t.FaceList.reserve(2 * size_t(t.PointList.Count()) + 8);
    ForEachChildNamed(def, "Faces", [&](const pugi::xml_node& faces) {
        TLXMLFacesRead fromTree;
        const TLXMLFacesRead* read = t.Lists ? t.Lists->FacesOf(faces) : nullptr;
        if (!read) {
            ReadFacesElement(faces, fromTree);
            read = &fromTree;
        }
        const int fCount = read->Elements;
        for (const TLXMLFaceWords& w : read->Faces) {
            int32_t id[4] = {w.ID[0], w.ID[1], w.ID[2], w.ID[3]};
            if (!merged.empty())
                for (auto& v : id)
                    if (auto it = merged.find(v); it != merged.end())
                        v = it->second;
            addFace(id[0], id[1], id[2]);
            if (!isTin)
                addFace(id[0], id[2], id[3]);
        }
        if (t.LogList) {
            const int n = static_cast<int>(t.FaceList.size());
            std::string line = Format("TLXMLTIN.MakeTINData(面登録:%d→%d)", fCount, n);
            if (fCount != n)
                line += "△" + std::to_string(fCount - n);
            t.LogList->push_back(line);
        }
    });
    return unresolved;
}

// Unresolved faces go in one pass.
void DropUnresolvedFaces(TLXMLTIN& t, size_t unresolved) {
    const int before = static_cast<int>(t.FaceList.size());
    if (unresolved > 0)
        t.FaceList.erase(std::remove_if(t.FaceList.begin(), t.FaceList.end(),
                                        [](const TLXMLFace& f) { return !f.FDATA.IsOK; }),
                         t.FaceList.end());
    if (t.LogList) {
        const int after = static_cast<int>(t.FaceList.size());
        std::string line = Format("TLXMLTIN.MakeTINData(面調整:%d→%d)", before, after);
        if (before != after)
            line += "******";
        t.LogList->push_back(line);
    }
}

} // namespace

bool TLXMLTIN::MakeTINData(const pugi::xml_node& Surface, double LengthFactor) {
    Clear();
    pugi::xml_node def = FirstChildNamed(Surface, "Definition");
    if (!def)
        return false;
    const bool isTin = SameAscii(def.attribute("surfType").value(), "TIN");
    std::unordered_map<int32_t, int32_t> merged;
    pugi::xml_node pnts = FirstChildNamed(def, "Pnts");
    const int pCount = pnts ? ReadTinPoints(*this, pnts, LengthFactor, merged) : 0;
    PointList.Sort();
    if (LogList) {
        std::string line = Format("TLXMLTIN.MakeTINData(座標登録:%d→%d)", pCount, PointList.Count());
        if (pCount != PointList.Count())
            line += "△" + std::to_string(pCount - PointList.Count());
        LogList->push_back(line);
    }
    ApplyPointColours(*this, Surface);
    const size_t unresolved = ReadTinFaces(*this, def, isTin, merged);
    DropUnresolvedFaces(*this, unresolved);
    return PointList.Count() > 0 && !FaceList.empty();
}

// ---------------------------------------------------------------------------

void TLandXMLSurfaceData::Clear() {
    LandXML_Feature_AlignmentRefs.clear();
    TIN.Clear();
    for (auto* g : {&Contour, &BreakLine2D, &BreakLine3D, &RetWallLine3D, &BoundaryLine2D, &BoundaryLine3D,
                    &DataPoints3D, &Feature_AreaPnts})
        g->clear();
}

bool TLandXMLSurfaceData::IsSRC() const {
    for (auto* g : {&Contour, &BreakLine2D, &BreakLine3D, &RetWallLine3D, &BoundaryLine2D, &BoundaryLine3D,
                    &DataPoints3D})
        if (!g->empty())
            return true;
    return false;
}

void TLandXMLSurfaceData::GetLimPoint(double& dX1, double& dY1, double& dX2, double& dY2) const {
    TIN.PointList.GetLimPoint(dX1, dY1, dX2, dY2);
    for (auto* g : {&Contour, &BreakLine2D, &BreakLine3D, &RetWallLine3D, &BoundaryLine2D, &BoundaryLine3D,
                    &DataPoints3D})
        landxml::GetLimPoint(*g, dX1, dY1, dX2, dY2);
}

bool TLandXMLSurfaceData::MakeSurfData(const pugi::xml_node& Surface, double LengthFactor) {
    LandXML_Name = Surface.attribute("name").value();
    LandXML_Desc = Surface.attribute("desc").value();
    for (auto& r : SurfaceAlignmentRefs(Surface))
        LandXML_Feature_AlignmentRefs.push_back(std::move(r));
    LandXML_Feature_MaterialUpper = SurfaceMaterialUpper(Surface);
    LandXML_Feature_MaterialLower = SurfaceMaterialLower(Surface);
    LandXML_Feature_bulkingFactorL = SurfaceBulkingFactorL(Surface);
    TIN.LogList = LogList;
    TIN.noMergePoint = noMergePoint;
    const TScopeRestore takeBack([this] { TIN.LogList = nullptr; });
    TIN.MakeTINData(Surface, LengthFactor);
    MakeContour(Contour, Surface, LengthFactor);
    MakeBreakLine2D(BreakLine2D, Surface, LengthFactor);
    MakeBreakLine3D(BreakLine3D, Surface, LengthFactor);
    MakeReWallLine3D(RetWallLine3D, Surface, LengthFactor);
    MakeBoundaryLine2D(BoundaryLine2D, Surface, LengthFactor);
    MakeBoundaryLine3D(BoundaryLine3D, Surface, LengthFactor);
    MakeDataPoints3D(DataPoints3D, Surface, LengthFactor);
    const bool result = IsTIN() || IsSRC();
    ImportAreaPnts(Feature_AreaPnts, Surface, LengthFactor, LogList, TIN.Lists);
    return result;
}

// ---------------------------------------------------------------------------

double LinearUnitFactor(const pugi::xml_node& Units) {
    if (pugi::xml_node imp = FirstChildNamed(Units, "Imperial")) {
        static constexpr double kFactors[] = {12 * 0.0254, 1200.0 / 3937.0, 0.0254, 63360 * 0.0254};
        const std::string_view u = imp.attribute("linearUnit").value();
        for (size_t i = 0; i < 4; ++i)
            if (SameAscii(u, ImperialLinearUnits[i]))
                return kFactors[i];
        return 1;
    }
    if (pugi::xml_node met = FirstChildNamed(Units, "Metric")) {
        static constexpr double kFactors[] = {0.001, 0.01, 1, 1000};
        const std::string_view u = met.attribute("linearUnit").value();
        for (size_t i = 0; i < 4; ++i)
            if (SameAscii(u, MetricLinearUnits[i]))
                return kFactors[i];
    }
    return 1;
}

void TLandXMLData::Clear() {
    FFileName.clear();
    FDoc.reset();
    FLists.Clear();
    FSurfaceDataList.clear();
    FLogList.clear();
    FLengthFactor = 1.0;
}

pugi::xml_node TLandXMLData::Root() const {
    if (!FDoc || !FDoc->Active())
        return {};
    auto holder = FDoc->DOMDocument();
    return holder ? holder->doc.document_element() : pugi::xml_node();
}

void TLandXMLData::SetLengthFactor() {
    pugi::xml_node units = FirstChildNamed(Root(), "Units");
    if (!units) {
        const std::string text = "Units定義が存在しません。\rm単位で読み込みます。";
        FLogList.push_back(text);
        if (OnWarning)
            OnWarning(text);
        FLengthFactor = 1;
        return;
    }
    FLengthFactor = LinearUnitFactor(units);
}

bool TLandXMLData::LoadDocument(const std::function<void(IXMLDocument&)>& Load) {
    try {
        auto doc = TXMLDocument::Create();
        // The surfaces' point and face lists are read from the text as it
        // is loaded, without elements of the tree for them.
        if (ListsFromText)
            doc->SetTextFilter(
                [this](std::string_view Text, std::string& Shorter) { return FLists.Filter(Text, Shorter); });
        Load(*doc);
        FDoc = doc;
        if (!doc->TextFiltered())
            FLists.Clear();
        else if (!FLists.Attach(Root())) {
            // Lists that are not where the surface model reads them: the
            // whole document is read into the tree.
            FLists.Clear();
            doc->SetTextFilter(nullptr);
            Load(*doc);
        }
        doc->SetTextFilter(nullptr);
        doc->SetEncoding("UTF-8");
        if (!Root() || LocalNameOf(Root()) != "LandXML")
            throw EXMLDocError("LandXML: no LandXML root element");
        SetLengthFactor();
        bool first = true;
        ForEachChildNamed(Root(), "Surfaces", [&](const pugi::xml_node& ss) {
            ForEachChildNamed(ss, "Surface", [&](const pugi::xml_node&) {
                auto s = std::make_unique<TLandXMLSurfaceData>();
                s->Checked = first;
                FSurfaceDataList.push_back(std::move(s));
            });
            first = false;
        });
        return true;
    } catch (const std::exception&) {
        Clear();
        return false;
    }
}

bool TLandXMLData::LoadFromFile(const std::string& AFileName) {
    Clear();
    FFileName = AFileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(AFileName, ec))
        return false;
    bool ok = LoadDocument([&](IXMLDocument& d) { d.LoadFromFile(AFileName); });
    if (ok)
        FFileName = AFileName;
    return ok;
}

bool TLandXMLData::LoadFromXML(std::string_view Bytes) {
    Clear();
    return LoadDocument([&](IXMLDocument& d) { d.LoadFromXML(Bytes); });
}

bool TLandXMLData::SurfaceChk() const {
    pugi::xml_node ss = FirstChildNamed(Root(), "Surfaces");
    return ss && FirstChildNamed(ss, "Surface");
}

int TLandXMLData::GetSurfaceCounts(int nIdx) const {
    int i = 0, n = 0;
    ForEachChildNamed(Root(), "Surfaces", [&](const pugi::xml_node& ss) {
        if (i++ == nIdx)
            ForEachChildNamed(ss, "Surface", [&](const pugi::xml_node&) { ++n; });
    });
    return n;
}

int TLandXMLData::SurfaceCheckedCount() const {
    return static_cast<int>(std::count_if(FSurfaceDataList.begin(), FSurfaceDataList.end(),
                                          [](const auto& s) { return s->Checked; }));
}

TLandXMLSurfaceData* TLandXMLData::GetSurfaceCheckedData(int nIndex) {
    if (nIndex < 0)
        return nullptr;
    for (auto& s : FSurfaceDataList)
        if (s->Checked && nIndex-- == 0)
            return s.get();
    return nullptr;
}

bool TLandXMLData::SetGrdSurfaceCheck(std::string_view SurfAlignRef) {
    if (FSurfaceDataList.empty())
        return false;
    size_t idx = 0;
    ForEachChildNamed(Root(), "Surfaces", [&](const pugi::xml_node& ss) {
        ForEachChildNamed(ss, "Surface", [&](const pugi::xml_node& s) {
            if (idx >= FSurfaceDataList.size())
                return;
            auto& data = *FSurfaceDataList[idx++];
            data.Checked = false;
            const std::string desc = s.attribute("desc").value();
            if (!IsExistingGroundName(desc) && !IsSoilLayerName(desc))
                return;
            const auto refs = SurfaceAlignmentRefs(s);
            if (SurfAlignRef.empty())
                data.Checked = refs.empty();
            else
                data.Checked = std::any_of(refs.begin(), refs.end(),
                                           [&](const std::string& r) { return SameAscii(r, SurfAlignRef); });
        });
    });
    return SurfaceCheckedCount() > 0;
}

bool TLandXMLData::MakeSurfDatas() {
    if (!SurfaceChk())
        return false;
    const double big = std::numeric_limits<double>::max();
    FLimitPoint1 = TPointX(big, big);
    FLimitPoint2 = TPointX(-big, -big);
    size_t idx = 0;
    ForEachChildNamed(Root(), "Surfaces", [&](const pugi::xml_node& ss) {
        FLogList.push_back("<Surfaces name=\"" + AttrText(ss, "name") + "\">");
        ForEachChildNamed(ss, "Surface", [&](const pugi::xml_node& s) {
            if (idx >= FSurfaceDataList.size())
                return;
            auto& data = *FSurfaceDataList[idx++];
            if (!data.Checked)
                return;
            FLogList.push_back("<Surface name=\"" + AttrText(s, "name") + "\" desc=\"" + AttrText(s, "desc") +
                               "\">");
            data.LogList = &FLogList;
            data.TIN.Lists = &FLists;
            const TScopeRestore takeBack([&data] {
                data.LogList = nullptr;
                data.TIN.Lists = nullptr;
            });
            data.TIN.GeoFormColor = GeoFormColor;
            data.noMergePoint = noMergePoint;
            data.Clear();
            data.MakeSurfData(s, FLengthFactor);
            data.GetLimPoint(FLimitPoint1.dX, FLimitPoint1.dY, FLimitPoint2.dX, FLimitPoint2.dY);
        });
    });
    return IsTIN() || IsSRC();
}

bool TLandXMLData::IsTIN() const {
    return std::any_of(FSurfaceDataList.begin(), FSurfaceDataList.end(),
                       [](const auto& s) { return s->Checked && s->IsTIN(); });
}

bool TLandXMLData::IsSRC() const {
    return std::any_of(FSurfaceDataList.begin(), FSurfaceDataList.end(),
                       [](const auto& s) { return s->Checked && s->IsSRC(); });
}

bool TLandXMLData::HasAreaPnts() const {
    bool has = false;
    ForEachChildNamed(Root(), "Surfaces", [&](const pugi::xml_node& ss) {
        ForEachChildNamed(ss, "Surface", [&](const pugi::xml_node& s) {
            if (!has && !SurfaceAreaPnts(s).empty())
                has = true;
        });
    });
    return has;
}

} // namespace kel::landxml
