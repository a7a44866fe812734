#include "viewer/slopegen/EarthArea.h"

#include "core/base/CacheStream.h"
#include "core/base/Stream.h"
#include "engine/drawing/KelClip.h"
#include "engine/render/Lookup3.h"
#include "engine/roaddata/AcpData.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdge.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"
#include "platform/win/FileSystem.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/MeshTinVolume.h"
#include "viewer/tinclip/KelClipMeshTin.h"
#include "viewer/tinclip/KelClipRectBuket.h"
#include "viewer/tinclip/PolyToDivMesh.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

namespace kel {

namespace {

constexpr const char* kCacheHead = "MergeGrdCacheHead_000";

std::uint32_t HashBytes(const void* AData, std::size_t ALen, std::uint32_t ASeed) {
    return hashlittle(AData, ALen, ASeed);
}

std::uint32_t HashDouble(double v, std::uint32_t ASeed) {
    return HashBytes(&v, sizeof v, ASeed);
}

void ReadChecked(TStream& S, double& v) {
    ReadValue(S, v);
    if (!std::isfinite(v))
        throw EReadError("earthwork area value that is not finite");
}

// The ground file's name, size, modification time and content.
std::uint32_t HashGroundFile(const std::string& AName, std::uint32_t h) {
    const std::u16string name16 = Utf8ToUtf16(AName);
    h = HashBytes(name16.data(), name16.size() * 2, h);
    std::int64_t facts[2] = {0, 0};
    std::string lux = AName;
    std::replace(lux.begin(), lux.end(), '\\', '/');
    if (!lux.empty())
        lux = win::ChangeFileExt(lux, ".lux");
    struct stat st {};
    const bool unc = AName.rfind("\\\\", 0) == 0;
    const bool ok = !unc && !lux.empty() && ::stat(lux.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        facts[0] = static_cast<std::int64_t>(st.st_size);
        facts[1] = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    h = HashBytes(facts, sizeof facts, h);
    if (ok) {
        std::ifstream f(lux, std::ios::binary);
        std::vector<char> buf(1 << 20);
        while (f) {
            f.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            const std::streamsize n = f.gcount();
            if (n <= 0)
                break;
            h = HashBytes(buf.data(), static_cast<std::size_t>(n), h);
        }
    }
    return h;
}

// The user's private cache folder, made on first use; empty when it cannot
// be made or is not a folder of this user closed to others.
std::string CacheFolder() {
    std::string base;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/')
        base = x;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        base = std::string(home) + "/.cache";
    else
        return {};
    ::mkdir(base.c_str(), 0700);
    const std::string dir = base + "/kel";
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return {};
    return dir + "/";
}

// Shared vertices of the merged mesh keyed by their rounded position. The
// rounding through decimal text is costly, so every exact position seen
// keeps the vertex it gave: the same bits always round to the same key.
class TMergeVertices {
public:
    TMergeVertices(TDwaDelaunay& AMesh, int AKeta) : FMesh(AMesh), FKeys(AKeta, false) {}
    void SetDblKeta(double ATolerance) { FKeys.SetDblKeta(ATolerance); }
    // Room for the vertices of about ATriangles triangles of one surface
    // (half as many vertices as triangles).
    void Reserve(std::size_t ATriangles) {
        FExact.Reserve(ATriangles / 2);
        FRounded.Reserve(ATriangles / 2);
    }
    TVertexItem* Vertex(const TPointX& P) {
        TVertexItem*& hit = FExact.Slot(TKey{P.dX, P.dY, P.dZ});
        if (hit)
            return hit;
        const TPointX k = FKeys.XyzRound(P);
        TVertexItem*& it = FRounded.Slot(TKey{k.dX, k.dY, k.dZ});
        if (!it)
            it = FMesh.VertexList().Add(P.dX, P.dY, P.dZ, true, 0);
        hit = it;
        return it;
    }
    void AddTriangle(const TPointX* P) {
        TVertexItem* v[3] = {Vertex(P[0]), Vertex(P[1]), Vertex(P[2])};
        AddTriangle(v[0], v[1], v[2]);
    }
    void AddTriangle(TVertexItem* a, TVertexItem* b, TVertexItem* c) {
        FMesh.Tin().AddTriangle(a, b, c, false, 0, true);
    }

private:
    struct TKey {
        double x, y, z;
        bool operator==(const TKey& o) const noexcept { return std::memcmp(this, &o, sizeof(TKey)) == 0; }
    };
    // The bits of the three coordinates mixed by multiplication (keys equal
    // by their bits hash alike; -0 and 0 are different keys, as they compare).
    struct THash {
        std::size_t operator()(const TKey& k) const noexcept {
            std::uint64_t b[3];
            std::memcpy(b, &k, sizeof b);
            std::uint64_t h = (b[0] ^ (b[1] >> 1)) * 0x9E3779B97F4A7C15ULL;
            h = (h ^ (h >> 29) ^ b[2]) * 0xBF58476D1CE4E5B9ULL;
            h = (h ^ (h >> 32) ^ (b[1] << 7)) * 0x94D049BB133111EBULL;
            return static_cast<std::size_t>(h ^ (h >> 31));
        }
    };
    // Keys and their vertices in one open table (linear probing, at most
    // half full): no allocation per key. A slot without a vertex is free.
    class TTable {
    public:
        void Reserve(std::size_t ACount) {
            std::size_t n = 1024;
            while (n < 2 * ACount + 2)
                n *= 2;
            if (n > FSlots.size())
                Rehash(n);
        }
        // The key's vertex slot; a new one (without a vertex, which the
        // caller sets before the next call) when the key is new.
        TVertexItem*& Slot(const TKey& AKey) {
            if ((FCount + 1) * 2 > FSlots.size())
                Rehash(FSlots.empty() ? 1024 : FSlots.size() * 2);
            const std::size_t mask = FSlots.size() - 1;
            for (std::size_t i = Home(AKey);; i = (i + 1) & mask) {
                TSlot& e = FSlots[i];
                if (!e.Vertex) {
                    e.Key = AKey;
                    ++FCount;
                    return e.Vertex;
                }
                if (e.Key == AKey)
                    return e.Vertex;
            }
        }

    private:
        struct TSlot {
            TKey Key;
            TVertexItem* Vertex;
        };
        // The first slot of a key: the top bits of its hash spread once
        // more (the low bits of coordinates on a grid vary little).
        std::size_t Home(const TKey& AKey) const {
            return static_cast<std::size_t>(
                (static_cast<std::uint64_t>(THash()(AKey)) * 0x9E3779B97F4A7C15ULL) >> FShift);
        }
        void Rehash(std::size_t ASize) {
            std::vector<TSlot> old(ASize, TSlot{{0, 0, 0}, nullptr});
            old.swap(FSlots);
            FCount = 0;
            FShift = 64;
            for (std::size_t n = ASize; n > 1; n /= 2)
                --FShift;
            const std::size_t mask = ASize - 1;
            for (const TSlot& e : old)
                if (e.Vertex) {
                    std::size_t i = Home(e.Key);
                    while (FSlots[i].Vertex)
                        i = (i + 1) & mask;
                    FSlots[i] = e;
                    ++FCount;
                }
        }
        std::vector<TSlot> FSlots;
        std::size_t FCount = 0;
        int FShift = 64;
    };
    TDwaDelaunay& FMesh;
    TDicVertexList FKeys;
    TTable FExact, FRounded;
};

// The plan boxes of clip outlines, widened by a margin well beyond the
// clipper's own, on a coarse grid: a face whose box meets none of them lies
// outside every outline, and the clipper would keep it whole. Outlines with
// a coordinate that is not finite take no part, as in the clipper.
class TOutlineBoxes {
public:
    TOutlineBoxes(const TPolylineList& AOutlines, double AMargin) {
        for (const TMakePolyline* p : AOutlines.List()) {
            TBox b{INFINITY, INFINITY, -INFINITY, -INFINITY};
            bool ok = p->Count() > 0;
            for (const TPointX& q : p->Points()) {
                ok = ok && std::isfinite(q.dX) && std::isfinite(q.dY);
                b = {std::min(b.X1, q.dX), std::min(b.Y1, q.dY), std::max(b.X2, q.dX), std::max(b.Y2, q.dY)};
            }
            if (!ok)
                continue;
            b = {b.X1 - AMargin, b.Y1 - AMargin, b.X2 + AMargin, b.Y2 + AMargin};
            FAll = FBoxes.empty() ? b
                                  : TBox{std::min(FAll.X1, b.X1), std::min(FAll.Y1, b.Y1),
                                         std::max(FAll.X2, b.X2), std::max(FAll.Y2, b.Y2)};
            FBoxes.push_back(b);
        }
        if (FBoxes.empty())
            return;
        FW = (FAll.X2 - FAll.X1) / kDiv;
        FH = (FAll.Y2 - FAll.Y1) / kDiv;
        FCells.resize(kDiv * kDiv);
        for (std::size_t i = 0; i < FBoxes.size(); ++i) {
            int x0, x1, y0, y1;
            Range(FBoxes[i], x0, x1, y0, y1);
            for (int x = x0; x <= x1; ++x)
                for (int y = y0; y <= y1; ++y)
                    FCells[static_cast<std::size_t>(x * kDiv + y)].push_back(i);
        }
    }
    bool Far(const TFaceLoop& F) const {
        TBox b{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (int i = 0; i < F.EdgeCount(); ++i) {
            const dVertex& v = F.Edge(i)->FStart->Vertex;
            if (!std::isfinite(v.x) || !std::isfinite(v.y))
                return false;
            b = {std::min(b.X1, v.x), std::min(b.Y1, v.y), std::max(b.X2, v.x), std::max(b.Y2, v.y)};
        }
        if (FBoxes.empty() || !Meet(b, FAll))
            return true;
        int x0, x1, y0, y1;
        Range(b, x0, x1, y0, y1);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                for (std::size_t i : FCells[static_cast<std::size_t>(x * kDiv + y)])
                    if (Meet(b, FBoxes[i]))
                        return false;
        return true;
    }

private:
    struct TBox {
        double X1, Y1, X2, Y2;
    };
    static bool Meet(const TBox& a, const TBox& b) {
        return !(a.X2 < b.X1 || a.X1 > b.X2 || a.Y2 < b.Y1 || a.Y1 > b.Y2);
    }
    // The cells a box meets (clamped to the grid: a box beyond it meets
    // the border cells, which hold every outline box reaching there).
    void Range(const TBox& b, int& x0, int& x1, int& y0, int& y1) const {
        auto cell = [](double v, double o, double w) {
            const double c = w > 0 ? std::floor((v - o) / w) : 0;
            return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(kDiv - 1)));
        };
        x0 = cell(b.X1, FAll.X1, FW);
        x1 = cell(b.X2, FAll.X1, FW);
        y0 = cell(b.Y1, FAll.Y1, FH);
        y1 = cell(b.Y2, FAll.Y1, FH);
    }
    static constexpr int kDiv = 64;
    std::vector<TBox> FBoxes;
    TBox FAll{0, 0, 0, 0};
    double FW = 0, FH = 0;
    std::vector<std::vector<std::size_t>> FCells;
};

bool SameAsciiNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (low(a[i]) != low(b[i]))
            return false;
    }
    return true;
}

