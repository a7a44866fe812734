#pragma once
// Planar-faced boundary models: vertices, edges, loops of edge uses, shells of
// faces and bodies, held by one TACISFile, and their writer to the SAT 7.0
// text form. Faces carry a colour number and a plane frame; bodies carry an
// identifier, a name, IFC properties and an attribute word read by the 3D
// scene model. The body tree groups bodies by the parts of their identifier
// for IFC output.
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/rail/Housen.h"
#include "platform/sys/LargeBlock.h"
#include "viewer/scene3d/AcisSolidModel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace kel {

class TPolylineList;
class TDovCanvas;
class IAcisIfcWriter;

class TAcisEdge;
class TAcisLoop;
class TAcisBody;

struct TAcisEdgeRec {
    TAcisEdge* E = nullptr;
    bool F = true; // the use runs from St to Ed
};

struct TAcisLoopRec {
    TAcisLoop* L = nullptr;
    bool F = true; // the face's sense
};

// A point with the tolerant inequality of face building: two points differ
// unless every coordinate pair agrees within max(1e-12 x the smaller
// magnitude, 1e-12).
struct T3DPoint {
    double x = 0, y = 0, z = 0;
    friend bool operator!=(const T3DPoint& a, const T3DPoint& b) noexcept;
    friend bool operator==(const T3DPoint& a, const T3DPoint& b) noexcept { return !(a != b); }
};

// A body identifier: ID viewed from its lowest byte up as IDY (8 bits),
// ID5 (8), ID4 (16), ID3 (16), ID2 (8), ID1 (8). tag is scratch space for
// sorting.
struct TVuq_BodyID {
    std::int64_t tag = 0;
    std::uint64_t ID = 0;

    TVuq_BodyID() = default;
    TVuq_BodyID(std::uint64_t id) : ID(id) {} // NOLINT: implicit by design
    explicit operator std::uint64_t() const noexcept { return ID; }

    static TVuq_BodyID Create(int id1, int id2, int id3, int id4, int id5 = 0);
    unsigned IDY() const noexcept { return static_cast<unsigned>(ID & 0xFF); }
    unsigned ID5() const noexcept { return static_cast<unsigned>((ID >> 8) & 0xFF); }
    unsigned ID4() const noexcept { return static_cast<unsigned>((ID >> 16) & 0xFFFF); }
    unsigned ID3() const noexcept { return static_cast<unsigned>((ID >> 32) & 0xFFFF); }
    unsigned ID2() const noexcept { return static_cast<unsigned>((ID >> 48) & 0xFF); }
    unsigned ID1() const noexcept { return static_cast<unsigned>((ID >> 56) & 0xFF); }
    void SetIDY(unsigned v) noexcept { ID = (ID & ~0xFFull) | (v & 0xFFu); }
    // The parts below the level cleared (ID1 always kept).
    TVuq_BodyID GetID(int aLevel) const;
    // "01-02-0003-0004-050000": ID1, ID2, ID3, ID4, ID5 in upper-case hex.
    std::string ToString() const;
    std::string ToString(int aLevel) const { return GetID(aLevel).ToString(); }
};

// A real number of a SAT record: 15 significant digits, trailing zeros
// dropped, exponent form (1E-005, 1.5E020) outside 1e-4 .. 1e15.
std::string SatNumber(double v);
void AppendSatNumber(std::string& out, double v);

// The unit normal of a face loop from its kept points P[0..k-1]: the sum of
// the unit normals of the triangles the tessellator makes of it, (0, 0, -1)
// when that vanishes. Convex four-point loops take their two triangles
// without the tessellator, bit for bit the same.
TPointX AcisLoopNormal(const TPointX* P, std::size_t k);
// The same with every loop through the tessellator.
TPointX AcisLoopNormalTessellated(const TPointX* P, std::size_t k);
// The two triangles, in order and each with its corners in order, that the
// tessellator makes of a strictly convex four-point loop P[0..3] (closed by
// a fifth point equal to the first or not), where its projection
// is beyond doubt; false where it is not (the loop then goes through the
// tessellator).
bool AcisConvexQuadTriangles(const TPointX* P, TPointX (&tri)[2][3]);

enum class TAcisKind : std::uint8_t {
    Point,
    Vertex,
    Color,
    LineParam,
    Edge,
    Coedge,
    Loop,
    Surface,
    Face,
    Shell,
    Lump,
    Body
};

