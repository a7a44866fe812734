#pragma once
// Clipping of triangle meshes by closed 2D polygons (plan outlines; their Z
// is ignored). Every triangle is first put into a category (outside, inside,
// crossing a polygon boundary, holding a whole polygon); whole triangles of
// the kept side go to the result unchanged and only crossing triangles are
// clipped. Every new vertex takes its height from the triangle it lies in,
// so the result stays on the input surface. Crossing triangles are clipped
// one after another, one per parallel work item on the module's thread
// pool, or all triangles of a bucket cell at once (the default).
#include "engine/drawing/KelClip.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "platform/sys/ThreadPool.h"
#include "viewer/tinclip/KelClipRectBuket.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kel {

class TDwaDelaunay;
class TFaceLoop;
class TClipPolyIndex;

// How the crossing triangles are clipped: one worker in turn, one worker per
// triangle on the thread pool, or one clip per bucket cell.
enum TMClip2DType : uint8_t { cm2dNormal, cm2dPara, cm2dPack };

// Sets the heights of the points of a piece APoly cut from the triangle ATin.
using TCalcHeightProc = std::function<void(const TMakePolyline& ATin, TMakePolyline& APoly)>;

// Progress of a clipping run (maximum, then positions), on the calling
// thread only.
using TClipProgressProc = std::function<void(int64_t AValue)>;

// Point map of vertices used to snap points onto collected vertices.
class TAOPointMapVertexs : public TAOPointMapObject {
public:
    double FEps = 0; // squared plan distance below which a point snaps
    void AddVertexs(const TMakePolyline& APoly);
    // Moves APoint (all three coordinates) onto the nearest collected point
    // when that is closer than FEps (squared, in plan).
    bool SnapPoint(TPointX& APoint);
};

// A point of a polyline: point idx of PtPoly.
struct T2dClipPoint_Rec {
    TMakePolyline* PtPoly = nullptr;
    int idx = 0;
};

struct TPointXBitHash {
    size_t operator()(const TPointX& p) const noexcept;
};
struct TPointXBitEqual {
    bool operator()(const TPointX& a, const TPointX& b) const noexcept;
};

// Rounded points (bit for bit on X, Y, Z) to the polyline points at them,
// in the order the keys were first added.
class TCDicPntArray {
public:
    void AddPoly(int Aketa, TMakePolyline& APoly);
    int Count() const noexcept { return static_cast<int>(FKeys.size()); }
    const TPointX& Key(int i) const { return FKeys.at(static_cast<size_t>(i)); }
    const std::vector<T2dClipPoint_Rec>& Items(int i) const { return FLists.at(static_cast<size_t>(i)); }
    // Index of the key, -1 when absent.
    int IndexOf(const TPointX& AKey) const;

private:
    std::vector<TPointX> FKeys;
    std::vector<std::vector<T2dClipPoint_Rec>> FLists;
    std::unordered_map<TPointX, int, TPointXBitHash, TPointXBitEqual> FIndex;
};

// The unit of work of the polygon clipper: clips one triangle (or, in the
// bucket mode, hands over the merged pieces of one cell), gives new points
// their heights, drops pieces on the discarded side and turns the pieces
// into triangles.
class TClipout2DThread {
public:
    TClipout2DThread();
    ~TClipout2DThread();
    TClipout2DThread(const TClipout2DThread&) = delete;
    TClipout2DThread& operator=(const TClipout2DThread&) = delete;

    void InitData(int AKeta, bool AIsClipOut, TCalcHeightProc AProc, const TPolylineList* AMOuter,
                  const TPolylineList* AMInter);
    void SetData(const TMakePolyline& APoly, const TPolylineList& AOuter);
    void Calc();
    void ChkValidTin();
    // Empties FTin into ATinList (the pieces, or their triangles with
    // IsDivTri); pieces of two points or fewer are freed.
    void GetTin(TPolylineList& ATinList, bool IsDivTri);
    // Bucket mode: splits a merged piece along the cell's source triangles.
    void SplitBySrcTin(const TMakePolyline& APoly, TPolylineList& ATinList);

