#pragma once
// Width stakes (.AWP): named blocks of rows, one row per station with the
// left and right offsets, the stakes' coordinates, names and remarks; for a
// river the two sides are its banks. Rows turn into offset lines,
// alignments through the stakes, LandXML point groups and grid listings.
#include "core/base/Stream.h"
#include "core/base/XMLNode.h"
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TGdCellGrid;

struct TINP {
    double sta = 0;
    double dl = 0, dr = 0;
    double yy = 0, xx = 0, ss = 0;
    double dyl = 0, dxl = 0, dyr = 0, dxr = 0;
    std::array<std::string, 2> name; // [0] left, [1] right
    std::array<std::string, 2> teki; // remarks, [0] left, [1] right

    bool EnableDL() const;
    bool EnableDR() const;
    bool EnableDD(int Flg) const { return Flg != 0 ? EnableDR() : EnableDL(); }
};

struct TTeskHAB_BLOCK {
    std::int32_t haba = 0;
    char hcom[42] = {};
    double ksta[2] = {0, 0};
    double brk = 0;
    std::int32_t zzzz = 0;
    std::int32_t spit = 0;
    std::vector<TINP> data;

    int n() const { return int(data.size()); }
    void Clear() { data.clear(); }
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    void RoundSta(const TTeskSYU* SYU, bool SkipSYU, int Aketa);
    void RoundHanare(int Flg, int AKeta);
    // Two point groups (left, then right) under the LandXML root.
    void ExportToLandXML(const IXMLNodePtr& LandXmlRoot, int N, const std::string& A) const;
    void MergeSta(int Aketa);
};

struct TTeskHAB {
    char ver[50] = {};
    std::uint8_t RiverType = 0;
    std::int32_t select = 0;
    std::vector<TTeskHAB_BLOCK> block;
    int hnn() const { return int(block.size()); }
};

inline constexpr const char* kHabVersionText = "Ver5.1";
inline constexpr const char* kHabReadFailed = "巾杭データの読み込みに失敗しました";

// The station snapped to the first main point closer than 0.5 * 10^-d.
double SnapStaToMainPoint(const TTeskSYU* SYU, double Sta, int d);
inline double SnapStaToMainPoint6(const TTeskSYU* SYU, double Sta) {
    return SnapStaToMainPoint(SYU, Sta, 6);
}

class THabData {
public:
    THabData() = default;
    THabData(const THabData&) = delete;
    THabData& operator=(const THabData&) = delete;

    void Clear();
    void Assign(const THabData& Source);
    // A damaged file gives the notice kHabReadFailed, no blocks and false.
    bool LoadFromFile(const std::string& FileName);
    // Raises on a failed write; no blocks deletes the file.
    bool SaveToFile(const std::string& FileName);
    bool NeedSave(const std::string& FileName) const;
    // Reads into fresh data and takes it over only when the whole stream
    // read; a short or damaged stream raises EReadError, the data unchanged.
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream);

    int RiverType() const { return FData.RiverType; }
    void SetRiverType(int v) { FData.RiverType = std::uint8_t(v); }
    int SelectNo();
    void SetSelectNo(int v) { FData.select = v < 0 ? 0 : v; }
    int BlockCount() const { return FData.hnn(); }
    void SetBlockCount(int v);
    std::vector<TTeskHAB_BLOCK>& Block() { return FData.block; }
    TTeskHAB& Memory() { return FData; }
    std::string Version() const;
    std::string RefDOVFile;

    int GetBlockList(std::vector<std::string>& list) const;
    std::string GetBlockName(int n1) const;
    void SetBlockName(int n1, const std::string& Value);
    int GetDataCount(int n1) const;
    void SetDataCount(int n1, int Count);
    bool BlockDelete(int n1);
    void CopyBlockData(int SrcIdx, int DstIdx);
    bool BlockSort(int n1);
    bool BlockCalc(TTeskSYU* SYU, int n1);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    void RoundSta(const TTeskSYU* SYU, bool SkipSYU, int Idx, int Aketa);
    void RoundHanare(int Idx, int Flg, int AKeta);
    void makeHeiData(TTeskHEI_BLOCK& Hei, int n1, int LrFlg) const;
    // Both results start null; each side's record (rows and record from the
    // shared allocator) belongs to the caller, freed with TeskSYU_FreeHab.
    void ConvHabToSyu(int BlockNo, TTeskSYU*& HabSyuL, TTeskSYU*& HabSyuR) const;
    bool MakeHabGridL(TGdCellGrid& Grid, int n1, int SKeta_XY) const;
    bool MakeHabGridR(TGdCellGrid& Grid, int n1, int SKeta_XY) const;
    void MergeSta(int Idx, int Aketa);
    // Asks through the confirm handler when a side's station order is unclear.
    void MergeSta2(int Idx, int Aketa);

private:
    bool Valid(int n1) const { return n1 >= 0 && n1 < BlockCount(); }
    bool MakeGrid(TGdCellGrid& Grid, int n1, int SKeta_XY, bool leftLayout, const std::string& side) const;

    TTeskHAB FData;
};

// Frees a record made by ConvHabToSyu and sets it null.
void TeskSYU_FreeHab(TTeskSYU*& Syu) noexcept;

} // namespace kel
