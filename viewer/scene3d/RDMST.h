#pragma once
// The road master: the master lists of a road scene under one object and
// their chunked stream {Int32 tag, Int32 size, payload}, the user's master
// file "TeskROAD.MST" in the master folder, and the comparison and merging
// of two masters.
#include "viewer/scene3d/RDMasterLists.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kel {

class TStream;

enum : std::int32_t {
    kMstColor = 256,
    kMstWLine = 512,
    kMstGuard = 768,
    kMstBarrier = 1024,
    kMstLayers = 1280,
    kMstSign = 1536,
    kMstRamp = 1792,
};
inline constexpr const char* kRoadMstFileName = "TeskROAD.MST";

class TRDMST {
public:
    TRDMST();
    ~TRDMST();
    TRDMST(const TRDMST&) = delete;
    TRDMST& operator=(const TRDMST&) = delete;

    void Clear();
    // Every list gets its built-in entries.
    void InitData();
    // Chunks in the order 256, 1280, 512, 768, 1024, 1536, 1792.
    void SaveToStream(TStream& Stream) const;
    // Built-in entries first, then each chunk loads its list; unknown tags
    // are skipped. Read into a fresh master, taken over only on success.
    void LoadFromStream(TStream& Stream);
    // Empty name: the default master file. A missing file changes nothing.
    void SaveToFile(const std::string& szFile) const;
    void LoadFromFile(const std::string& szFile);
    static std::string DefaultFileName();
    static bool ExistMstFile();
    void AssignTo(TRDMST& Dest) const;
    // Byte-identical master streams with the default file's master.
    bool Equal_MST() const;

    std::vector<std::string>* GetListNames(std::int32_t nID);
    std::int32_t GetListCount(std::int32_t nID) const;
    // First entry of this master equal to entry nIndex of Dst (signature),
    // -(nIndex + 1) when none; 0 for an index outside Dst.
    std::int32_t Get_SelfIndex(const TRDMST& Dst, std::int32_t nID, std::int32_t nIndex) const;
    std::int32_t add_SrcIndex(TRDMST& Src, std::int32_t nID, std::int32_t nIndex, bool flg);
    void Adjust_MST(TRDMST& Src, bool flg);
    bool UpdateJudge(const TRDMST& Dst) const;
    void UpdateMst(TRDMST& Dst) const;
    static TSystemTime GetRoadMstTime(const std::string& FileName);

    TMstColorList& ColorList() noexcept { return FColorList; }
    TWLineList& WLineList() noexcept { return FWLineList; }
    TMstGuardList& GuardList() noexcept { return FGuardList; }
    TMstBarrierList& BarrierList() noexcept { return FBarrierList; }
    TSxfLayersList& LayerList() noexcept { return FLayerList; }
    TMstSignList& SignList() noexcept { return FSignList; }
    TMstRampList& RampList() noexcept { return FRampList; }
    const TMstColorList& ColorList() const noexcept { return FColorList; }
    const TSxfLayersList& LayerList() const noexcept { return FLayerList; }

    // Signature of entry i of a tagged list (empty for another tag).
    std::vector<std::uint8_t> Signature(std::int32_t nID, std::int32_t i) const;

    // The user's SXF line styles and widths (standard ones after InitData;
    // not stored in the master stream).
    TSXFLineStyles UserLineStyles{};
    TSXFLineWidths UserLineWidths{};

private:
    void Swap(TRDMST& o);
    void CopyMstItem(std::int32_t nID, std::int32_t b, std::int32_t c, const TRDMST& From, TRDMST& To) const;
    const TMstListBase* List(std::int32_t nID) const;
    TMstListBase* List(std::int32_t nID);

    TSxfLayersList FLayerList;
    TMstColorList FColorList;
    TWLineList FWLineList;
    TMstGuardList FGuardList;
    TMstBarrierList FBarrierList;
    TMstSignList FSignList;
    TMstRampList FRampList;
};

bool IsUniqueMstName(const std::vector<std::string>& ListA, const std::vector<std::string>& ListB, int i);

} // namespace kel