class TVertex3DScope {
public:
    TVertex3DScope() { PushVertex3DCompare(true); }
    ~TVertex3DScope() { PopVertex3DCompare(); }
    TVertex3DScope(const TVertex3DScope&) = delete;
    TVertex3DScope& operator=(const TVertex3DScope&) = delete;
};

} // namespace

// --- area ---

TOrv3DMGAreaData::TOrv3DMGAreaData(TOrv3DMergeGrdMesh* AOwner)
    : FOwner(AOwner), FGrdPolyInnerTin(std::make_unique<TAoMGNorimen>()),
      FGrdPolyOuterTin(std::make_unique<TAoMGNorimen>()) {
    ClearData();
}

TOrv3DMGAreaData::~TOrv3DMGAreaData() = default;

void TOrv3DMGAreaData::SetAreaInputIndex(int v) noexcept {
    if (v == 0)
        FAreaInputType = aitRefCP;
    else if (v == 1)
        FAreaInputType = aitDirect;
}

std::string TOrv3DMGAreaData::Comment() {
    if (FName.empty() && FAreaInputType == aitRefCP)
        return FCpFile.Comment();
    return FName;
}

std::string TOrv3DMGAreaData::ListName() {
    return (FAreaInputType == aitRefCP ? std::string("CP ") : std::string("座 ")) + Comment();
}

