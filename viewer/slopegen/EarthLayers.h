#pragma once
// The generated earthwork layers of one side and earth kind: the layer list
// with its shared vertex dictionary, each layer (shoulder, slope tier or
// berm) with its start edge, its earthwork definitions by station and its
// face area; the area's cross-section lines and the face strips between
// neighbouring lines. Lines, faces and loops refer to the dictionary's
// vertices and never own them.
#include "engine/tin/FaceLoops.h"
#include "engine/tin/LoadArena.h"
#include "viewer/earthwork/AOEarth.h"
#include "viewer/roadmodel/NrKdnType.h"
#include "viewer/slopefaces/AOExPoints.h"
#include "viewer/tinclip/OrvODNClipInter2D.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kel {

class TStream;
class TStaList;
class TStaRange;
class TDwaDelaunay;
class TOrvODNnorimenData;
class TOrvODNnorimenInfo;
class TOrvODNNorimenMstList;
class TAOPtnStdNoriList;
class TaoRoundingList;
class TaoStdEarthLine;
class TaoStdEarthArea;
class TaoStdEarthData;
class TaoStdEarthList;
class TaoStdFaceList;
class TClipOutlineIndex;

// The earthwork definition in force at a station (AFront) and, at a
// separated station, the one behind it (ABack); true at a separation.
using TFindEarthInfoMethod = std::function<bool(double ASta, TAOEarth*& AFront, TAOEarth*& ABack)>;

// Keeps the height grids of the ground meshes open for a generation run,
// so that the ground clips inside it do not build them again.
class TGroundHeightBatch {
public:
    explicit TGroundHeightBatch(const std::vector<TDwaDelaunay*>& AGrdMeshList);
    ~TGroundHeightBatch();
    TGroundHeightBatch(const TGroundHeightBatch&) = delete;
    TGroundHeightBatch& operator=(const TGroundHeightBatch&) = delete;

private:
    std::vector<TDwaDelaunay*> FMeshes;
};

// --- faces ---

class TaoStdEarthLineFace : public TaoModelList {
public:
    explicit TaoStdEarthLineFace(TaoStdFaceList* AOwner) : FOwner(AOwner) {}
    // A face always clips: its loops in force are never its origin.
    bool GetIsClip() const override { return true; }

    TaoStdFaceList* Owner() const noexcept { return FOwner; }
    TaoStdEarthLine* OwnerLine() const;
    TaoStdEarthLine* PrevLine() const;
    TaoStdEarthLine* NextLine() const;
    // 1 when the loops in force differ from the origin, else 0.
    int IsNeedCalc() const { return IsSameOrigin() ? 0 : 1; }
    bool IsCuttingFace() const { return !IsSameOrigin(); }
    bool GetFaceRect(TVertexItem*& sv1, TVertexItem*& ev1, TVertexItem*& sv2, TVertexItem*& ev2) const;
    int IsKoubaiToType(double AWallFact, double AFlatSlp) const;
    TMKHEarthType KoubaiToEarthType() const;

