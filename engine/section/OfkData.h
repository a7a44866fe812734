#pragma once
// TOfkData: the width data of one road route (blocks of areas along the
// stations), its .AWR file and every edit the design programs make on it.
// The record tree is the one the alignment library reads in place; in shared
// mode the object works on a caller's record instead of its own.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/records/TeskOfk.h"
#include "engine/section/OfkMst.h"
#include "engine/section/WRExtData.h"

namespace kel {

class TStream;
class TMemoryStream;

// The name given to blocks without one.
extern const char* const kOfkNoName; // "(名称未設定)"

// One copied component line.
struct TTeskOFK_WORK_BLOCK {
    std::int32_t AWRTP = 0;
    char Name[20] = {};
    double dd = 0;
    double mh = 0;
    std::vector<std::int32_t> FK_Flg;
    std::vector<double> FK_Data;
    std::vector<std::int32_t> SLP_Flg;
    std::vector<double> SLP_Data;
};

// The flat cross-section table of the height calculation.
struct TQmb_OUDAN {
    static constexpr int kRows = 300;
    static constexpr int kComponents = 40;
    static constexpr int kGradientRows = 600;
    std::uint16_t oudannn = 0;
    std::array<std::int16_t, 601> Fno{};
    std::array<std::string, 600> Foudan;
    std::array<double, 600> FSta{};
    std::array<std::array<std::uint8_t, 2>, kRows> Fnn{};
    template <class T> using PerComponent = std::array<std::array<std::array<T, kComponents>, 2>, kRows>;
    PerComponent<std::string> FName;
    PerComponent<double> FHanare{};
    PerComponent<std::int32_t> FCode{};
    PerComponent<std::int32_t> FShow{};
    PerComponent<std::string> Fkoubai;
    PerComponent<std::string> fHata;
    std::array<double, kRows> FCL{};
    std::array<std::array<std::string, 4>, kRows> FPH;
    std::uint16_t koubainn = 0;
    std::array<std::uint8_t, 2> Knn{};
    std::array<std::array<std::string, 5>, 2> KName;
    std::array<double, kGradientRows> KSta{};
    std::array<std::array<std::array<double, 6>, 2>, kGradientRows> Kkoubai{};
};

class TOfkData {
public:
    TOfkData();
    virtual ~TOfkData();
    TOfkData(const TOfkData&) = delete;
    TOfkData& operator=(const TOfkData&) = delete;

    // Items of this identifier are transformed with the stations (the
    // transition item registers itself); the factory makes a scratch item.
    using TItemFactory = std::function<std::unique_ptr<TWRExtData>()>;
    static void RegisterStationItem(std::uint32_t DataID, TItemFactory factory);

    // --- mode, blocks and names ---
    void SetShareData(TTeskOFK* AData);
    bool Shared() const { return FShared; }
    TTeskOFK* Memory() const { return FData; }
    TTeskOFK_BLOCK* Block() const { return FData->BLOCK; }
    int BlockCount() const { return FData->bnn > 0 ? FData->bnn : 0; }
    int Count() const { return BlockCount(); }
    void SetBlockCount(int Value);
    TTeskOFK_BLOCK* GetBlocks(int BlkNo) const { return FData->BLOCK + BlkNo; }
    // Aliases of the viewer.
    TTeskOFK_BLOCK* GetBlock(int BlkNo) const { return GetBlocks(BlkNo); }
    int GetBlockCount() const { return BlockCount(); }
    std::string GetNames(int BlkNo) const;
    void SetNames(int BlkNo, const std::string& Name);
    std::string GetAreaNames(int BlkNo, int AreaNo) const;
    void SetAreaNames(int BlkNo, int AreaNo, const std::string& Name);
    void GetBlockNameStrings(std::vector<std::string>& List) const;
    void GetBlockList(std::vector<std::string>& List) const { GetBlockNameStrings(List); }
    void GetAreaNameStrings(int BlkNo, std::vector<std::string>& List) const;
    TWRExtDataList& ExtList() { return FExtList; }
    const TWRExtDataList& ExtList() const { return FExtList; }

