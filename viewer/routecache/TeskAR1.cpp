/*
 * Loads, saves, reverses and shifts the TTeskAR1 record, which holds two nose ends, an alignment
 * block, a width block and plan data. ReadAR1File pulls the file into memory and LoadFromStream
 * sets defaults before LoadBody reads as many sections as VerNo promises; SaveToStream writes the
 * same sections in the same order, so the two must change together. Ramp master blocks come from a
 * replaceable loader shared by every load, and fill RMPBLOCK when the stream has none of its own.
 * Counts read from a stream are clamped before use, and the blocks are released through the custom
 * deleters.
 */
#include "viewer/routecache/TeskAR1.h"

#include "core/base/DebugOutput.h"
#include "core/base/FileCache.h"
#include "core/values/TeskSyuOps.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkRecords.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace kel {

namespace {

// The function-local static is built on first use, so SetRampMasterLoader works even when called
// during the start-up of another unit.
TRampMasterLoader& MasterLoader() {
    static TRampMasterLoader loader = [](TRmpMstData& m) { m.LoadFromFile(); };
    return loader;
}

// Copies raw bytes, so the memory layout of T is the file format: T must be trivially copyable,
// and reordering or resizing its members changes what existing files mean.
template <class T> void ReadRec(TStream& S, T& v) {
    S.ReadBuffer(&v, sizeof(T));
}
template <class T> void WriteRec(TStream& S, const T& v) {
    S.WriteBuffer(&v, sizeof(T));
}

// A chunk: Int32 length n and n bytes; the first min(n, size) go into the
// field, the rest is skipped. A negative length ends the reading.
void ReadChunk(TStream& S, void* field, std::size_t size) {
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0)
        throw EReadError("ランプデータ: 不正なデータ長");
    if (static_cast<std::int64_t>(n) > BytesLeft(S))
        throw EReadError("ランプデータ: データが途中で終わっています");
    // With a 32-byte field, n = 40 reads 32 bytes and skips 8, while n = 20 fills 20 bytes and
    // leaves the last 12 as the caller set them. That is why LoadFromStream puts defaults into the
    // fields first.
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), size);
    S.ReadBuffer(field, static_cast<std::int64_t>(take));
    if (static_cast<std::size_t>(n) > take)
        S.Seek(static_cast<std::int64_t>(n - take), soCurrent);
}

void WriteChunk(TStream& S, const void* field, std::size_t size) {
    WriteValue(S, static_cast<std::int32_t>(size));
    S.WriteBuffer(field, static_cast<std::int64_t>(size));
}

// By value: members of packed records are never bound to references.
std::int32_t ClampCount(std::int32_t v, std::int32_t hi) {
    return v < 0 ? 0 : (v > hi ? hi : v);
}

// Brings a count from a file into 0..10: 37 becomes 10 and -1 becomes 0.
void ClampNose(TTeskNOSE& N) {
    N.ParaData.nn = ClampCount(N.ParaData.nn, 10);
}

void ClampNoseH(TNOSEH& H) {
    H.nn = ClampCount(H.nn, 20);
}

int NormListFlg(int v) {
    return v == 1 ? 1 : 0;
}

// Falls back in steps: the block asked for, else block 0, else an empty block when the master has
// none, so out is set in every case.
void CopyMasterBlock(const TRmpMstData& m, std::int32_t idx, TTeskRMP_MST_BLOCK& out) {
    if (m.IsValidIndex(idx))
        out = *m.GetBlock(idx);
    else if (m.Count() > 0)
        out = *m.GetBlock(0);
    else
        out = TTeskRMP_MST_BLOCK{};
}

std::int32_t RangeRampIdx(const TRmpMstData& m, std::int32_t idx) {
    return idx < 0 || idx >= m.Count() ? 0 : idx;
}

} // namespace

// Hands back the previous loader so that a caller can restore it later. An empty loader is
// allowed: LoadFromStream tests for it and then works with an unloaded master.
TRampMasterLoader SetRampMasterLoader(TRampMasterLoader loader) {
    TRampMasterLoader old = std::move(MasterLoader());
    MasterLoader() = std::move(loader);
    return old;
}