    // Plan clip: the current pieces grouped by their origin triangle, then
    // clipped by the outlines (kept inside when bClip, else outside) into
    // the removal loops, which become the face's active loops.
    void BeginMakeClipList2D();
    void MakeClipList2D(TDicVertexList& AVertex, const TPolylineList& AOuter, const TPolylineList& AInter,
                        bool bClip);
    void EndMakeClipList2D() { FClip2DTin.reset(); }
    // MakeClipList2D in two steps: the pieces worked out and rounded by the
    // dictionary's rule (reads the face, the outlines and the dictionary's
    // decimals only, so faces may clip on several threads at once), then
    // entered through the dictionary as the removal loops (on one thread
    // per dictionary, in the order of the one-step form).
    struct TClipPieces2D {
        std::vector<TPointX> Keys;
        std::vector<std::size_t> Ends; // per piece, its end in Keys
    };
    void ClipPieces2D(const TDicVertexList& AVertex, const TPolylineList& AOuter, const TPolylineList& AInter,
                      bool bClip, TClipPieces2D& APieces) const;
    // The same with AIndex, the index of AOuter, made once for many faces.
    void ClipPieces2D(const TDicVertexList& AVertex, const TPolylineList& AOuter,
                      const TClipOutlineIndex& AIndex, const TPolylineList& AInter, bool bClip,
                      TClipPieces2D& APieces) const;
    // BeginMakeClipList2D, ClipPieces2D and EndMakeClipList2D in one call:
    // the begin step's pieces are grouped in lists kept a thread instead
    // of lists of the face's own.
    void ClipPieces2DInOne(const TDicVertexList& AVertex, const TPolylineList& AOuter,
                           const TClipOutlineIndex& AIndex, const TPolylineList& AInter, bool bClip,
                           TClipPieces2D& APieces);
    void TakeClipPieces2D(TDicVertexList& AVertex, const TClipPieces2D& APieces);
    // TakeClipPieces2D in two steps. TakeKnownClipPieces2D makes the
    // removal loops of the vertices the dictionary holds already and leaves
    // a hole (a null vertex) for each point it does not hold yet; it reads
    // the dictionary only, so the faces of one dictionary may take their
    // pieces on several threads at once while no point is entered. Every
    // such point (of a piece kept or not) goes to APending in order, with
    // its hole. EnterClipPieces2D then enters them through the dictionary
    // and fills the holes, on one thread per dictionary in the order of the
    // one-step form: the loops, vertices and dictionary of TakeClipPieces2D.
    struct TPendingPoint2D {
        TPointX Key;
        TaoVertexList* Loop = nullptr; // null: a point of a piece not kept
        int Index = 0;
    };
    void TakeKnownClipPieces2D(const TDicVertexList& AVertex, const TClipPieces2D& APieces,
                               std::vector<TPendingPoint2D>& APending);
    static void EnterClipPieces2D(TDicVertexList& AVertex, const std::vector<TPendingPoint2D>& APending);
    // The begin step's pieces, one list per origin loop (empty outside the
    // begin and end steps).
    const std::vector<std::unique_ptr<TPolylineList>>& Clip2DPieces() const {
        static const std::vector<std::unique_ptr<TPolylineList>> none;
        return FClip2DTin ? *FClip2DTin : none;
    }
    // Ending the face frees nothing (a face read and left as read).
    bool EndsWithoutWork() const noexcept { return !FClip2DTin && TaoModelList::EndsWithoutWork(); }
    // Every origin loop is a triangle with two vertices at one plan
    // position (a vertical triangle); false without origin loops.
    bool IsVerticalOrigin() const;
    // The parts of the vertical origin triangles inside the outlines
    // become the removal loops, the face's active loops.
    void CutVerticalTins(TDicVertexList& AVertex, const TPolylineList& AOutlines);

private:
    TaoStdFaceList* FOwner;
    // Made only between the begin and end steps (a file holds hundreds of
    // thousands of faces).
    std::unique_ptr<std::vector<std::unique_ptr<TPolylineList>>> FClip2DTin;
};

// The faces of one strip, owned by the strip's first line.
class TaoStdFaceList {
public:
    explicit TaoStdFaceList(TaoStdEarthLine* AOwner) : FOwner(AOwner) {}
    TaoStdFaceList(const TaoStdFaceList&) = delete;
    TaoStdFaceList& operator=(const TaoStdFaceList&) = delete;

    TaoStdEarthLine* Owner() const noexcept { return FOwner; }
    TaoStdEarthLine* FPrev = nullptr;
    TaoStdEarthLine* FNext = nullptr;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TaoStdEarthLineFace& Items(int i) const {
        if (static_cast<unsigned>(i) >= FList.size()) [[unlikely]]
            OutOfRange(i);
        return *FList[static_cast<std::size_t>(i)];
    }
    TaoStdEarthLineFace& Add();
    // The faces go, and the list's room goes back to the heap.
    void Clear() { FList.Reset(); }

    // The first face (a fresh empty one for an empty list), the links to the
    // previous and the next line (16 n + 15, 0 for none), and a block with
    // the face count and the further faces.
    void SaveToStream(TStream& S, TDicVertexList* AVertex) const;
    // The bytes SaveToStream writes, appended to B.
    void AppendBytes(std::vector<std::uint8_t>& B) const;
    void LoadFromStream(TStream& S, TDicVertexList& AVertex);
    // LoadFromStream over the ACount bytes at AData, from APos on (moved
    // past the list): the same faces, links and read errors; the faces are
    // made in AArena when given (which must outlive them).
    void LoadFromBytes(const std::uint8_t* AData, std::int64_t ACount, std::int64_t& APos,
                       TDicVertexList& AVertex, TLoadArena* AArena = nullptr);
    // The stored link numbers become lines of the owner's area; EReadError
    // for a line number outside the area.
    void UpdateIOattrToAddr();
    // The stored link numbers (previous, next), left 0: for an area that
    // resolves them as it reads its lines.
    std::pair<std::uint32_t, std::uint32_t> TakeLinkNumbers() noexcept {
        const std::pair<std::uint32_t, std::uint32_t> r{FPrevNum, FNextNum};
        FPrevNum = FNextNum = 0;
        return r;
    }
    [[noreturn, gnu::cold]] static void BadLink(std::uint32_t ALine);

