#pragma once
// The width composition of a route: for every cross-section block and every
// area of it, the width lines across the road (the alignment's centre line,
// the left width items from the outside in, the width or track centre, the
// right width items from the inside out), the line painted on each and the
// width lines that a run along the route follows in either direction.
#include "viewer/scene3d/OwnedChildList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
struct TTeskOFK_BLOCK;

#pragma pack(push, 1)
struct TFukuInfoRec {
    // -1 centre line, 0 width (or track) centre, 1..FLnn left, FLnn+1.. right.
    std::int32_t fkIdx;
    // -4 solid white, -3 dashed white, -2 solid yellow, -1 dashed yellow,
    // 0 none, n >= 1 lane-line type n - 1 of the road master.
    std::int32_t LStyle;
    // 0 inner side, 1 centred, 2 outer side of the width line.
    std::int32_t LPos;
    std::int32_t MstAttr; // kind code of the width item; -1 for the centres
    std::int32_t MstLR;   // 0 left, 1 right, -1 for the centres
    std::int32_t MstIdx;  // item index within its side; -1 for the centres
    double MstDD;         // item width in metres
    std::uint8_t Reserved[120];
};
struct TFKHEAD {
    std::uint32_t MagicNumber;
    std::uint16_t Lo;
    std::uint16_t Hi;
};
#pragma pack(pop)
static_assert(sizeof(TFukuInfoRec) == 152);
static_assert(sizeof(TFKHEAD) == 8);
using PFukuInfoRec = TFukuInfoRec*;

// "FKL" and 0x1A.
inline constexpr std::uint32_t kFukuBlockMagic = 0x1A4C4B46;
inline constexpr std::uint16_t kFukuBlockVerLo = 0;
inline constexpr std::uint16_t kFukuBlockVerHi = 1;
inline constexpr std::int32_t kFukuLaneKind = 16;

// Names of the width lines.
inline constexpr const char* sFukuCenterLine = "中心線";
inline constexpr const char* sFukuWidthCenter = "幅員中心";
inline constexpr const char* sFukuTrackCenter = "軌道中心";
inline constexpr const char* sFukuLeftPrefix = "左:";
inline constexpr const char* sFukuRightPrefix = "右:";
inline constexpr const char* sFukuReadError = "ReadError:TFukuBlock";
inline constexpr const char* sFukuUnknownVersion = "ReadError:TFukuBlock:Unknown Version";

// Names made distinct: a name that occurs more than once becomes
// "name (k)", k its occurrence counted from 1; unique names stay.
void NumberDuplicateNames(std::vector<std::string>& Names);

// One area of a cross-section block: a named list of width-line records.
class TFukuInfo {
public:
    TFukuInfo() = default;
    TFukuInfo(const TFukuInfo&) = delete;
    TFukuInfo& operator=(const TFukuInfo&) = delete;

    // An all-zero record named S; its index.
    std::int32_t Add(const std::string& S);
    void Insert(const std::string& S, std::int32_t nIndex);
    void Delete(std::int32_t nIndex);
    void Exchange(std::int32_t nIndex1, std::int32_t nIndex2);
    void Clear();
    // Index errors raise EListError.
    PFukuInfoRec GetItem(std::int32_t nIndex);
    const TFukuInfoRec* GetItem(std::int32_t nIndex) const;
    PFukuInfoRec Last() { return GetItem(Count() - 1); }
    const std::vector<std::string>& Names() const noexcept { return FNames; }
    void SetName(std::int32_t nIndex, const std::string& S);
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FNames.size()); }
    // Deletes from the end or appends zero records with empty names.
    void SetCount(std::int32_t Value);

    const TFKHEAD& Head() const noexcept { return FHEAD; }
    std::int32_t Lnn() const noexcept { return FLnn; }
    std::int32_t Rnn() const noexcept { return FRnn; }
    void SetLnn(std::int32_t v) noexcept { FLnn = v; }
    void SetRnn(std::int32_t v) noexcept { FRnn = v; }
    std::int32_t RunIdx() const noexcept { return FRunIdx; }
    std::int32_t RunIdxRev() const noexcept { return FRunIdxrev; }
    void SetRunIdx(std::int32_t v) noexcept { FRunIdx = v; }
    void SetRunIdxRev(std::int32_t v) noexcept { FRunIdxrev = v; }
    // fkIdx of the record at the run index (EListError outside the list).
    std::int32_t RunFkIdx() const { return GetItem(FRunIdx)->fkIdx; }
    std::int32_t RunFkIdxRev() const { return GetItem(FRunIdxrev)->fkIdx; }
    // List index of the first record with that fkIdx, -1 when none.
    std::int32_t IndexOfFkIdx(std::int32_t AFkIdx) const;

    void InitLStyle();
    void GetInitRunIdx(bool ARoadMode, std::int32_t& ARunIdx, std::int32_t& ARunIdxRev) const;
    void InitRunIdx(bool ARoadMode);

    bool Equal(const TFukuInfo& Obj) const;
    // As Equal, without the run indices and the line styles and placements.
    bool Equal_Struct(const TFukuInfo& Obj) const;
    // Names, records, counts and run indices (not the header).
    void AssignTo(TFukuInfo& Dest) const;

    void SaveToStream(TStream& Stream) const;
    // The layout SaveToStream writes.
    void LoadFromStream(TStream& Stream);
    // The layout of a block stream with header Head: without the reverse run
    // index when Head.Hi is 0 (it then equals the forward one).
    void LoadFromStream(TStream& Stream, const TFKHEAD& Head);
    // Atomic save; a file that cannot be read raises, leaving the area as it was.
    void SaveToFile(const std::string& FileName) const;
    void LoadFromFile(const std::string& FileName);

    void Swap(TFukuInfo& o) noexcept;

private:
    bool SameWith(const TFukuInfo& Obj, bool full) const;
    void CheckIndex(std::int32_t i) const;

    TFKHEAD FHEAD{};
    std::vector<std::string> FNames;
    std::vector<std::unique_ptr<TFukuInfoRec>> FRecs;
    std::int32_t FLnn = 0;
    std::int32_t FRnn = 0;
    std::int32_t FRunIdx = 0;
    std::int32_t FRunIdxrev = 0;
};

// The block and route levels: owning lists of areas and of blocks.
template <class Child> class TFukuOwnerList : public TOwnedChildList<Child> {
public:
    // As Equal, member by member.
    bool Equal_Struct(const TFukuOwnerList& Obj) const {
        return this->Same(Obj, [](const Child& a, const Child& b) { return a.Equal_Struct(b); });
    }
};

// One cross-section block: its areas.
class TFukuBlock : public TFukuOwnerList<TFukuInfo> {
public:
    // One area per area of the cross-section block, from its width master
    // blocks; the line styles get their defaults, the run indices are left
    // to InitRunIdx. Areas without a master block get only the two centres.
    void MakeFkList(const TTeskOFK_BLOCK* Ofk, bool RoadMode);
    void InitLStyle();
    void InitRunIdx(bool ARoadMode);
    void SaveToStream(TStream& Stream) const;
    // Header (magic, version), area count and areas, read into a fresh
    // block taken over only when all of it was read.
    void LoadFromStream(TStream& Stream);
};

// The width composition of one route: its blocks.
class TFukuData : public TFukuOwnerList<TFukuBlock> {
public:
    void SaveToStream(TStream& Stream) const;
    // Read into a fresh composition taken over only when all of it was read.
    void LoadFromStream(TStream& Stream);
};

} // namespace kel
