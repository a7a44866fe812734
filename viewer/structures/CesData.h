#pragma once
// All civil structures of one route (tunnels, bridges and viaducts, box
// culverts), a structure record and the values for the automatic setting
// of tunnels and bridges, with their ".AST" file beside the route's data.
//
// The file: the header text, Int32 version 101, the 256-byte record, the
// tunnel list block, the bridge list block, the 569-byte automatic-setting
// record when the record says so, and a block holding the box list when
// bytes remain. Versions up to 100 hold the tunnel and bridge lists without
// blocks and without identities. A damaged list ends with the items read in
// full; any other fault refuses the file and keeps the data held before.
#include "viewer/structures/CstBox.h"
#include "viewer/structures/CstBridge.h"
#include "viewer/structures/CstTunnel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TCEStructure_Rec {
    std::uint8_t IsSeveAutoData;
    std::uint8_t Reserved[255];
};
static_assert(sizeof(TCEStructure_Rec) == 256);

struct TCESAutoData_Rec {
    double dTnlHeight;
    double dTnlLen;
    double dTnlPit;
    double dBrdHeight1;
    double dBrdHeight2;
    double dBrdLen;
    double dBrdPit;
    std::uint8_t Reserved[513];
};
static_assert(sizeof(TCESAutoData_Rec) == 569);
#pragma pack(pop)

// The header text of the file (UTF-8; 43 bytes in the system code page).
extern const char* const kCesFileHeader;
inline constexpr std::int32_t kCesFileVersion = 101;

class TCESData {
public:
    TCESData();
    TCESData(const TCESData&) = delete;
    TCESData& operator=(const TCESData&) = delete;

    void Clear();
    // Lists item by item (identities as each kind copies them), record and
    // automatic-setting values.
    void Assign(const TCESData& Source);
    void Swap(TCESData& Other) noexcept;

    TCETnlList& TnlList() const noexcept { return *FTnlList; }
    TCEBrdList& BrdList() const noexcept { return *FBrdList; }
    TCEBoxList& BoxList() const noexcept { return *FBoxList; }
    const TCEStructure_Rec& Data() const noexcept { return FDATA; }
    const TCESAutoData_Rec& AutoData() const noexcept { return FAutoData; }

    static std::string ChangeExt(const std::string& FileName);
    // Missing file: false, data untouched. A refused or unreadable file:
    // false, data untouched.
    bool LoadFromFile(const std::string& FileName);
    // Written beside the target and renamed over it; false when it fails.
    bool SaveToFile(const std::string& FileName);
    // Version above 101 or an error outside the lists: false, data untouched.
    bool LoadFromStream(TStream& S);
    bool SaveToStream(TStream& S);
    // The bytes SaveToStream writes.
    std::vector<std::uint8_t> SavedBytes() const;
    // Against another: the stored bytes differ. Without one: any item held.
    bool IsModified(const TCESData* ACstData) const;

    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    // ATypes: 0 tunnels, 1 bridges, 2 boxes; empty asks all three.
    bool IsHitSta(double ASta, const std::vector<int>& ATypes) const;
    void InitTnlList(const TTnlRoadSection& ARoad, bool AFlg);
    void InitBrdList(bool AFlg, int ANorimenFlg = 0);
    void ResetData();
    void InitAutoData();

    int TnlCount() const { return FTnlList->Count(); }
    int BoxCount() const { return FBoxList->Count(); }
    int BridgeCount() const;
    int ViaductCount() const;
    TCEBrdData* GetBridge(int nIndex) const;
    TCEBrdData* GetViaduct(int nIndex) const;
    int CstCount() const { return 3; }
    TCustomCEList* GetCstList(int idx) const;
    void CalcCstArea(TCSTRouteData* ARoute);
    void CalcStructModel(TCSTRouteData* ARoute);
    bool IsCalcCstLrSta() const noexcept { return FIsCalcCstLrSta; }
    // After structures were edited (CalcCstArea of this data and of
    // APreCESData, the data before the edit): the named no-slope intervals
    // of the route's slope file AFileName follow the bridges, tunnels and
    // culverts, slope heads inside them are reset, and the file is saved.
    // ACalcStaList gets the slope stations to recompute. False when the
    // file cannot be read, has no slope heads or cannot be written.
    bool SaveNoriData(const std::string& AFileName, const TCESData* APreCESData,
                      std::vector<double>& ACalcStaList) const;
    // The edge and end stations of every structure; DelStaList those of
    // APreCESData that no structure here has any more.
    void GetStaList(std::vector<double>& NewStaList, std::vector<double>& DelStaList,
                    const TCESData* APreCESData) const;

    // Automatic-setting values: read and stored as absolute values.
    double dTnlHeight() const;
    void SetdTnlHeight(double v);
    double dTnlLen() const;
    void SetdTnlLen(double v);
    double dTnlPit() const;
    void SetdTnlPit(double v);
    double dBrdHeight1() const;
    void SetdBrdHeight1(double v);
    double dBrdHeight2() const;
    void SetdBrdHeight2(double v);
    double dBrdLen() const;
    void SetdBrdLen(double v);
    double dBrdPit() const;
    void SetdBrdPit(double v);

private:
    bool ReadFrom(TStream& S);
    void WriteTo(TStream& S) const;

    TCEStructure_Rec FDATA{};
    std::unique_ptr<TCETnlList> FTnlList;
    std::unique_ptr<TCEBrdList> FBrdList;
    std::unique_ptr<TCEBoxList> FBoxList;
    TCESAutoData_Rec FAutoData{};
    bool FIsCalcCstLrSta = false;
};

} // namespace kel