    // Asks for the faces' first bytes ahead of their use (a file's faces lie
    // in memory far larger than the caches).
    void PrefetchFaces() const noexcept {
        for (TaoStdEarthLineFace* f : FList)
            for (std::size_t k = 0; k < sizeof(TaoStdEarthLineFace) + 63; k += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(f) +
                                   std::min(k, sizeof(TaoStdEarthLineFace) - 1));
    }
    void DataCopyAddr(TaoVertexListList& AList, bool AForced, TaoModelType AModelType) const;
    void ToPolyLineList(TPolylineList& APolyList, bool AForced, TaoModelType AModelType) const;
    bool GetOuter(TaoVertexListList& AOuter, bool AForced) const;
    // 0 ordinary slope, 1 wall, 2 flat.
    int IsKoubaiToType(double AWallFact, double AFlatSlp) const;
    TMKHEarthType KoubaiToEarthType() const;
    bool IsInterSta(double ASta1, double ASta2) const;
    bool IsEnabled() const;
    bool GetFaceRect(TVertexItem*& sv1, TVertexItem*& ev1, TVertexItem*& sv2, TVertexItem*& ev2) const;
    void CopyOriginToClipData();

private:
    [[noreturn, gnu::cold]] static void OutOfRange(int i);
    TaoStdEarthLine* FOwner;
    // The faces' addresses: one in the list itself (a strip has one face,
    // and a file holds two lists per line), more in a heap block. The low
    // bit marks a face made in an arena, which is only ended.
    class TFaceRow {
    public:
        TFaceRow() noexcept : FOne(0) {}
        ~TFaceRow() { EndFaces(); }
        TFaceRow(const TFaceRow&) = delete;
        TFaceRow& operator=(const TFaceRow&) = delete;
        struct iterator {
            const std::uintptr_t* P;
            TaoStdEarthLineFace* operator*() const noexcept { return Face(*P); }
            iterator& operator++() noexcept {
                ++P;
                return *this;
            }
            bool operator!=(const iterator& o) const noexcept { return P != o.P; }
        };
        std::size_t size() const noexcept { return FN; }
        bool empty() const noexcept { return FN == 0; }
        iterator begin() const noexcept { return {Data()}; }
        iterator end() const noexcept { return {Data() + FN}; }
        TaoStdEarthLineFace* operator[](std::size_t i) const noexcept { return Face(Data()[i]); }
        TaoStdEarthLineFace* front() const noexcept { return Face(Data()[0]); }
        TaoStdEarthLineFace* back() const noexcept { return Face(Data()[FN - 1]); }
        void push_back(TArenaPtr<TaoStdEarthLineFace> AFace);
        // The faces end and the room goes.
        void Reset() noexcept {
            EndFaces();
            FOne = 0;
            FN = 0;
            FCap = 1;
        }
        // The faces end and the room goes, the row left as it is (to go).
        void EndFaces() noexcept;

    private:
        static TaoStdEarthLineFace* Face(std::uintptr_t v) noexcept {
            return reinterpret_cast<TaoStdEarthLineFace*>(v & ~std::uintptr_t{1});
        }
        bool OnHeap() const noexcept { return FCap > 1; }
        std::uintptr_t* Data() const noexcept {
            return OnHeap() ? FHeap : const_cast<std::uintptr_t*>(&FOne);
        }
        union {
            std::uintptr_t FOne;
            std::uintptr_t* FHeap;
        };
        std::uint32_t FN = 0, FCap = 1;
    };
    TFaceRow FList;
    // Link numbers between reading and resolving.
    std::uint32_t FPrevNum = 0, FNextNum = 0;
};

// --- lines ---

class TaoStdEarthLine {
public:
    explicit TaoStdEarthLine(TaoStdEarthArea* AOwner);
    ~TaoStdEarthLine();
    TaoStdEarthLine(const TaoStdEarthLine&) = delete;
    TaoStdEarthLine& operator=(const TaoStdEarthLine&) = delete;

    TaoStdEarthArea* Owner() const noexcept { return FOwner; }
    bool FIsSeparate = false;
    bool FIsDisablePnt = false;
    bool FInterMode = true;
    std::int32_t FIOattr = 0;

    TAOExPoint* Pnt() const noexcept { return FPnt; }
    bool IsDmyPnt() const noexcept { return FDmyPnt != nullptr; }
    // The edge point's station (0 without a point).
    double Sta() const noexcept { return FPnt ? FPnt->dSta : 0.0; }

    int Count() const noexcept { return static_cast<int>(FVertex.size()); }
    TVertexItem* Items(int i) const;
    TVertexItem* First() const { return Items(0); }
    TVertexItem* Last() const { return Items(Count() - 1); }
    const TVertexRow& Vertices() const noexcept { return FVertex; }
    TVertexRow& MutableVertices() noexcept { return FVertex; }
    TaoStdFaceList& Face() const noexcept { return FFace; }
    // The attach line and its faces, held beside the line only once it has
    // either or its faces are linked (most lines have neither): read
    // through AttachLine and AttachFace (empty ones while there are none),
    // changed through MutableAttachLine and MutableAttachFace, which make
    // them.
    bool HasAttach() const noexcept { return FAttach != 0; }
    const TVertexRow& AttachLine() const noexcept { return HasAttach() ? Attach().Line : EmptyAttachLine(); }
    const TaoStdFaceList& AttachFace() const noexcept {
        return HasAttach() ? Attach().Face : EmptyAttachFace();
    }
    TVertexRow& MutableAttachLine() { return MakeAttach().Line; }
    TaoStdFaceList& MutableAttachFace() { return MakeAttach().Face; }
    // The attach faces when the line holds them, else null.
    TaoStdFaceList* AttachFaceIfAny() noexcept { return HasAttach() ? &Attach().Face : nullptr; }

