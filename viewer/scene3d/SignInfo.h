#pragma once
// The road signs of a route: per cross-section block and area of the
// route's width composition, the signs placed along the cross-sections with
// their station, sign-post type, width-line references, angle and up to ten
// boards with heights, sizes and texture files.
#include "platform/sys/AnsiString.h"
#include "viewer/scene3d/OwnedChildList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TRDMST;
struct TRDSign;

inline constexpr std::int32_t kSignBoardMax = 10;

// One sign. In memory an ordinary record; on the stream its fields in order
// with the twenty file names as strings (661 bytes plus the names).
struct TSignInfoRec {
    bool chk = false;        // in use
    double Sta = 0;          // station, the sort key
    std::int32_t Shicyu = 0; // sign-post type in the road master's sign list
    std::int32_t fkIdx[2] = {};
    double Dist[2] = {};
    double Angle = 0;
    std::int32_t men = 0; // board side switch
    std::int32_t nn = 0;  // boards in use, 0..10
    double HOffset[kSignBoardMax] = {};
    double Width[kSignBoardMax][2] = {}; // [0] main board, [1] auxiliary board
    double Height[kSignBoardMax][2] = {};
    AnsiString TexFileName[kSignBoardMax][2];
    std::uint8_t Reserved[128] = {};
};
using PSignInfoRec = TSignInfoRec*;

// Bytes of a record on the stream, without the bytes of its file names.
inline constexpr std::int64_t kSignRecordFixedBytes = 661;

// A new record from the first sign-post type S of the road master.
TSignInfoRec NewSignRecord(const TRDSign& S);

// Where new records take their defaults: fills the road master (by default
// from the user's master file; a missing file leaves the built-in lists).
// Each operation that makes records loads it once. Returns the previous one.
using TSignMasterLoader = std::function<void(TRDMST&)>;
TSignMasterLoader SetSignMasterLoader(TSignMasterLoader loader);

// The signs of one area.
class TSignInfo {
public:
    TSignInfo() = default;
    TSignInfo(const TSignInfo&) = delete;
    TSignInfo& operator=(const TSignInfo&) = delete;

    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FList.size()); }
    // Equal: nothing; smaller: records freed from Value on; larger: new
    // records with the master's defaults appended.
    void SetCount(std::int32_t Value);
    // A new record with the master's defaults; its index. EListError when the
    // master has no sign-post type (nothing added).
    std::int32_t Add();
    void Insert(std::int32_t nIndex);
    void Delete(std::int32_t nIndex);
    void Exchange(std::int32_t nIndex1, std::int32_t nIndex2);
    void Clear() { FList.clear(); }
    // Index errors raise EListError.
    PSignInfoRec GetItem(std::int32_t nIndex);
    const TSignInfoRec* GetItem(std::int32_t nIndex) const;
    PSignInfoRec Last() { return GetItem(Count() - 1); }

    // Record by record: every field but Reserved, the per-board entries only
    // below nn, file names ignoring case; doubles exactly.
    bool Equal(const TSignInfo& Obj) const;
    // Stable sort by station; stations within the shared tolerance keep their order.
    void SORT_DATA();
    void AssignTo(TSignInfo& Dest) const;

    void SaveToStream(TStream& Stream) const;
    // Read into a fresh list taken over only when all of it was read; a count
    // beyond the bytes left or a board count outside 0..10 is a read error.
    void LoadFromStream(TStream& Stream);
    void SaveToFile(const std::string& FileName) const;
    void LoadFromFile(const std::string& FileName);

    void Swap(TSignInfo& o) noexcept { FList.swap(o.FList); }

private:
    void CheckIndex(std::int32_t i) const;
    std::vector<std::unique_ptr<TSignInfoRec>> FList;
};

// Children lists one level up: a block holds its areas' sign lists, the
// route's sign data its blocks.
template <class Child> class TSignList : public TOwnedChildList<Child> {
public:
    // Int32 count, then each child.
    void SaveToStream(TStream& Stream) const;
    // Read into a fresh list taken over only when all of it was read.
    void LoadFromStream(TStream& Stream);
};

class TSignBlock : public TSignList<TSignInfo> {};
class TSignData : public TSignList<TSignBlock> {};

} // namespace kel