class TAcisEntity {
public:
    explicit TAcisEntity(TAcisKind kind) : FKind(kind) {}
    virtual ~TAcisEntity() = default;
    TAcisEntity(const TAcisEntity&) = delete;
    TAcisEntity& operator=(const TAcisEntity&) = delete;

    // Appends the record text (without line end).
    virtual void WriteSat(std::string& /*line*/) const {}
    // Appends the entities written together with this one.
    virtual void AddSubObject(std::vector<TAcisEntity*>& /*list*/) {}

    TAcisKind Kind() const noexcept { return FKind; }
    TAcisEntity* Owner() const noexcept { return FOwner; }
    void SetOwner(TAcisEntity* owner) noexcept { FOwner = owner; }
    std::int32_t No() const noexcept { return FNo; }
    void SetNo(std::int32_t no) noexcept { FNo = no; }
    // True when this entity or one up its owner chain is a body.
    bool IsUsesing() const noexcept;

protected:
    TAcisEntity* FOwner = nullptr;
    std::int32_t FNo = 0;
    TAcisKind FKind;
};

class TAcisPoint : public TAcisEntity {
public:
    TAcisPoint() : TAcisEntity(TAcisKind::Point) {}
    double X() const noexcept { return FX; }
    double Y() const noexcept { return FY; }
    double Z() const noexcept { return FZ; }
    void Set(double x, double y, double z) noexcept { FX = x, FY = y, FZ = z; }
    void WriteSat(std::string& line) const override;

private:
    double FX = 0, FY = 0, FZ = 0;
};

class TAcisVertex : public TAcisEntity {
public:
    TAcisVertex() : TAcisEntity(TAcisKind::Vertex) { FPoint.SetOwner(this); }
    TAcisPoint& Point() noexcept { return FPoint; }
    const TAcisPoint& Point() const noexcept { return FPoint; }
    TPointX XYZ() const noexcept { return {FPoint.X(), FPoint.Y(), FPoint.Z()}; }
    void SetXYZ(const TPointX& p) noexcept { FPoint.Set(p.dX, p.dY, p.dZ); }
    void WriteSat(std::string& line) const override;
    void AddSubObject(std::vector<TAcisEntity*>& list) override;

private:
    TAcisPoint FPoint;
};

class TAcisAcadColor : public TAcisEntity {
public:
    TAcisAcadColor() : TAcisEntity(TAcisKind::Color) {}
    void Init(std::int32_t color) noexcept { FAcadColor = color; }
    std::int32_t AcadColor() const noexcept { return FAcadColor; }
    void WriteSat(std::string& line) const override;

private:
    std::int32_t FAcadColor = 0;
};

// The straight curve of an edge: root point and unit direction.
class TAcisLineParam : public TAcisEntity {
public:
    TAcisLineParam() : TAcisEntity(TAcisKind::LineParam) {}
    void Init(double x1, double y1, double z1, double x2, double y2, double z2);
    // Root and direction as given (already unit).
    void Set(const TPointX& root, const TPointX& direction) noexcept {
        Fx = root.dX, Fy = root.dY, Fz = root.dZ;
        Fdx = direction.dX, Fdy = direction.dY, Fdz = direction.dZ;
    }
    void WriteSat(std::string& line) const override;
    TPointX Root() const noexcept { return {Fx, Fy, Fz}; }
    TPointX Direction() const noexcept { return {Fdx, Fdy, Fdz}; }

private:
    double Fx = 0, Fy = 0, Fz = 0, Fdx = 0, Fdy = 0, Fdz = 0;
};

class TAcisCoedge;

class TAcisEdge : public TAcisEntity {
public:
    TAcisEdge() : TAcisEntity(TAcisKind::Edge) {
        FColor.SetOwner(this);
        FParam.SetOwner(this);
    }
    void Init(TAcisVertex* st, TAcisVertex* ed);
    TAcisVertex* St() const noexcept { return FSt; }
    TAcisVertex* Ed() const noexcept { return FEd; }
    bool Visibled() const noexcept { return FVisibled; }
    void SetVisibled(bool v) noexcept { FVisibled = v; }
    double Len() const noexcept { return FLen; }
    std::int32_t ColorNo() const noexcept { return FColor.AcadColor(); }
    const TAcisLineParam& Param() const noexcept { return FParam; }
    // The coedges using the edge, in the order they were initialised.
    int CoedgeCount() const noexcept {
        return !FCoedgeFirst[0]   ? 0
               : !FCoedgeFirst[1] ? 1
                                  : 2 + (FCoedgeMore ? static_cast<int>(FCoedgeMore->size()) : 0);
    }
    TAcisCoedge* CoedgeAt(int i) const noexcept {
        return i < 2 ? FCoedgeFirst[i] : (*FCoedgeMore)[static_cast<std::size_t>(i - 2)];
    }
    void AddCoedge(TAcisCoedge* c) {
        if (!FCoedgeFirst[0])
            FCoedgeFirst[0] = c;
        else if (!FCoedgeFirst[1])
            FCoedgeFirst[1] = c;
        else
            AddFurtherCoedge(c);
    }
    void WriteSat(std::string& line) const override;
    void AddSubObject(std::vector<TAcisEntity*>& list) override;
    void PlotDov(TDovCanvas& canvas, bool is2D) const;

private:
    void AddFurtherCoedge(TAcisCoedge* c);