// The block's contents are released before the struct itself, because they hang on its plain
// pointers and delete alone would not reach them.
void TAR1BlockDeleter::operator()(TTeskJSF_BLOCK* p) const noexcept {
    if (p) {
        TeskJSF_BLOCK_Free(*p);
        delete p;
    }
}
void TAR1BlockDeleter::operator()(TTeskOFK_BLOCK* p) const noexcept {
    if (p) {
        Clear(*p);
        delete p;
    }
}
void TAR1BlockDeleter::operator()(TTeskFIX* p) const noexcept {
    FreeFixRecord(p);
}

// --- nose records

void TNOSE_DATA_LoadFromStream(TNOSE_DATA& D, TStream& S) {
    ReadRec(S, D);
}
void TNOSE_DATA_SaveToStream(const TNOSE_DATA& D, TStream& S) {
    WriteRec(S, D);
}
void TNOSE_PARA_LoadFromStream(TNOSE_PARA& P, TStream& S) {
    ReadRec(S, P);
    P.nn = ClampCount(P.nn, 10);
}
void TNOSE_PARA_SaveToStream(const TNOSE_PARA& P, TStream& S) {
    WriteRec(S, P);
}
void TeskNOSE_LoadFromStream(TTeskNOSE& N, TStream& S) {
    // Read and clamped in a local record, so N keeps its old contents if the read throws.
    TTeskNOSE fresh;
    ReadRec(S, fresh);
    ClampNose(fresh);
    N = fresh;
}
void TeskNOSE_SaveToStream(const TTeskNOSE& N, TStream& S) {
    WriteRec(S, N);
}
// Copies by way of the stream form, so Dest also gets its count clamped. Source is fully buffered
// before Dest is written, which makes assigning a record to itself harmless.
void TeskNOSE_Assign(TTeskNOSE& Dest, const TTeskNOSE& Source) {
    TMemoryStream ms;
    TeskNOSE_SaveToStream(Source, ms);
    ms.SetPosition(0);
    TeskNOSE_LoadFromStream(Dest, ms);
}

std::string NoseSyuFile(const TTeskNOSE& N) {
    // The name may fill the whole array without a closing zero, so the length is bounded by the
    // array size.
    return std::string(N.SyuFile, strnlen(N.SyuFile, sizeof N.SyuFile));
}

void TNOSEH::ReverseSta(double ssta, double esta, int L, int R) {
    // Component indices are 1-based across both sides and 0 means none, so 0 stays. With L = 3 and
    // R = 4, index 2 becomes 3 + 4 - 2 + 1 = 6, and reversing again gives 2.
    if (rFkIdx != 0)
        rFkIdx = L + R - rFkIdx + 1;
    if (OreLineIdx == 0 && Mode3 == 3) {
        // Mirrors the station within the range: for 100 to 300, station 120 becomes 280. The
        // offset changes sign because left and right trade places when the direction turns.
        Sta[0] = ssta + esta - Sta[0];
        DD[0] = -DD[0];
    }
    Okk = -Okk;
}

void TNOSEH::ShiftSta(double ssta, double esta) {
    // Stations move by esta - ssta: going from 100 to 130 takes 120 to 150. Other modes are left
    // as they are, under the same condition as in ReverseSta.
    if (OreLineIdx == 0 && Mode3 == 3)
        for (int i = 0; i < Used(); ++i)
            Sta[i] += esta - ssta;
}

void TNoseHeiData::ReverseSta(double, double, int L, int R) {
    if (IndexR != 0)
        IndexR = L + R - IndexR + 1;
    if (IndexRX != 0)
        IndexRX = L + R - IndexRX + 1;
}

// --- nose shape and zebra