    // --- files and streams ---
    static bool Exists(const std::string& FileName);
    bool LoadFromFile(const std::string& FileName, bool CheckData = false);
    // A short or damaged stream leaves no blocks (the error is not passed on).
    void LoadFromStream(TStream& S);
    // Write errors are passed on.
    void SaveToStream(TStream& S) const;
    bool SaveToFile(const std::string& FileName) const;

    // --- counts ---
    bool ValidBlock(int BlkNo) const { return BlkNo >= 0 && BlkNo < BlockCount(); }
    bool ValidArea(int BlkNo, int AreaNo) const;
    int GetAreaCounts(int BlkNo) const;
    void SetAreaCounts(int BlkNo, int count);
    int GetFkCounts(int BlkNo, int AreaNo) const;
    int GetSlpCounts(int BlkNo, int AreaNo) const;
    int GetSfdCounts(int BlkNo, int AreaNo) const;
    void SetFkCounts(int BlkNo, int AreaNo, int count);
    void SetSlpCounts(int BlkNo, int AreaNo, int count);
    void SetSfdCounts(int BlkNo, int AreaNo, int count);
    int MstFkNN(int BlkNo, int AreaNo, int lr) const;
    int MstFkNN2(int BlkNo, int AreaNo, int lr) const;
    void fkBaseChange(int BlkNo, int AreaNo);

    // --- structural edits ---
    bool BlockDelete(int BlkNo);
    bool BlockInsert(int BlkNo);
    bool BlockExchange(int BlkNo1, int BlkNo2);
    bool AreaDelete(int BlkNo, int AreaNo);
    bool AreaInsert(int BlkNo, int AreaNo);
    bool AreaExchange(int BlkNo, int AreaNo1, int AreaNo2);
    int FKSearch(int BlkNo, int AreaNo, double station) const;
    bool FkInsert(int BlkNo, int AreaNo, int StaNo, bool bAutoChk);
    bool FkInsert2(int BlkNo, int AreaNo, int StaNo, double station, bool bAutoChk);
    bool slpInsert(int BlkNo, int AreaNo, int StaNo, bool bAutoChek);
    bool SlpInsert2(int BlkNo, int AreaNo, int StaNo, double station, bool bAutoChek);
    bool sfdInsert(int BlkNo, int AreaNo, int StaNo);
    bool FkDelete(int BlkNo, int AreaNo, int StaNo);
    bool slpDelete(int BlkNo, int AreaNo, int StaNo);
    bool sfdDelete(int BlkNo, int AreaNo, int StaNo);
    bool FkExchange(int BlkNo, int AreaNo, int StaNo1, int StaNo2);
    bool slpExchange(int BlkNo, int AreaNo, int StaNo1, int StaNo2);
    bool sfdExchange(int BlkNo, int AreaNo, int StaNo1, int StaNo2);
    void FkClearFlg(int BlkNo, int AreaNo);
    void SlpClearFlg(int BlkNo, int AreaNo);
    void FkPurge(int BlkNo, int AreaNo);
    void SlpDelAllAutoCalc(int BlkNo, int AreaNo);
    void FkRound();
    void FkRound(int BlkNo, int AreaNo);
    void AdjustmentHata(int BlkNo, int AreaNo);

    // --- station transforms ---
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

    // --- cross-fall groups ---
    void slpNN(int BlkNo, int AreaNo);
    void slpChk(int BlkNo, int AreaNo);
    const std::vector<std::string>& SlpList() const { return FSlpList; }
    const std::vector<std::pair<std::int32_t, std::int32_t>>& SlpDat() const { return FSlpDat; }
    int SlpCnt() const { return FSlpCnt; }
    int SlpCntL() const { return FSlpCntL; }

