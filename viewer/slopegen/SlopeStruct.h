#pragma once
// The slopes of a route at its structures, kept apart from the route's own
// slope data in the route's ".N3DOBJ" file.
//
//   TAoStructFiles          the lists of several routes (held by a plan)
//    └ TAoStructList        one route: its items, the standard slope
//       │                   patterns used at structures, flags, ground hash
//       └ TAoStructData     one item: a group of pieces of a structure with
//          │                the plan polygons its pieces' faces are cut by
//          │                (TAoStructDataBoxLite: one box culvert, with its
//          │                box index, side, slope-line ids and outline)
//          └ TAoStructNorimen  one piece (normal section, bridge end, tunnel
//                              portal, connection, box slope) of one end and
//                              road side, owning side slope data objects
//
// A host builds the pieces per structure end (SetBrdMakikomiData or
// SetTnlMakikomiData per road side, then MakeMakikomiData per end),
// generates their faces (MakeEarth) and cuts them in plan
// (Norimen3DClip2DPoly); viewers only load the file and list the side data
// (MakeNorimenList) and the clip polygons (MakeClipInnerList).
//
// Stream: Int32 head 110, Int32 count of ordinary items, one block per
// ordinary item, then (each only while bytes are left) the recalculation
// flag, a block of the structure patterns, the box count with one block per
// box item, and the Int32 ground hash. Box items thus come back after the
// ordinary items. Readers check counts against the bytes left and kinds
// against their range; files are read into a fresh list that replaces this
// one only when the whole file was read, and written through a temporary
// file renamed over the target.
#include "engine/drawing/PolylineList.h"
#include "viewer/earthwork/AOPtnKinds.h"
#include "viewer/slopegen/NorimenInfo.h"
#include "viewer/slopegen/OrvODNNorimen20.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TDwaDelaunay;
class IAoTnlEntrance;
class TTeskAraCacheList;
class TAoStructData;
class TAoStructList;

enum TaoStructType : std::uint8_t { stNONE = 0, stNORMAL = 1, stBRD = 2, stTNL = 3, stCnt = 4, stBOX = 5 };

// A request for a wrap-around slope, built by the caller and not stored.
struct TMakikomiMakeInfo {
    TaoStructType StructType = stNONE;
    double dSta = 0;
    const TOrvODNnorimenData* Norimen = nullptr;
    void* PData = nullptr;
    double dSurfLen = 0, dSurfW = 0, dSurfH = 0;
    double dSurfSlp = 0, dSurfHig = 0;
    TPointX BasePoint;
    double dMakiHeight = 0;
    bool BoxUflg = false;
};

// One slope piece of an item. Owns its side data (made without an owner
// list).
class TAoStructNorimen {
public:
    explicit TAoStructNorimen(TAoStructData* AOwner);
    ~TAoStructNorimen();
    TAoStructNorimen(const TAoStructNorimen&) = delete;
    TAoStructNorimen& operator=(const TAoStructNorimen&) = delete;

    TAoStructData* Owner() const noexcept { return FOwner; }
    TaoStructType StructType() const noexcept { return FStructType; }
    int StructTypeID() const noexcept { return static_cast<int>(FStructType); }
    int SE() const noexcept { return FSE; }
    int LR() const noexcept { return FLR; }
    double Sta1() const noexcept { return FSta1; }
    double Sta2() const noexcept { return FSta2; }
    // A piece of a road side that is a normal section or a bridge end.
    bool IsHitTest() const noexcept { return FLR >= 0 && (FStructType == stNORMAL || FStructType == stBRD); }
    std::string AraFileName() const;
    bool IsModified() const;
    void SetIsModified(bool v);

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TOrvODNnorimenData& Items(int i) const;
    TOrvODNnorimenData& Add();

    void InitData(int ASe, int ALr, TaoStructType AType);
    void SaveToStream(TStream& S);
    void LoadFromStream(TStream& S);
    // The range, the smaller station first.
    void SetArea(double ASta1, double ASta2);
    // False (outputs untouched) for a piece without road side.
    bool GetArea(double& ASta1, double& ASta2) const;

    void MakeEarth(const std::vector<TDwaDelaunay*>& AGrdMesh, int Amk);
    void MakeEarthAuto(const std::vector<TDwaDelaunay*>& AGrdMesh, int Amk);
    // The plan clip of every side data: by ANonePolygon except for normal
    // sections and unset pieces, and by each earth list's own polygons.
    void MakeClipList2D(const TPolylineList* ANonePolygon, int Amk);
    void BeginMakeClipList2D(int Amk);
    void EndMakeClipList2D(int Amk);
    bool ClearBlendTin();
    // The first point of the first side data with generation lines / the
    // last point of the last one.
    bool FirstNorimen(TOrvODNnorimenData*& ANorimen, TAOExPoint*& APnt) const;
    bool LastNorimen(TOrvODNnorimenData*& ANorimen, TAOExPoint*& APnt) const;
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