double TOrv3DMGAreaData::TinDivLen() const {
    return FOwner ? FOwner->TinDivLen() : 5.0;
}
double TOrv3DMGAreaData::TinMgnLen() const {
    return FOwner ? FOwner->TinMgnLen() : 0.5;
}
double TOrv3DMGAreaData::TinIdwFact() const {
    return FOwner ? FOwner->TinIdwFact() : 2.0;
}
int TOrv3DMGAreaData::TinRoundKeta() const {
    return FOwner ? FOwner->TinRoundKeta() : 0;
}

int TOrv3DMGAreaData::IsErrPolygon() const {
    if (FPoly.Count() < 3)
        return 1;
    if (IsSelfCrossingPolygon(FPoly))
        return 2;
    if (!FIsEnabled)
        return 3;
    return 0;
}

TaoVertexListList& TOrv3DMGAreaData::DmyGrdTin() {
    if (FGrdTinList.Count() > 0)
        return FGrdTinList;
    for (TAoMGNorimen* d : {FGrdPolyInnerTin.get(), FGrdPolyOuterTin.get()})
        for (int mk = 0; mk < 2; ++mk) {
            TaoStdEarthList& L = d->GetEarthList(mk);
            for (int i = 0; i < L.Count(); ++i)
                L.Items(i).EarthFace().ClipList().CopyAddr(FGrdTinList, true);
        }
    return FGrdTinList;
}

void TOrv3DMGAreaData::ClearData() {
    FPoly.Clear();
    ClearTin();
    FNrHeight = 7.0;
    FNrSlope = 1.5;
    FKdnWidth = 1.5;
    FKdnSlope = 0;
}

void TOrv3DMGAreaData::ClearTin() {
    for (TAoMGNorimen* d : {FGrdPolyInnerTin.get(), FGrdPolyOuterTin.get()}) {
        d->Clear();
        d->ClearData();
    }
    FGrdTinList.Clear();
    ClearVolume();
}

void TOrv3DMGAreaData::ClearVolume() noexcept {
    FArea = {0, 0};
    FVolume = {0, 0};
}

void TOrv3DMGAreaData::AssignInput(TOrv3DMGAreaData& ASrc) {
    if (&ASrc == this)
        return;
    ClearData();
    FName = ASrc.FName;
    SetUniqNrKdn(ASrc.FNrHeight, ASrc.FNrSlope, ASrc.FKdnWidth, ASrc.FKdnSlope);
    ASrc.FCpFile.AssignTo(FCpFile);
    FAreaInputType = ASrc.FAreaInputType;
    if (!LoadControlPoint(""))
        FPoly.Points() = ASrc.FPoly.Points();
    FIsEnabled = ASrc.FIsEnabled;
}

void TOrv3DMGAreaData::SetUniqNrKdn(double ANrHeight, double ANrSlope, double AKdnWidth, double AKdnSlope) {
    FNrHeight = ANrHeight;
    FNrSlope = ANrSlope;
    FKdnWidth = AKdnWidth;
    FKdnSlope = AKdnSlope;
}