    // Pieces (owned by the worker until GetTin hands them over).
    TPolylineList& Tin() noexcept { return *FTin; }
    // Bucket mode: the source entries of the cell and its number.
    void SetSource(TAOBuketBlock* ASrcTin, int AAttrNum, TAOBuketBlocks* ABlocks) {
        FSrcTin = ASrcTin;
        FAttrNum = AAttrNum;
        FBlocks = ABlocks;
    }
    // Lends an encoder (not owned; null returns to the worker's own one).
    void LendEncoder(TCMClipEncod* AEncod) noexcept { FLentEncod = AEncod; }
    TCMClipEncod& Encoder() noexcept { return FLentEncod ? *FLentEncod : *FClipEncod; }
    int Keta() const noexcept { return FKeta; }
    // Pool of the validity check's loop (null: the module's pool).
    void SetPool(TThreadPool* APool) noexcept { FPool = APool; }
    // A rectangle index of the clip polygons given to SetData (not owned):
    // only the polygons near the triangle are given to the clip.
    void SetOuterIndex(const TClipPolyIndex* AIndex) noexcept { FOuterIndex = AIndex; }
    // Indices of the merged outlines and holes given to InitData (not owned;
    // null: the validity check makes them each time).
    void SetMergeIndex(const TClipPolyIndex* AOuter, const TClipPolyIndex* AInter) noexcept {
        FMergeIndex = AOuter;
        FMergeInterIndex = AInter;
    }

private:
    int FKeta = 6;
    TThreadPool* FPool = nullptr;
    const TClipPolyIndex* FOuterIndex = nullptr;
    const TClipPolyIndex* FMergeIndex = nullptr;
    const TClipPolyIndex* FMergeInterIndex = nullptr;
    // The validity check's lists, kept for the next check.
    std::vector<TMakePolyline*> FRefs, FIn, FOut, FCross, FDiv;
    std::unique_ptr<TCMClipEncod> FClipEncod;
    TCMClipEncod* FLentEncod = nullptr;
    std::unique_ptr<TCKelClip> FClip;
    std::unique_ptr<TPolylineList> FTin; // owning
    const TMakePolyline* PtPoly = nullptr;
    const TPolylineList* PtOuter = nullptr;
    const TPolylineList* PtMOuter = nullptr;
    const TPolylineList* PtMInter = nullptr;
    bool FIsClipOut = false;
    TCalcHeightProc FCalcHeight;
    TAOBuketBlock* FSrcTin = nullptr;
    TAOBuketBlocks* FBlocks = nullptr;
    int FAttrNum = 0;
};

// Division of one triangle around polygons lying wholly inside it.
class TTriangulateItem {
public:
    TTriangulateItem();
    void Clear();
    void Execute();
    TMakePolyline& Tri() noexcept { return FTri; }
    TPolylineList& Areas() noexcept { return *FAreas; }
    TPolylineList& AnsList() noexcept { return *FAnsList; }

private:
    TMakePolyline FTri;
    std::unique_ptr<TPolylineList> FAreas;
    std::unique_ptr<TPolylineList> FAnsList;
};

// The outlines of a clip with ready-made holes (those with finite plan
// coordinates, as the clip takes them), indexed once for many triangle
// lists: FarFromAll(ATin) is true when no triangle of ATin has an outline
// near its plan box, and TCMClip2DPolyTin::Calc with these outlines and
// holes then keeps the triangles whole and in order (or, clipping out,
// none) without clipping. AOuter is read while the index lives.
class TClipOutlineIndex {
public:
    explicit TClipOutlineIndex(const TPolylineList& AOuter);
    ~TClipOutlineIndex();
    TClipOutlineIndex(const TClipOutlineIndex&) = delete;
    TClipOutlineIndex& operator=(const TClipOutlineIndex&) = delete;
    bool FarFromAll(const TPolylineList& ATin) const;

private:
    TPolylineList FFinite{false};
    std::unique_ptr<TClipPolyIndex> FIndex;
};

class TCMClip2DPolyTin {
public:
    // AOwnsObjects: FTinList owns (and frees) its triangles.
    explicit TCMClip2DPolyTin(bool AOwnsObjects);
    ~TCMClip2DPolyTin();
    TCMClip2DPolyTin(const TCMClip2DPolyTin&) = delete;
    TCMClip2DPolyTin& operator=(const TCMClip2DPolyTin&) = delete;