    bool FVisibled = true; // in the entity's tail padding
    TAcisVertex* FSt = nullptr;
    TAcisVertex* FEd = nullptr;
    TAcisAcadColor FColor;
    TAcisLineParam FParam;
    double FLen = 0;
    // Most edges have one or two users: those are held inline, in the order
    // they came (a user is never null, so the count follows from them).
    TAcisCoedge* FCoedgeFirst[2] = {nullptr, nullptr};
    // The rare further users, held apart so that an edge stays small.
    std::unique_ptr<std::vector<TAcisCoedge*>> FCoedgeMore;
};

class TAcisCoedge : public TAcisEntity {
public:
    TAcisCoedge() : TAcisEntity(TAcisKind::Coedge) {}
    void Init(const TAcisEdgeRec& use) {
        FEdge = use.E;
        FIsForward = use.F;
        FEdge->SetOwner(this);
        FEdge->AddCoedge(this);
    }
    TAcisEdge* Edge() const noexcept { return FEdge; }
    bool IsForward() const noexcept { return FIsForward; }
    // The neighbours in the owning loop (null outside a loop).
    TAcisCoedge* Next() const noexcept { return Step(1); }
    TAcisCoedge* Prev() const noexcept { return Step(-1); }
    TAcisVertex* GetStVertex() const noexcept { return FIsForward ? FEdge->St() : FEdge->Ed(); }
    TAcisVertex* GetEdVertex() const noexcept { return FIsForward ? FEdge->Ed() : FEdge->St(); }
    void GetStartPoint(double& dx, double& dy, double& dz) const;
    void GetEndPoint(double& dx, double& dy, double& dz) const;
    // The coedge after this one in its edge's list (the first after the last).
    const TAcisCoedge* Partner() const noexcept;
    void WriteSat(std::string& line) const override;

private:
    // The coedge d places on (-1 or 1) in the owning loop, closed on itself;
    // null outside a loop.
    TAcisCoedge* Step(std::ptrdiff_t d) const noexcept;

    // Flags first: they sit in the tail padding of the entity's fields.
    bool FIsForward = true;
    TAcisEdge* FEdge = nullptr;
};

class TAcisLoop : public TAcisEntity {
public:
    TAcisLoop() : TAcisEntity(TAcisKind::Loop) {}
    void Init(const TAcisEdgeRec* uses, int count);
    void Init(const std::vector<TAcisEdgeRec>& uses) { Init(uses.data(), static_cast<int>(uses.size())); }
    int CoedgeCount() const noexcept { return FCount; }
    TAcisCoedge& Coedge(int i) noexcept { return Coedges()[i]; }
    const TAcisCoedge& Coedge(int i) const noexcept { return Coedges()[i]; }
    bool AutoHousen() const noexcept { return FAutoHousen; }
    void SetAutoHousen(bool v) noexcept { FAutoHousen = v; }
    // Zero until set.
    const THousen& Housen() const noexcept { return FHousen ? *FHousen : kNoHousen; }
    void SetHousen(const THousen& h);
    // Appends the vertex chain (the closing point repeated).
    void GetPolyline(TMakePolyline& poly) const;
    void WriteSat(std::string& line) const override;
    void AddSubObject(std::vector<TAcisEntity*>& list) override;
    void WriteIFC(IAcisIfcWriter& ifc) const;
    void PlotDov(TDovCanvas& canvas, bool bFill) const;

private:
    friend class TAcisCoedge;
    TAcisCoedge* Coedges() noexcept { return FMore ? FMore.get() : FInline.data(); }
    const TAcisCoedge* Coedges() const noexcept { return FMore ? FMore.get() : FInline.data(); }
    std::span<TAcisCoedge> Uses() noexcept { return {Coedges(), static_cast<std::size_t>(FCount)}; }
    std::span<const TAcisCoedge> Uses() const noexcept {
        return {Coedges(), static_cast<std::size_t>(FCount)};
    }

