#pragma once
// The road parts a slope line runs along: one side of a route between two
// stations, a speed-change lane at a nose (between route R and route C), its
// taper part, and an intersection passage (inflow road, corner cut, outflow
// road). A part knows its routes, sides and stations; with its length infos
// it maps route stations to the slope line's running length and back, makes
// the route stretches for slope generation and earthwork ranges, tells
// whether a route lies on it and adds to the hash of its line's chain.
//
// Each part is streamed in a block of its chain, preceded by its kind code
// (1 to 4); a part's first inner block is the base part (direction, comment).
#include "core/values/StaRange.h"
#include "platform/sys/AnsiString.h"
#include "viewer/slopegen/RoadPartLength.h"
#include "viewer/slopegen/SlopeLineEnds.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TTeskAraCacheList;
class TOrvODNnorimenList;
class TAoStructList;
class TOrv3DNorimenAreaBase;
class TOrv3DNorimenAreaLine;

enum TOrv3DNorimenAreaClassType : std::uint8_t {
    nactNone = 0,
    nactAra = 1,
    nactNoseNP = 2,
    nactNoseTP = 3,
    nactRvin = 4,
};

// One route stretch for slope generation (an in-memory record).
struct TOrv3DAreaNorimen_Rec {
    std::int32_t AraID = 0;
    double Sta1 = 0;
    double Sta2 = 0;
    std::int32_t LR = 0;
    bool Rev = false;
    std::int32_t se = 0;
    TOrvODNnorimenList* NorimenList = nullptr;
    TAoStructList* StructList = nullptr;
    const TOrv3DNorimenAreaBase* AreaLine = nullptr;

    static std::string TestOuputDebugTest();
    std::string TestOuputDebug() const;
};

// One route stretch of an earthwork range (an in-memory record); AraID and
// LR -1 for the corner cut of an intersection.
struct TOrv3DAreaIncludeNorimen_Rec {
    std::int32_t AraID = 0;
    double Sta1 = 0;
    double Sta2 = 0;
    double Len1 = 0;
    double Len2 = 0;
    std::int32_t LR = 0;

    std::string TestOuputDebug() const;
};

// A station stretch of one side of one route (sorted), as the parts of a
// chain cover it; used to tell apart chains of equal hash.
struct TRoadStretch {
    std::int32_t AraID = 0;
    std::int32_t LR = 0;
    double Sta1 = 0;
    double Sta2 = 0;
};

// A structure slope item as the parts look at it: its station range on its
// route (when it has one) and its side.
struct TStructSlopeSpan {
    bool HasArea = false;
    double Sta1 = 0;
    double Sta2 = 0;
    std::int32_t LR = 0;
};

using TAreaLineOwnList = std::vector<std::unique_ptr<TOrv3DNorimenAreaLine>>;

class TOrv3DNorimenAreaBase {
public:
    TOrv3DNorimenAreaBase() = default;
    virtual ~TOrv3DNorimenAreaBase() = default;
    TOrv3DNorimenAreaBase(const TOrv3DNorimenAreaBase&) = delete;
    TOrv3DNorimenAreaBase& operator=(const TOrv3DNorimenAreaBase&) = delete;

    bool FRev = false;
    std::int32_t FAttr = 0;
    AnsiString FComment;
    std::string FszSta1, FszSta2;

    bool Rev() const noexcept { return FRev; }
    std::int32_t Attr() const noexcept { return FAttr; }
    std::string Comment() const;
    void SetComment(const std::string& AText);