bool TOrv3DMGAreaData::LoadControlPoint(const std::string& AName) {
    std::string name = AName;
    if (name.empty()) {
        if (FAreaInputType == aitDirect)
            return false;
        name = CpFileName();
    }
    if (name.empty())
        return false;
    TACPData cp;
    if (!cp.LoadFromFile(name))
        return false;
    FAreaInputType = aitRefCP;
    FCpFile.SetFileName(name);
    FPoly.Clear();
    const auto& rows = cp.Memory().DataAry;
    const std::size_t n = std::min(rows.size(), static_cast<std::size_t>(std::max(0, cp.Count())));
    for (std::size_t i = 0; i < n; ++i)
        FPoly.Points().push_back(rows[i].xyz());
    return true;
}

bool TOrv3DMGAreaData::MakeDmyGrdTinPolygon() {
    TAoMGNorimen& D = *FGrdPolyInnerTin;
    D.Clear();
    if (FPoly.Count() == 0)
        return false;
    TaoStdEarthList& L = D.GetEarthList(0);
    if (L.Count() == 0)
        L.Add().InitData(-1, 0, 0, nkNori);
    TaoStdEarthData& E = L.Items(L.Count() - 1);
    TaoStdEarthLine& line = E.EarthFace().Add();
    TaoStdEarthLineFace& face = line.Face().Add();
    if (E.PointsList().Count() == 0)
        E.PointsList().NewPoints();
    TAOExPoints& run = *E.PointsList().Items(E.PointsList().Count() - 1);
    const TPointX p0 = FPoly.Points().front();
    auto* pnt = new TAOExPoint(&run);
    pnt->SetData(p0, 0, 0, 0);
    run.Add(pnt);
    line.SetData(pnt);
    TDicVertexList& dict = L.Vertex();
    line.MutableVertices().push_back(dict.AddPoint(p0.dX, p0.dY, p0.dZ));
    line.MutableVertices().push_back(dict.AddPoint(p0.dX + 0.5, p0.dY, p0.dZ));
    TDMPolyToDivMesh div;
    div.InitParam(TinDivLen(), TinMgnLen(), TinIdwFact());
    div.SetRoundKeta(TinRoundKeta());
    div.MakeMesh(FPoly);
    int n = 0;
    div.GetTinList([&](const TPointX* P, int ACount) {
        if (ACount < 3)
            return;
        face.AddPolyLine(dict, ACount, P);
        TaoVertexListList& clip = face.AddrClipData();
        const int k = clip.AddPolyLine(dict, ACount, P);
        if (k >= 0)
            clip[k].IsEnabled = true;
        ++n;
    });
    return n > 0;
}

bool TOrv3DMGAreaData::MakeDmyGrdTinNrKdn(const std::vector<TDwaDelaunay*>& AGrdMesh) {
    TAoMGNorimen& D = *FGrdPolyOuterTin;
    TMakePolyline poly;
    poly.Points() = FPoly.Points();
    if (poly.MensekiRaw() > 1e-6)
        poly.Reverse();
    TDMPolyToDivMesh div;
    div.InitParam(TinDivLen(), TinMgnLen(), TinIdwFact());
    div.SetRoundKeta(TinRoundKeta());
    TPolylineList pieces(true);
    div.MakeDivPolyList(poly, pieces);
    const int n = pieces.Count();
    if (n == 0)
        return false;
    int S = 0;
    for (int i = 1; i < n; ++i)
        if (pieces.Items(i).Count() > pieces.Items(S).Count())
            S = i;
    D.RefPoint().Clear();
    TAOExPoints* run = D.RefPoint().NewPoints();
    double sta = 0;
    TPointX prev;
    for (int i = 0; i <= n; ++i) {
        const TMakePolyline& pc = pieces.Items((S + i) % n);
        const int c = pc.Count();
        if (c == 0)
            continue;
        int from = 0, to = c - 1;
        if (i == 0)
            from = c - c / 2 - 1;
        else if (i == n)
            to = c - c / 2 - 1;
        const TPointX a = pc.Points().front(), b = pc.Points().back();
        const double dir = TPointX(b.dX - a.dX, b.dY - a.dY, 0).Angle2D();
        for (int k = from; k <= to; ++k) {
            const TPointX& p = pc.Points()[static_cast<std::size_t>(k)];
            // The first point of each piece repeats the station before it.
            if (k != from)
                sta += std::hypot(p.dX - prev.dX, p.dY - prev.dY);
            prev = p;
            auto* e = new TAOExPoint(run);
            e->SetData(p, sta, dir, 0);
            run->Add(e);
        }
    }
    if (run->Count() > 0)
        run->SetData(run->Items(0)->dSta, run->Items(run->Count() - 1)->dSta);
    D.SetIsHogoRound(false);
    D.SetLR(0);
    if (D.MstNorimen().Count() == 0)
        D.MstNorimen().Add();
    TAONoriMstData& st = D.MstNorimen().GetItems(0);
    for (int mk = 0; mk < 2; ++mk) {
        TAOEarth& e = st.GetEarth(mk);
        e.SetIsHogo(false);
        e.ERSlpList().InitData(mk);
        if (e.ERSlpList().Count() == 0)
            e.ERSlpList().Add();
        auto* r = e.ERSlpList().GetItems(0).Data();
        r->nHeight = FNrHeight;
        r->nSlp = FNrSlope;
        r->kWidth = FKdnWidth;
        r->kSlp = FKdnSlope;
        D.GetEarthList(mk).InitData(0, mk);
    }
    D.MakeEarthAuto(AGrdMesh, -1);
    FGrdTinList.Clear();
    return true;
}