    static const THousen kNoHousen;
    // Loops of up to three coedges (nearly all of a sweep: its quads are
    // mostly split) hold them inline, longer ones on the heap; a loop never
    // moves. A given frame (the caps of a sweep) is held apart: nearly every
    // loop takes its frame from its points.
    static constexpr std::size_t kInlineCoedges = 3;
    bool FAutoHousen = true; // in the entity's tail padding
    std::array<TAcisCoedge, kInlineCoedges> FInline;
    std::unique_ptr<TAcisCoedge[]> FMore;
    std::unique_ptr<THousen> FHousen;
    int FCount = 0;
};

inline TAcisCoedge* TAcisCoedge::Step(std::ptrdiff_t d) const noexcept {
    auto* l = static_cast<TAcisLoop*>(FOwner);
    if (!l)
        return nullptr;
    TAcisCoedge* first = l->Coedges();
    const std::ptrdiff_t n = l->FCount, j = (this - first) + d;
    return first + (j == n ? 0 : j < 0 ? n - 1 : j);
}

class TAcisPlaneSurface : public TAcisEntity {
public:
    TAcisPlaneSurface() : TAcisEntity(TAcisKind::Surface) {}
    void Set(const TPointX& origin, const TPointX& normal, const TPointX& u, bool vFlg) noexcept {
        Fx = origin.dX, Fy = origin.dY, Fz = origin.dZ;
        Fdx = normal.dX, Fdy = normal.dY, Fdz = normal.dZ;
        Fux = u.dX, Fuy = u.dY, Fuz = u.dZ;
        FvFlg = vFlg;
    }
    TPointX Origin() const noexcept { return {Fx, Fy, Fz}; }
    TPointX Normal() const noexcept { return {Fdx, Fdy, Fdz}; }
    TPointX UDirection() const noexcept { return {Fux, Fuy, Fuz}; }
    std::string DebugList() const;
    void WriteSat(std::string& line) const override;
    void PlotDov(TDovCanvas& canvas) const;

private:
    bool FvFlg = true; // in the entity's tail padding
    double Fx = 0, Fy = 0, Fz = 0, Fdx = 0, Fdy = 0, Fdz = 0, Fux = 0, Fuy = 0, Fuz = 0;
};

class TAcisShell;

class TAcisFace : public TAcisEntity {
public:
    TAcisFace() : TAcisEntity(TAcisKind::Face) {
        FSurface.SetOwner(this);
        FColor.SetOwner(this);
    }
    void Init(const TAcisLoopRec& loop);
    TAcisLoop* FirstLoop() const noexcept { return FFirstLoop; }
    TAcisFace* NextFace() const noexcept { return FNextFace; }
    void SetNextFace(TAcisFace* f) noexcept { FNextFace = f; }
    bool IsForward() const noexcept { return FIsForward; }
    const TAcisPlaneSurface& Surface() const noexcept { return FSurface; }
    std::int32_t FaceColor() const noexcept { return FColor.AcadColor(); }
    void SetFaceColor(std::int32_t c) noexcept { FColor.Init(c); }
    std::int32_t GetFaceColor() const noexcept { return FaceColor(); }
    bool GetFacePolyLine(TMakePolyline& poly) const;
    void WriteSat(std::string& line) const override;
    void AddSubObject(std::vector<TAcisEntity*>& list) override;
    void WriteIFC(IAcisIfcWriter& ifc) const;
    void PlotDov(TDovCanvas& canvas, bool bFill) const;

private:
    bool FIsForward = true; // in the entity's tail padding
    TAcisLoop* FFirstLoop = nullptr;
    TAcisFace* FNextFace = nullptr;
    TAcisPlaneSurface FSurface;
    TAcisAcadColor FColor;
};

// Faces in blocks of doubling size (8, 16, 32, ...): a shell grows face by
// face without moving one, a small shell stays small, and a large one's
// blocks are large-block mappings that fault in as they fill.
class TAcisFaceList {
public:
    TAcisFaceList() = default;
    TAcisFaceList(const TAcisFaceList&) = delete;
    TAcisFaceList& operator=(const TAcisFaceList&) = delete;
    ~TAcisFaceList() { Clear(); }

