#pragma once
// Cross-section pieces cut from model faces. A vertical section through a
// station point, across the alignment direction ss, cuts every face; the
// cut segments become polylines in section coordinates (X the signed
// distance along the section, negative to the left; Y the height; Z 0),
// joined where they meet, and are held as one piece that remembers its
// origin: a slope piece (shoulder, slope or berm of a slope layer) or a
// road piece (a part of a road-surface model).
#include "core/records/TeskSyu.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "viewer/scene3d/ModelAttr.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TaoStdEarthData;
class TaoVertexListList;
class TAOOdnPolyList;

enum TAOOdnPolyType : std::int32_t { pot_Nr, pot_Road };
enum TAOOdnPntType : std::int32_t { pt_Hogo, pt_Nr, pt_Kdn };

struct TModelNori_Rec {
    TAOOdnPntType PntType = pt_Hogo;
    std::int32_t LR = 0;
    std::int32_t NrIdx = 0;
    bool bStruct = false;
    void SetData(const TaoStdEarthData& AData);
};
static_assert(sizeof(TModelNori_Rec) == 16);

struct TAOOdnPolyNr {
    TAOOdnPntType PntType;
    std::int32_t LR, NrIdx, MKIdx, NrArea, NrID;
    bool bStruct;
};
struct TAOOdnPolyRoad {
    std::int32_t Mode, fkType, ID, AreaIdx, OfkIdx, RmpID, RmpSE;
    bool bMountUp, bInsFH, bRoadMark;
    std::int32_t Attr1, Attr2, Kind, ModelInterType;
};
struct TAOOdnPoly_Rec {
    TAOOdnPolyType nPolyType;
    union {
        TAOOdnPolyNr Nr;
        TAOOdnPolyRoad Road;
    };
};
static_assert(sizeof(TAOOdnPoly_Rec) == 52);
static_assert(offsetof(TAOOdnPoly_Rec, Road) + offsetof(TAOOdnPolyRoad, bMountUp) == 32);
static_assert(offsetof(TAOOdnPoly_Rec, Road) + offsetof(TAOOdnPolyRoad, ModelInterType) == 48);

class TAOOdnPntList : public TMakePolyline {
public:
    bool IsValid = false;
    // lookup3 over the points rounded to 5 decimals in plan (repeats skipped).
    std::int32_t MakeHashKey() const;
    void MakePoly(TMakePolyline& APoly) const;
};

// The section pieces of one face.
class TAOOdnLines {
public:
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAOOdnPntList& Items(int i) const { return *FList.at(static_cast<std::size_t>(i)); }
    // Cuts a face outline (closed, without its closing point); true when a
    // piece exists.
    bool Calc(const TMakePolyline& ATinPoly, double xx, double yy, double ss);

private:
    std::vector<std::unique_ptr<TAOOdnPntList>> FList;
};

class TAOOdnPoly {
public:
    TAOOdnPoly();
    TAOOdnPoly(const TAOOdnPoly&) = delete;
    TAOOdnPoly& operator=(const TAOOdnPoly&) = delete;

    bool IsUseData = true;
    double dSta = -99999.0;
    TTeskXYD xyd{};
    bool DmyExtOfk = false;
    std::int32_t DmyOfkIdx = -1;
    bool IsDummyFC = false;
    bool IsRev = false;

    // The list that holds the piece (SetOwner), or null.
    TAOOdnPolyList* Owner() const noexcept { return FOwner; }
    void SetOwner(TAOOdnPolyList* AOwner) noexcept { FOwner = AOwner; }

    const TAOOdnPoly_Rec& PolyRec() const noexcept { return FPolyRec; }
    TAOOdnPoly_Rec& PolyRec() noexcept { return FPolyRec; }
    TAOOdnPolyType PolyType() const noexcept { return FPolyRec.nPolyType; }
    const std::string& Name() const noexcept { return FName; }
    TPolylineList& PolyList() noexcept { return FPolyList; }
    const TPolylineList& PolyList() const noexcept { return FPolyList; }
    TPolylineList& GetValidPolyList(int Idx) { return FValidPolyList[Idx != 0 ? 1 : 0]; }
    const TPolylineList& GetValidPolyList(int Idx) const { return FValidPolyList[Idx != 0 ? 1 : 0]; }