    // Makers of side data; each returns true when it appended one.
    bool MakeNormalSection(double ASta, const TOrvODNnorimenData& ANorimen, double& dSta);
    bool MakeSTRMakikomi(const TMakikomiMakeInfo& MakeInfo);
    bool MakeBRDUmemodoshi(double ASta, const TOrvODNnorimenData& ANorimen);
    bool MakeTNLUmemodoshi(double ASta, double SurfLen, double SurfW, double SurfH,
                           const IAoTnlEntrance& ATnlEntrance, const TOrvODNnorimenData& ANorimen);
    bool MakeConnection(const TAoStructNorimen* LStruct, const TAoStructNorimen* RStruct);

private:
    // The structure-end point of a side data: its first point at an end
    // side, its last point at a start side.
    TAOExPoint* EndPoint(const TOrvODNnorimenData& D) const;
    std::unique_ptr<TOrvODNnorimenData> NewStructData(double ASta, const TOrvODNnorimenData& ASrc) const;
    bool MakeHogoLine(double ASta, TOrvODNnorimenData& D, TAOExPoint*& R, TMakePolyline& L) const;
    bool MakeTnlCornerLine(double a, double b, double z, TOrvODNnorimenData& D, TAOExPoint*& R,
                           TMakePolyline& L) const;
    bool GetMakikomiBasePoint(TOrvODNnorimenData& D, const TMakikomiMakeInfo& Info, TPointX& P,
                              TAOExPoint*& R) const;
    double GetMakikomiDir(double c, const TMakikomiMakeInfo& Info) const;
    static void SetTnlUmemodoshiEarth(double ASta, double Slp, double Hig, TOrvODNnorimenData& D);

    TAoStructData* FOwner;
    std::vector<std::unique_ptr<TOrvODNnorimenData>> FList;
    TaoStructType FStructType = stNONE;
    std::int32_t FSE = -1;
    std::int32_t FLR = -1;
    double FSta1 = 0, FSta2 = 0;
};

// A record of a slope area noting a piece it includes (not owning).
struct TPtStructNorimenRec {
    double ASta1 = 0, ASta2 = 0;
    TAoStructNorimen* PtNorimen = nullptr;
    TAoStructData* PtStruct = nullptr;
};

// One item: pieces of a structure and its plan polygons.
class TAoStructData {
public:
    explicit TAoStructData(TAoStructList* AOwner);
    virtual ~TAoStructData();
    TAoStructData(const TAoStructData&) = delete;
    TAoStructData& operator=(const TAoStructData&) = delete;

    TAoStructList* Owner() const noexcept { return FOwner; }
    virtual bool IsBox() const noexcept { return false; }
    TPolylineList& PolyList2D() noexcept { return FPolyList2D; }
    TPolylineList& PolyList2DSurf() noexcept { return FPolyList2DSurf; }
    const TPolylineList& PolyList2D() const noexcept { return FPolyList2D; }
    const TPolylineList& PolyList2DSurf() const noexcept { return FPolyList2DSurf; }
    std::string AraFileName() const;
    bool IsModified() const;
    // Also marks the item as not clipped.
    void SetIsModified(bool v);
    bool IsClip2DPoly() const noexcept { return FIsClip2DPoly; }
    std::int32_t Attr() const noexcept { return FAttr; }
    void SetAttr(std::int32_t v) noexcept { FAttr = v; }

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAoStructNorimen& Items(int i) const;
    TAoStructNorimen& Add();

    virtual void InitData();
    virtual void SaveToStream(TStream& S);
    virtual void LoadFromStream(TStream& S);

    void MakeEarth(const std::vector<TDwaDelaunay*>& AGrdList, int AMk);
    // The plan clip of every piece, the pieces in parallel on the module's
    // pool; false when the item was clipped already.
    bool Norimen3DClip2DPoly();
    bool ClearBlendTin();
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

    // Pieces at a structure end (se 0 start, 1 end) of road side lr.
    bool SetNormalSection(const TOrvODNnorimenData& ANorimen, int se, int lr, double ASta, double& dSta);
    int SetBrdMakikomiData(const TOrvODNnorimenData& ANorimen, int se, int lr, double& ASta);
    int SetTnlMakikomiData(const TOrvODNnorimenData& ANorimen, int se, int lr, double& ASta, double SurfLen,
                           double SurfW, double SurfH, const IAoTnlEntrance& ATnlEntrance);
    // The connection across the road at end se, between the first non-normal
    // pieces of each road side, those of end se preferred.
    int MakeMakikomiData(int se);

protected:
    void ReadItemBody(TStream& S);
    void WriteItemBody(TStream& S);
    void SetOwner(TAoStructList* AOwner) noexcept { FOwner = AOwner; }
    void ClearPieces() noexcept { FList.clear(); }

private:
    friend class TAoStructList;
    TAoStructList* FOwner;
    std::vector<std::unique_ptr<TAoStructNorimen>> FList;
    TPolylineList FPolyList2D{true};
    TPolylineList FPolyList2DSurf{true};
    bool FIsClip2DPoly = false;
    std::int32_t FAttr = 0;
};