    std::size_t size() const noexcept { return FCount; }
    bool empty() const noexcept { return FCount == 0; }
    TAcisFace& operator[](std::size_t i) const noexcept {
        const auto [b, o] = Locate(i);
        return *std::launder(reinterpret_cast<TAcisFace*>(FBlocks[b][o].bytes));
    }
    // A default face after the last.
    TAcisFace& Add() {
        const auto [b, o] = Locate(FCount);
        if (o == 0)
            FBlocks[b] = TAlloc().allocate(kFirst << b);
        auto* f = new (FBlocks[b][o].bytes) TAcisFace();
        ++FCount;
        return *f;
    }
    void Clear() noexcept {
        for (std::size_t i = FCount; i > 0; --i)
            (*this)[i - 1].~TAcisFace();
        for (std::size_t b = 0; b < FBlocks.size() && FBlocks[b]; ++b) {
            TAlloc().deallocate(FBlocks[b], kFirst << b);
            FBlocks[b] = nullptr;
        }
        FCount = 0;
    }

private:
    struct TSlot {
        alignas(TAcisFace) unsigned char bytes[sizeof(TAcisFace)];
    };
    using TAlloc = largeblock::TBlockAllocator<TSlot>;
    static constexpr std::size_t kFirst = 8;
    // Block b holds kFirst << b faces from kFirst * (2^b - 1) on.
    static std::pair<std::size_t, std::size_t> Locate(std::size_t i) noexcept {
        const std::size_t q = i / kFirst + 1;
        const auto b = static_cast<std::size_t>(std::bit_width(q)) - 1;
        return {b, i - kFirst * ((std::size_t(1) << b) - 1)};
    }
    std::array<TSlot*, 48> FBlocks{};
    std::size_t FCount = 0;
};

class TAcisShell : public TAcisEntity {
public:
    TAcisShell() : TAcisEntity(TAcisKind::Shell) {}
    // The faces of the loops, in order (replacing any the shell had).
    void Init(const TAcisLoopRec* loops, int count);
    void Init(const std::vector<TAcisLoopRec>& loops) { Init(loops.data(), static_cast<int>(loops.size())); }
    // One face more, after the last: a shell may be built face by face while
    // its loops are made, as Init would build it from all of them.
    TAcisFace& AddFace(const TAcisLoopRec& loop);
    int FaceCount() const noexcept { return static_cast<int>(FFaces.size()); }
    int GetFaceCount() const noexcept { return FaceCount(); }
    TAcisFace& Face(int i) noexcept { return FFaces[static_cast<std::size_t>(i)]; }
    const TAcisFace& Face(int i) const noexcept { return FFaces[static_cast<std::size_t>(i)]; }
    bool GetFacePolyLine(int idx, TMakePolyline& poly) const { return Face(idx).GetFacePolyLine(poly); }
    std::int32_t GetFaceColor(int idx) const noexcept { return Face(idx).FaceColor(); }
    void SetFaceColor(int idx, std::int32_t c) noexcept { Face(idx).SetFaceColor(c); }
    void WriteSat(std::string& line) const override;
    void AddSubObject(std::vector<TAcisEntity*>& list) override;
    void WriteIFC(IAcisIfcWriter& ifc) const;
    void PlotDov(TDovCanvas& canvas, bool bFill) const;

private:
    // Faces never move.
    TAcisFaceList FFaces;
};

class TAcisLump : public TAcisEntity {
public:
    TAcisLump() : TAcisEntity(TAcisKind::Lump) {}
    void Init(TAcisShell* shell);
    TAcisShell* Shell() const noexcept { return FShell; }
    void WriteSat(std::string& line) const override;
    void WriteIFC(IAcisIfcWriter& ifc) const;
    void PlotDov(TDovCanvas& canvas, bool bFill) const;

private:
    TAcisShell* FShell = nullptr;
};