    // --- single values ---
    double GetFK_Sta(int BlkNo, int AreaNo, int StaNo) const;
    void SetFK_sta(int BlkNo, int AreaNo, int StaNo, double Value);
    double GetFK_SHIFT(int BlkNo, int AreaNo, int StaNo) const;
    void SetFK_SHIFT(int BlkNo, int AreaNo, int StaNo, double Value);
    int GetFK_SFlg(int BlkNo, int AreaNo, int StaNo) const;
    void SetFK_SFLG(int BlkNo, int AreaNo, int StaNo, int Value);
    double GetFK_DD(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo) const;
    void SetFK_DD(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo, double Value);
    double GetFK_DX(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo) const;
    void SetFK_DX(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo, double Value);
    int GetFK_FLG(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo) const;
    void SetFK_FLG(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo, int Value);
    std::string GetFK_Txt(int BlkNo, int AreaNo, int StaNo) const;
    // The whole text is read first: a bad or short text raises EConvertError
    // and changes nothing.
    void SetFK_Txt(int BlkNo, int AreaNo, int StaNo, const std::string& Value);
    double GetSLP_Sta(int BlkNo, int AreaNo, int StaNo) const;
    void SetSLP_sta(int BlkNo, int AreaNo, int StaNo, double Value);
    double GetSlp_DATA(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo) const;
    void SetSlp_DATA(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo, double Value);
    int GetSlp_Flg(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo) const;
    void SetSlp_Flg(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo, int Value);
    double GetSFD_Sta(int BlkNo, int AreaNo, int StaNo) const;
    void SetSFD_sta(int BlkNo, int AreaNo, int StaNo, double Value);
    double GetSFD_WIDTH(int BlkNo, int AreaNo, int StaNo, int LR) const;
    void SetSFD_WIDTH(int BlkNo, int AreaNo, int StaNo, int LR, double Value);
    double GetSFD_HEIGHT(int BlkNo, int AreaNo, int StaNo, int LR) const;
    void SetSFD_HEIGHT(int BlkNo, int AreaNo, int StaNo, int LR, double Value);
    int GetSFD_FlgW(int BlkNo, int AreaNo, int StaNo, int LR) const;
    void SetSFD_FlgW(int BlkNo, int AreaNo, int StaNo, int LR, int Value);
    int GetSFD_FlgH(int BlkNo, int AreaNo, int StaNo, int LR) const;
    void SetSFD_FlgH(int BlkNo, int AreaNo, int StaNo, int LR, int Value);
    TTeskOFK_MST_DATA GetFK_MST(int BlkNo, int AreaNo, int LR) const;
    TTeskOFK_AREA* GetArea(int BlkNo) const;
    TTeskOFK_AREA* GetAreaPtr(int BlkNo, int AreaNo) const;
    int GetAreaNo(int BlkNo, double Sta) const;
    double GetShift(int BlkNo, double Sta) const;
    void GetAWRTPList(int BlkNo, int AreaNo, std::vector<int>& list) const;
    void GetAWRTPListEx(int BlkNo, int AreaNo, std::vector<int>& list) const;
    // The station range of an area (first area from ssta, last to esta).
    std::pair<double, double> GetAreaStaRange(int BlkNo, int AreaNo, double ssta, double esta,
                                              double Epsilon = 1e-7) const;
    void Clear() { SetBlockCount(0); }
    void AssignTo(TOfkData& Dest) const;
    void Assign(const TOfkData& Source) { Source.AssignTo(*this); }
    void EnsureAreaRows();

    // --- interpolation and split ---
    bool FKCalcShift(int BlkNo, int AreaNo);
    bool FKCalc(int BlkNo, int AreaNo, int lrX, int datanoX);
    bool slpCalc(int BlkNo, int AreaNo);
    bool sfdCalc(int BlkNo, int AreaNo);
    // A new one-row area (owned by the caller: free with FreeEvaluatedArea).
    static TTeskOFK_AREA* EvaluateAreaAt(const TTeskOFK_AREA& area, double station);
    static void FreeEvaluatedArea(TTeskOFK_AREA*& area);
    void AreaSplitt(int BlkNo, int AreaNo, double aSta);

