/*
 * Lays out the stored data of one side's earthwork and the classes that own it. A TAOEarth holds
 * one strip, one tier list, one end and a wall record, and the classes wrap packed records that
 * Data() opens for direct editing. Clear, InitData, Assign, SameData and the stream pair run from
 * the owner down through its parts. Calculated lines and points sit beside the records and belong
 * neither to the stream form nor to a comparison. The earth type is stored in the owner and again
 * in each tier and the end, so InitData hands it to them all.
 */
#pragma once
// Earthwork definitions: how the ground beside a road is shaped on one side
// between the width edge and the existing ground (a shoulder protection
// strip with an asphalt curb, slope tiers with berms, a special end and a
// wall record), their stream records, the section lines built from them and
// the blend of two definitions between two stations.
#include "engine/drawing/MakePolyline.h"
#include "viewer/roadmodel/NrKdnType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;

// The numbers are written to streams through the TypeOfEarth fields, so members may be added but
// not renumbered.
enum TMKHEarthType : std::int32_t { mkMori = 0, mkKiri = 1, mkFlat = 2 };

// The stored records are packed to their file layout; their fields are used
// by member access only, never through pointers or references.
#pragma pack(push, 1)
// A stored Boolean: one byte, any non-zero value true.
struct Bool8 {
    // A loaded byte is kept as it is: 2 reads as true, equals a true stored as 1 when compared,
    // and is saved as 2 again.
    std::uint8_t v = 0;
    constexpr Bool8(bool b = false) noexcept : v(b ? 1 : 0) {}
    constexpr operator bool() const noexcept { return v != 0; }
};
// The record sizes below count one byte for each flag.
static_assert(sizeof(Bool8) == 1);

// The default 0 equals mkMori, so a cleared definition has that type.
struct TAOEarth_Rec {
    std::int32_t TypeOfEarth = 0;
};
// The size checks here guard the stream form: ReadRec and WriteRec move whole records as bytes. A
// field added at the end still loads old data, as the loader leaves it at its default; one put in
// the middle would shift everything after it.
static_assert(sizeof(TAOEarth_Rec) == 4);

struct TAOWallEarth_Rec {
    Bool8 IsWall = false;
    double Slope = 0, Height = 0, Depth = 0;
    void InitData();
    void Assign(const TAOWallEarth_Rec& S) { *this = S; }
    bool SameData(const TAOWallEarth_Rec& S) const;
};
// One flag byte and three doubles: 1 + 24. With normal alignment it would be 32.
static_assert(sizeof(TAOWallEarth_Rec) == 25);

struct TAOHogoWidth_Rec {
    Bool8 IsHogo = false;
    double dWidth = 0, dWidth1 = 0, dSlope1 = 0;
    // With type 0, dSlope1 takes part in SameData; with another type the stored slope is ignored.
    // nSlpType2 does the same for dSlope2.
    std::int32_t nSlpType1 = 0;
    double dSlope2 = 0;
    std::int32_t nSlpType2 = 0;
    double dShift = 0;
    std::int32_t nShiftType = 0;
    bool SameData(const TAOHogoWidth_Rec& S) const;
};
// 1 + 24 + 4 + 8 + 4 + 8 + 4, without padding.
static_assert(sizeof(TAOHogoWidth_Rec) == 53);

struct TAOASCstr_Rec {
    Bool8 IsEnabled = false;
    double dHeight[10] = {}, dWidth[10] = {}, dR[10] = {};
};
// 1 + 30 * 8.
static_assert(sizeof(TAOASCstr_Rec) == 241);

struct TAOASC_Rec {
    Bool8 IsASC = false;
    // 0 to 3 are the types InitData has sizes for.
    std::int32_t ASCType = 0;
    Bool8 IsMtUp = false, IsSit = false;
    double dShift = 0;
    // Ten slots are stored for each size, while InitData fills at most the first three heights,
    // four widths and three radii-like dR entries and zeroes the rest.
    double dHeight[10] = {}, dWidth[10] = {}, dR[10] = {};
    TAOASCstr_Rec GetbkStr() const;
    void SetbkStr(const TAOASCstr_Rec& S);
};
// 1 + 4 + 2 + 8 + 240; the two flags lie side by side after the type.
static_assert(sizeof(TAOASC_Rec) == 255);