void TNoseShp_Rec::InitData() {
    *this = TNoseShp_Rec{};
    LenC = LenR = BlkLenC = BlkLenR = 10.0;
    Height = 0.12;
    HMode = 0;
    bRR = 0.6;
}
// True when all four lengths are zero within 1e-8, the state ClearPlnData leaves behind;
// InitData's lengths of 10 give false.
bool TNoseShp_Rec::ChkCalc() const {
    return std::fabs(LenC) < 1e-8 && std::fabs(LenR) < 1e-8 && std::fabs(BlkLenC) < 1e-8 &&
           std::fabs(BlkLenR) < 1e-8;
}
int TNoseShp_Rec::GetHeightMode() const {
    return HMode == 1 || HMode == 2 ? HMode : 0;
}
void TNoseShp_Rec::SetHeightMode(int m) {
    if (m >= 0 && m <= 2)
        HMode = m;
}
// Keeps a block at least bRR longer than its nose: with LenC = 10 and bRR = 0.6, a BlkLenC of 10
// is raised to 10.6. A block length of zero or less is left alone.
void TNoseShp_Rec::ChkBlockLen() {
    if (BlkLenC > 0 && BlkLenC < LenC + bRR)
        BlkLenC = LenC + bRR;
    if (BlkLenR > 0 && BlkLenR < LenR + bRR)
        BlkLenR = LenR + bRR;
}
bool TNoseShp_Rec::GetBlockLen(int se, double& RoundLen, double& BlockLen) const {
    const int i = se == 0 ? 0 : 1;
    RoundLen = wkACRoundLen[i];
    BlockLen = wkACBlockLen[i];
    // Written as a negated test so that NaN is refused as well. Both outputs have already been
    // assigned by then, so on false they hold the raw working values.
    if (!(BlockLen > 0))
        return false;
    // A missing or overlong rounding takes the whole block: length 8 with rounding 12 gives 8.
    if (RoundLen == 0 || RoundLen > BlockLen)
        RoundLen = BlockLen;
    return true;
}
// The displayed length is the part of the block beyond the nose, never below 0. SetdispBlockLen
// adds the nose length back (2.5 with LenC = 10 stores 12.5), so set LenC or LenR first, or the
// displayed value shifts.
double TNoseShp_Rec::GetdispBlockLen(int se) const {
    const double v = se == 1 ? BlkLenR - LenR : BlkLenC - LenC;
    return v < 0 ? 0.0 : v;
}
void TNoseShp_Rec::SetdispBlockLen(int se, double Value) {
    if (se == 1)
        BlkLenR = Value + LenR;
    else
        BlkLenC = Value + LenC;
}

void TNoseZebra_Rec::InitData() {
    *this = TNoseZebra_Rec{};
    wd0 = 0.45;
    wd1 = 0.75;
    wd2 = 0.15;
    wd3 = 0.45;
    wd4 = 1.0;
    sit = 0.7853981633974483;
    ld2 = 2.0;
    ld3 = 3.0;
    ld4 = 2.0;
}
int TNoseZebra_Rec::GetDirType() const {
    return nDir == 1 || nDir == 2 ? nDir : 0;
}
void TNoseZebra_Rec::SetDirType(int t) {
    if (t >= 0 && t <= 2)
        nDir = t;
}
// One width of exactly zero resets the whole record to defaults, including the fields not tested
// here; only dLen and nDir survive. False tells the caller that the record was replaced.
bool TNoseZebra_Rec::DataCheck() {
    if (wd0 != 0 && wd1 != 0 && wd2 != 0 && wd3 != 0 && wd4 != 0)
        return true;
    TNoseZebra_Rec d;
    d.InitData();
    d.dLen = dLen;
    d.nDir = nDir;
    *this = d;
    return false;
}

// --- the record

void TTeskAR1::clear() noexcept {
    JsfBLOCK.reset();
    OfkBLOCK.reset();
    TeskFIX.reset();
    ListFlg = Curve = StaFlg = VerNo = 0;
    std::memset(FIXDAT, 0, sizeof FIXDAT);
    std::memset(Nose, 0, sizeof Nose);
    std::memset(&AR1HDATA, 0, sizeof AR1HDATA);
    std::memset(NoseHei, 0, sizeof NoseHei);
    std::memset(&RMPBLOCK, 0, sizeof RMPBLOCK);
    TeskSYU = nullptr;
    std::memset(NoseShp, 0, sizeof NoseShp);
    std::memset(CacheData, 0, sizeof CacheData);
    std::memset(Zebra, 0, sizeof Zebra);
    NoseNorimen[0] = NoseNorimen[1] = 0;
}

