#pragma once
// Blends between pairs of slope lines of a plan. Each end refers to its line
// by index in the plan's line list and by the hash of the line's road-part
// chain, so that a blend finds its lines again after the lines were rebuilt
// or some were removed. Automatic blends are made and removed by the pair
// operations; blends made by the user are left alone by them.
//
// Streams: end {Int32 index, Int32 hash, Boolean range, Double Sta1, Double
// Sta2, Boolean ground (while the stream continues)}; blend {block end 0,
// block end 1, Boolean automatic (while the stream continues)}; list
// {Int32 n, n blocks}.
#include "viewer/slopegen/RoadPart.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TStream;
class TOrv3DNorimenLineList;
class TOrv3DNorimenLineData;

class TOrv3DBlendLineInfo {
public:
    TOrv3DBlendLineInfo() { Clear(); }

    std::int32_t FLineIdx = -1;
    std::int32_t FLineHash = 0;
    bool FbRange = false;
    double FSta1 = 0, FSta2 = 0;
    bool FIncludeGrd = true;

    std::int32_t LineIdx() const noexcept { return FLineIdx; }
    void SetLineIdx(std::int32_t v) noexcept { FLineIdx = v; }
    std::int32_t LineHash() const noexcept { return FLineHash; }
    void SetLineHash(std::int32_t v) noexcept { FLineHash = v; }
    bool bRange() const noexcept { return FbRange; }
    void SetbRange(bool v) noexcept { FbRange = v; }
    double Sta1() const noexcept { return FSta1; }
    void SetSta1(double v) noexcept { FSta1 = v; }
    double Sta2() const noexcept { return FSta2; }
    void SetSta2(double v) noexcept { FSta2 = v; }
    bool bIncludeGrd() const noexcept { return FIncludeGrd; }
    void SetbIncludeGrd(bool v) noexcept { FIncludeGrd = v; }

    void Clear() noexcept;
    void SaveToStream(TStream& AStream) const;
    // Clears first; the ground flag stays true when absent.
    void LoadFromStream(TStream& AStream);
};

class TOrv3DBlendData {
public:
    TOrv3DBlendData() { Clear(); }

    std::array<TOrv3DBlendLineInfo, 2> FLineInfo;
    bool FIsAuto = false;

    bool IsAuto() const noexcept { return FIsAuto; }
    void SetIsAuto(bool v) noexcept { FIsAuto = v; }
    // Of line info 0: a range with two different stations.
    bool IsRange() const noexcept;
    double Sta1() const noexcept;
    double Sta2() const noexcept;
    bool IsIncludeGrd() const noexcept { return FLineInfo[0].FIncludeGrd; }

    void Clear() noexcept;
    void SaveToStream(TStream& AStream) const;
    // Reads both ends first; the blend is left as it was when that raises.
    void LoadFromStream(TStream& AStream);
    void AssignTo(TOrv3DBlendData& Dest) const;
    TOrv3DBlendLineInfo& GetLineInfo(int ms) noexcept { return FLineInfo[ms != 0 ? 1 : 0]; }
    const TOrv3DBlendLineInfo& GetLineInfo(int ms) const noexcept { return FLineInfo[ms != 0 ? 1 : 0]; }
    // The line of end AMs; nullptr for an index outside the list.
    TOrv3DNorimenLineData* GetLine(const TOrv3DNorimenLineList& ALineList, int AMs) const;
    void UpdateLineHash(const TOrv3DNorimenLineList& ALineList);
    // The same stream bytes.
    bool SameData(const TOrv3DBlendData& ASrc) const;
};

// The key of a pair of line indexes: lookup3 of b seeded with lookup3 of a.
std::uint32_t BlendPairKey(std::int32_t a, std::int32_t b) noexcept;

class TOrv3DBlendList {
public:
    TOrv3DBlendList() = default;
    TOrv3DBlendList(const TOrv3DBlendList&) = delete;
    TOrv3DBlendList& operator=(const TOrv3DBlendList&) = delete;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // EListError outside the list.
    TOrv3DBlendData& Items(int i) const;
    void Delete(int i);
    void Clear() { FList.clear(); }

    void Assign(const TOrv3DBlendList& ASource);
    void SaveToStream(TStream& AStream) const;
    // Reads into fresh blends, taken over when the whole list was read.
    void LoadFromStream(TStream& AStream);
    int AddData(bool bAuto);
    // The first blend of the two lines in either order; -1 when none.
    int IndexOfLine(std::int32_t ALine1, std::int32_t ALine2) const;
    int AddAutoData(std::int32_t ALine1, std::int32_t ALine2);
    void DelAutoData(std::int32_t ALine1, std::int32_t ALine2);
    void ResetBlendList(const TOrv3DBlendList& ABlendList) { Assign(ABlendList); }
    void UpdateLineHash(const TOrv3DNorimenLineList& ALineList);

    // Each end with a line index refers afterwards to the line of ATo with
    // the stored hash whose stations overlap most those of the line it
    // referred to in AFrom (-1 when ATo has no line of that hash).
    void MoveToLines(const TOrv3DNorimenLineList& AFrom, const TOrv3DNorimenLineList& ATo);

private:
    std::vector<std::unique_ptr<TOrv3DBlendData>> FList;
};

// Removes from ALines every line whose chain includes route aid, after
// refreshing the blends' hashes; each blend end with a stored hash then
// refers to the remaining line of that hash whose stations overlap most
// those of the line it referred to. True when a line was removed.
bool DeleteLinesOfRoute(TOrv3DNorimenLineList& ALines, TOrv3DBlendList& ABlends, std::int32_t aid);

} // namespace kel
