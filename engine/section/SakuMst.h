#pragma once
// The cross-section drawing master TeskSECT.MST: named drawing-condition
// sets, each one 948-byte record of drawing settings with an SXF layer
// table of 30 rows; reading with upgrades of older versions, saving,
// searching, adding, sorting, the built-in templates and default rows.
#include "core/base/Stream.h"
#include "engine/sxf/SxfConst.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
// One drawing-condition record (also its file layout). Booleans are bytes.
struct TM4_OP3_SakuMstData {
    char comment[80];
    int32_t idouryou, Hataflg, HataAki, HataHeight, HataDasi, HataNext;
    int32_t Romenflg, RomenAutoflg, RomenAki, RomenHeight;
    int32_t Noriflg, NoriHataflg, NoriRomenflg, NoriHataAki, NoriHataHeight, NoriHataDasi, NoriRomenAki,
        NoriRomenHeight;
    int32_t Kodanflg, KodanHataAki, KodanHataHeight, KodanHataDasi;
    int32_t CenterUeAki, CenterSitaAki;
    int32_t YajiHaba, Yajiflg;
    double YajiDeg;
    int32_t Kobaiflg, KobaiAki;
    int32_t InitTag, VerTag;
    int16_t DLGridPitX, DLGridPitY;
    uint8_t OmitStaFlg, CLNotGH;
    int32_t HanaNext;
    uint8_t NoriMeterflg, HogoHataflg;
    int32_t HogoHataLv;
    uint8_t dummy1[348];
    uint8_t dummy2[120];
    double RomenDeg, NoriRomenDeg;
    int32_t HataMojiNum, RomenMojiNum, KobaiMojiNum, DLMojiNum, StaMojiNum, FHMojiNum, NoriMojiNum,
        NoriKobaiMojiNum, NoriRomenMojiNum;
    uint8_t Dummy3[4];
    int32_t RomenYajiHaba, RomenYajiflg;
    double RomenYajiDeg;
    int32_t KobaiYajiHaba, KobaiYajiflg;
    double KobaiYajiDeg;
    int32_t HataLevel1, HataLevel2, HataLevel3;
    int32_t Syuyou;
    uint8_t dummy4[12];
    int32_t GHMojiNum, KobaiKetaflg, NoriKobaiKetaflg, NoriLenKetaflg, KobaiYNum, NoriKobaiYNum, NoriLenYNum;
    int32_t Hanaflg, HanaGH, HanaHeight, HanaDasi;
    uint8_t dummy5[24];
    int32_t HanaMojiNum;
    uint8_t dummy6[44];
    uint8_t HataPlotAll, HabHanaflg;
    uint16_t HabHanaAki, HabHanaHeight, HabHanaDasi;
    uint8_t HabNameflg;
    uint16_t HabNameHeight, HabNameDeg;
    uint8_t hosouFlg;
    int16_t hosou1, hosou2, hosou3;
    uint8_t GenFlg, DlFlg, DisableGenOpt, NoriHVFlg;

    // The comment up to its first zero byte.
    std::string Name() const;
    // Compares the two normalised stream images.
    bool Same(const TM4_OP3_SakuMstData& Source) const;
    // 948 bytes, then the tags repaired.
    void LoadFromStream(TStream& S);
    // Normalises the record in place, then writes 948 bytes.
    void SaveToStream(TStream& S);
};
#pragma pack(pop)
static_assert(sizeof(TM4_OP3_SakuMstData) == 948);
static_assert(
    offsetof(TM4_OP3_SakuMstData, YajiDeg) == 184 && offsetof(TM4_OP3_SakuMstData, InitTag) == 200 &&
    offsetof(TM4_OP3_SakuMstData, HanaNext) == 214 && offsetof(TM4_OP3_SakuMstData, HogoHataLv) == 220 &&
    offsetof(TM4_OP3_SakuMstData, RomenDeg) == 692 && offsetof(TM4_OP3_SakuMstData, RomenYajiHaba) == 748 &&
    offsetof(TM4_OP3_SakuMstData, Syuyou) == 792 && offsetof(TM4_OP3_SakuMstData, GHMojiNum) == 808 &&
    offsetof(TM4_OP3_SakuMstData, HanaMojiNum) == 876 && offsetof(TM4_OP3_SakuMstData, HataPlotAll) == 924 &&
    offsetof(TM4_OP3_SakuMstData, HabNameDeg) == 935 && offsetof(TM4_OP3_SakuMstData, hosou1) == 938 &&
    offsetof(TM4_OP3_SakuMstData, NoriHVFlg) == 947);