    virtual const TAraInfo_Rec* GetIOAraInfo(int se) const = 0;
    virtual std::int32_t GetIOLR(int se) const = 0;
    virtual double GetIOSta(int se) const = 0;
    virtual const TAraInfo_Rec* AraInfo() const = 0;
    virtual std::int32_t LR() const = 0;
    virtual double Sta1() const { return 0; }
    virtual double Sta2() const { return 0; }
    virtual bool AreaRev() const { return false; }
    virtual std::int32_t NoseSe() const { return -1; }
    virtual std::string Name() const = 0;
    virtual std::string AreaSubTypeName() const = 0;
    virtual bool IsAloneLine() const { return false; }
    virtual bool IsSeparateLine() const { return false; }
    virtual std::int32_t DispAraID() const { return -1; }
    virtual std::int32_t DispAraLR() const { return -1; }
    virtual double DispSta1() const { return 0; }
    virtual double DispSta2() const { return 0; }
    virtual void SaveToStream(TStream& AStream) const = 0;
    virtual void LoadFromStream(TStream& AStream) = 0;
    virtual int LICount() const = 0;
    virtual TOrv3DLenInfo& GetLenInfos(int i) = 0;
    virtual const TOrv3DLenInfo& GetLenInfos(int i) const = 0;
    virtual std::int32_t AreaHash(std::int32_t ASeed) const = 0;
    // The running lengths on this part of the first structure slope item
    // of the route file AAraFileName that lies on the part's side and
    // overlaps it; AItem its index in AItems.
    virtual bool StructRange(const std::string& AAraFileName, const std::vector<TStructSlopeSpan>& AItems,
                             std::int32_t& ALR, double& ALen1, double& ALen2, int& AItem) const = 0;
    virtual bool IncludesAra(std::int32_t /*AraID*/, std::int32_t /*ALR*/, double /*ASta*/) const {
        return false;
    }
    virtual bool IncludesAraID(std::int32_t /*AraID*/) const { return false; }
    virtual bool IncludesAraName(const std::string& /*AFileName*/) const { return false; }
    virtual TOrv3DNorimenAreaClassType ClassTypeID() const { return nactNone; }
    virtual void Clear();
    virtual void MakeAreaNorimenRec(TTeskAraCacheList& /*ACacheList*/,
                                    std::vector<TOrv3DAreaNorimen_Rec>& /*AList*/) const {}
    virtual double ResetLenInfo(double ALen) = 0;
    virtual bool MakeIncludeNorimenRec(double /*ALen1*/, double /*ALen2*/,
                                       std::vector<TOrv3DAreaIncludeNorimen_Rec>& /*AList*/) const {
        return false;
    }
    virtual void UpdateLineAreaInfo(const TOrv3DNorimenAreaBase& AArea) = 0;
    // The stretches the part covers (route, side, sorted stations).
    virtual void Stretches(std::vector<TRoadStretch>& AList) const = 0;

    // A copy of the same kind through the stream form.
    std::unique_ptr<TOrv3DNorimenAreaBase> Clone() const;
    // Through the stream form; callers assign between parts of one kind.
    void AssignTo(TOrv3DNorimenAreaBase& Dest) const;
    // "" or the sub-type in full-width brackets.
    std::string AreaType() const;
    std::string LRName() const;
    std::string AraName() const;
    double StaAraToRefLine(double ASta, int ASe) const;
    bool IsIncludeAra(std::int32_t AraID, std::int32_t ALR, double ASta) const {
        return IncludesAra(AraID, ALR, ASta);
    }
    bool IsIncludeAraID(std::int32_t AraID) const { return IncludesAraID(AraID); }
    bool IsIncludeAraName(const std::string& AFileName) const { return IncludesAraName(AFileName); }
    std::string OutDebugString() const;

    const TAraInfo_Rec* IOAraInfo(int se) const { return GetIOAraInfo(se); }
    std::int32_t IOLR(int se) const { return GetIOLR(se); }
    double IOSta(int se) const { return GetIOSta(se); }

protected:
    void SaveBase(TStream& AStream) const;
    // Runs the kind's Clear, then reads the base part's block.
    void LoadBase(TStream& AStream);
};

// The kind's class for a code: nullptr for 0 and codes above 4.
std::unique_ptr<TOrv3DNorimenAreaBase> AreaClassOfType(std::int32_t ACode);
// The code of the part's own kind (a taper part gives 3).
TOrv3DNorimenAreaClassType AreaTypeOf(const TOrv3DNorimenAreaBase& AArea);

class TOrv3DNorimenAreaAra : public TOrv3DNorimenAreaBase {
public:
    TOrv3DNorimenAreaAra() { Clear(); }

    TAraInfo_Rec FAra;
    std::int32_t FLR = -1;
    double FSta1 = 0, FSta2 = 0;
    TStaRange FNoneRange;
    std::int32_t FSection = -1;
    TOrv3DLenInfo FLenInfo;

    TStaRange& NoneRange() noexcept { return FNoneRange; }