    void SetData(TAOExPoint* APnt);
    void SetData(TAOExPoint* APnt, const TMakePolyline& APoly);
    // The line takes the point over.
    void SetDataDmy(TAOExPoint* APnt, const TMakePolyline& APoly);
    void SetDataDmy(TAOExPoint* APnt);
    void SetLine(const TMakePolyline& ALine, const TMakePolyline* AAttachLine = nullptr);
    void SetAttachLine(const TMakePolyline& APoly);
    TPointX GetPointX(int idx) const;

    bool IsEnabled() const { return FFace.IsEnabled(); }
    bool IsCuttingFace() const;
    // The line's faces take part in the ground clip.
    bool IsMakeClip() const;
    // Invalid areas: loops become valid when they reach the fixed set of
    // positions, which grows by their vertices (also appended to AFind).
    bool ChkTinEnabled(TDicVertexList& AFixVertexList, std::vector<TVertexItem*>* AFindVertexList);
    // The attach faces: clipped in plan to the outline of a cutting line's
    // faces, kept whole beside a valid uncut line, then made valid.
    void ChkTinEnabledAttach(TDicVertexList& AFixVertexList);
    void ClearTinEnabled();
    bool ChkTinEarthLine() const;
    bool ClearBlendTin();
    bool GetEdgePair(bool bNear, TVertexItem*& VA, TVertexItem*& VB) const;
    bool GetOnLinePos(bool bNear, TVertexItem*& VA, TVertexItem*& VB,
                      std::vector<TVertexItem*>& ptList) const;
    bool GetBoundaryPos(std::vector<std::pair<double, TVertexItem*>>& xPos, bool bNear) const;
    bool GetBoundaryPnt(bool bNear, TaoVertexStaList& APntList) const;
    bool GetVertexSta(const TVertexItem* AVertex, double& ASta) const;
    // Candidate walls between the attach faces' outline and the line's
    // faces: one list of two triangles per outline segment with an end
    // above the faces.
    bool MakeAttachWall(std::vector<std::unique_ptr<TPolylineList>>& AList) const;

    // Vertices and points by their running numbers (the layer's points,
    // the area's dictionary).
    void SaveToStream(TStream& S) const;
    // The bytes SaveToStream writes, appended to B (how an area composes
    // each line's block in one buffer).
    void AppendBytes(std::vector<std::uint8_t>& B) const;
    void LoadFromStream(TStream& S);
    // LoadFromStream of the line's block content held in memory (how an
    // area reads its lines): the same line and the same read errors; its
    // faces made in AArena when given (which must outlive them).
    void LoadFromBytes(const std::uint8_t* AData, std::int64_t ACount, TLoadArena* AArena = nullptr);

private:
    // Point, vertices and faces gone, as a read begins.
    void ClearForRead();
    TDicVertexList& Dict() const;
    struct TAttachSide {
        explicit TAttachSide(TaoStdEarthLine* ALine) : Face(ALine) {}
        TVertexRow Line;
        TaoStdFaceList Face;
    };
    TAttachSide& Attach() const noexcept {
        return *reinterpret_cast<TAttachSide*>(FAttach & ~std::uintptr_t{1});
    }
    // The attach side, made on the heap, or in AArena when given.
    TAttachSide& MakeAttach(TLoadArena* AArena = nullptr);
    void DropAttach() noexcept;
    static const TVertexRow& EmptyAttachLine() noexcept;
    static const TaoStdFaceList& EmptyAttachFace() noexcept;
    TaoStdEarthArea* FOwner;
    TAOExPoint* FPnt = nullptr;
    std::unique_ptr<TAOExPoint> FDmyPnt;
    // In the line itself up to a few vertices (most lines have two).
    TVertexRow FVertex;
    // In the line itself: a file holds hundreds of thousands of lines.
    mutable TaoStdFaceList FFace{this};
    // The attach side's address, 0 without one; the low bit marks one made
    // in an arena, which is only ended.
    std::uintptr_t FAttach = 0;
};

// --- areas ---

class TaoStdEarthArea {
public:
    TaoStdEarthArea(TaoStdEarthData* AOwner, TDicVertexList* AVertex);
    ~TaoStdEarthArea();
    TaoStdEarthArea(const TaoStdEarthArea&) = delete;
    TaoStdEarthArea& operator=(const TaoStdEarthArea&) = delete;