// Sets defaults on top of what is there: apart from NoseShp, Zebra and NoseNorimen, which are
// reset whole, the other fields keep their values, so a reused record needs clear() first.
void TTeskAR1::InitData() {
    for (int i = 0; i < 2; ++i) {
        Nose[i].NoseData.NpDistRFlg = -1;
        AR1HDATA.NOSEH[i].ClJsfPosi = 2.0;
        AR1HDATA.NOSEH[i].JsfPosi = 2.0;
        AR1HDATA.NOSEH[i].DatFlg = 1;
        NoseShp[i].InitData();
        Zebra[i].InitData();
        NoseNorimen[i] = 0;
        NoseHei[i].NPCL = 0.6;
    }
}

void TTeskAR1::ClearPlnData() {
    std::memset(NoseShp, 0, sizeof NoseShp);
    std::memset(CacheData, 0, sizeof CacheData);
    Zebra[0].InitData();
    Zebra[1].InitData();
    NoseNorimen[0] = NoseNorimen[1] = 0;
}

bool TTeskAR1::IsNoseOnly() const {
    return Nose[0].Mode1 == 0 && Nose[1].Mode1 == 3;
}

// The flag lives in a different place for each Mode1: a bit of TypeK for 0, ModeSS for 2, and the
// height record's Mode otherwise.
bool TTeskAR1::IsSpeedDown(int se) const {
    const int i = se == 0 ? 0 : 1;
    if (Nose[i].Mode1 == 0)
        return (Nose[i].NoseData.TypeK & 0x1000) != 0;
    if (Nose[i].Mode1 == 2)
        return Nose[i].ModeSS == 2;
    return NoseHei[i].Mode == 1;
}

// Not const because saving changes the record: VerNo becomes the current version, ListFlg is
// normalised to 0 or 1 and the working lengths are zeroed.
void TTeskAR1::SaveToStream(TStream& S) {
    VerNo = kAR1Version;
    ListFlg = NormListFlg(ListFlg);
    WriteValue(S, ListFlg);
    WriteValue(S, Curve);
    WriteValue(S, StaFlg);
    WriteValue(S, VerNo);
    WriteRec(S, FIXDAT);
    TeskNOSE_SaveToStream(Nose[0], S);
    TeskNOSE_SaveToStream(Nose[1], S);
    WriteRec(S, AR1HDATA);
    // A missing block is written as an empty one, since LoadBody expects both blocks at this place
    // from version 200 on.
    const TTeskJSF_BLOCK emptyJsf{};
    TeskJSF_BLOCK_SaveToStream(S, JsfBLOCK ? *JsfBLOCK : emptyJsf);
    const TTeskOFK_BLOCK emptyOfk{};
    kel::SaveToStream(OfkBLOCK ? *OfkBLOCK : emptyOfk, S);
    WriteRec(S, NoseHei);
    WriteRec(S, RMPBLOCK);
    for (int i = 0; i < 2; ++i) {
        NoseShp[i].wkACRoundLen[0] = NoseShp[i].wkACRoundLen[1] = 0;
        NoseShp[i].wkACBlockLen[0] = NoseShp[i].wkACBlockLen[1] = 0;
    }
    for (int i = 0; i < 2; ++i) {
        WriteChunk(S, &NoseShp[i], sizeof(TNoseShp_Rec));
        WriteChunk(S, CacheData[i], sizeof CacheData[i]);
    }
    for (int i = 0; i < 2; ++i)
        WriteChunk(S, &Zebra[i], sizeof(TNoseZebra_Rec));
    for (int i = 0; i < 2; ++i)
        WriteChunk(S, &NoseNorimen[i], sizeof(std::int32_t));
}