void TOrv3DMGAreaData::CalcVolume(TDwaDelaunayList& AGrdList) {
    ClearVolume();
    if (AGrdList.Count() == 0)
        return;
    TPolylineList grd(true);
    for (auto& t : AGrdList.GetItems(0).GetTinListA())
        grd.Items(grd.Add()).Points() = t;
    TAOBuketBlocks buket;
    buket.AddList(grd);
    CalcVolume(buket, {});
}

void TOrv3DMGAreaData::CalcVolume(TAOBuketBlocks& AGrdList, const TCMVolumeSummaryFunc& ASummaryFunc) {
    ClearVolume();
    TCMVolumeSummary* summary = ASummaryFunc ? ASummaryFunc() : nullptr;
    if (IsErrPolygon() != 0)
        return;
    TPolylineList tins(true);
    DmyGrdTin().ToPolyLineListTri(tins, false);
    TAOBuketBlocks planned;
    planned.AddList(tins);
    TCMVolumeMeshTin v;
    v.PSummary = summary;
    v.CalcPrismoidal(AGrdList, planned);
    for (int mk = 0; mk < 2; ++mk) {
        FArea[static_cast<std::size_t>(mk)] = v.GetArea(mk);
        FVolume[static_cast<std::size_t>(mk)] = v.GetVolume(mk);
    }
}

std::uint32_t TOrv3DMGAreaData::MakeCacheHash(std::uint32_t AHash) const {
    const std::uint8_t e = IsErrPolygon() != 0 ? 1 : 0;
    std::uint32_t h = HashBytes(&e, 1, AHash);
    if (e)
        return h;
    for (double v : {FNrHeight, FNrSlope, FKdnWidth, FKdnSlope})
        h = HashDouble(v, h);
    for (const TPointX& p : FPoly.Points()) {
        const double xyz[3] = {p.dX, p.dY, p.dZ};
        h = HashBytes(xyz, sizeof xyz, h);
    }
    return h;
}

void TOrv3DMGAreaData::SaveToStream(TStream& S) {
    WriteBoolean(S, FIsEnabled);
    WriteString(S, FName);
    WriteValue(S, static_cast<std::int32_t>(AreaInputIndex()));
    WriteBlock(S, [&](TStream& B) { FCpFile.SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FPoly.SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FGrdPolyInnerTin->SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FGrdPolyOuterTin->SaveToStream(B); });
    for (double v : {FNrHeight, FNrSlope, FKdnWidth, FKdnSlope, FArea[0], FArea[1], FVolume[0], FVolume[1]})
        WriteValue(S, v);
}

void TOrv3DMGAreaData::LoadFromStream(TStream& S) {
    ClearData();
    FIsEnabled = ReadBoolean(S);
    ReadString(S, FName);
    std::int32_t type = 0;
    ReadValue(S, type);
    FAreaInputType = aitRefCP;
    SetAreaInputIndex(type);
    ReadBlockChecked(S, [&](TStream& B) { FCpFile.LoadFromStream(B); });
    ReadBlockChecked(S, [&](TStream& B) { FPoly.LoadFromStream(B); });
    for (const TPointX& p : FPoly.Points())
        if (!std::isfinite(p.dX) || !std::isfinite(p.dY) || !std::isfinite(p.dZ))
            throw EReadError("earthwork area point that is not finite");
    ReadBlockChecked(S, [&](TStream& B) { FGrdPolyInnerTin->LoadFromStream(B); });
    ReadBlockChecked(S, [&](TStream& B) { FGrdPolyOuterTin->LoadFromStream(B); });
    ReadChecked(S, FNrHeight);
    ReadChecked(S, FNrSlope);
    ReadChecked(S, FKdnWidth);
    ReadChecked(S, FKdnSlope);
    ReadChecked(S, FArea[0]);
    ReadChecked(S, FArea[1]);
    ReadChecked(S, FVolume[0]);
    ReadChecked(S, FVolume[1]);
}

// --- merge ---

TOrv3DMergeGrdMesh::TOrv3DMergeGrdMesh() : FMergeGrdMeshList(std::make_unique<TDwaDelaunayList>()) {}
TOrv3DMergeGrdMesh::~TOrv3DMergeGrdMesh() = default;

double TOrv3DMergeGrdMesh::TinMgnLen() const noexcept {
    return std::min(0.1 * FTinDivLen, 0.5);
}

TOrv3DMGAreaData& TOrv3DMergeGrdMesh::Items(int idx) const {
    if (idx < 0 || idx >= Count())
        throw EListError("earthwork area index " + std::to_string(idx) + " out of range");
    return *FPolyList[static_cast<std::size_t>(idx)];
}

int TOrv3DMergeGrdMesh::AddPoly() {
    FPolyList.push_back(std::make_unique<TOrv3DMGAreaData>(this));
    return Count() - 1;
}