    TaoStdEarthData* Owner() const noexcept { return FOwner; }
    TDicVertexList& Vertex() const noexcept { return *FVertex; }
    int LR() const;
    bool IsCalcBezier() const;
    std::int32_t mk() const noexcept { return Fmk; }
    std::int32_t NrKdn() const noexcept { return FNrKdn; }
    TNrKdnType NrKdnType() const noexcept { return FNrKdnType; }
    // "1007_左_盛土_2_法面" and the like.
    std::string NrKdnName() const;

    int Count() const noexcept { return static_cast<int>(FLines.size()); }
    TaoStdEarthLine& Items(int i) const {
        if (static_cast<unsigned>(i) >= FLines.size()) [[unlikely]]
            OutOfRange(i);
        return *FLines[static_cast<std::size_t>(i)];
    }
    TaoStdEarthLine& Add();
    TaoStdEarthLine& Insert(int i);
    // Takes ALine over at index i.
    TaoStdEarthLine& Insert(int i, std::unique_ptr<TaoStdEarthLine> ALine);
    void Delete(int i);
    void Clear();
    // Every line's face lists told the lines before and after it.
    void LinkLines();

    // --- generation ---
    // Replaces the lines by the cross-section lines of every point of
    // ARefPoint with a station in [dSta1, dSta2], with extra lines at the
    // stations of AMidSta between two points.
    void MakeDataEarthLine(TAOExPointsList& ARefPoint, double dSta1, double dSta2,
                           const TFindEarthInfoMethod& AProcFindEarthInfo, const TStaList* AMidSta);
    // Fills the gaps at outward corners of the edge with extra lines.
    void ExtendLines();
    // The runs of lines between breaks: their origin faces (rebuilt first;
    // tags the position of the face's line in its run), inner and outer
    // edges (tagged with the run's first line) and the break indexes.
    void MakeLineRuns(std::vector<std::unique_ptr<TPolylineList>>* AFaces,
                      std::vector<std::unique_ptr<TMakePolyline>>* AInLines,
                      std::vector<std::unique_ptr<TMakePolyline>>* AOutLines, std::vector<int>* ABreaks);
    // Intersects the strips of the runs in space: lines beyond a meeting
    // point end there and are switched off.
    void TrimLines3D();
    // Cuts plan loops out of the outer edge of every run of enabled lines:
    // the loop's lines are switched off and end at the crossing, lines are
    // added at the crossing and at the ends of the height blends.
    void TrimLines2D();
    // Moves the outer end of ALine to APnt, the line swinging about its
    // first vertex.
    void MoveLineEnd(TaoStdEarthLine& ALine, const TPointX& APnt);
    void RotateLinePoints(TVertexRow& AList, double dFrom, double dTo, const TVertexItem* AFirst,
                          const TVertexItem* AEnd, TVertexItem* ANew);
    // One flood of the fixed set over the lines, repeated until it stops
    // growing; true when any line changed.
    bool ChkTinEnabled(TDicVertexList& AFixVertexList, std::vector<TVertexItem*>* AFindVertexList);
    void ChkTinEnabledAttach(TDicVertexList& AFixVertexList);
    void ClearTinEnabled();
    // Rebuilds every face strip between neighbouring lines.
    void MakeFaces();
    // The faces, then each mesh clips what the meshes before it left uncut.
    void CalcClipMesh(TDwaDelaunay& AGrdMesh);
    void CalcClipMesh(const std::vector<TDwaDelaunay*>* AGrdMeshList);
    void MakeClipList(TDwaDelaunay& AGrdMesh);
    // The plan clip of every face by the merged outlines of APolyList,
    // bracketed by Begin/EndMakeClipList2D.
    void BeginMakeClipList2D();
    void MakeClipList2D(const TPolylineList& APolyList, bool bClip = false);
    void EndMakeClipList2D();
    // The last step of MakeClipList2D once its faces took their pieces
    // (TaoStdEarthLineFace::TakeClipPieces2D): the area's clip list goes.
    void ClipList2DTaken() { FClipList.Clear(); }
    void MakeClipList3(TDwaDelaunay& AGrdMesh, const std::function<TaoStdFaceList&(int)>& AGetFaces);

    void InitData(std::int32_t AMk, std::int32_t ANrKdn, TNrKdnType ANrKdnType);
    void SaveToStream(TStream& S);
    void LoadFromStream(TStream& S);
    // Lines numbered by index (their FIOattr).
    void NumberLines() const;
    void ClearFaceData();
    bool IsValidEarthTypeAt(double ASta) const;
    bool IsNoneNorimenAt(double ASta) const;

