#pragma once
// The ramp record of a route (.AR1): the fixed elements at the ramp's ends,
// the start and end nose records, the ramp's height settings with both
// noses' settings, the ramp's profile and width blocks, nose heights, the
// ramp master block in use, nose shapes, zebra markings and nose slope flags.
// Packed little-endian records; the file grows by length-prefixed chunks
// that older readers skip.
#include "core/base/Stream.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskNose.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "engine/roaddata/RmpMst.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kel {

#pragma pack(push, 1)

struct TNOSEH {
    std::int32_t mode1, mode2, Chk, jsfIdx, ofkidx;
    double JsfHH, JsfVcl;
    std::uint8_t IsFixJsf;
    std::uint8_t ZZZ1[79];
    std::int32_t Mode3;
    double JsfPosi;
    std::int32_t cFkIdx, rFkIdx; // rFkIdx counts the ramp's components from 1 (0 none)
    double Okk, Oritu;
    std::int32_t nn;
    double Sta[20];
    double DD[20];
    std::int32_t LineIdx;
    double ClJsfPosi, OreR;
    std::int32_t RFlg, OreLineIdx;
    std::uint8_t ZZZ2[52];
    std::int32_t Staflg;
    char FontName1[32], FontName2[32], FontName[32], filler1[32];
    std::int32_t FontSize1, FontSize2;
    double FontSize;
    std::int32_t SKeta1, SKeta2, SKeta3, SKeta4, DatFlg, HyoFlg;
    std::uint8_t ZZZ3[72];

    // Entries of Sta and DD in use (nn brought into 0..20).
    int Used() const { return nn < 0 ? 0 : (nn > 20 ? 20 : nn); }
    void ReverseSta(double ssta, double esta, int L, int R);
    void ShiftSta(double ssta, double esta);
};
static_assert(sizeof(TNOSEH) == 800);
static_assert(offsetof(TNOSEH, Mode3) == 116);
static_assert(offsetof(TNOSEH, Sta) == 156);
static_assert(offsetof(TNOSEH, Staflg) == 556);
static_assert(offsetof(TNOSEH, ZZZ3) == 728);

struct TTeskAR1_HDATA {
    std::int32_t RampIdx;
    double RampSok, RampPit;
    std::int32_t JsfIdx, OfkIdx;
    std::uint8_t ZZZ[80];
    char FName[40];
    char JName[80];
    char OName[40];
    TNOSEH NOSEH[2];
};
static_assert(sizeof(TTeskAR1_HDATA) == 1868);
static_assert(offsetof(TTeskAR1_HDATA, NOSEH) == 268);

struct TNoseHeiData {
    std::int32_t Mode, IndexC, IndexR, IndexCX, IndexRX;
    double TBP, TEP, TBPL, TEPL, NPCL;
    std::int32_t BPRound;
    std::uint8_t Dummy[252];

    void ReverseSta(double ssta, double esta, int L, int R);
    void ShiftSta(double, double) {}
    bool GetIsBpRound() const { return BPRound == 1; }
};
static_assert(sizeof(TNoseHeiData) == 316);

struct TNoseShp_Rec {
    double dmy, DistC, DistR, LenC, LenR, BlkLenC, BlkLenR, Height;
    std::int32_t HMode;
    double bRR;
    double wkACRoundLen[2];
    double wkACBlockLen[2];

    void InitData();
    bool ChkCalc() const;
    int GetHeightMode() const;
    void SetHeightMode(int m);
    void ChkBlockLen();
    bool GetBlockLen(int se, double& RoundLen, double& BlockLen) const;
    double GetdispBlockLen(int se) const;
    void SetdispBlockLen(int se, double Value);
};
static_assert(sizeof(TNoseShp_Rec) == 108);

struct TNoseZebra_Rec {
    double wd0, wd1, wd2, wd3, wd4, sit, ld2, ld3, ld4, dLen;
    std::int32_t nDir;

    void InitData();
    int GetDirType() const;
    void SetDirType(int t);
    bool DataCheck();
};
static_assert(sizeof(TNoseZebra_Rec) == 84);

