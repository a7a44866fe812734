#pragma once
// The profile drawing master "TeskPROF.MST" (TJspData): the band output
// patterns of profile drawings (drawing parameters, band rows, the SXF layer
// table and the paper of each pattern) and the layer-name tables of the
// drawing standards, with the built-in templates it falls back on. Older
// masters (headers "Orv-Veld4 Ver2.02" to "Ver860", and files without
// header) are read and upgraded; the master is always written as
// "Orv-Veld4 Ver850".
#include "core/base/Stream.h"
#include "engine/roaddata/RppData.h"
#include "engine/sxf/SxfConst.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TTeskJSP_DATA {
    double Left, Haba, Smax, Btm, Itm, JWH;
    double JW_I[2];
    double SCMark[2];
    int32_t _Wakflg, _WakPen, _Heiflg, _HeiPen, _Jiban, _JiPen;
    int32_t _Clflg, _TLflg, _SCflg;
    char _nfn[5][20];
    int32_t _nfs[5]; // text sizes, 0.01 mm
    int32_t _nfp[5]; // text colour numbers
    int32_t vclFlg, yFLg, sokFlg, kataflg;
    uint8_t Layout, SKeta_DL;
    int32_t SKeta_VCR, SKeta_STA;
    double DivWidth;
    uint8_t brkkigo, brkline, brkmei;
    uint8_t Zyuflg;
    uint8_t fil[2];
};
struct TTeskJSP_OBI {
    char OBIName[40];
    int32_t OBIType;
    double H, Kan;
    int32_t Sketa;
    uint8_t cl;
    uint8_t dummy[3];
    int32_t TMojiD;
    char TMoji1[30];
    char TMoji2[30];
    char _font[2][20];
    int32_t fsize[2];
    int32_t wkL1, Sketa2, En;
    uint8_t Marumeflg, MojiYose, IpYouso;
    uint8_t fil[25];
};
// The stored head of a pattern (the file's first 172 bytes of it).
struct TTeskJSP_PAT_HEAD {
    char Name[40];
    char Yosi[40];
    char Ysiki[40];
    int32_t YosiNo;
    int32_t LayerNo;
    int32_t dan;
    uint8_t Fil[40];
};
struct TJWLAYER_ITEM {
    char szName[2][64];
    char szLayer[2][64]; // line layer, text layer
};
struct TJWLAYER {
    char JWLayerName[64];
    TJWLAYER_ITEM JWLayer[20];
};
#pragma pack(pop)
static_assert(sizeof(TTeskJSP_DATA) == 296);
static_assert(sizeof(TTeskJSP_OBI) == 220);
static_assert(sizeof(TTeskJSP_PAT_HEAD) == 172);
static_assert(sizeof(TJWLAYER) == 5184);

// One band output pattern with its own blocks; OBI holds dan bands.
struct TTeskJSP_PAT {
    TTeskJSP_PAT_HEAD head{};
    TTeskJSP_DATA DATA{};
    std::vector<TTeskJSP_OBI> OBI;
    TTeskRPP_DATA RPP{};

    int32_t dan() const { return head.dan; }
    // The smallest height of the plan-curve bands (types 14 to 17); false
    // with the largest Double when there is none.
    bool GetHeiObi(double& Value) const;
};

inline constexpr int kJspFixedEntries = 19;
inline constexpr int kJspTemplateCount = 5;

// Version codes of the detection table.
inline constexpr int kJspVer8600 = 8600, kJspVer8500 = 8500, kJspVer5500 = 5500, kJspVer5000 = 5000,
                     kJspVer4500 = 4500, kJspVer4000 = 4000, kJspVer3500 = 3000, kJspVer2000 = 2000,
                     kJspVer1000 = 1000, kJspVerShort = 9999;

class TJspData {
public:
    TJspData() = default;
    TJspData(const TJspData&) = delete;
    TJspData& operator=(const TJspData&) = delete;

    void Clear();
    void AssignTo(TJspData& Dest) const;
    static std::string GetDefaultFileName();
    int LoadFromFile(const std::string& FileName = {});
    // Written through a temporary beside the target; 1 on success, 0 on failure.
    int SaveToFile(const std::string& FileName = {}) const;
    // Reads into a fresh master; a body that fails to read gives the
    // built-in master. Never raises.
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;
    bool IsNeedSave(const std::string& FileName = {}) const;
    // The version code of the stream (its position is kept).
    static int DetectVersion(TStream& S);
    // Whether the version notice was shown in this process (tests reset it).
    static bool& VersionNoticeShown();

    // --- patterns ---
    int32_t nn() const { return int32_t(FPat.size()); }
    void SetCountnn(int32_t n);
    bool IsValidPat(int32_t Pat) const { return Pat >= 0 && Pat < nn(); }
    std::string GetName(int32_t Pat) const;
    void SetName(int32_t Pat, const std::string& Name);
    int32_t GetNameList(std::vector<std::string>& Strs) const;
    int PatADD(int32_t Pat, int32_t Ptn);
    int PatInsert(int32_t Pat, int32_t Ptn);
    int PatCopy(int32_t Pat);
    int PatCopy(int32_t Src, int32_t Dst);
    bool PatADD_Data(const TTeskJSP_PAT& PatDATA, const TCSXFSetLAYERS& SetLAYERS);
    int PatDelete(int32_t Pat);
    // A copy of pattern Pat, or the stand-alone default pattern.
    TTeskJSP_PAT GetPATDATA(int32_t Pat) const;
    void SetPATDATA(int32_t Pat, const TTeskJSP_PAT& Value);
    static void PAT_Copy(const TTeskJSP_PAT& Source, TTeskJSP_PAT& Dest);
    static void SXFSetLAYERS_Copy(const TCSXFSetLAYERS& Source, TCSXFSetLAYERS& Dest);
    void SetPaperFromMaster(int32_t Pat);
    void InitPattern(int32_t Pat);
    TTeskJSP_PAT* Pattern(int32_t Pat) { return IsValidPat(Pat) ? &FPat[size_t(Pat)] : nullptr; }
    const TTeskJSP_PAT* Pattern(int32_t Pat) const { return IsValidPat(Pat) ? &FPat[size_t(Pat)] : nullptr; }
    TCSXFSetLAYERS* SXFSetLAYERS(int32_t Pat) { return IsValidPat(Pat) ? FSXF[size_t(Pat)].get() : nullptr; }
    const TCSXFSetLAYERS* SXFSetLAYERS(int32_t Pat) const {
        return IsValidPat(Pat) ? FSXF[size_t(Pat)].get() : nullptr;
    }