    TaoVertexListList& FaceList();
    TaoVertexListList& ClipList() { return SelectClipList(false, -1); }
    TaoVertexListList& ClipListEx(bool bNoneSeparate) { return SelectClipList(bNoneSeparate, -1); }
    TaoVertexListList& SelectClipList(bool bNoneSeparate, int AMkh);
    void GetRangeClipList(double ASta1, double ASta2, bool AForced, TaoVertexListList& AList,
                          TaoModelType AModelType = amt_None) const;
    void GetClipSeparateList(int AMkh, std::vector<std::unique_ptr<TaoVertexListList>>& AList) const;
    // The same over the attach faces of a shoulder area, of any kind.
    void GetClipSeparateListAsc(std::vector<std::unique_ptr<TaoVertexListList>>& AList) const;

    void AddFaceLoop(TaoFaceLoopList& AFaceLoop, bool bBreakSeparate, int AMkh);
    bool GetOuterCore(TaoVertexListList& AOuter, bool bBreakSeparate, int AMkh);
    bool GetOuter(TaoVertexListList& AOuter, bool bBreakSeparate) {
        return GetOuterCore(AOuter, bBreakSeparate, -1);
    }
    bool GetOuter(TPolylineList& AOuter, bool bBreakSeparate);
    bool GetOuterSeparate(TaoVertexListList& AOuter) { return GetOuter(AOuter, true); }
    bool GetOuter2D(TPolylineList& AOuter, bool bBreakSeparate, int AMkh);
    TPolylineList& JsfPoly();
    void GetOuterToJsfPoly(const TaoVertexListList& AOuter, TPolylineList& AJsfPoly) const;

    bool IsBreakBetween(const TaoStdEarthLine* A, const TaoStdEarthLine* B) const;
    void GetVertexList(TAOExPointsList& AOwnerPointsList, TAOExPointsList& APointsList) const;
    void CalcEnabledSta(TStaRange& ARange) const;
    void SearchBoundary(TStaRange& AStaRange, TStaRange& ARange) const;
    void MakeEarthBoundaryPnt(TaoVertexStaList& APntList, bool bNear) const;
    bool ClearBlendTin();
    // The walls of a shoulder's attach faces: the candidates of the lines
    // that touch the attach outline at two points or more.
    void MakeAttachWall(TPolylineList& AList) const;

private:
    struct TSection {
        TMakePolyline Line, Attach;
    };
    TaoStdEarthLine* InsertLineAtCross(const std::vector<TaoStdEarthLine*>& ALines,
                                       const std::vector<TSection>& ASections, const T2dXPntData& AData,
                                       int AStart, int se);
    TaoStdEarthLine* InsertLineAtRound(const std::vector<TaoStdEarthLine*>& ALines,
                                       const std::vector<TSection>& ASections, const T2dXPntData& AData,
                                       const T2dXRoundData& ARound, int AStart, int se);
    static void InterpolateSection(const TSection& APrev, const TSection& ANext, double dLen,
                                   const TPointX& APnt, const TPointX& AEndPnt, TMakePolyline& ALine,
                                   TMakePolyline& AAttachLine);
    bool MakeLinesAt(TAOExPoint* p, bool bMade, const TFindEarthInfoMethod& AFind,
                     std::vector<std::unique_ptr<TaoStdEarthLine>>& AScratch);
    bool ExtendLinesBezier(int b);
    // 0 built, 1 the first line short, 2 the second.
    int MakeFaceStrip(std::span<TVertexItem* const> A, std::span<TVertexItem* const> B, TaoStdFaceList& LA,
                      TaoStdFaceList& LB);
    void AddFaceTriangle(TVertexItem* P, TVertexItem* Q, TVertexItem* R, TaoStdEarthLineFace& AFace) const;
    void ClipSeparate(int AMkh, bool AAttach, std::vector<std::unique_ptr<TaoVertexListList>>& AList) const;
    [[noreturn, gnu::cold]] static void OutOfRange(int i);
    // The lines go, in order.
    void DropLines() noexcept;
    TaoStdEarthData* FOwner;
    TDicVertexList* FVertex;
    std::int32_t Fmk = 0;
    std::int32_t FNrKdn = 0;
    TNrKdnType FNrKdnType = nkNone;
    // The room of the lines read and their faces; declared before the lines,
    // so that it goes after them.
    TLoadArena FArena;
    std::vector<TArenaPtr<TaoStdEarthLine>> FLines;
    TaoVertexListList FFaceList{false};
    TaoVertexListList FClipList{false};
    int FClipListMode = 0;
    bool FInitJsfPoly = false;
    TPolylineList FJsfPoly{true};
};

// --- earthwork definitions by station ---

class TEarthInfoData {
public:
    TEarthInfoData();
    virtual ~TEarthInfoData() = default;
    TEarthInfoData(const TEarthInfoData&) = delete;
    TEarthInfoData& operator=(const TEarthInfoData&) = delete;