    // --- width master of areas ---
    void ChangeOfkMst(int BlkNo, int AreaNo, const TTeskOFK_MST_BLOCK& OfkMst, bool bKeepParam);
    std::unique_ptr<TOfkMstData> MakeOfkMstData(int BlkNo) const;

    // --- height-calculation table ---
    void SetQmbData(int BlkNo, int AreaNo);
    const TQmb_OUDAN& QmbDATA() const;

    // --- component lines ---
    bool Add_FK_SLP_Counts(int flg, int BlkNo, int AreaNo, int lr, int DataNo);
    bool Del_FK_SLP_Counts(int BlkNo, int AreaNo, int lr, int DataNo);
    bool Move_FK_SLP_Counts1(int Yaji, int BlkNo, int AreaNo, int lr, int DataNo);
    bool Move_FK_SLP_Counts2(int BlkNo, int AreaNo, int lr);
    bool ChangeLCount(int BlkNo, int AreaNo, int LCount, int RCount);
    bool SetCopyLineData(int BlkNo, int AreaNo, int lr, int DataNo);
    bool GetCopyLineData(int BlkNo, int AreaNo, int lr, int DataNo);
    const TTeskOFK_WORK_BLOCK& WkData() const { return FWkData; }

    // --- ordering and reduction ---
    void FkSort(int BlkNo, int AreaNo);
    void SlpSort(int BlkNo, int AreaNo);
    void SfdSort(int BlkNo, int AreaNo);
    void AreaSort(int BlkNo);
    void FkUNIQ(int BlkNo, int AreaNo);
    void SlpUniq(int BlkNo, int AreaNo);
    void SlpUniqDoubleSta(int BlkNo, int AreaNo);
    void SlpRound(int BlkNo, int AreaNo, int decimal_places);
    void Fk_Init(int BlkNo, int AreaNo, int StaNo);
    std::string UniqBlkName(bool bAutoFlg) const;
    void FK_DEBUG(int BlkNo, int AreaNo) const;
    void Slp_DEBUG(int BlkNo, int AreaNo) const;

private:
    TTeskOFK_AREA* AreaAt(int BlkNo, int AreaNo) const;
    void ReleaseAreas(TTeskOFK_BLOCK& b, int from);
    // Keeps the width / cross-fall rows whose flag in keep is true.
    void KeepFkRows(int BlkNo, int AreaNo, const std::vector<bool>& keep);
    void KeepSlpRows(int BlkNo, int AreaNo, const std::vector<bool>& keep);

    TTeskOFK FInternalData{};
    TTeskOFK* FData;
    bool FShared = false;
    mutable std::unique_ptr<TQmb_OUDAN> FQmbData; // made on first use (it is large)
    TWRExtDataList FExtList;
    TTeskOFK_WORK_BLOCK FWkData;
    std::vector<std::string> FSlpList;
    std::vector<std::pair<std::int32_t, std::int32_t>> FSlpDat;
    int FSlpCnt = 0;
    int FSlpCntL = 0;
};

// A heap record read from an .AWR file for callers that keep width data as
// a bare record (widths outside [0, 1000) repaired). False for a missing file
// (P untouched); a read error passes on with P set to nullptr and nothing
// left allocated. The tail receives the bytes after the blocks.
bool TeskOFK_Load(const std::string& FileName, TTeskOFK*& P);
bool TeskOFK_LoadEx(const std::string& FileName, TTeskOFK*& P, TMemoryStream* Tail);
// The same from bytes already in memory.
bool TeskOFK_ReadStream(TStream& S, TTeskOFK*& P, TMemoryStream* Tail);

} // namespace kel