    const TAraInfo_Rec* GetIOAraInfo(int) const override { return &FAra; }
    std::int32_t GetIOLR(int) const override { return FLR; }
    double GetIOSta(int se) const override { return se == 0 ? FSta1 : FSta2; }
    const TAraInfo_Rec* AraInfo() const override { return &FAra; }
    std::int32_t LR() const override { return FLR; }
    double Sta1() const override { return FSta1; }
    double Sta2() const override { return FSta2; }
    bool AreaRev() const override { return FRev; }
    std::string Name() const override { return "単路線"; }
    std::string AreaSubTypeName() const override { return std::string(); }
    bool IsAloneLine() const override { return true; }
    std::int32_t DispAraID() const override { return FAra.ID; }
    std::int32_t DispAraLR() const override { return FLR; }
    double DispSta1() const override;
    double DispSta2() const override;
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
    int LICount() const override { return 1; }
    TOrv3DLenInfo& GetLenInfos(int) override { return FLenInfo; }
    const TOrv3DLenInfo& GetLenInfos(int) const override { return FLenInfo; }
    std::int32_t AreaHash(std::int32_t ASeed) const override;
    bool StructRange(const std::string& AAraFileName, const std::vector<TStructSlopeSpan>& AItems,
                     std::int32_t& ALR, double& ALen1, double& ALen2, int& AItem) const override;
    bool IncludesAra(std::int32_t AraID, std::int32_t ALR, double ASta) const override;
    bool IncludesAraID(std::int32_t AraID) const override { return AraID == FAra.ID; }
    bool IncludesAraName(const std::string& AFileName) const override;
    TOrv3DNorimenAreaClassType ClassTypeID() const override { return nactAra; }
    void Clear() override;
    void MakeAreaNorimenRec(TTeskAraCacheList& ACacheList,
                            std::vector<TOrv3DAreaNorimen_Rec>& AList) const override;
    double ResetLenInfo(double ALen) override;
    bool MakeIncludeNorimenRec(double ALen1, double ALen2,
                               std::vector<TOrv3DAreaIncludeNorimen_Rec>& AList) const override;
    void UpdateLineAreaInfo(const TOrv3DNorimenAreaBase& AArea) override;
    void Stretches(std::vector<TRoadStretch>& AList) const override;

    // Cuts the part at its no-slope ranges into AreaLine (the line being
    // filled; nullptr: a new line starts) and new lines appended to AList.
    void MakeAreaLine(TAreaLineOwnList& AList, TOrv3DNorimenAreaLine*& AreaLine) const;
};

// A speed-change lane: index 0 route R, index 1 route C.
class TOrv3DNorimenAreaNose : public TOrv3DNorimenAreaBase {
public:
    TOrv3DNorimenAreaNose() { Clear(); }

    std::array<TAraInfo_Rec, 2> FAra;
    std::array<std::int32_t, 2> FLR{-1, -1};
    std::array<double, 2> FIOSta{0, 0};
    std::int32_t FSe = 0;
    double FSta1 = 0, FSta2 = 0;
    double FCSta1 = 0, FCSta2 = 0;
    TOrv3DLenInfo FLenInfo;

    const TAraInfo_Rec* RAraInfo() const noexcept { return &FAra[0]; }
    const TAraInfo_Rec* CAraInfo() const noexcept { return &FAra[1]; }
    std::int32_t RLR() const noexcept { return FLR[0]; }
    std::int32_t CLR() const noexcept { return FLR[1]; }

    const TAraInfo_Rec* GetIOAraInfo(int se) const override { return &FAra[M(se)]; }
    std::int32_t GetIOLR(int se) const override { return FLR[M(se)]; }
    double GetIOSta(int se) const override { return FIOSta[M(se)]; }
    const TAraInfo_Rec* AraInfo() const override { return &FAra[0]; }
    std::int32_t LR() const override { return FLR[0]; }
    double Sta1() const override { return FSta1; }
    double Sta2() const override { return FSta2; }
    bool AreaRev() const override { return FRev; }
    std::int32_t NoseSe() const override { return FSe; }
    std::string Name() const override { return "変速車線"; }
    std::string AreaSubTypeName() const override { return std::string(); }
    std::int32_t DispAraID() const override { return FAra[1].ID; }
    std::int32_t DispAraLR() const override { return FLR[1]; }
    double DispSta1() const override;
    double DispSta2() const override;
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
    int LICount() const override { return 1; }
    TOrv3DLenInfo& GetLenInfos(int) override { return FLenInfo; }
    const TOrv3DLenInfo& GetLenInfos(int) const override { return FLenInfo; }
    std::int32_t AreaHash(std::int32_t ASeed) const override;
    bool StructRange(const std::string& AAraFileName, const std::vector<TStructSlopeSpan>& AItems,
                     std::int32_t& ALR, double& ALen1, double& ALen2, int& AItem) const override;
    bool IncludesAra(std::int32_t AraID, std::int32_t ALR, double ASta) const override;
    bool IncludesAraID(std::int32_t AraID) const override { return AraID == FAra[1].ID; }
    bool IncludesAraName(const std::string& AFileName) const override;
    TOrv3DNorimenAreaClassType ClassTypeID() const override { return nactNoseNP; }
    void Clear() override;
    void MakeAreaNorimenRec(TTeskAraCacheList& ACacheList,
                            std::vector<TOrv3DAreaNorimen_Rec>& AList) const override;
    double ResetLenInfo(double ALen) override;
    bool MakeIncludeNorimenRec(double ALen1, double ALen2,
                               std::vector<TOrv3DAreaIncludeNorimen_Rec>& AList) const override;
    void UpdateLineAreaInfo(const TOrv3DNorimenAreaBase& AArea) override;
    void Stretches(std::vector<TRoadStretch>& AList) const override;

private:
    std::size_t M(int se) const noexcept {
        return static_cast<std::size_t>(FSe != 0 ? (se != 0 ? 1 : 0) : (se != 0 ? 0 : 1));
    }
};