// The layer tables of a master, entry i belonging to record i.
using TSakuMstLayers = std::vector<std::unique_ptr<TCSXFSetLAYERS>>;

// The master in memory.
struct TM4_OP3_SakuMstHeader {
    int32_t MajorVer = 45;
    int32_t MinorVer = 4;
    int32_t Num() const noexcept { return static_cast<int32_t>(data.size()); }
    std::vector<TM4_OP3_SakuMstData> data;

    void Exchange(int32_t ix1, int32_t ix2, TSakuMstLayers& layers);
    // By name, plain code-unit order.
    void SortData(TSakuMstLayers& layers);
};

inline constexpr int32_t kSakuMstMajorVer = 45;
inline constexpr int32_t kSakuMstMinorVer = 4;
inline constexpr int32_t kSakuMstLayerRows = 30;

// The master folder's TeskSECT.MST.
std::string SakuMstFileName();
// Reads the master (a missing file gives the default master). On any error
// both references are null and the error passes on; a master newer than
// 45 is refused.
void LoadSakuMst(std::unique_ptr<TM4_OP3_SakuMstHeader>& header, std::unique_ptr<TSakuMstLayers>& layers);
// The same from a named file (no default for a missing one).
void LoadSakuMstFile(const std::string& FileName, std::unique_ptr<TM4_OP3_SakuMstHeader>& header,
                     std::unique_ptr<TSakuMstLayers>& layers);
// The same from a stream holding a master file's bytes.
void LoadSakuMstStream(TStream& S, std::unique_ptr<TM4_OP3_SakuMstHeader>& header,
                       std::unique_ptr<TSakuMstLayers>& layers);
// Writes the master file's bytes (version 45/4) to a stream.
void SaveSakuMstStream(TStream& S, TM4_OP3_SakuMstHeader& header, TSakuMstLayers& layers);
// Writes version 45/4 (temporary file renamed over the target); raises on failure.
void SaveSakuMst(TM4_OP3_SakuMstHeader& header, TSakuMstLayers& layers);
void SaveSakuMstFile(const std::string& FileName, TM4_OP3_SakuMstHeader& header, TSakuMstLayers& layers);
void FreeSakuMst(std::unique_ptr<TM4_OP3_SakuMstHeader>& header, std::unique_ptr<TSakuMstLayers>& layers);
int32_t FindSakuMst(const TM4_OP3_SakuMstHeader& header, const TSakuMstLayers& layers,
                    const TM4_OP3_SakuMstData& data, const TCSXFSetLAYERS& table);
bool AddSakuMst(const TM4_OP3_SakuMstData& data, const TCSXFSetLAYERS& table, TM4_OP3_SakuMstHeader& header,
                TSakuMstLayers& layers);
// Writes a master of one entry, the template of index 1, when FileName does not exist.
void MakeDefaultSakuMst(const std::string& FileName);
// Template index 1 "国土交通省(H29.3)", 2 "NEXCO(H29.9)".
void InitSakuMstData(int32_t index, TM4_OP3_SakuMstData& data, TCSXFSetLAYERS& table);
// Row defaults of layer type 0 (own names), 1 ("D-") or 2 ("C-").
void InitSakuMstLayer(TCSXFSetLAYERS& table, int32_t row, int32_t type);
void SetSakuMstDefault(TM4_OP3_SakuMstData& data);
void UpgradeSakuMst(TM4_OP3_SakuMstData& data, int32_t MajorVer, int32_t MinorVer);

double RoundFixed(double a, int digits);
// Radians rounded to hundredths of a degree.
double RoundDegree(double a);
// The 25 number labels: U+2460..U+2473, then "[21]".."[25]".
const std::vector<std::string>& CircledNumbers();
// The titles of the 30 layer rows.
const std::vector<std::string>& SakuMstRowTitles();

// Makes the master choice form's master access use this master.
void RegisterSakuMstAccess();

} // namespace kel