class TAcisBody : public TAcisEntity {
public:
    TAcisBody();
    ~TAcisBody() override;
    void Init(TAcisShell* shell, const std::string& name, const std::vector<std::string>& properties);
    TAcisLump& Lump() noexcept { return FLump; }
    const TAcisLump& Lump() const noexcept { return FLump; }
    TVuq_BodyID& BodyID() noexcept { return FBodyID; }
    const TVuq_BodyID& BodyID() const noexcept { return FBodyID; }
    const std::string& BodyName() const noexcept { return FBodyName; }
    void SetBodyName(const std::string& s) { FBodyName = s; }
    std::vector<std::string>& PropertyList() noexcept { return FPropertyList; }
    const std::vector<std::string>& PropertyList() const noexcept { return FPropertyList; }
    std::int32_t BodyAttr() const noexcept { return FBodyAttr; }
    void SetBodyAttr(std::int32_t a) noexcept { FBodyAttr = a; }
    const TPointX& XYZOrigin() const noexcept { return FXYZOrigin; }
    void SetXYZOrigin(const TPointX& p) noexcept { FXYZOrigin = p; }
    const TPointX& Housen() const noexcept { return FHousen; }
    void SetHousen(const TPointX& p) noexcept { FHousen = p; }
    const TMakePolyline* Root() const noexcept { return FRoot.get(); }
    const TMakePolyline* Section() const noexcept { return FSection.get(); }
    void TakeSweep(std::unique_ptr<TMakePolyline> root, std::unique_ptr<TMakePolyline> section);
    void WriteSat(std::string& line) const override;
    void AddSubObject(std::vector<TAcisEntity*>& list) override;
    void WriteIFC(IAcisIfcWriter& ifc) const;
    void PlotDov(TDovCanvas& canvas, bool bFill) const;

private:
    TVuq_BodyID FBodyID;
    TAcisLump FLump;
    std::string FBodyName;
    std::vector<std::string> FPropertyList;
    std::unique_ptr<TMakePolyline> FRoot, FSection;
    TPointX FXYZOrigin{0, 0, 0};
    TPointX FHousen{0, 0, 0};
    std::int32_t FBodyAttr = 0;
};

class TBodyList {
public:
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAcisBody& operator[](int i) const { return *FList[static_cast<std::size_t>(i)]; }
    void Add(std::unique_ptr<TAcisBody> b) { FList.push_back(std::move(b)); }
    void Clear() { FList.clear(); }
    // By ID (unsigned), then name (ASCII case folded), then previous position.
    void StableSort();

private:
    std::vector<std::unique_ptr<TAcisBody>> FList;
};

// Naming of body-tree groups: the group identifier in, a name and
// properties out.
using TBodyNameEvent =
    std::function<void(std::uint64_t ID, std::string& aName, std::vector<std::string>& aPropertyList)>;
// The clock of the default naming: date and time texts.
using TBodyTreeClock = std::function<void(std::string& date, std::string& time)>;

class TBodyTree {
public:
    explicit TBodyTree(TBodyTree* parent = nullptr);
    TBodyTree(const TBodyTree&) = delete;
    TBodyTree& operator=(const TBodyTree&) = delete;

    int Count() const noexcept { return static_cast<int>(FChildren.size()); }
    TBodyTree& Items(int i) const { return *FChildren[static_cast<std::size_t>(i)]; }
    void Clear() { FChildren.clear(); }
    TBodyTree& AddNode();
    int Level() const noexcept;
    TBodyTree* Parent() const noexcept { return FParent; }
    TBodyTree& Root() noexcept;

    const std::string& NodeText() const noexcept { return FNodeText; }
    const TVuq_BodyID& NodeID() const noexcept { return FnodeID; }
    const std::vector<std::string>& NodePropertyList() const noexcept { return FNodePropertyList; }
    TAcisBody* Data = nullptr;

    // Hex ID of 16 digits; properties DATE=, TIME= (from the clock) and ID=.
    void BodyNameEventDummy(std::uint64_t ID, std::string& aName,
                            std::vector<std::string>& aPropertyList) const;
    void SetBodyNameEvent(TBodyNameEvent ev) { FBodyNameEvent = std::move(ev); }
    // The clock of the default naming (the system clock when unset).
    static void SetClock(TBodyTreeClock clock);
    // The default naming of this node, bound as an event.
    TBodyNameEvent DummyEvent() const;

    void BuildFromList(const TBodyList& list);
    void _SetNodeText();
    void WriteIFC(IAcisIfcWriter& ifc);
    std::vector<std::string> _ToDebug() const;

private:
    void NamePass(TBodyTree& node);
    void EventPass(TBodyTree& node, const TBodyNameEvent& ev);
    void DebugLines(std::vector<std::string>& out) const;

    TBodyNameEvent FBodyNameEvent;
    TBodyTree* FParent = nullptr;
    std::string FNodeText;
    TVuq_BodyID FnodeID;
    std::vector<std::string> FNodePropertyList;
    std::vector<std::unique_ptr<TBodyTree>> FChildren;
};