struct TAORohaiWidth_Rec {
    Bool8 IsRohai = false;
    double dWidth = 0, dWidth1 = 0, dWidth2 = 0, dSlope = 0, dHeight = 0;
};
static_assert(sizeof(TAORohaiWidth_Rec) == 41);

struct TAOERSlpData_Rec {
    // nMode 2 means that hWidth and hSlp describe the tier, which is what InitData sets for mkFlat
    // and what SetMgData tests.
    std::int32_t TypeOfEarth = 0, InterMode = 0, nMode = 0;
    double nHeight = 0, nSlp = 0;
    Bool8 kUmu = false;
    std::int32_t kType = 0;
    // kSlp is a percentage. By kType either kHeight follows from width and slope (0) or kSlp from
    // width and height (1).
    double kWidth = 0, kSlp = 0, kHeight = 0;
    Bool8 kInterUmu = false;
    double hWidth = 0, hSlp = 0;
};
// 12 + 16 + 1 + 4 + 24 + 1 + 16.
static_assert(sizeof(TAOERSlpData_Rec) == 74);

struct TAOERSlpList_Rec {
    // RepeatIndex is the index of a tier, compared only while AutoSlpMode is 0; Exchange moves it
    // along with its tier.
    std::int32_t RepeatIndex = 0, AutoSlpMode = 0;
};
static_assert(sizeof(TAOERSlpList_Rec) == 8);

struct TAOEndOfEarth_Rec {
    std::int32_t TypeOfEarth = 0;
    Bool8 IsEndOfEarth = false;
    // Signs are allowed here; the accessors of TAOEndOfEarth strip them from height, slope and
    // berm width.
    double dHeight = 0, dSlope = 0;
    std::int32_t kType = 0;
    double kWidth = 0, kSlope = 0, kHeight = 0;
    void Clear() { *this = TAOEndOfEarth_Rec{}; }
};
// 4 + 1 + 16 + 4 + 24.
static_assert(sizeof(TAOEndOfEarth_Rec) == 49);
#pragma pack(pop)

class TAOASC {
public:
    // Gives direct access to the stored fields. The record is packed, so callers read and write
    // members by value and must not bind references to them.
    TAOASC_Rec* Data() noexcept { return &FData; }
    const TAOASC_Rec* Data() const noexcept { return &FData; }
    TAOASCstr_Rec* bkStr() noexcept { return &FbkStr; }
    const TAOASCstr_Rec* bkStr() const noexcept { return &FbkStr; }
    bool IsASC() const noexcept { return FData.IsASC; }
    // Type 2 has two backs, every other type one, even a type outside 0 to 3.
    int BackCount() const noexcept { return FData.ASCType == 2 ? 2 : 1; }
    const TMakePolyline& ASCLine() const noexcept { return FASCLine; }
    const TPointX& ASCPnt1() const noexcept { return FASCPnt1; }
    const TPointX& ASCPnt2() const noexcept { return FASCPnt2; }

    void Clear();
    // A negative type takes the stored one; a type outside 0..3 leaves the
    // dimensions as they are.
    void InitData(std::int32_t nASCType);
    void Assign(const TAOASC& S);
    bool SameData(const TAOASC& S) const;
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

    void CalcASCLine(double dSlp);
    void CalcOffset(const TPointX& dFkEdge, int lr);
    TPointX GetBackPnt(int idx) const;

private:
    TAOASC_Rec FData;
    TAOASCstr_Rec FbkStr;
    // Not reset by Clear and not copied by Assign, so after either of them the line and its two
    // points still belong to the earlier data.
    TMakePolyline FASCLine;
    TPointX FASCPnt1, FASCPnt2;
};