#pragma pack(pop)

inline constexpr std::int32_t kAR1Version = 505;
inline constexpr std::size_t kAR1HeadBytes = 16;
inline constexpr std::size_t kAR1FixOffset = 16;
inline constexpr std::size_t kAR1NoseOffset = 232;
inline constexpr std::size_t kAR1HDataOffset = 2136;

struct TAR1BlockDeleter {
    void operator()(TTeskJSF_BLOCK* p) const noexcept;
    void operator()(TTeskOFK_BLOCK* p) const noexcept;
    void operator()(TTeskFIX* p) const noexcept;
};

// The ramp record in memory; it owns its profile block, width block and
// fixed-element record.
struct TTeskAR1 {
    std::int32_t ListFlg = 0, Curve = 0, StaFlg = 0, VerNo = 0;
    TTeskFIX_DATA FIXDAT[2] = {};
    TTeskNOSE Nose[2] = {};
    TTeskAR1_HDATA AR1HDATA = {};
    std::unique_ptr<TTeskJSF_BLOCK, TAR1BlockDeleter> JsfBLOCK;
    std::unique_ptr<TTeskOFK_BLOCK, TAR1BlockDeleter> OfkBLOCK;
    TNoseHeiData NoseHei[2] = {};
    TTeskRMP_MST_BLOCK RMPBLOCK = {};
    std::unique_ptr<TTeskFIX, TAR1BlockDeleter> TeskFIX;
    TTeskSYU* TeskSYU = nullptr; // not filled by the reader, not owned
    TNoseShp_Rec NoseShp[2] = {};
    std::uint8_t CacheData[2][18] = {};
    TNoseZebra_Rec Zebra[2] = {};
    std::int32_t NoseNorimen[2] = {0, 0};

    // The record must be all zero on entry (as clear leaves it). A short or
    // damaged stream raises EReadError; what was read stays, what was not
    // has its defaults (as an older, shorter version gets them), the blocks
    // are each complete or empty.
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream);
    void clear() noexcept;
    void InitData();
    void ClearPlnData();
    bool IsNoseOnly() const;
    bool IsSpeedDown(int se) const;
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double ssta, double esta);

private:
    void LoadBody(TStream& Stream, const TRmpMstData& master);
};

// The ramp master the reader takes its blocks from (the default ramp master
// file unless replaced; tests give their own).
using TRampMasterLoader = std::function<void(TRmpMstData&)>;
TRampMasterLoader SetRampMasterLoader(TRampMasterLoader loader);

// TTeskNOSE stream form and copy.
void TeskNOSE_LoadFromStream(TTeskNOSE& N, TStream& S);
void TeskNOSE_SaveToStream(const TTeskNOSE& N, TStream& S);
void TeskNOSE_Assign(TTeskNOSE& Dest, const TTeskNOSE& Source);
// The main line's file name of a nose record, read within its 256 bytes
// (a field without its NUL ends at the field's end).
std::string NoseSyuFile(const TTeskNOSE& N);
void TNOSE_DATA_LoadFromStream(TNOSE_DATA& D, TStream& S);
void TNOSE_DATA_SaveToStream(const TNOSE_DATA& D, TStream& S);
void TNOSE_PARA_LoadFromStream(TNOSE_PARA& P, TStream& S);
void TNOSE_PARA_SaveToStream(const TNOSE_PARA& P, TStream& S);

// Reads FileName with the extension .AR1 into a new record: false (AR1
// untouched) when the file is missing. A damaged file still gives true with
// what was read (the failure goes to the debug output). The route's .FIX is
// read into TeskFIX when it exists.
bool ReadAR1File(const std::string& FileName, std::unique_ptr<TTeskAR1>& AR1);
// Writes the record to FileName with the extension .AR1 (temporary and rename).
bool WriteAR1File(const std::string& FileName, TTeskAR1& AR1);
bool FreeAR1(std::unique_ptr<TTeskAR1>& AR1) noexcept;

} // namespace kel