void TTeskAR1::LoadFromStream(TStream& S) {
    TRmpMstData master;
    if (MasterLoader())
        MasterLoader()(master);

    // Everything a short file (an older version, or one cut off) does not
    // hold takes its default before anything is read, and a zebra setting
    // is checked however far its chunk came: saved and read again, the
    // record is the one this reading gave.
    std::memset(&AR1HDATA, 0, sizeof AR1HDATA);
    // LoadBody assigns through these pointers without testing them, so both blocks must exist
    // before it runs.
    JsfBLOCK.reset(new TTeskJSF_BLOCK{});
    OfkBLOCK.reset(new TTeskOFK_BLOCK{});
    std::memset(NoseHei, 0, sizeof NoseHei);
    CopyMasterBlock(master, 0, RMPBLOCK);
    std::memset(CacheData, 0, sizeof CacheData);
    for (int i = 0; i < 2; ++i) {
        NoseShp[i].InitData();
        Zebra[i].InitData();
        NoseNorimen[i] = 0;
    }
    try {
        LoadBody(S, master);
    } catch (...) {
        Zebra[0].DataCheck();
        Zebra[1].DataCheck();
        throw;
    }
}

// Each version threshold adds sections. Version 350, for example, reads both blocks and NoseHei,
// takes RMPBLOCK from the master and stops before the shapes; 504 reads the shapes and zebras but
// leaves NoseNorimen at 0.
void TTeskAR1::LoadBody(TStream& S, const TRmpMstData& master) {
    ReadValue(S, ListFlg);
    ListFlg = NormListFlg(ListFlg);
    ReadValue(S, Curve);
    ReadValue(S, StaFlg);
    ReadValue(S, VerNo);
    ReadRec(S, FIXDAT);
    TeskNOSE_LoadFromStream(Nose[0], S);
    TeskNOSE_LoadFromStream(Nose[1], S);
    if (VerNo < 200)
        return;

    TTeskAR1_HDATA h;
    // Clamped in a local copy first, so a read that throws leaves AR1HDATA zeroed, with no
    // unchecked counts in it.
    ReadRec(S, h);
    ClampNoseH(h.NOSEH[0]);
    ClampNoseH(h.NOSEH[1]);
    AR1HDATA = h;
    // Each block is read whole into a fresh one (the readers check every
    // count against the bytes left) or the empty block stays.
    {
        TTeskJSF_BLOCK b{};
        TeskJSF_BLOCK_LoadFromStream(S, b);
        *JsfBLOCK = b;
    }
    {
        TTeskOFK_BLOCK b{};
        kel::LoadFromStream(b, S);
        *OfkBLOCK = b;
    }
    if (VerNo < 300) {
        AR1HDATA.RampIdx = RangeRampIdx(master, AR1HDATA.RampIdx);
        CopyMasterBlock(master, AR1HDATA.RampIdx, RMPBLOCK);
        return;
    }
    ReadRec(S, NoseHei);
    if (VerNo >= 400) {
        // From version 400 the record carries its own master block, so later changes to the master
        // do not alter it.
        ReadRec(S, RMPBLOCK);
    } else {
        AR1HDATA.RampIdx = RangeRampIdx(master, AR1HDATA.RampIdx);
        CopyMasterBlock(master, AR1HDATA.RampIdx, RMPBLOCK);
    }
    if (VerNo >= 503)
        for (int i = 0; i < 2; ++i) {
            ReadChunk(S, &NoseShp[i], sizeof(TNoseShp_Rec));
            // Working values: never taken from a file (the save writes zero).
            NoseShp[i].wkACRoundLen[0] = NoseShp[i].wkACRoundLen[1] = 0;
            NoseShp[i].wkACBlockLen[0] = NoseShp[i].wkACBlockLen[1] = 0;
            ReadChunk(S, CacheData[i], sizeof CacheData[i]);
        }
    if (VerNo >= 504)
        for (int i = 0; i < 2; ++i) {
            ReadChunk(S, &Zebra[i], sizeof(TNoseZebra_Rec));
            Zebra[i].DataCheck();
        }
    if (VerNo >= 505)
        for (int i = 0; i < 2; ++i)
            ReadChunk(S, &NoseNorimen[i], sizeof(std::int32_t));
}