class TAORohaiWdith {
public:
    TAORohaiWidth_Rec* Data() noexcept { return &FData; }
    const TAORohaiWidth_Rec* Data() const noexcept { return &FData; }
    void Clear() { FData = TAORohaiWidth_Rec{}; }
    void InitData();
    void Assign(const TAORohaiWdith& S) { FData = S.FData; }
    bool SameData(const TAORohaiWdith&) const { return true; }
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

private:
    TAORohaiWidth_Rec FData;
    TMakePolyline FRohaiLine;
    TPointX FRohaiPnt1, FRohaiPnt2;
};

class TAOHogoWidth {
public:
    TAOHogoWidth_Rec* Data() noexcept { return &FData; }
    const TAOHogoWidth_Rec* Data() const noexcept { return &FData; }
    // Compared without regard to ASCII case. Clear leaves it, InitData empties it.
    std::string Name;
    TAOASC& ASC() noexcept { return FASC; }
    const TAOASC& ASC() const noexcept { return FASC; }
    TAORohaiWdith& Rohai() noexcept { return FRohai; }
    const TAORohaiWdith& Rohai() const noexcept { return FRohai; }
    bool IsHogo() const noexcept { return FData.IsHogo; }
    bool IsAsc() const noexcept { return FASC.IsASC(); }
    bool IsRohai() const noexcept { return false; }
    const TMakePolyline& HogoLine() const noexcept { return FHogoLine; }
    const TPointX& HogoPnt1() const noexcept { return FHogoPnt1; }
    const TPointX& HogoPnt2() const noexcept { return FHogoPnt2; }

    void Clear();
    void InitData(std::int32_t nMkh);
    void Force2Dto3DMst();
    void Assign(const TAOHogoWidth& S);
    bool SameData(const TAOHogoWidth& S) const;
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

    TPointX CalcHogoEdge(int lr, const TPointX& dFkEdge, double dSlp);
    bool GetHogoSub(TPointX& dPnt1, TPointX& dPnt2) const;
    bool GetHogoAsc(TMakePolyline& APoly, bool ADelMtUp) const;

private:
    TAOHogoWidth_Rec FData;
    TAOASC FASC;
    TAORohaiWdith FRohai;
    // Result data like the curb's line: Clear, Assign and the loader change only the record, name
    // and parts, not this line or its points.
    TMakePolyline FHogoLine;
    TPointX FHogoPnt1, FHogoPnt2;
};

class TAOERSlpData {
public:
    // Writing berm fields through the pointer does not update the dependent one; SetkType(-1)
    // afterwards derives it by the current type.
    TAOERSlpData_Rec* Data() noexcept { return &FData; }
    const TAOERSlpData_Rec* Data() const noexcept { return &FData; }
    void Clear() { FData = TAOERSlpData_Rec{}; }
    void InitData(std::int32_t nMkh);
    void InitKmEdge(std::int32_t nMkh);
    // Changes the type alone; unlike SetkType it does not recalculate the berm.
    void Force2Dto3DMst() { FData.kType = 0; }
    void SetkType(std::int32_t kNewType);
    // Takes the new values only where they differ by more than 5e-4; which pair of fields receives
    // the hk values depends on nMode.
    void SetMgData(double nwSlope, double nwHeight, double hkWidth, double hkSlope);
    std::string Name() const;
    void Assign(const TAOERSlpData& S) { FData = S.FData; }
    bool SameData(const TAOERSlpData& S) const;
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

    void CalcNr(int lr, double& nw, double& nh) const;
    void CalcStep(int lr, double& kw, double& kh) const;
    TPointX CalcNrStep(int lr, const TPointX& dPnt, TMakePolyline& lpPoly) const;

private:
    TAOERSlpData_Rec FData;
};