int TOrv3DMergeGrdMesh::AddData() {
    const int i = AddPoly();
    Items(i).SetName("任意領域（〇〇〇" + std::to_string(i) + "）");
    return i;
}

void TOrv3DMergeGrdMesh::DeletePoly(int idx) {
    Items(idx);
    FPolyList.erase(FPolyList.begin() + idx);
}

void TOrv3DMergeGrdMesh::Assign(const TOrv3DMergeGrdMesh& ASource) {
    if (&ASource == this)
        return;
    TMemoryStream m;
    const_cast<TOrv3DMergeGrdMesh&>(ASource).SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TOrv3DMergeGrdMesh::AssignInput(TOrv3DMergeGrdMesh& ASrc) {
    if (&ASrc == this)
        return;
    FPolyList.clear();
    ASrc.FGrdFile.AssignTo(FGrdFile);
    FIsUsedCached = ASrc.FIsUsedCached;
    FTinDivLen = ASrc.FTinDivLen;
    for (auto& a : ASrc.FPolyList)
        Items(AddPoly()).AssignInput(*a);
}

bool TOrv3DMergeGrdMesh::MakeDmyGrdTin(const TGrdLoadFromFileMethod& ALoadGrdProc) {
    TDwaDelaunay* ground = nullptr;
    // The ground's height grid is built once for all the areas: each area's
    // generation opens its batch inside this one.
    std::optional<TGroundHeightBatch> heights;
    bool any = false;
    for (auto& a : FPolyList) {
        a->ClearTin();
        if (a->IsErrPolygon() != 0)
            continue;
        SlopeBusyText("現況地形ファイル読み込み中...");
        if (!ground && ALoadGrdProc) {
            TDwaDelaunayList* list = nullptr;
            if (ALoadGrdProc(kGrdDataType, GrdFileName(), list) && list && list->Count() > 0)
                ground = &list->GetItems(0);
        }
        SlopeBusyText("現況地形ファイル読み込み中...");
        if (ground) {
            if (!heights)
                heights.emplace(std::vector<TDwaDelaunay*>{ground});
            a->MakeDmyGrdTinPolygon();
            any = a->MakeDmyGrdTinNrKdn({ground}) || any;
        }
    }
    return any;
}

bool TOrv3DMergeGrdMesh::MergeDmyGrdMesh(const TGrdLoadFromFileMethod& ALoadGrdProc) {
    TDwaDelaunayList* list = nullptr;
    if (!ALoadGrdProc || !ALoadGrdProc(kGrdDataType, GrdFileName(), list) || !list || list->Count() == 0)
        return false;
    TDwaDelaunay& ground = list->GetItems(0);
    TPolylineList foot(true);
    for (auto& a : FPolyList) {
        if (a->IsErrPolygon() != 0)
            continue;
        TAoMGNorimen& outer = a->GrdPolyOuterTin();
        outer.RefPoint().ToPolyLine(foot.Items(foot.Add()));
        for (int mk = 0; mk < 2; ++mk) {
            TPolylineList o(true);
            outer.GetEarthList(mk).GetOuter(o);
            foot.AddLines(&o);
        }
    }
    for (int i = foot.Count() - 1; i >= 0; --i)
        if (foot.Items(i).Count() < 3)
            foot.Delete(i);
    if (foot.Count() == 0)
        return false;
    for (int i = 0; i < foot.Count(); ++i)
        if (foot.Items(i).MensekiRaw() < -1e-6)
            foot.Items(i).Reverse();
    SlopeBusyText("土工(造成,整地)計算中...");
    TCMClip2DPolyTin clip(true);
    clip.SetIsClipOut(false);
    clip.SetIsDivTri(true);
    clip.SetChkInValid(true);
    // In place the clip only reads the ground: its faces, and its heights
    // through a grid built as a copy of the ground would build it, in a
    // batch that leaves the ground's marks alone. Faces far from every
    // outline are kept whole without it; the others go through it. A ground
    // in a batch of the host's has a grid of its own: a copy is clipped.
    const bool inPlace = ground.Tin().BeginCalcHeightCount() == 0;
    struct TQueries {
        THalfEdgeTIN* Tin = nullptr;
        ~TQueries() {
            if (Tin)
                Tin->EndCalcHeight();
        }
    } queries;
    std::vector<std::uint8_t> far, keptNear;
    if (inPlace) {
        ground.Tin().BeginHeightQueries(&dwaGetThreadPool());
        queries.Tin = &ground.Tin();
        // The vertices are numbered as a copy through the stream numbers them.
        ground.VertexList().SetAttr_ListIndex();
        const TOutlineBoxes boxes(foot, 0.1);
        const std::vector<TFaceLoop*>& faces = ground.Tin().Faces();
        far.assign(faces.size(), 0);
        std::vector<TFaceLoop*> near;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            far[i] = boxes.Far(*faces[i]) ? 1 : 0;
            if (!far[i])
                near.push_back(faces[i]);
        }
        clip.Calc(ground, near, foot, keptNear);
    } else {
        TDwaDelaunay copy;
        copy.Assign(ground);
        clip.Calc(copy, foot);
    }
    // The clipper's list: the triangles it kept whole (in the ground's
    // order), then its pieces; read as it stands.
    const TPolylineList& kept = clip.TinList();
    SlopeBusyText("土工(造成,整地)計算中...");
    TVertex3DScope scope;
    auto merged = std::make_unique<TDwaDelaunay>();
    TMergeVertices vertices(*merged, 8);
    vertices.SetDblKeta(VertexTolerance());
    int firstPiece = 0;
    if (inPlace) {
        // The whole faces in the ground's order, far or kept by the clipper,
        // their corners found once per ground vertex.
        const std::vector<TFaceLoop*>& faces = ground.Tin().Faces();
        const TVertexRow& vs = ground.VertexList().Items();
        vertices.Reserve(faces.size());
        std::vector<TVertexItem*> of(vs.size(), nullptr);
        auto corner = [&](TVertexItem* v) {
            const TPointX p(v->Vertex.x, v->Vertex.y, v->Vertex.z);
            const int k = v->Attr;
            if (k < 0 || static_cast<std::size_t>(k) >= vs.size() || vs[static_cast<std::size_t>(k)] != v)
                return vertices.Vertex(p);
            TVertexItem*& m = of[static_cast<std::size_t>(k)];
            if (!m)
                m = vertices.Vertex(p);
            return m;
        };
        std::size_t n = 0;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            bool whole = far[i] != 0;
            if (!whole && keptNear[n++]) {
                whole = true;
                ++firstPiece;
            }
            TFaceLoop* F = faces[i];
            if (whole && F->EdgeCount() >= 3) {
                TVertexItem* a = corner(F->Edge(0)->FStart);
                TVertexItem* b = corner(F->Edge(1)->FStart);
                vertices.AddTriangle(a, b, corner(F->Edge(2)->FStart));
            }
        }
    } else {
        vertices.Reserve(static_cast<std::size_t>(kept.Count()));
    }
    for (int i = firstPiece; i < kept.Count(); ++i)
        if (kept.Items(i).Count() >= 3)
            vertices.AddTriangle(kept.Items(i).Points().data());
    for (auto& a : FPolyList) {
        if (a->IsErrPolygon() != 0)
            continue;
        TaoVertexListList& faces = a->DmyGrdTin();
        for (int i = 0; i < faces.Count(); ++i) {
            const TaoVertexList& f = faces[i];
            if (f.Count() == 3) {
                const TPointX P[3] = {f.GetPoints(0), f.GetPoints(1), f.GetPoints(2)};
                vertices.AddTriangle(P);
            } else if (f.Count() > 3) {
                TPolylineList tri(true);
                f.ToPolyLineTriangle(tri, true);
                for (int k = 0; k < tri.Count(); ++k)
                    if (tri.Items(k).Count() >= 3)
                        vertices.AddTriangle(tri.Items(k).Points().data());
            }
        }
    }
    // Built on the workers: the same grid as on one thread.
    merged->Tin().UpdateLoopGrid(&dwaGetThreadPool());
    FIsMergeGrdMesh = true;
    FMergeGrdMeshList->Add(std::move(merged));
    return true;
}