// Turns the record to run the other way: the two ends swap, headings turn by half a circle, and
// stations and component indices are mirrored.
void TTeskAR1::ReverseSta(double ssta, double esta) {
    std::swap(FIXDAT[0], FIXDAT[1]);
    for (auto& f : FIXDAT) {
        const double al1 = f.al1, al2 = f.al2; // packed: no references to members
        f.s1 = nubNormRadd(f.s1 + M_PI);
        f.al1 = al2;
        f.al2 = al1;
    }
    std::swap(Nose[0], Nose[1]);
    for (int i = 0; i < 2; ++i) {
        Nose[i].Mode2 = i;
        // Only 0 and 1 trade places; other values, such as the 2 tested in IsSpeedDown, do not
        // depend on direction here and stay.
        if (Nose[i].ModeSS == 0 || Nose[i].ModeSS == 1)
            Nose[i].ModeSS = 1 - Nose[i].ModeSS;
    }
    // Guards the access to AREA[0] below, where the component counts for mirroring the indices
    // come from.
    const bool blocks =
        JsfBLOCK && JsfBLOCK->nn > 0 && JsfBLOCK->Data && OfkBLOCK && OfkBLOCK->nn > 0 && OfkBLOCK->AREA;
    if (blocks) {
        const TTeskOFK_MST_BLOCK* m = OfkBLOCK->AREA[0].FK.MstBlk;
        const int L = m ? m->DATA[0].nl : 0, R = m ? m->DATA[1].nl : 0;
        std::swap(AR1HDATA.NOSEH[0], AR1HDATA.NOSEH[1]);
        AR1HDATA.NOSEH[0].ReverseSta(ssta, esta, L, R);
        AR1HDATA.NOSEH[1].ReverseSta(ssta, esta, L, R);
        std::swap(NoseHei[0], NoseHei[1]);
        NoseHei[0].ReverseSta(ssta, esta, L, R);
        NoseHei[1].ReverseSta(ssta, esta, L, R);
    }
    if (JsfBLOCK)
        TeskJSF_BLOCK_ReverseSta(*JsfBLOCK, ssta, esta);
    if (OfkBLOCK)
        kel::ReverseSta(*OfkBLOCK, ssta, esta);
}

void TTeskAR1::ShiftSta(double ssta, double esta) {
    // Both blocks are needed, otherwise nothing moves, so nose stations and blocks cannot drift
    // apart.
    if (!JsfBLOCK || !OfkBLOCK)
        return;
    AR1HDATA.NOSEH[0].ShiftSta(ssta, esta);
    AR1HDATA.NOSEH[1].ShiftSta(ssta, esta);
    TeskJSF_BLOCK_ShiftSta(*JsfBLOCK, ssta, esta);
    kel::ShiftSta(*OfkBLOCK, ssta, esta);
}

// True means that the .AR1 file exists, not that it was read in full: a reading error is logged
// and the caller gets the defaults plus whatever was read before it. On false, AR1 is left
// untouched.
bool ReadAR1File(const std::string& FileName, std::unique_ptr<TTeskAR1>& AR1) {
    const std::string name = win::ChangeFileExt(FileName, ".AR1");
    if (!win::FileExists(name))
        return false;
    auto rec = std::make_unique<TTeskAR1>();
    try {
        TMemoryStream ms;
        LoadFromCache(name, ms);
        ms.SetPosition(0);
        rec->LoadFromStream(ms);
    } catch (const std::exception& e) {
        DebugOutput(std::string("ReadAR1File: ") + name + ": " + e.what());
    }
    TTeskFIX* fix = nullptr;
    // The .FIX file is optional; its record is taken over only when ReadFixFile returns 1, and
    // from then on TeskFIX owns it.
    if (win::FileExists(win::ChangeFileExt(FileName, ".FIX")) && ReadFixFile(FileName, fix) == 1)
        rec->TeskFIX.reset(fix);
    AR1 = std::move(rec);
    return true;
}

bool WriteAR1File(const std::string& FileName, TTeskAR1& AR1) {
    try {
        // The record is serialised in memory first, so an exception while saving it comes before
        // the file is touched.
        TMemoryStream ms;
        AR1.SaveToStream(ms);
        const auto& b = ms.Bytes();
        win::SaveFileSafely(win::ChangeFileExt(FileName, ".AR1"),
                            std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        return true;
    } catch (const std::exception& e) {
        DebugOutput(std::string("WriteAR1File: ") + e.what());
        return false;
    }
}

bool FreeAR1(std::unique_ptr<TTeskAR1>& AR1) noexcept {
    if (AR1)
        AR1->clear();
    AR1.reset();
    return true;
}

} // namespace kel