    void SetNrData(const TModelNori_Rec& NrRec, std::int32_t nMkh, std::int32_t nNrArea, std::int32_t NrID);
    void SetRomenData(const TModelAttr_Rec& Data, const std::string& AName, std::int32_t nType, bool bInsFH);
    bool CalcTintoPoly(const TaoVertexListList* AVertex, double xx, double yy, double ss);
    bool CalcTintoPoly(const TPolylineList& TinList, double xx, double yy, double ss);
    void MakePolyData(std::vector<std::unique_ptr<TAOOdnPoly>>& AList) const;
    // Record, name, section lines and station fields; not the owner, nor
    // the areas.
    void Copy(const TAOOdnPoly& AData);
    void Reverse();

    // The fill and cut areas of the piece's chord (first to last point)
    // against the ground section line AGrdPoly: slope pieces not of a
    // structure (drawn outward from the road), road pieces of Modes 1, 2,
    // 3 and 6 that are not mount-up. Computed once unless IsReCalc.
    void CalcDoryo(const TMakePolyline& AGrdPoly, bool IsReCalc);
    bool CalcDoryoFlg() const noexcept { return FCalcDoryoFlg; }
    const TPolylineList& FillArea() const noexcept { return FFillArea; }
    const TPolylineList& CutArea() const noexcept { return FCutArea; }

    TPointX GetPnt(int Idx) const;
    double dWidth() const;
    double dHeigth() const;
    double dNSlp() const;
    double dPSlp() const;
    int PntTypeIdx() const noexcept { return FPolyRec.Nr.PntType; }
    // The stored kind; a connecting-road piece held by a list with a main
    // centre line answers by its model type, a boundary piece by the side
    // of the width centre it lies on.
    std::int32_t fkType() const;
    bool bMountUp() const noexcept { return FPolyRec.Road.bMountUp; }
    void SetbMountUp(bool v) noexcept { FPolyRec.Road.bMountUp = v; }
    bool IsNr() const noexcept { return FPolyRec.nPolyType == pot_Nr; }
    bool IsNr_HogoPt() const noexcept { return IsNr() && FPolyRec.Nr.PntType == pt_Hogo; }
    bool IsNr_NrPt() const noexcept { return IsNr() && FPolyRec.Nr.PntType == pt_Nr; }
    bool IsLSide() const noexcept { return FPolyRec.Nr.LR == 0; }
    bool IsRSide() const noexcept { return FPolyRec.Nr.LR == 1; }
    bool IsRomenFC() const noexcept;
    bool IsRmpFC() const noexcept;
    bool IsRvinFC() const noexcept;
    bool CanInsertFH() const noexcept;

    // The name of a width-component kind ("車線" for 16 ...), empty when
    // unlisted.
    static std::string KindName(std::int32_t AKind);

private:
    TAOOdnPolyList* FOwner = nullptr;
    TAOOdnPoly_Rec FPolyRec{};
    std::string FName;
    TPolylineList FPolyList{true};
    std::array<TPolylineList, 2> FValidPolyList{TPolylineList(true), TPolylineList(true)};
    bool FCalcDoryoFlg = false;
    TPolylineList FFillArea{true};
    TPolylineList FCutArea{true};
};

class TOrvODNnorimenData;
class TPLN3DRomenModelList;

// The cross-section of one station: its pieces ordered across the section,
// with the side lists of centre-line, width-centre and width-edge pieces
// that the caller fills. Pieces handed over (Add) belong to the list;
// pieces taken from other lists (AddOdnPolyList) are only referred to.
class TAOOdnPolyList {
public:
    using TPieces = std::vector<std::unique_ptr<TAOOdnPoly>>;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // EListError outside 0 .. Count - 1.
    TAOOdnPoly& Items(int i) const;
    int Add(std::unique_ptr<TAOOdnPoly> APoly);
    // Appends a piece owned elsewhere.
    int AddShared(TAOOdnPoly* APoly);
    // The position of APoly in the list, -1 when absent.
    int IndexOf(const TAOOdnPoly* APoly) const;
    TPieces& CLList() noexcept { return FCLList; }
    TPieces& FCList() noexcept { return FFCList; }
    TPieces& GetFHList(int lr) noexcept { return FFHList[lr != 0 ? 1 : 0]; }
    const TPieces& CLList() const noexcept { return FCLList; }
    const TPieces& FCList() const noexcept { return FFCList; }
    const TPieces& GetFHList(int lr) const noexcept { return FFHList[lr != 0 ? 1 : 0]; }
    const TMakePolyline& OdnPoly() const noexcept { return FOdnPoly; }
    const TPolylineList& CurNrKdn() const noexcept { return FCurNrKdn; }
    bool IsCorrect = false;
    std::int32_t bkIdx = -1;
    std::int32_t GetPairIdx(int lr) const { return FPairIdx[lr != 0 ? 1 : 0]; }
    void SetPairIdx(int lr, std::int32_t v) { FPairIdx[lr != 0 ? 1 : 0] = v; }