class TOrv3DNorimenAreaNoseTP : public TOrv3DNorimenAreaNose {
public:
    const TAraInfo_Rec* GetIOAraInfo(int) const override { return &FAra[1]; }
    std::int32_t GetIOLR(int) const override { return FLR[1]; }
    double GetIOSta(int se) const override { return FIOSta[se != 0 ? 1 : 0]; }
    std::string Name() const override { return "変速車線(テーパー部)"; }
    TOrv3DNorimenAreaClassType ClassTypeID() const override { return nactNoseTP; }
};

// An intersection passage: the inflow road (end 0), the corner cut and the
// outflow road (end 1).
class TOrv3DNorimenAreaRvin : public TOrv3DNorimenAreaBase {
public:
    TOrv3DNorimenAreaRvin() { Clear(); }

    TRvinIOLine FIOLine;
    std::array<TOrv3DLenInfo, 2> FLenInfo;
    TOrv3DLenInfo FUniInfo;
    std::int32_t FRvinID = -1;

    TRvinIOLine& IOLine() noexcept { return FIOLine; }
    const TRvinIOLine& IOLine() const noexcept { return FIOLine; }
    const TOrv3DLenInfo& UniInfo() const noexcept { return FUniInfo; }
    std::int32_t RvinID() const noexcept { return FRvinID; }

    const TAraInfo_Rec* GetIOAraInfo(int se) const override { return FIOLine.GetIOLine(se).AraInfo(); }
    std::int32_t GetIOLR(int se) const override { return FIOLine.GetIOLine(se).FLR; }
    double GetIOSta(int se) const override { return FIOLine.GetIOLine(se).FSta1; }
    const TAraInfo_Rec* AraInfo() const override { return nullptr; }
    std::int32_t LR() const override { return FIOLine.GetIOLine(0).FLR; }
    std::string Name() const override { return "交差点(流入-隅切り-流出)"; }
    std::string AreaSubTypeName() const override { return "接続"; }
    bool IsSeparateLine() const override { return true; }
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
    int LICount() const override { return 2; }
    TOrv3DLenInfo& GetLenInfos(int i) override { return FLenInfo[i != 0 ? 1 : 0]; }
    const TOrv3DLenInfo& GetLenInfos(int i) const override { return FLenInfo[i != 0 ? 1 : 0]; }
    std::int32_t AreaHash(std::int32_t ASeed) const override;
    bool StructRange(const std::string& AAraFileName, const std::vector<TStructSlopeSpan>& AItems,
                     std::int32_t& ALR, double& ALen1, double& ALen2, int& AItem) const override;
    bool IncludesAra(std::int32_t AraID, std::int32_t ALR, double ASta) const override;
    bool IncludesAraID(std::int32_t AraID) const override;
    bool IncludesAraName(const std::string& AFileName) const override;
    TOrv3DNorimenAreaClassType ClassTypeID() const override { return nactRvin; }
    void Clear() override;
    void MakeAreaNorimenRec(TTeskAraCacheList& ACacheList,
                            std::vector<TOrv3DAreaNorimen_Rec>& AList) const override;
    double ResetLenInfo(double ALen) override;
    bool MakeIncludeNorimenRec(double ALen1, double ALen2,
                               std::vector<TOrv3DAreaIncludeNorimen_Rec>& AList) const override;
    void UpdateLineAreaInfo(const TOrv3DNorimenAreaBase& AArea) override;
    void Stretches(std::vector<TRoadStretch>& AList) const override;
};

} // namespace kel