    double FSta = 0;
    bool FIsMiddle = false;

    bool IsSeparate() const;
    int Count() const { return IsSeparate() ? 2 : 1; }
    TAOEarth& GetEarths(int se) const;
    TAOEarth& Earth() const { return *FEarths[0]; }
    // A copy of AEarth behind the station, unless IsSameChk and it equals
    // the front definition.
    bool SetSeparate(const TAOEarth& AEarth, bool IsSameChk);
    // Station and front definition.
    void AssignTo(TEarthInfoData& Dest) const;
    void SaveToStream(TStream& S) const;
    // Exactly one or two definitions; other counts raise EReadError.
    void LoadFromStream(TStream& S);

private:
    std::array<std::unique_ptr<TAOEarth>, 2> FEarths;
};

class TEarthInfoDataEx : public TEarthInfoData {
public:
    bool IsEnabled = false;
    double dh = 0;
    std::int32_t nRoundMode = -1;
};

class TEarthInfoList {
public:
    explicit TEarthInfoList(TaoStdEarthData* AOwner) : FOwner(AOwner) {}
    TEarthInfoList(const TEarthInfoList&) = delete;
    TEarthInfoList& operator=(const TEarthInfoList&) = delete;

    bool FIsMakeEarthInfo = false;
    bool FIsLoop = false;
    bool FIsEndEarth = false;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TEarthInfoData& Items(int i) const;
    int Add(std::unique_ptr<TEarthInfoData> AItem);
    void Insert(int i, std::unique_ptr<TEarthInfoData> AItem);
    void Delete(int i);
    void Clear() { FList.clear(); }
    void Assign(const TEarthInfoList& ASrc);
    void SortList();
    // Stations closer than 1e-8 are one station; idx the found or insertion index.
    bool FindSta(double ASta, int& idx) const;
    // False with AFront only, or True with the two sides of a separation;
    // the interpolated definition is valid until the next lookup.
    bool FindStdEarthInfoCore(double ASta, TAOEarth*& AFront, TAOEarth*& ABack);
    TAOEarth* FindStdEarthInfo(double ASta);
    int GetPtnIdx(double ASta, std::array<int, 2>& idx, double& s1, double& s2) const;
    // The finder of the earth information pass: answers like the lookup
    // from the styles of the patterns and appends the entries it decides.
    bool FindStdEarthAutoCore(double ASta, TAOEarth*& AFront, TAOEarth*& ABack);
    // Shoulder rounding of one definition (shoulder layers only).
    void EarthHogoRound(double ASta, TAOEarth& AEarth, bool& bMiddle) const;
    void EarthHogoRound2(double ASta, TAOEarth& AEarth, TAOEarth& AFront, TAOEarth& ABack, bool& bMiddle,
                         bool& bSeparate) const;
    bool DeleteDump();
    void AddEarthData(double sta1, double sta2, const TAOEarth& AEarth, bool ASeparate1, bool ASeparate2);
    void AddEarthData(double sta1, double sta2, double ASlp, double AHeight, std::int32_t nMode);
    void AddEarthData(double sta1, double sta2, const TAOEarth& AEarth, const std::array<bool, 2>& AIsRound,
                      const std::array<double, 2>& ARoundLen);
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

    int Mk() const;
    const TAOPtnStdNoriList* PtnNorimen() const;

private:
    // Reduces a definition to this layer's use; a definition that has not
    // run out clears FIsEndEarth.
    void EndCheck(TAOEarth& AEarth);
    TaoStdEarthData* FOwner;
    std::vector<std::unique_ptr<TEarthInfoData>> FList;
    TAOEarth FdmyEarth;
    std::array<TAOEarth, 2> FdmyEarthFb;
};

// --- layers ---

class TaoStdEarthData {
public:
    explicit TaoStdEarthData(TaoStdEarthList* AOwner);
    ~TaoStdEarthData();
    TaoStdEarthData(const TaoStdEarthData&) = delete;
    TaoStdEarthData& operator=(const TaoStdEarthData&) = delete;

    TaoStdEarthList* Owner() const noexcept { return FOwner; }
    std::int32_t FNrKdnNum = 0;
    TNrKdnType FNrKdnType = nkNone;
    int lr() const;
    int Mk() const;
    bool IsCalcBezier() const;
    bool IsStruct() const;
    const TOrvODNnorimenInfo* DataInfo() const;
    const TOrvODNNorimenMstList* MstNorimen() const;
    const TAOPtnStdNoriList* PtnNorimen() const;
    const TAOPtnStdNoriList* NoneNorimen() const;
    const TaoRoundingList* HogoRound() const;

    TAOExPointsList& PointsList() noexcept { return FPointsList; }
    TEarthInfoList& EarthInfoList() noexcept { return FEarthInfoList; }
    TaoStdEarthArea& EarthFace() noexcept { return FEarthFace; }
    const TaoStdEarthArea& EarthFace() const noexcept { return FEarthFace; }
    TPolylineList& JsfPoly() { return FEarthFace.JsfPoly(); }