    // Slope pieces of every layer of every side, by face kind.
    void CalcOdnNrPoly(const std::vector<TOrvODNnorimenData*>& lpNoriList, double xx, double yy, double ss);
    // Pieces of the attach faces of the shoulders.
    void CalcOdnAscPoly(const std::vector<TOrvODNnorimenData*>& lpNoriList, double xx, double yy, double ss);
    // Road pieces, one per whole attribute key; AIDAry, when not empty,
    // limits the routes.
    void CalcOdnRomenPoly(const TPLN3DRomenModelList& lpRomenList, double xx, double yy, double ss,
                          const std::vector<std::int32_t>& AIDAry);
    // The road pieces of the lists, shared: AType 0 Modes 1 to 3, 1 Modes 4
    // and 5, 2 Mode 0, any other every road piece.
    void AddOdnPolyList(const std::vector<TAOOdnPolyList*>& APolyList, int AType);
    void SortPolyLine();
    // With a connecting road in the section: only the pieces from its first
    // lane or boundary piece to its last (and on to the next other road)
    // stay in use, and the side pieces within their offsets.
    void ModifyUseData();
    void MakeOdnPolyLine();
    void MakeOp3Data();
    void SetOwner();
    void Reverse() { std::reverse(FList.begin(), FList.end()); }
    // Appends copies of AData's pieces, ends and side pieces.
    void Copy(const TAOOdnPolyList& AData);
    // Copies of the road and side pieces into AList, which owns them.
    void MakeRomenList(TAOOdnPolyList& AList) const;
    // Copies of the slope pieces of side LR.
    void MakeNoriList(int LR, TAOOdnPolyList& AList) const;
    // Every piece's areas, when the section holds a slope piece.
    void CalcDoryo(const TMakePolyline& AGrdPoly, bool IsReCalc);
    double FillArea() const;
    double CutArea() const;

    TAOOdnPoly* MainCLLine() const;
    std::int32_t MainID() const;
    TAOOdnPoly* GetMainCLLineID(std::int32_t AID) const;
    TAOOdnPoly* MainFCLine() const;
    TAOOdnPoly* CLPoly() const;
    TAOOdnPoly* FCPoly() const;
    double Shift() const;
    TTeskXYD MainCLXYD() const;
    TAOOdnPoly* GetMainFHLine(int lr) const;
    TAOOdnPoly* GetRmpCLLine(int lr) const;
    int IndexOfFC() const;
    int IndexOfFCID(std::int32_t AID) const;
    // IndexOfFC when above 0, else the place of the width centre between
    // the pieces. EListError without centre pieces.
    int IndexOfFC2() const;
    // EListError when the width centre lies outside the pieces.
    std::int32_t GetRmpID(int LR) const;
    bool GetIsRmpCL(int LR) const;
    double GetElevation(double dh) const;
    bool IsRomen() const;
    bool IsOnlyNori() const { return !IsRomen(); }
    bool IsSearchRomen() const;
    bool IsSearchStruct(std::int32_t nKind) const;
    bool IsSearchStruct() const;
    bool IsSearchID(std::int32_t AID) const;
    bool IsRvinRmn() const;
    bool IsRmpData() const;
    bool IsRev() const;
    bool IsExtOfk() const;
    int IndexOfEarth(int lr) const;
    int IndexOfHogo1(int lr) const;
    int IndexOfHogo2(int lr) const;
    int GetSlopeCount(int lr) const;
    // 0 fill, 1 cut, -1 without slopes on that side.
    int GetEarthType(int lr) const;

private:
    int RampIndexBeyond(int LR, bool AMode2Only) const;
    std::vector<TAOOdnPoly*> FList;
    TPieces FOwned;
    TPieces FCLList, FFCList;
    std::array<TPieces, 2> FFHList;
    std::array<std::int32_t, 2> FPairIdx{-1, -1};
    TMakePolyline FOdnPoly;
    TPolylineList FCurNrKdn{true};
};

// The section line of the slopes of earth kind mk at a station: the layers
// within 20 of the station cut across the route at AXyd's point, each piece
// reduced to its chord, the chords joined; the chain nearest on the left and
// the one nearest on the right appended to APoly (a chain reaching both
// sides once). True when APoly holds points afterwards.
bool NorimenNrKdnPoly(const TTeskXYD& AXyd, const std::vector<TOrvODNnorimenData*>& AList,
                      TMakePolyline& APoly, int mk);

} // namespace kel