class TAOERSlpList {
public:
    TAOERSlpList_Rec* Data() noexcept { return &FData; }
    const TAOERSlpList_Rec* Data() const noexcept { return &FData; }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // A const list still hands out tiers that can be changed, because constness stops at the
    // pointers it holds. A bad index raises EListError.
    TAOERSlpData& GetItems(int idx) const;
    TAOERSlpData& operator[](int idx) const { return GetItems(idx); }
    // On an empty list this asks for index -1 and so raises EListError.
    TAOERSlpData& Last() const { return GetItems(Count() - 1); }
    int Add();
    void Insert(int nIdx);
    void Delete(int nIdx);
    void Exchange(int idx1, int idx2);
    // Removes the tiers only; the repeat index and the mode in FData stay until InitData, Assign
    // or a load replaces them.
    void Clear() { FList.clear(); }
    void InitData(std::int32_t nMkh);
    void InitKmEdge(std::int32_t nMkh);
    void Force2Dto3DMst(std::int32_t mkh);
    void Assign(const TAOERSlpList& S);
    bool SameData(const TAOERSlpList& S) const;
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void CalcOdnLine(int lr, TMakePolyline& APoly) const;

private:
    TAOERSlpList_Rec FData;
    // Each tier is a separate heap object, so a reference to one stays valid while others are
    // added, inserted or exchanged. It ends when that tier is deleted or the list is cleared.
    std::vector<std::unique_ptr<TAOERSlpData>> FList;
};

class TAOEndOfEarth {
public:
    TAOEndOfEarth_Rec* Data() noexcept { return &FData; }
    const TAOEndOfEarth_Rec* Data() const noexcept { return &FData; }
    // Magnitude of the stored value; the sign can be read only through Data().
    double dHeight() const;
    double dSlope() const;
    double kWidth() const;
    bool IsEndOfEarth() const noexcept { return FData.IsEndOfEarth; }
    // True when the end is switched on and its height is above 1e-8 in magnitude. IsEndOfStep does
    // the same with the berm width, and both can hold at once.
    bool IsEndOfWall() const;
    bool IsEndOfStep() const;
    void Clear() { FData.Clear(); }
    void InitData(std::int32_t nMkh);
    void InitKmEdge(std::int32_t nMkh);
    // The type passed in makes no difference. Clearing the flag alone turns off wall and step
    // together, as both tests need it; the sizes remain stored.
    void Force2Dto3DMst(std::int32_t) { FData.IsEndOfEarth = false; }
    void SetkType(std::int32_t kNewType);
    void Assign(const TAOEndOfEarth& S) { FData = S.FData; }
    bool SameData(const TAOEndOfEarth& S) const;
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

    void MakeEndSlp(int lr, TAOERSlpData& EndSlp, double& dWX, double& dWY, double& dKShift) const;
    TPointX CalcNrStep(int lr, const TPointX& dPnt, TMakePolyline& lpPoly) const;

private:
    TAOEndOfEarth_Rec FData;
};

class TAOEarth {
public:
    TAOEarth();
    TAOEarth(const TAOEarth& S);
    TAOEarth& operator=(const TAOEarth& S);