// An owning list of entities allocated in blocks: entities never move, are
// numbered in creation order and are destroyed with the list (or Clear).
// The first blocks come from the heap; a large list carves its further
// blocks from mappings of several megabytes backed by huge pages, which a
// sweep of half a million faces faults in a few hundred times instead of
// once every 4 KiB.
template <class T> class TAcisPool {
public:
    TAcisPool() = default;
    TAcisPool(const TAcisPool&) = delete;
    TAcisPool& operator=(const TAcisPool&) = delete;
    ~TAcisPool() { Clear(); }

    T* Add() {
        if (FCount == FBlocks.size() * kBlock)
            NewBlock();
        T* p = new (FBlocks[FCount / kBlock][FCount % kBlock].bytes) T();
        ++FCount;
        return p;
    }
    std::size_t size() const noexcept { return FCount; }
    T* operator[](std::size_t i) const noexcept {
        return std::launder(reinterpret_cast<T*>(FBlocks[i / kBlock][i % kBlock].bytes));
    }
    void Clear() noexcept {
        for (std::size_t i = FCount; i > 0; --i)
            (*this)[i - 1]->~T();
        FCount = 0;
        FBlocks.clear();
        FHeap.clear();
        for (void* a : FArenas)
            largeblock::Unmap(a, kArenaBytes);
        FArenas.clear();
    }

    class iterator {
    public:
        iterator(const TAcisPool* p, std::size_t i) : FPool(p), FI(i) {}
        T* operator*() const noexcept { return (*FPool)[FI]; }
        iterator& operator++() noexcept {
            ++FI;
            return *this;
        }
        bool operator!=(const iterator& o) const noexcept { return FI != o.FI; }

    private:
        const TAcisPool* FPool;
        std::size_t FI;
    };
    iterator begin() const noexcept { return {this, 0}; }
    iterator end() const noexcept { return {this, FCount}; }

private:
    static constexpr std::size_t kBlock = 1024;
    struct TSlot {
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    // Blocks taken from the heap before the list turns to mappings (a small
    // file stays on the heap).
    static constexpr std::size_t kHeapBlocks = 1;
    static constexpr std::size_t kBlockBytes = kBlock * sizeof(TSlot);
    static constexpr std::size_t kArenaBlocks =
        std::max<std::size_t>(1, std::size_t(8) * largeblock::kHuge / kBlockBytes);
    static constexpr std::size_t kArenaBytes = kArenaBlocks * kBlockBytes;

    void NewBlock() {
        // A block is raw storage: each entity constructs its own bytes, so
        // the block is not zeroed first.
        if (FBlocks.size() == FBlocks.capacity())
            FBlocks.reserve(std::max<std::size_t>(16, FBlocks.size() * 2));
        if (FHeap.size() < kHeapBlocks) {
            FHeap.reserve(kHeapBlocks);
            FHeap.push_back(std::make_unique_for_overwrite<TSlot[]>(kBlock));
            FBlocks.push_back(FHeap.back().get());
            return;
        }
        const std::size_t inArena = (FBlocks.size() - kHeapBlocks) % kArenaBlocks;
        if (inArena == 0) {
            if (FArenas.size() == FArenas.capacity())
                FArenas.reserve(std::max<std::size_t>(4, FArenas.size() * 2));
            FArenas.push_back(largeblock::Map(kArenaBytes, false));
        }
        FBlocks.push_back(static_cast<TSlot*>(FArenas.back()) + inArena * kBlock);
    }

    std::vector<TSlot*> FBlocks;
    std::vector<std::unique_ptr<TSlot[]>> FHeap;
    std::vector<void*> FArenas;
    std::size_t FCount = 0;
};

// The colours given to new edges and faces; each thread starts at 1 and 2.
std::int32_t AcisEdgeColor() noexcept;
std::int32_t AcisFaceColor() noexcept;
void SetAcisEdgeColor(std::int32_t c) noexcept;
void SetAcisFaceColor(std::int32_t c) noexcept;

inline void TAcisEdge::Init(TAcisVertex* st, TAcisVertex* ed) {
    FSt = st;
    FEd = ed;
    FVisibled = true;
    FColor.Init(AcisEdgeColor());
    const TPointX a = st->XYZ(), b = ed->XYZ();
    // The length and the unit direction share one root (TAcisLineParam::Init
    // takes the same).
    const TPointX d = b - a;
    const double s = d.dX * d.dX + d.dY * d.dY + d.dZ * d.dZ;
    FLen = std::sqrt(s);
    FParam.Set(a, s > 0 ? TPointX{d.dX / FLen, d.dY / FLen, d.dZ / FLen} : d);
    st->SetOwner(this);
    ed->SetOwner(this);
}

class TACISFile : public IAcisSolidModel {
public:
    TACISFile();
    ~TACISFile() override;
    TACISFile(const TACISFile&) = delete;
    TACISFile& operator=(const TACISFile&) = delete;

    virtual void BeforeSave() {}
    virtual TAcisVertex* AddVertex(const TPointX& p);
    virtual TAcisEdge* AddEdge(TAcisVertex* st, TAcisVertex* ed, bool visibled);
    virtual TAcisLoop* AddLoop(const TAcisEdgeRec* uses, int count);
    TAcisLoop* AddLoop(const std::vector<TAcisEdgeRec>& uses) {
        return AddLoop(uses.data(), static_cast<int>(uses.size()));
    }
    virtual TAcisShell* AddShell(const TAcisLoopRec* loops, int count);
    TAcisShell* AddShell(const std::vector<TAcisLoopRec>& loops) {
        return AddShell(loops.data(), static_cast<int>(loops.size()));
    }
    virtual void Clear();
    TAcisBody* AddBody(TAcisShell* shell);
    // An empty shell, in the order AddShell would have made it, to be filled
    // face by face (TAcisShell::AddFace).
    TAcisShell* AddEmptyShell() { return FShellList.Add(); }

    // The whole SAT text, lines ended by CR LF.
    std::string SatText();
    // Writes the SAT file through a temporary renamed over the target.
    void SaveToFile(const std::string& fileName);

    int Count_Loop() const noexcept { return static_cast<int>(FLoopList.size()); }
    TAcisLoop& Items_Loop(int idx) const;
    int VertexCount() const noexcept { return static_cast<int>(FVertexList.size()); }
    int EdgeCount() const noexcept { return static_cast<int>(FEdgeList.size()); }
    int ShellCount() const noexcept { return static_cast<int>(FShellList.size()); }
    // EListError outside 0 .. EdgeCount - 1.
    TAcisEdge& Items_Edge(int idx) const;

    bool OutputLineNo() const noexcept { return FOutputLineNo; }
    void SetOutputLineNo(bool v) noexcept { FOutputLineNo = v; }
    TBodyList& BodyList() noexcept { return FBodyList; }
    const TBodyList& BodyList() const noexcept { return FBodyList; }
    TBodyTree& BodyTree() noexcept { return *FBodyTree; }
    std::vector<std::string>& PropertyList() noexcept { return FPropertyList; }
    std::int32_t HorizontalCoordinate() const noexcept { return FHorizontalCoordinate; }
    void SetHorizontalCoordinate(std::int32_t z) noexcept { FHorizontalCoordinate = z; }
    const TVuq_BodyID& CurBodyID() const noexcept { return FCurBodyID; }
    void SetCurBodyID(const TVuq_BodyID& id) noexcept { FCurBodyID = id; }
    const std::string& BodyName() const noexcept { return FCurBodyName; }
    void SetBodyName(const std::string& s) { FCurBodyName = s; }
    void SetBodyAttr(std::int32_t a) noexcept { FCurBodyAttr = a; }
    std::int32_t Tag() const noexcept { return FTag; }
    void SetTag(std::int32_t t) noexcept { FTag = t; }

    // Solid-model view of the 3D scene model.
    int BodyCount() const override { return FBodyList.Count(); }
    std::int32_t BodyAttr(int body) const override { return FBodyList[body].BodyAttr(); }
    int BodyFaceCount(int body) const override;
    bool BodyFacePolyLine(int body, int face, TMakePolyline& poly) const override;
    std::int32_t BodyFaceColor(int body, int face) const override;

    // Outputs of the body tree, IFC, triangles, mesh file and drawing.
    void MakeBodyTree(TBodyNameEvent ev);
    void WriteIFC(IAcisIfcWriter& ifc);
    void SaveToFileIFC(const std::string& fileName);
    void GetTinList(TPolylineList& list) const;
    void SaveToFileLux(const std::string& fileName) const;
    void PlotDov(TDovCanvas& canvas, bool bFill) const;
    void PlotDovEdge(TDovCanvas& canvas, bool b2D) const;
    void SetColorAll(std::int32_t color);

protected:
    bool FOutputLineNo = false;
    TAcisPool<TAcisVertex> FVertexList;
    TAcisPool<TAcisEdge> FEdgeList;
    TAcisPool<TAcisLoop> FLoopList;
    TAcisPool<TAcisShell> FShellList;
    TBodyList FBodyList;
    std::unique_ptr<TBodyTree> FBodyTree;
    std::vector<std::string> FPropertyList;
    std::int32_t FHorizontalCoordinate = 0;
    TVuq_BodyID FCurBodyID;
    std::string FCurBodyName;
    std::int32_t FCurBodyAttr = 0;
    std::int32_t FTag = 0;
};

} // namespace kel