    void InitData(int alr, int AMk, std::int32_t ANrKdnNum, TNrKdnType ANrKdnType);
    // A copy rounded to 8 decimals, coinciding points merged.
    void SetVertexList(const TAOExPointsList& APointsList);
    void GetVertexList(TAOExPointsList& APointsList) const;
    void Clear();
    void AssignEarthData(const TaoStdEarthData& ASrc);
    bool IsValidEarthTypeAt(double ASta) const;
    bool IsNoneNorimenAt(double ASta) const;
    // The generating steps: the earth information pass, the middle points
    // of slope tiers, the face stages and the ground clip.
    bool AutoEarth(const std::vector<TDwaDelaunay*>& AGrdMeshList);
    bool MakeEarthInfo(const std::vector<TDwaDelaunay*>& AGrdMeshList);
    void MakeMiddleEarthInfo();
    void MakeEarthFace();

    void SaveToStream(TStream& S);
    void LoadFromStream(TStream& S);

private:
    TaoStdEarthList* FOwner;
    TAOExPointsList FPointsList{true};
    TEarthInfoList FEarthInfoList;
    TaoStdEarthArea FEarthFace;
};

// One interval in which a slope tier becomes a wall.
struct TWallSection_Rec {
    double Sta1 = 0, Sta2 = 0, Slope = 0, Height = 0;
};

class TaoStdEarthList {
public:
    explicit TaoStdEarthList(TOrvODNnorimenData* AOwner);
    ~TaoStdEarthList();
    TaoStdEarthList(const TaoStdEarthList&) = delete;
    TaoStdEarthList& operator=(const TaoStdEarthList&) = delete;

    TOrvODNnorimenData* Owner() const noexcept { return FOwner; }
    int FLr = 0;
    int FMk = 0;
    int FEnabledNrKdn = 10;

    TDicVertexList& Vertex() noexcept { return *FVertex; }
    TPolylineList& PolyList2D() noexcept { return FPolyList2D; }
    bool IsCalcBezier() const;
    bool IsStruct() const;
    const TOrvODNnorimenInfo* DataInfo() const;
    const TOrvODNNorimenMstList* MstNorimen() const;
    const TAOPtnStdNoriList* PtnNorimen() const;
    const TAOPtnStdNoriList* NoneNorimen() const;
    const TaoRoundingList* HogoRound() const;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TaoStdEarthData& Items(int i) const;
    TaoStdEarthData& Add();
    void Delete(int i);
    void Clear() { FList.clear(); }
    void InitData(int alr, int amk) {
        FLr = alr;
        FMk = amk;
    }

    // Generation of all layers and regeneration of their faces.
    void MakeEarthAuto(const TAOExPointsList& APointsList, const std::vector<TDwaDelaunay*>& AGrdMeshList);
    void MakeEarth(const TAOExPointsList& APointsList, const std::vector<TDwaDelaunay*>& AGrdMeshList,
                   int AStartIdx);
    // Valid are exactly the clipped loops connected through shared positions
    // to the road-side edge of the first layers; false without a seed.
    bool ChkTinEnabled();
    bool ChkTinEnabledInit(std::vector<TVertexItem*>& AFindList);
    bool ChkTinEnabledCommon(bool bRev, TDicVertexList& AFixVertexList);
    void ChkTinEnabledAttach(TDicVertexList& AFixVertexList);

    void MakeDivStaList(TStaList& AStaList) const;
    // Wall sections of [ASta1, ASta2] from the styles valid between the
    // pattern boundaries.
    void MakeWallSections(double ASta1, double ASta2, std::vector<TWallSection_Rec>& ASections) const;
    bool ReplaeEarthWall(int& AReplaeIdx);

    void GetEarthData(TAOEarth& AEarthData, double ASta, bool IsFront, int ANum);
    void GetEarthDataNormalHogo(TAOEarth& AEarthData, double ASta, bool IsFront, int ANum);
    bool GetOuter(TaoVertexListList& AOuter);
    bool GetOuter(TPolylineList& AOuter);
    void MakeEarthBoundaryPnt(TaoVertexStaList& APntList) const;
    void MakeEarthRange(TStaRange& AStaRange) const;
    void DeleteItemsOfType(TNrKdnType AType);
    void AssignEarthData(const TaoStdEarthList& ASrc);

    void SaveToStream(TStream& S);
    void LoadFromStream(TStream& S);

private:
    TOrvODNnorimenData* FOwner;
    std::unique_ptr<TDicVertexList> FVertex;
    TPolylineList FPolyList2D{true};
    std::vector<std::unique_ptr<TaoStdEarthData>> FList;
};

} // namespace kel