    // Setting TypeOfEarth through this pointer leaves the copies in the tiers and the end at the
    // old type; InitData sets them together but also resets the sizes.
    TAOEarth_Rec* Data() noexcept { return &FData; }
    const TAOEarth_Rec* Data() const noexcept { return &FData; }
    TAOHogoWidth& Hogo() noexcept { return FHogo; }
    const TAOHogoWidth& Hogo() const noexcept { return FHogo; }
    TAOERSlpList& ERSlpList() noexcept { return FERSlpList; }
    const TAOERSlpList& ERSlpList() const noexcept { return FERSlpList; }
    TAOEndOfEarth& EndOfEarth() noexcept { return FEndOfEarth; }
    const TAOEndOfEarth& EndOfEarth() const noexcept { return FEndOfEarth; }
    TAOWallEarth_Rec* WallEarth() noexcept { return &FWallEarth; }
    const TAOWallEarth_Rec* WallEarth() const noexcept { return &FWallEarth; }
    bool IsHogo() const noexcept { return FHogo.Data()->IsHogo; }
    // Switches the strip without touching its sizes, so turning it off and on again brings the
    // same strip back.
    void SetIsHogo(bool v) noexcept { FHogo.Data()->IsHogo = v; }
    bool IsASC() const noexcept { return FHogo.ASC().Data()->IsASC; }
    void SetIsASC(bool v) noexcept { FHogo.ASC().Data()->IsASC = v; }
    bool IsEndOfEarth() const noexcept { return FEndOfEarth.Data()->IsEndOfEarth; }
    void SetIsEndOfEarth(bool v) noexcept { FEndOfEarth.Data()->IsEndOfEarth = v; }
    bool IsRohai() const noexcept { return false; }
    void SetIsRohai(bool v) noexcept { FHogo.Rohai().Data()->IsRohai = v; }
    std::string Name() const;
    const TPointX& FkEdge() const noexcept { return FFkEdge; }
    double FkSlp() const noexcept { return FFkSlp; }
    double FkDir() const noexcept { return FFkDir; }
    const TPointX& NrEdge() const noexcept { return FNrEdge; }

    void Clear();
    void InitData(std::int32_t nMkh);
    void InitKmEdge();
    void Force2Dto3DMst();
    // What the stream form holds, as a save and load would copy it (the
    // calculated lines are not copied).
    void Assign(const TAOEarth& S);
    // Parts that are switched off in both definitions count as equal whatever sizes they store, so
    // equal definitions may still differ in their bytes.
    bool SameData(const TAOEarth& S) const;
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

    // Section lines.
    TPointX CalcNrEdge(const TPointX& dFkEdge, double dSlp, double dDir, int nLr);
    void MakeStdSlpStep(int nIdx, TAOERSlpData& lpERSlp, TAOERSlpData& lpERStep) const;
    bool ChkHogoLine(const TMakePolyline& lpPoly) const;
    void MakeNrKdnLine(int ALR, TMakePolyline& ALine);
    void MakeLine(double ASlp, int Alr, int ANrKdn, bool AEnd, TNrKdnType ANrKdnType, TMakePolyline& ALine);
    void FindERSlpIdx(int ANrKdn, int& idx, bool& bEndEarth) const;
    void MakeAscLine(double ASlp, int Alr, TMakePolyline& ALine);
    void EarthUnUsedDump(TNrKdnType nrKdnType, int NrKdnNum, bool& bEndEarth);

    // Transitions.
    void SetDataDaikei(TAOEarth& AEarth1, TAOEarth& AEarth2, double ASta1, double ASta2, double ASta);
    void SetDataDaikeiEx(TAOEarth& AEarth1, TAOEarth& AEarth2, double ASta1, double ASta2, double ASta,
                         bool& bSeparate);

private:
    TAOEarth_Rec FData;
    TAOHogoWidth FHogo;
    TAOERSlpList FERSlpList;
    TAOEndOfEarth FEndOfEarth;
    // A plain record without a version number or block of its own, written last in the stream,
    // which lets the loader recognise a stream that ends before it.
    TAOWallEarth_Rec FWallEarth;
    // From here on the members are working values outside the stream form: Clear, Assign and
    // loading leave them alone, and a copy-constructed definition starts with their defaults.
    TPointX FFkEdge;
    double FFkSlp = 0, FFkDir = 0;
    TPointX FNrEdge;
};

// The crossing of A with B nearest to (or, with AFar, farthest from) B's
// first point, by the rules of the section lines.
bool GetCrossPnt(const TMakePolyline* A, const TMakePolyline* B, TPointX& APnt, bool AFar);
bool GetCrossPntNear(const TMakePolyline* A, const TMakePolyline* B, TPointX& APnt);
// A section point (X distance, Y height) at a right angle to the direction
// from the centre point; Z its height plus the base height.
TPointX SectionPntToXyz(double cx, double cy, double BaseZ, double Dir, const TPointX& P);

} // namespace kel