    // Decimals of the clipping grid and of point rounding (9).
    int FKeta = 9;
    // True: keep what lies inside the polygons; False: subtract them.
    bool FIsClipOut = false;
    // True: clipped pieces of more than three points become triangles.
    bool FIsDivTri = false;
    // True: pieces wholly on the discarded side are removed after clipping.
    bool FChkInValid = false;
    TMClip2DType FMode = cm2dPack;
    // Cell size of the bucket grid of cm2dPack (50).
    double FBuketSize = 50.0;
    // The result: kept whole triangles in input order, then the clipped
    // pieces. Owns its items when the clipper was created owning.
    TPolylineList FTinList;
    // Pool of the parallel loops (null: the module's pool).
    TThreadPool* FPool = nullptr;
    // Progress hooks (empty: nothing is reported).
    TClipProgressProc FOnProgressMax;
    TClipProgressProc FOnProgressPos;

    int Keta() const noexcept { return FKeta; }
    void SetKeta(int AValue) noexcept { FKeta = AValue; }
    bool IsClipOut() const noexcept { return FIsClipOut; }
    void SetIsClipOut(bool AValue) noexcept { FIsClipOut = AValue; }
    bool IsDivTri() const noexcept { return FIsDivTri; }
    void SetIsDivTri(bool AValue) noexcept { FIsDivTri = AValue; }
    bool ChkInValid() const noexcept { return FChkInValid; }
    void SetChkInValid(bool AValue) noexcept { FChkInValid = AValue; }
    TMClip2DType Mode() const noexcept { return FMode; }
    void SetMode(TMClip2DType AValue) noexcept { FMode = AValue; }
    double BuketSize() const noexcept { return FBuketSize; }
    void SetBuketSize(double AValue) noexcept { FBuketSize = AValue; }
    TPolylineList& TinList() noexcept { return FTinList; }
    const TPolylineList& MergeOuter() const noexcept { return *FMergeOuter; }
    const TPolylineList& MergeInter() const noexcept { return *FMergeInter; }

    // Clips the triangles of a Delaunay mesh (bucket mode; Mode stays
    // cm2dPack afterwards). New points take the mesh's heights.
    void Calc(TDwaDelaunay& AMeshTin, const TPolylineList& AOuter);
    // The same for the faces AFaces of the mesh only, in their order, as the
    // whole mesh's clip treats them. AKept receives for each face whether it
    // was kept whole: those lead FTinList in AFaces' order, the pieces follow.
    void Calc(TDwaDelaunay& AMeshTin, const std::vector<TFaceLoop*>& AFaces, const TPolylineList& AOuter,
              std::vector<std::uint8_t>& AKept);
    // AOwnsObjects True: ATin keeps its triangles (in cm2dPack the Tag of the
    // crossing ones is overwritten) and FTinList receives copies. False: the
    // clipper takes the triangles over (kept ones move into FTinList, the
    // rest are freed) and ATin is emptied; an ATin that owns its triangles
    // is always copied from.
    void Calc(TPolylineList& ATin, const TPolylineList& AOuter, bool AOwnsObjects);
    void Calc(TPolylineList& ATin, const TPolylineList& AOuter, bool AOwnsObjects,
              const TMakePolyline* AOrignal);
    // AInter (may be null): ready-made holes; AOrignal (may be null): a
    // triangle whose plane gives the heights of new points.
    void Calc(TPolylineList& ATin, const TPolylineList& AOuter, const TPolylineList* AInter,
              bool AOwnsObjects, const TMakePolyline* AOrignal);

    // The height procedure of the clipper's workers.
    void CalcPieceHeight(const TMakePolyline& ATin, TMakePolyline& APoly) const;

private:
    void ClipOuterTin(const std::vector<TMakePolyline*>& ACross, const TPolylineList& AOuter);
    void ClipOuterTinPara(const std::vector<TMakePolyline*>& ACross, const TPolylineList& AOuter);
    void ClipOuterTinPack(const std::vector<TMakePolyline*>& ACross, const TPolylineList& AOuter);
    TThreadPool* Pool() const;
    void CalcMesh(TDwaDelaunay& AMeshTin, const std::vector<TFaceLoop*>* AFaces, const TPolylineList& AOuter);