std::uint32_t TOrv3DMergeGrdMesh::MakeMergeGrdMesh(const TGrdLoadFromFileMethod& ALoadGrdProc) {
    FIsMergeGrdMesh = false;
    FUsedCabFile = false;
    FMergeGrdMeshList->Clear();
    if (ReadCacheFile()) {
        for (int i = 0; i < FMergeGrdMeshList->Count(); ++i)
            if (FMergeGrdMeshList->GetItems(i).Tin().FaceCount() > 0)
                FMergeGrdMeshList->GetItems(i).Tin().UpdateLoopGrid();
        FIsMergeGrdMesh = true;
        FUsedCabFile = true;
    } else if (!MakeDmyGrdTin(ALoadGrdProc) || !MergeDmyGrdMesh(ALoadGrdProc)) {
        return 0;
    }
    return CalcCacheHash();
}

void TOrv3DMergeGrdMesh::ClearMergeGrdMesh() {
    WriteCacheFile();
    FIsMergeGrdMesh = false;
    FMergeGrdMeshList->Clear();
}

void TOrv3DMergeGrdMesh::CalcVolume(TDwaDelaunayList& AGrdList, const TCMVolumeSummaryFunc& ASummaryFunc) {
    TPolylineList grd(true);
    if (AGrdList.Count() > 0)
        for (auto& t : AGrdList.GetItems(0).GetTinListA())
            grd.Items(grd.Add()).Points() = t;
    TAOBuketBlocks buket;
    buket.AddList(grd);
    for (auto& a : FPolyList)
        a->CalcVolume(buket, ASummaryFunc);
}

bool TOrv3DMergeGrdMesh::MakeNorimenList(std::vector<TOrvODNnorimenData*>& AList) const {
    for (auto& a : FPolyList)
        if (a->IsErrPolygon() == 0) {
            AList.push_back(a->FGrdPolyInnerTin.get());
            AList.push_back(a->FGrdPolyOuterTin.get());
        }
    return !FPolyList.empty();
}

std::uint32_t TOrv3DMergeGrdMesh::CalcCacheHash() const {
    std::uint32_t h = HashGroundFile(GrdFileName(), 0);
    const std::uint8_t used = FIsUsedCached ? 1 : 0;
    h = HashBytes(&used, 1, h);
    h = HashDouble(FTinDivLen, h);
    for (auto& a : FPolyList)
        h = a->MakeCacheHash(h);
    return h;
}