    // --- bands ---
    int32_t GetCountdan(int32_t Pat) const { return IsValidPat(Pat) ? FPat[size_t(Pat)].head.dan : 0; }
    void SetCountdan(int32_t Pat, int32_t NewCount);
    void InitBand(int32_t Pat, int32_t Band);
    bool OBIInsert(int32_t Pat, int32_t Band);
    int OBIDelete(int32_t Pat, int32_t Band);
    int OBISwap(int32_t Pat, int32_t Band1, int32_t Band2);
    bool IsValidBand(int32_t Pat, int32_t Band) const {
        return IsValidPat(Pat) && Band >= 0 && Band < GetCountdan(Pat);
    }
    std::string GetOName(int32_t Pat, int32_t Band) const;
    void SetOName(int32_t Pat, int32_t Band, const std::string& Name);
    // Names the band entries "%d:%s"; 0 (and the notice "???") when the
    // table's count does not fit the bands.
    int SetLName(int32_t Pat);

    // --- layer tables ---
    int32_t Lnn() const { return int32_t(FJWL.size()); }
    void SetCountLnn(int32_t n);
    bool IsValidLayer(int32_t Table) const { return Table >= 0 && Table < Lnn(); }
    std::string GetLayerName(int32_t Table) const;
    void SetLayerName(int32_t Table, const std::string& Name);
    std::string GetszName(int32_t Table, int32_t Item, int32_t Kind) const;
    void SetszName(int32_t Table, int32_t Item, int32_t Kind, const std::string& Name);
    std::string GetszLayer(int32_t Table, int32_t Item, int32_t Kind) const;
    void SetszLayer(int32_t Table, int32_t Item, int32_t Kind, const std::string& Name);
    TJWLAYER* LayerTable(int32_t Table) { return IsValidLayer(Table) ? &FJWL[size_t(Table)] : nullptr; }

    // --- drawing programs ---
    // The first pattern of the default master file equal to the given one, or -1.
    static int32_t FILEComp(const TTeskJSP_PAT& Data, TCSXFSetLAYERS& SxfLayers);
    int JYUDAN_MST_SET(int32_t& PtnNo, TTeskJSP_PAT& WPat, TCSXFSetLAYERS& WSetLAYERS) const;

    // --- built-in data ---
    void SetTemplate(int32_t Ptn, int32_t Index);
    void MakeDefault();
    static void MakeStandardLayerTable(int32_t Standard, TJWLAYER& Table);

    // The layer name of a band item or fixed entry in a pattern's table
    // (Text: the text layer); "LAYER_OBI_%n" when both names are empty.
    std::string LayerNameFor(int32_t Pat, int32_t Item, bool Text, int32_t Number) const;
    static int32_t BandLayerItem(int32_t OBIType);
    // 0 national ministry, 1 highway corporation, 2 Hokkaido, 3 railway.
    int32_t PatternOrganisation(int32_t Pat) const;

private:
    void ReadBody(TStream& S, int Version);
    void ReadLayerTable(TStream& S, int Version, int32_t LayerCount);
    void ReadSxfTables(TStream& S, int Version, int32_t PatternCount);
    void ReadPapers(TStream& S, int Version, int32_t PatternCount);
    void UpgradeOldSxfTables(int Version, int32_t PatternCount);
    void BuildOldSxfTable(int32_t Pat);
    void AppendPattern();

    std::vector<TTeskJSP_PAT> FPat;
    std::vector<std::unique_ptr<TCSXFSetLAYERS>> FSXF;
    std::vector<TJWLAYER> FJWL;
    // The paper master read once for a whole load or built-in master.
    const TRppData* FPaperCache = nullptr;
};

// Built-in data of the templates and the drawing standards.
namespace jsp {
// The name of band type 0..25 (empty outside).
std::string BandTypeName(int32_t OBIType);
// The 19 fixed SXF entries: the CAD drawing standard set (Highway false) or
// the highway set.
std::vector<TSxfSetLAYER> FixedSxfEntries(bool Highway);
// A band entry (mode 246, unchecked, colour 0, layers "D-TTL-BAND", size 350).
TSxfSetLAYER BandSxfEntry(const std::string& Name);
// The default band entry ("1:国土交通省  片勾配すり付け図").
TSxfSetLAYER DefaultBandSxfEntry();
struct TTemplate {
    std::string Name;
    int32_t YosiNo, LayerNo;
    bool HighwaySet;
    TTeskJSP_DATA DATA;
    std::vector<TTeskJSP_OBI> Bands;
    std::vector<std::string> BandEntryNames;
};
// Template Ptn (0 for a number outside 0..4).
const TTemplate& Template(int32_t Ptn);
} // namespace jsp

} // namespace kel