    TDwaDelaunay* FMesh = nullptr;
    const TMakePolyline* FOrignal = nullptr;
    // Of the clip polygons of the last call and, when they came with holes,
    // of the holes (rebuilt by each call).
    std::unique_ptr<TClipPolyIndex> FOuterIndex;
    std::unique_ptr<TClipPolyIndex> FInterIndex;
    std::unique_ptr<TPolylineList> FMergeOuter;
    std::unique_ptr<TPolylineList> FMergeInter;
    // The merged outlines are the clip polygons themselves (ready-made holes).
    bool FMergeIsOuter = false;
    // The one-by-one clip's worker and the lists of the categories, kept
    // from call to call.
    std::unique_ptr<TClipout2DThread> FWorker;
    std::array<std::vector<TMakePolyline*>, 6> FCats;
    // The addresses of the triangles a clip of listed faces hands over.
    std::vector<std::uintptr_t> FInput;
};

// Categories of triangles against polygons (no holes / with holes AInter):
// every triangle of ATin goes to one of the lists, each in ATin's order.
// AVertList is never filled. APool null: the module's pool.
void aoSetTinCategoryCore(const TPolylineList& ATin, const TPolylineList& AOuter,
                          std::vector<TMakePolyline*>& AInList, std::vector<TMakePolyline*>& AOutList,
                          std::vector<TMakePolyline*>& ACrossList, std::vector<TMakePolyline*>& AVertList,
                          std::vector<TMakePolyline*>& ADivList, TThreadPool* APool = nullptr);
void aoSetTinCategory(const TPolylineList& ATin, const TPolylineList& AOuter, const TPolylineList* AInter,
                      std::vector<TMakePolyline*>& AInList, std::vector<TMakePolyline*>& AOutList,
                      std::vector<TMakePolyline*>& ACrossList, std::vector<TMakePolyline*>& AVertList,
                      std::vector<TMakePolyline*>& ADivList, TThreadPool* APool = nullptr);
// The same over a list of triangle references.
void aoSetTinCategory(const std::vector<TMakePolyline*>& ATin, const TPolylineList& AOuter,
                      const TPolylineList* AInter, std::vector<TMakePolyline*>& AInList,
                      std::vector<TMakePolyline*>& AOutList, std::vector<TMakePolyline*>& ACrossList,
                      std::vector<TMakePolyline*>& AVertList, std::vector<TMakePolyline*>& ADivList,
                      TThreadPool* APool = nullptr);
// Union of the polygons into outer boundaries (AMergeOuter) and holes
// (AMergeInter); both are cleared first and receive new polylines.
void aoMergeOuterCategory(const TPolylineList& APolyList, TPolylineList& AMergeOuter,
                          TPolylineList& AMergeInter, int AKeta, TThreadPool* APool = nullptr);
// True when T has more than two points, APoly at least one, and every point
// of APoly lies inside T.
bool aoIsIncludePoly(const TMakePolyline& T, const TMakePolyline& APoly);

// Shared routines of the worker.
bool FindTinVertex(const TPointX& APoint, const TMakePolyline& ATin, int& nIdx);
double TinHeightAt(const TPointX& APoint, const TMakePolyline& ATin);
// Frees pieces of two points or fewer, reverses those of negative area.
void NormalizePieces(TPolylineList& AList);
// Splits a polygon into triangles into AList (emptied first).
void TriangulatePoly(const TMakePolyline& APoly, TPolylineList& AList, int AKeta);
bool IsTriangle(const TPointX& p, const TPointX& q, const TPointX& r, double eps);
// X, Y and Z rounded to AKeta decimals through decimal text.
TPointX RoundPointX(const TPointX& APoint, int AKeta);
// Heights of the pieces of a bucket cell from its source triangles. Without
// AIsCache the grid's query cache is neither read nor written, so that
// cells of one grid may be handled on several threads at once.
void SetBuketHeights(TAOBuketBlocks& ABlocks, TAOBuketBlock& ABlock, TPolylineList& AList, int AKeta,
                     bool AIsCache = true);

} // namespace kel