std::string TOrv3DMergeGrdMesh::CacheFileName(std::uint32_t AHash) {
    const std::string dir = CacheFolder();
    if (dir.empty())
        return {};
    char name[48];
    std::snprintf(name, sizeof name, "3dDmyGrdCache_%08x.dgc", AHash);
    return dir + name;
}

bool TOrv3DMergeGrdMesh::ReadCacheFile() {
    if (!FIsUsedCached)
        return false;
    const std::uint32_t hash = CalcCacheHash();
    const std::string name = CacheFileName(hash);
    if (name.empty() || !win::FileExists(name))
        return false;
    auto meshes = std::make_unique<TDwaDelaunayList>();
    std::vector<std::pair<std::unique_ptr<TAoMGNorimen>, std::unique_ptr<TAoMGNorimen>>> areas;
    try {
        TDwaFileStream f(name, fmOpenRead | fmShareDenyWrite);
        std::string head;
        ReadString(f, head);
        std::int32_t stored = 0;
        ReadValue(f, stored);
        if (!SameAsciiNoCase(head, kCacheHead) || static_cast<std::uint32_t>(stored) != hash)
            throw EReadError("another cache");
        std::int32_t m = 0;
        ReadValue(f, m);
        if (m < 0 || m > BytesLeft(f) / 8)
            throw EReadError("mesh count beyond the data");
        for (std::int32_t i = 0; i < m; ++i) {
            auto g = std::make_unique<TDwaDelaunay>();
            g->LoadFromStream(f);
            meshes->Add(std::move(g));
        }
        for (std::size_t i = 0; i < FPolyList.size(); ++i) {
            auto in = std::make_unique<TAoMGNorimen>(), out = std::make_unique<TAoMGNorimen>();
            ReadBlockChecked(f, [&](TStream& B) { in->LoadFromStream(B); });
            ReadBlockChecked(f, [&](TStream& B) { out->LoadFromStream(B); });
            areas.emplace_back(std::move(in), std::move(out));
        }
        if (meshes->Count() == 0)
            throw EReadError("no mesh");
    } catch (const std::exception&) {
        std::remove(name.c_str());
        return false;
    }
    FMergeGrdMeshList = std::move(meshes);
    for (std::size_t i = 0; i < FPolyList.size(); ++i) {
        TOrv3DMGAreaData& a = *FPolyList[i];
        a.FGrdTinList.Clear();
        a.FGrdPolyInnerTin = std::move(areas[i].first);
        a.FGrdPolyOuterTin = std::move(areas[i].second);
    }
    return true;
}

bool TOrv3DMergeGrdMesh::WriteCacheFile() {
    if (!FIsUsedCached || FUsedCabFile || !FIsMergeGrdMesh)
        return false;
    const std::uint32_t hash = CalcCacheHash();
    const std::string name = CacheFileName(hash);
    if (name.empty())
        return false;
    try {
        SaveStreamToFile(name, [&](TCacheStream& S) {
            WriteString(S, std::string(kCacheHead));
            WriteValue(S, static_cast<std::int32_t>(hash));
            WriteValue(S, static_cast<std::int32_t>(FMergeGrdMeshList->Count()));
            for (int i = 0; i < FMergeGrdMeshList->Count(); ++i)
                FMergeGrdMeshList->GetItems(i).SaveToStream(S);
            for (auto& a : FPolyList) {
                WriteBlock(S, [&](TStream& B) { a->FGrdPolyInnerTin->SaveToStream(B); });
                WriteBlock(S, [&](TStream& B) { a->FGrdPolyOuterTin->SaveToStream(B); });
            }
        });
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TOrv3DMergeGrdMesh::SaveToStream(TStream& S) {
    WriteValue(S, kVersion);
    WriteBlock(S, [&](TStream& B) { FGrdFile.SaveToStream(B); });
    WriteBoolean(S, FIsUsedCached);
    WriteValue(S, FTinDivLen);
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (auto& a : FPolyList)
        WriteBlock(S, [&](TStream& B) { a->SaveToStream(B); });
}

void TOrv3DMergeGrdMesh::LoadFromStream(TStream& S) {
    std::int32_t version = 0;
    ReadValue(S, version);
    if (version > kVersion) {
        FPolyList.clear();
        return;
    }
    TOrvODNnorimenRefData grd;
    ReadBlockChecked(S, [&](TStream& B) { grd.LoadFromStream(B); });
    const bool used = ReadBoolean(S);
    double div = 0;
    ReadChecked(S, div);
    if (div <= 0)
        throw EReadError("earthwork grid spacing that is not positive");
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || n > BytesLeft(S) / 4)
        throw EReadError("earthwork area count " + std::to_string(n) + " beyond the data");
    std::vector<std::unique_ptr<TOrv3DMGAreaData>> areas;
    for (std::int32_t i = 0; i < n; ++i) {
        auto a = std::make_unique<TOrv3DMGAreaData>(this);
        ReadBlockChecked(S, [&](TStream& B) { a->LoadFromStream(B); });
        areas.push_back(std::move(a));
    }
    grd.AssignTo(FGrdFile);
    FIsUsedCached = used;
    FTinDivLen = div;
    FPolyList = std::move(areas);
}

} // namespace kel