// The item of one box culvert.
class TAoStructDataBoxLite : public TAoStructData {
public:
    explicit TAoStructDataBoxLite(TAoStructList* AOwner);
    bool IsBox() const noexcept override { return true; }

    std::int32_t FIndex = -1;
    std::int32_t FSe = -1;
    std::vector<std::int32_t>& LineID() noexcept { return FLineID; }
    const std::vector<std::int32_t>& LineID() const noexcept { return FLineID; }
    TMakePolyline& PolyList2DBox() noexcept { return FPolyList2DBox; }
    TPolylineList& VertEdge() noexcept { return FVertEdge; }
    TOrvODNnorimenRefData& GrdFile() noexcept { return FGrdFile; }

    void InitData() override;
    void SaveToStream(TStream& S) override;
    void LoadFromStream(TStream& S) override;
    void ClearBoxData();
    std::string GetGrdFileName() const { return FGrdFile.FileName(); }

private:
    std::vector<std::int32_t> FLineID;
    TMakePolyline FPolyList2DBox;
    TPolylineList FVertEdge{true};
    TOrvODNnorimenRefData FGrdFile;
};

// The structure slopes of one route.
class TAoStructList {
public:
    static constexpr std::int32_t kFileHead = 110;

    TAoStructList();
    virtual ~TAoStructList();
    TAoStructList(const TAoStructList&) = delete;
    TAoStructList& operator=(const TAoStructList&) = delete;

    std::int32_t FFileHead = 0;
    TAOPtnStdNoriListLR& StructSection() noexcept { return *FStructSection; }
    const std::string& AraFileName() const noexcept { return FAraFileName; }
    bool IsModified() const noexcept { return FIsModified; }
    void SetIsModified(bool v) noexcept { FIsModified = v; }
    bool IsReCalc() const noexcept { return FIsReCalc; }
    void SetIsReCalc(bool v) noexcept { FIsReCalc = v; }
    std::int32_t GrdHash() const noexcept { return FGrdHash; }
    TPolylineList& BoxClipArea() noexcept { return *FBoxClipArea; }
    int BoxCount() const;
    // Why the last LoadFromFile gave false; empty after one that worked.
    const std::string& LastError() const noexcept { return FLastError; }

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAoStructData& Items(int i) const;

    void InitData();
    int AddData();
    int AddDataBoxLite(std::int32_t AIndex, std::int32_t ASe);
    // The first box item (in list order) of that index and side.
    bool FindBox(std::int32_t AIndex, std::int32_t ASe, TAoStructDataBoxLite*& AValue) const;

    void SaveToStream(TStream& S);
    void LoadFromStream(TStream& S);
    // The ".N3DOBJ" beside FileName (empty: the route's own, only when
    // modified); written to a temporary file renamed over the target.
    bool SaveToFile(std::string FileName);
    // False, with an empty list (marked for recalculation when the route's
    // structure data holds structures), when the file is missing or cannot
    // be read; the file is never changed by reading.
    bool LoadFromFile(const std::string& FileName);
    // The stream read into a fresh list swapped in on success; otherwise
    // this list is left as it was, false, with the reason in LastError.
    bool TryLoadFromStream(TStream& S);
    static std::string StructFileName(const std::string& FileName);

    void MakeEarth(const std::vector<TDwaDelaunay*>& AGrdList, int AMk, std::int32_t AGrdHash);
    // Whether the route cache of this list's route is shown; false without
    // a cache list or a cache of that route.
    bool IsIncludeAraCache(TTeskAraCacheList* ACacheList) const;
    // Appends (as references) every side data of every piece of every item.
    bool MakeNorimenList(std::vector<TOrvODNnorimenData*>& AList) const;
    // Appends copies of each item's plan and surface polygons.
    bool MakeClipInnerList(TPolylineList& AList) const;
    bool Norimen3DClip2DPoly();
    bool ClearBlendTin();
    void ClearBoxData();
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    void Swap(TAoStructList& AOther) noexcept;

private:
    std::vector<std::unique_ptr<TAoStructData>> FList;
    std::string FAraFileName;
    bool FIsModified = false;
    bool FIsReCalc = false;
    std::unique_ptr<TAOPtnStdNoriListLR> FStructSection;
    std::unique_ptr<TPolylineList> FBoxClipArea;
    std::int32_t FGrdHash = 0;
    std::string FLastError;
};

// The structure slope lists of several routes.
class TAoStructFiles {
public:
    TAoStructFiles() = default;
    virtual ~TAoStructFiles() = default;
    TAoStructFiles(const TAoStructFiles&) = delete;
    TAoStructFiles& operator=(const TAoStructFiles&) = delete;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAoStructList& Items(int i) const;
    int Add(std::unique_ptr<TAoStructList> AList);
    void Clear() { FList.clear(); }
    bool ClearBlendTin();
    bool Norimen3DClip2DPoly();

private:
    std::vector<std::unique_ptr<TAoStructList>> FList;
};

} // namespace kel
