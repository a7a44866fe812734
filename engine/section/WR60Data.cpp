// The transition item: its parts, their stream form, the curve analyses of
// the widening and cross-fall parts and the station reversal.
#include "engine/section/WR60Data.h"

#include "core/base/DebugOutput.h"
#include "core/base/Stream.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkMst.h"
#include "engine/section/OfkRecords.h"
#include "engine/section/WRCurves.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

// Holds a transition item in three parts: section head, widening and cross-fall. The head is set
// up first, because the widening defaults and both curve analyses read its fields. Each analysis
// makes one record per curve slot of the alignment, recalculates its values and keeps entered
// values with their flags beside them; accessors such as DD and SlpLen choose between the two. The
// nose restraints belong after the analyses, which clear the nose marks. Parts are saved in framed
// blocks, so a part can tell from the end of its block that later fields are absent.
void TransitionDebugOut(const std::string& Text) {
    DebugWrite(Text);
}

namespace {
// Upper bound for the lane counts of one side when they are read from a stream.
constexpr int kMaxLanes = kOfkMaxComponents;
const char* const kNewerVersion = "最新のプログラムを使用してください";

// Called before anything is allocated or skipped for a stored count. minBytes is the smallest
// possible size of one record, so a count that could not fit into the rest of the stream is
// refused. The limit is tested before the product is formed, which keeps the product small.
void CheckCount(std::int64_t n, std::int64_t max, std::int64_t minBytes, TStream& S, const char* what) {
    if (n < 0 || n > max || n * minBytes > BytesLeft(S))
        throw EReadError(std::string(what) + ": 件数が不正です");
}

std::int32_t ReadInt(TStream& S) {
    std::int32_t v = 0;
    ReadValue(S, v);
    return v;
}
double ReadDouble(TStream& S) {
    double v = 0;
    ReadValue(S, v);
    return v;
}
} // namespace

// Searches the 19 class positions for the code. An unknown code gives 0, which a caller cannot
// tell from a match at the first position.
int RoadClassIndex(int Code) {
    for (int i = 0; i < 19; ++i)
        if (RoadClassCode(i) == Code)
            return i;
    return 0;
}

int SectKindToAwrtp(int nAttr) {
    switch (nAttr) {
    case 0x100:
        return AWRTP_CT;
    case 0x101:
        return AWRTP_CS;
    case 0x200:
        return AWRTP_SY;
    case 0x300:
        return AWRTP_RS;
    case 0x301:
        return AWRTP_SF;
    case 0x302:
        return AWRTP_RO;
    case 0x500:
        return AWRTP_HG;
    default:
        // The six kinds 0x400 to 0x405 share one type and everything not listed falls to AWRTP_OH:
        // 0x403 gives AWRTP_EV, 0x406 gives AWRTP_OH.
        return nAttr >= 0x400 && nAttr <= 0x405 ? AWRTP_EV : AWRTP_OH;
    }
}

// Copies by saving and loading again, so just the fields in the stream form are carried over. A
// field missing from SaveToStream is not copied.
void TTeskWR60Base::Assign(TTeskWR60Base& Source) {
    TMemoryStream ms;
    Source.SaveToStream(ms);
    ms.SetPosition(0);
    LoadFromStream(ms);
}

// --- TTeskWR33DATA ---

void TTeskWR33DATA::InitData(int KmhIdx) {
    // nn must equal the length of the four arrays, because LoadFromStream refuses a table where
    // they differ.
    nn = 21;
    Rate = WideningRunoffRate(KmhIdx);
    dKfk.assign(21, 0.0);
    LenCalc.assign(21, 0.0);
    Len.assign(21, 0.0);
    LenRate.assign(21, 0.0);
    // The rows run from 0.25 in row 0 to 5.25 in row 20, in ascending order, which CalcDDtoLen
    // relies on.
    for (int i = 0; i < 21; ++i)
        dKfk[static_cast<size_t>(i)] = (i + 1) * 0.25;
    // The order matters: LenCalc comes from Rate, Len from LenCalc, and LenRate from Len.
    CalcLenCalc(-1);
    CalcLen(-1);
    CalcRate(-1);
}

// A negative i works on the whole table, otherwise on row i alone; a row past the end does
// nothing. Dividing by the reciprocal can differ in the last bit from multiplying by Rate, and
// CalcLen rounds up, so rewriting the formula could change a length by a whole step.
void TTeskWR33DATA::CalcLenCalc(int i) {
    const int n = static_cast<int>(std::min({dKfk.size(), LenCalc.size()}));
    for (int k = i < 0 ? 0 : i; k < (i < 0 ? n : std::min(i + 1, n)); ++k)
        LenCalc[static_cast<size_t>(k)] = dKfk[static_cast<size_t>(k)] / (1.0 / Rate);
}

// Rounds up to 1, above 25 to 5 and above 100 to 10. So 7.5 gives 8, 26.2 gives 27 and then 30,
// and 101 gives 105 and then 110. The second test sees the result of the first. A negative i again
// means the whole table.
void TTeskWR33DATA::CalcLen(int i) {
    const int n = static_cast<int>(std::min({LenCalc.size(), Len.size()}));
    for (int k = i < 0 ? 0 : i; k < (i < 0 ? n : std::min(i + 1, n)); ++k) {
        double a = std::ceil(LenCalc[static_cast<size_t>(k)]);
        if (a > 25)
            a = std::ceil(a / 5) * 5;
        if (a > 100)
            a = std::ceil(a / 10) * 10;
        Len[static_cast<size_t>(k)] = a;
        // The rate depends on the rounded length, so it is renewed with each row.
        CalcRate(k);
    }
}

// Works from the rounded Len and not from LenCalc or Rate, so it must run again whenever a length
// in Len is changed directly.
void TTeskWR33DATA::CalcRate(int i) {
    const int n = static_cast<int>(std::min({Len.size(), dKfk.size(), LenRate.size()}));
    for (int k = i < 0 ? 0 : i; k < (i < 0 ? n : std::min(i + 1, n)); ++k)
        LenRate[static_cast<size_t>(k)] =
            Len[static_cast<size_t>(k)] * nubRecipd(dKfk[static_cast<size_t>(k)]);
}

// Takes the first row whose widening is at least dd, without interpolation: 0.3 uses the row for
// 0.5. A value beyond the last row gives 0. The sign is not removed here, so callers pass a
// magnitude.
double TTeskWR33DATA::CalcDDtoLen(double dd) const {
    const size_t n = std::min(dKfk.size(), Len.size());
    for (size_t i = 0; i < n; ++i)
        if (dd <= dKfk[i])
            return Len[i];
    return 0;
}

// isSameData and Assign go through this form, so a field added here and in LoadFromStream is also
// compared and copied.
void TTeskWR33DATA::SaveToStream(TStream& S) const {
    WriteString(S, "TTeskWR33DATA");
    WriteValue(S, nn);
    WriteValue(S, Rate);
    StreamWriteDoubleArray(S, dKfk);
    StreamWriteDoubleArray(S, LenCalc);
    StreamWriteDoubleArray(S, Len);
    StreamWriteDoubleArray(S, LenRate);
}

void TTeskWR33DATA::LoadFromStream(TStream& S) {
    // Reads into a temporary, so that a short or inconsistent stream throws before this table is
    // changed.
    TTeskWR33DATA r;
    // The leading class name is read to move past it and is not compared.
    ReadString(S);
    ReadValue(S, r.nn);
    ReadValue(S, r.Rate);
    StreamReadDoubleArray(S, r.dKfk);
    StreamReadDoubleArray(S, r.LenCalc);
    StreamReadDoubleArray(S, r.Len);
    StreamReadDoubleArray(S, r.LenRate);
    const size_t n = static_cast<size_t>(std::max(r.nn, 0));
    // CalcDDtoLen and the row loops take the shorter length of the arrays they use, but a stored
    // table must have nn entries in each of them.
    if (r.nn < 0 || r.dKfk.size() != n || r.LenCalc.size() != n || r.Len.size() != n || r.LenRate.size() != n)
        throw EReadError("TTeskWR33DATA: 行数が不正です");
    *this = std::move(r);
}

// Compares the saved bytes, so Rate and the calculated columns count as well as the lengths.
bool TTeskWR33DATA::isSameData(const TTeskWR33DATA& Other) const {
    TMemoryStream a, b;
    SaveToStream(a);
    Other.SaveToStream(b);
    return a.Bytes() == b.Bytes();
}

void TTeskWR33DATA::Assign(const TTeskWR33DATA& Source) {
    TMemoryStream ms;
    Source.SaveToStream(ms);
    ms.SetPosition(0);
    LoadFromStream(ms);
}

// --- TTeskWR61Head ---

void TTeskWR61Head::SetDefSLP(double v) {
    // Kept as a magnitude. The direction of a cross-fall is held in separate flags.
    FDefSLP = std::fabs(v);
}

// Leaves the class, type, speed and FOPT fields as they are; LoadFromStream overwrites those
// straight afterwards.
void TTeskWR61Head::Clear() {
    InitCustomInfo(CustomInfo, 0);
    MstData.InitData();
    FDefSLP = 2;
    PageIndex = 1;
}

void TTeskWR61Head::SaveToStream(TStream& S) {
    WriteValue(S, FrsFlg);
    WriteValue(S, FrType);
    for (std::int32_t v : {FKmhIdx, FOPT1, FOPT2, FOPT3, FOPT4, PageIndex})
        WriteValue(S, v);
    S.WriteBuffer(&CustomInfo, sizeof CustomInfo);
    // Framed as a block, so that the end of the section data is known without reading it.
    WriteBlock(S, [this](TStream& b) { MstData.SaveToStream(b); });
    WriteValue(S, FDefSLP);
}

void TTeskWR61Head::LoadFromStream(TStream& S) {
    Clear();
    ReadValue(S, FrsFlg);
    ReadValue(S, FrType);
    for (std::int32_t* v : {&FKmhIdx, &FOPT1, &FOPT2, &FOPT3, &FOPT4, &PageIndex})
        ReadValue(S, *v);
    TMASetupCustomInfo info{};
    S.ReadBuffer(&info, sizeof info);
    // The lane counts of both sides are checked in a local copy, and CustomInfo is replaced only
    // after both have passed.
    for (int lr = 0; lr < 2; ++lr) {
        const std::int32_t n = info.NumSha[lr];
        if (n < 0 || n > kMaxLanes)
            throw EReadError("TTeskWR61Head: 車線数が不正です");
    }
    CustomInfo = info;
    ReadBlock(S, [this](TStream& b) { MstData.LoadFromStream(b); });
    // Data that ends here has no stored default slope, and the 2 set by Clear stays.
    if (!IsStreamEnd(S))
        SetDefSLP(ReadDouble(S));
    // FOPT2 overrides the stored slope: a stream with 3.0 and FOPT2 of 0 ends up with 2.0. Other
    // values of FOPT2 than 0 and 1 keep the stored one.
    if (FOPT2 == 0)
        SetDefSLP(2.0);
    else if (FOPT2 == 1)
        SetDefSLP(1.5);
}

void TTeskWR61Head::InitData(int aRsFlg, int aRType, int aKmhIdx) {
    FrsFlg = static_cast<std::uint8_t>(aRsFlg);
    FrType = static_cast<std::uint8_t>(aRType);
    FKmhIdx = aKmhIdx;
    // Class positions from 15 upwards get FOPT1 of 2 and FOPT3 of 1. The analyses read these as
    // widening on the inner side only and as a one-way fall on straights.
    FOPT1 = aRsFlg >= 15 ? 2 : 0;
    FOPT3 = FOPT1 == 2 ? 1 : 0;
    InitCustomInfo(CustomInfo, RoadClassCode(aRsFlg));
}

// Builds the section from CustomInfo and turns its components into rows of MstData. CustomInfo,
// FrType and FOPT1 must therefore be set before the call.
void TTeskWR61Head::InitMstData() {
    TMASect sect;
    CreateSect(CustomInfo, &sect, FrType, FOPT1 & 0xFF);
    // Both counts are set first, because the loop below writes into rows that must already exist.
    MstData.SetCount(sect.Count());
    MstData.SetLCount(sect.LCount());
    for (int i = 0; i < sect.Count(); ++i) {
        const TMAWidth& w = sect.Items(i);
        TOfkMstBlock2::TData& c = MstData.GetData(i);
        c.SetAWRTP(SectKindToAwrtp(w.nAttr));
        c.Name = sect.GetszWName(i);
        c.dd = w.dWidth;
        c.mh = w.dMountUp;
        c.KK = w.dSlp_Line;
        c.KKMax = w.dSlp_Curve;
    }
}

// Only classes whose code has 0xE0 in its upper four bits (224) have templates; for others the
// section data is reset. The first template whose name contains the class label is taken. When
// none matches, MstData and FOPT1 stay unchanged.
void TTeskWR61Head::SetRsFlgToMstData() {
    const int code = RoadClassCode(FrsFlg);
    if ((code & 0xF0) != 224) {
        MstData.InitData();
        return;
    }
    TOfkMstRsmp templates;
    const std::string text = RoadClassLabel(FrsFlg);
    for (int b = 0; b < templates.BlockCount(); ++b)
        if (templates.GetNames(b).find(text) != std::string::npos) {
            MstData.Assign(&templates.GetData(b));
            FOPT1 = 2;
            return;
        }
}

// Adds blocks up to BlkIdx when they are missing but never removes any, then gives the block one
// area and writes the section into it. The widening and cross-fall parts come after this on the
// same block.
bool TTeskWR61Head::execute(TTeskWR60DATA&, TOfkData& OfkData, int BlkIdx) {
    if (OfkData.BlockCount() < BlkIdx + 1)
        OfkData.SetBlockCount(BlkIdx + 1);
    OfkData.SetAreaCounts(BlkIdx, 1);
    MstData.MakeOfkData(OfkData, BlkIdx, -1, FOPT3, FOPT4, true);
    return true;
}

// Seen from the other end, left and right change places, so the paired settings are swapped by
// side before the section data reverses its own stations.
void TTeskWR61Head::ReverseSta(double ssta, double esta) {
    std::swap(CustomInfo.Chk[0], CustomInfo.Chk[1]);
    std::swap(CustomInfo.ChkCt[0], CustomInfo.ChkCt[1]);
    std::swap(CustomInfo.ChkRo[0], CustomInfo.ChkRo[1]);
    std::swap(CustomInfo.ChkEv[0], CustomInfo.ChkEv[1]);
    const std::int32_t n0 = CustomInfo.NumSha[0];
    CustomInfo.NumSha[0] = CustomInfo.NumSha[1];
    CustomInfo.NumSha[1] = n0;
    MstData.ReverseSta(ssta, esta);
}

void TTeskWR61Head::ShiftSta(double OldSta, double NewSta) {
    MstData.ShiftSta(OldSta, NewSta);
}

// --- widening analysis records ---

double TAnalysisFukuData2::DD(int s, int j) const {
    // An entered value wins when its flag is set, otherwise the calculated one is used, and a lane
    // past the end gives 0. Just the flag's index is checked, so DDF and DDIn must have the same
    // length, as the analysis and the loader keep them.
    const auto& f = DDF[static_cast<size_t>(s)];
    const size_t k = static_cast<size_t>(j);
    if (k < f.size() && f[k])
        return DDIn[static_cast<size_t>(s)][k];
    return k < FDD[static_cast<size_t>(s)].size() ? FDD[static_cast<size_t>(s)][k] : 0.0;
}

namespace {
// The table is indexed by the curve code, so its order must follow the codes. Other values give
// "?" and do not read past the end.
const char* CurveXName(int k) {
    static const char* const names[] = {"CxNone", "cxLine", "cxR",  "cxAR",  "cxRA", "cxRAr1", "cxrAR2",
                                        "cxLR",   "cxRL",   "cxRR", "cxRLR", "cxAA", "cxALA"};
    return k >= 0 && k <= 12 ? names[k] : "?";
}
} // namespace

std::string TAnalysisFukuData2::KKFlg_ToString() const {
    return std::string(CurveXName(KKFlg[0])) + ", " + CurveXName(KKFlg[1]) + ", " + CurveXName(KKFlg[2]);
}

std::string TAnalysisFukuMain2::Data_ToString() const {
    std::string s = "Count=" + std::to_string(Data.size());
    for (size_t i = 0; i < Data.size(); ++i)
        s += "\r\n[" + std::to_string(i) + "]" + Data[i].KKFlg_ToString() + ", " + CurveXName(Data[i].KKFlgB);
    return s;
}

// FkCount sets how many lanes are written, so each lane array must hold at least that many
// entries. KKFlgB and isNose are not stored; CreateAnalysisFuku sets both again.
void TAnalysisFukuMain2::SaveToStream(TStream& S) const {
    WriteString(S, "TAnalysisFukuMain2");
    WriteValue(S, FkCount[0]);
    WriteValue(S, FkCount[1]);
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < FkCount[s]; ++i) {
            WriteValue(S, FkNo[s][static_cast<size_t>(i)]);
            WriteString(S, Name[s][static_cast<size_t>(i)]);
        }
    WriteValue(S, static_cast<std::int32_t>(Data.size()));
    for (const TAnalysisFukuData2& d : Data) {
        WriteString(S, "TAnalysisFukuData2");
        for (std::int32_t v : d.SyuNo)
            WriteValue(S, v);
        S.WriteBuffer(d.KKFlg.data(), 3);
        WriteValue(S, d.RR);
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < FkCount[s]; ++i) {
                const size_t k = static_cast<size_t>(i);
                WriteValue(S, d.RRx[s][k]);
                WriteValue(S, d.FDD[s][k]);
                WriteBoolean(S, d.DDF[s][k]);
                WriteValue(S, d.DDIn[s][k]);
            }
        WriteValue(S, d.FDDSum[0]);
        WriteValue(S, d.FDDSum[1]);
        WriteValue(S, d.FShift);
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 2; ++k)
                WriteValue(S, d.FSSLL[s][k]);
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 2; ++k)
                WriteBoolean(S, d.SSLLF[s][k]);
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 2; ++k)
                WriteValue(S, d.SSLLIn[s][k]);
    }
}

void TAnalysisFukuMain2::LoadFromStream(TStream& S) {
    TAnalysisFukuMain2 r;
    // The class name is skipped without a test, and so is the one before each record.
    ReadString(S);
    ReadValue(S, r.FkCount[0]);
    ReadValue(S, r.FkCount[1]);
    for (int s = 0; s < 2; ++s) {
        // Eight bytes is the least a lane can take, for its number and an empty name. The counts
        // must pass before they size the records below.
        CheckCount(r.FkCount[s], kMaxLanes, 8, S, "TAnalysisFukuMain2");
        for (int i = 0; i < r.FkCount[s]; ++i) {
            r.FkNo[s].push_back(ReadInt(S));
            r.Name[s].push_back(ReadString(S));
        }
    }
    const std::int32_t n = ReadInt(S);
    const std::int64_t lanes = r.FkCount[0] + r.FkCount[1];
    // The smallest record is 119 bytes plus 25 for each lane, made up of three doubles and a flag.
    // With two lanes on each side that is 119 + 100 = 219.
    CheckCount(n, 1 << 24, 4 + 12 + 3 + 8 + 25 * lanes + 24 + 32 + 4 + 32, S, "TAnalysisFukuData2");
    r.Data.resize(static_cast<size_t>(n));
    for (TAnalysisFukuData2& d : r.Data) {
        ReadString(S);
        for (std::int32_t& v : d.SyuNo)
            ReadValue(S, v);
        S.ReadBuffer(d.KKFlg.data(), 3);
        ReadValue(S, d.RR);
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < r.FkCount[s]; ++i) {
                // These arrays grow together, one entry per lane, which keeps the flag and the
                // entered value at the same index.
                d.RRx[s].push_back(ReadDouble(S));
                d.FDD[s].push_back(ReadDouble(S));
                d.DDF[s].push_back(ReadBoolean(S));
                d.DDIn[s].push_back(ReadDouble(S));
            }
        ReadValue(S, d.FDDSum[0]);
        ReadValue(S, d.FDDSum[1]);
        ReadValue(S, d.FShift);
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 2; ++k)
                ReadValue(S, d.FSSLL[s][k]);
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 2; ++k)
                d.SSLLF[s][k] = ReadBoolean(S);
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 2; ++k)
                ReadValue(S, d.SSLLIn[s][k]);
    }
    *this = std::move(r);
}

// --- TTeskWR62Data ---

void TTeskWR62Data::Clear() {
    Enbled = true;
    FSLenTabel.InitData(0);
    FSLenTabel.CalcLenCalc(-1);
    FSLenTabel.CalcLen(-1);
    FRinL1 = 8.0;
    FRinL2 = 2.0;
    FRinOpt1 = FRinOpt2 = true;
    FRinOpt3 = FRinOpt4 = false;
    WidthData.Clear();
    // The built-in list lives only for this call, so the table is copied out of it.
    TWidthList list;
    if (const TWidthData* d = list.SercID(1001))
        WidthData.Assign(*d);
}

// Sets the widening defaults from the head, which must be initialised first. The table number
// depends on class and type: positions 15 to 18 give 2101 to 2104, otherwise type 1 gives 1003,
// positions up to 6 and 11 give 1001, and the rest give 1002.
void TTeskWR62Data::InitData(const TTeskWR61Head& Head) {
    if (Head.FrsFlg >= 15 && Head.FrsFlg <= 18)
        LastSelectID = Head.FrsFlg + 2086;
    else if (Head.FrType == 1)
        LastSelectID = 1003;
    else
        LastSelectID = (Head.FrsFlg <= 6 || Head.FrsFlg == 11) ? 1001 : 1002;
    TWidthList list;
    // When the list has no such table, the table in use and its text stay, although LastSelectID
    // already holds the new number.
    if (const TWidthData* d = list.SercID(LastSelectID)) {
        WidthData.Assign(*d);
        LastSelectText = d->Name();
    }
    Syasen1 = 0;
    ExOpt1 = ExOpt2 = ExOpt3 = ExOpt4 = true;
    FSFlg1 = 0;
    FRinL1 = 8.0;
    FRinL2 = 2.0;
    FRinOpt1 = FRinOpt2 = true;
    FRinOpt3 = FRinOpt4 = false;
    FSFlg2 = 0;
    FSFlg3 = 1;
    // The fixed length for the speed. RunoffLength uses it while FSFlg1 and FSFlg2 are both 0, as
    // they are set here.
    FSLen = StdTransitionLength(Head.FKmhIdx);
    FSLenTabel.InitData(Head.FKmhIdx);
}

void TTeskWR62Data::SaveToStream(TStream& S) {
    WriteBoolean(S, Enbled);
    WriteValue(S, LastSelectID);
    WriteString(S, LastSelectText);
    WriteValue(S, Syasen1);
    for (bool b : {ExOpt1, ExOpt2, ExOpt3, ExOpt4})
        WriteBoolean(S, b);
    WriteValue(S, FSFlg1);
    WriteValue(S, FRinL1);
    WriteValue(S, FRinL2);
    WriteBoolean(S, FRinOpt1);
    WriteBoolean(S, FRinOpt2);
    WriteValue(S, FSFlg2);
    WriteValue(S, FSFlg3);
    WriteValue(S, FSLen);
    FSLenTabel.SaveToStream(S);
    WidthData.SaveToStream(S);
    WriteValue(S, PageIndex);
    // An empty count in the place of the older analysis records. LoadFromStream expects it before
    // the current list.
    WriteValue(S, static_cast<std::int32_t>(0));
    AnalysisFukuList2.SaveToStream(S);
    // These two options come after the analysis, where LoadFromStream accepts that they may be
    // absent.
    WriteBoolean(S, FRinOpt3);
    WriteBoolean(S, FRinOpt4);
}

namespace {
// Moves past n bytes that must be there.
void SkipBytes(TStream& S, std::int64_t n) {
    // Checked first, so that a short record throws instead of leaving the position past the data.
    if (BytesLeft(S) < n)
        throw EReadError("_TAnalysisFukuData: データが短すぎます");
    ReadSkip(S, n);
}

// An older analysis record: read and dropped.
void SkipOldFukuRecord(TStream& S) {
    // The fixed start of the record, 16 + 8 + 1 + 32 + 8 = 65 bytes, followed by the two lane
    // counts.
    SkipBytes(S, 8 * 2 + 8 + 1 + 8 * 4 + 8);
    std::int32_t count[2];
    ReadValue(S, count[0]);
    ReadValue(S, count[1]);
    for (int s = 0; s < 2; ++s) {
        // Each lane takes at least 33 bytes: its number, an empty name and 25 bytes of values.
        CheckCount(count[s], kMaxLanes, 33, S, "_TAnalysisFukuData");
        for (int i = 0; i < count[s]; ++i) {
            ReadInt(S);
            ReadString(S);
            SkipBytes(S, 8 + 8 + 1 + 8);
        }
    }
    SkipBytes(S, 16 + 16 + 2 + 16);
}
} // namespace

// Does not clear first, so fields missing at the end of older data keep the values this object
// already had. The tests for the end need a stream that holds just this part, which TTeskWR60DATA
// ensures by framing it.
void TTeskWR62Data::LoadFromStream(TStream& S) {
    Enbled = ReadBoolean(S);
    ReadValue(S, LastSelectID);
    LastSelectText = ReadString(S);
    ReadValue(S, Syasen1);
    for (bool* b : {&ExOpt1, &ExOpt2, &ExOpt3, &ExOpt4})
        *b = ReadBoolean(S);
    ReadValue(S, FSFlg1);
    ReadValue(S, FRinL1);
    ReadValue(S, FRinL2);
    FRinOpt1 = ReadBoolean(S);
    FRinOpt2 = ReadBoolean(S);
    ReadValue(S, FSFlg2);
    ReadValue(S, FSFlg3);
    ReadValue(S, FSLen);
    FSLenTabel.LoadFromStream(S);
    WidthData.LoadFromStream(S);
    ReadValue(S, PageIndex);
    if (!IsStreamEnd(S)) {
        const std::int32_t n = ReadInt(S);
        // The smallest old record has no lanes: 65 bytes, 8 for the two counts and 50 at its end,
        // together 123.
        CheckCount(n, 1 << 24, 123, S, "_TAnalysisFukuData");
        for (int i = 0; i < n; ++i)
            SkipOldFukuRecord(S);
    }
    if (!IsStreamEnd(S))
        AnalysisFukuList2.LoadFromStream(S);
    if (!IsStreamEnd(S))
        FRinOpt3 = ReadBoolean(S);
    if (!IsStreamEnd(S))
        FRinOpt4 = ReadBoolean(S);
}

// The fixed pair of lengths goes before the table, and the table before the standard length. With
// the defaults 8.0 and 2.0, FSFlg1 of 1 gives 10 whatever the change in widening is.
double TTeskWR62Data::RunoffLength(double d) const {
    if (FSFlg1 == 1)
        return FRinL1 + FRinL2;
    if (FSFlg2 == 1)
        return FSLenTabel.CalcDDtoLen(std::fabs(d));
    return FSLen;
}

// Rebuilds the widening records from the lanes of the head and the curves of the alignment. Each
// step needs the one before it for the whole list, because the run-off lengths compare
// neighbouring records.
bool TTeskWR62Data::CreateAnalysisFuku(TTeskWR61Head& Head, TARAData& AraData) {
    TAnalysisFukuMain2& A = AnalysisFukuList2;
    // Step 1, lanes.
    for (int s = 0; s < 2; ++s) {
        std::vector<int> lanes;
        Head.MstData.GetSyList(s, lanes);
        A.FkNo[s].assign(lanes.begin(), lanes.end());
        A.FkCount[s] = static_cast<std::int32_t>(lanes.size());
        A.Name[s].clear();
        for (int k : lanes)
            A.Name[s].push_back(Head.MstData.GetLrData(s, k).Name);
    }
    // Step 2, curves (input values stay with the record at the same position).
    const std::vector<TCurveSlots> slots = AnalyseCurveSlots(AraData);
    // Records beyond the new number of curves are dropped together with their entered values.
    A.Data.resize(slots.size());
    for (size_t r = 0; r < slots.size(); ++r) {
        TAnalysisFukuData2& d = A.Data[r];
        d.SyuNo = slots[r].SyuNo;
        d.KKFlg = slots[r].KKFlg;
        d.RR = slots[r].RR;
        d.KKFlgB = 0;
        // Nose marks are lost here, so RestrainNoseSectionFuku has to run after each analysis.
        d.isNose = {0, 0, 0};
    }
    // Step 3, widening.
    for (TAnalysisFukuData2& d : A.Data) {
        for (int s = 0; s < 2; ++s) {
            const size_t n = static_cast<size_t>(A.FkCount[s]);
            // Resizing keeps the entered flags and values of existing lanes; new lanes start
            // without input.
            d.RRx[s].resize(n, 0.0);
            d.FDD[s].resize(n, 0.0);
            d.DDF[s].resize(n, false);
            d.DDIn[s].resize(n, 0.0);
            double before = 0;
            for (size_t i = 0; i < n; ++i) {
                d.FDD[s][i] = 0;
                d.RRx[s][i] = 0;
                const double w = Head.MstData.GetLrData(s, A.FkNo[s][i]).dd;
                // The distance to the middle of the lane, adding up widths in list order: two
                // lanes of 3.5 lie at 1.75 and 5.25. The width is added before the straight is
                // skipped, so the sum stays right for the next lane.
                const double offset = before + w / 2;
                before += w;
                if (d.KKFlg[1] == TARAData::cxLine)
                    continue;
                // The radius keeps its sign. For 30 and an offset of 1.75, side 0 gets 31.75 and
                // side 1 gets 28.25, so a positive radius has its inner side at side 1.
                d.RRx[s][i] = s == 0 ? d.RR + offset : d.RR - offset;
                // With ExOpt1, curves tighter than 35 look up each lane by its own radius; others
                // use the centre line radius for all lanes.
                d.FDD[s][i] = WidthData.GetExtentWidth(ExOpt1 && std::fabs(d.RR) < 35 ? d.RRx[s][i] : d.RR);
                // With FOPT1 of 2 the outer side gets no widening: side 0 for a positive radius,
                // side 1 for a negative one.
                if (Head.FOPT1 == 2 && ((s == 0 && d.RR > 0) || (s == 1 && d.RR < 0)))
                    d.FDD[s][i] = 0;
                // With ExOpt2 only the first two lanes of a side are widened.
                if (ExOpt2 && i > 1)
                    d.FDD[s][i] = 0;
            }
            // Summed through DD, so entered values replace calculated ones here, even where the
            // rules above gave 0.
            double sum = 0;
            for (size_t i = 0; i < n; ++i)
                sum += d.DD(s, static_cast<int>(i));
            d.FDDSum[static_cast<size_t>(s)] = sum;
        }
        // The shift carries the sign of the curve. With FOPT1 of 2 it is half the total widening,
        // so 1.0 on the inner side of a left-signed curve of -100 gives -0.5. Otherwise it is the
        // full widening of the outer side.
        if (!ExOpt3)
            d.FShift = 0;
        else if (Head.FOPT1 == 2)
            d.FShift = (d.FDDSum[0] + d.FDDSum[1]) / 2 * (d.RR < 0 ? -1 : 1);
        else
            d.FShift = d.RR < 0 ? -d.FDDSum[1] : d.FDDSum[0];
    }
    // Step 4, run-off lengths.
    const int count = static_cast<int>(A.Data.size());
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < count; ++j) {
            TAnalysisFukuData2& d = A.Data[static_cast<size_t>(j)];
            // Index 0 is the length at the start of the curve and index 1 the one at its end. Both
            // start at 0, because the records survive from an earlier run.
            d.FSSLL[s][0] = d.FSSLL[s][1] = 0;
            const int k0 = d.KKFlg[0], k2 = d.KKFlg[2];
            // Where a transition curve leads in, its own length is used. Only a direct join needs
            // a length worked out from the change in widening.
            if (k0 == TARAData::cxAR) {
                d.FSSLL[s][0] = AraData.GetData(d.SyuNo[0])->len;
            } else if (k0 == TARAData::cxLR || k0 == TARAData::cxRR) {
                const double prev = j > 0 ? A.Data[static_cast<size_t>(j - 1)].FDDSum[s] : 0.0;
                const double dd = d.FDDSum[s] - prev;
                // Without a change no length is set. Otherwise RunoffLength could return its fixed
                // value for nothing.
                if (std::fabs(dd) > 1e-12)
                    d.FSSLL[s][0] = RunoffLength(dd);
            }
            if (k2 == TARAData::cxRA || k2 == TARAData::cxRAr1 || k2 == TARAData::cxrAR2) {
                d.FSSLL[s][1] = AraData.GetData(d.SyuNo[2])->len;
            } else if (k2 == TARAData::cxRL || k2 == TARAData::cxRR) {
                const bool last = j == count - 1;
                const double n = last ? 0.0 : A.Data[static_cast<size_t>(j + 1)].FDDSum[s];
                const double nextRR = last ? 0.0 : A.Data[static_cast<size_t>(j + 1)].RR;
                // Between opposite curves the widening runs out and builds up again, so the sums
                // are added: 0.5 and 0.75 give 1.25. In the same direction only the difference of
                // 0.25 counts.
                const double dd =
                    (k2 == TARAData::cxRR && d.RR * nextRR < 0) ? n + d.FDDSum[s] : n - d.FDDSum[s];
                if (std::fabs(dd) > 1e-12)
                    d.FSSLL[s][1] = RunoffLength(dd);
            }
        }
    TransitionDebugOut("1:" + A.Data_ToString());
    // Step 6, combined patterns.
    std::vector<std::array<std::uint8_t, 3>> kinds;
    // The patterns depend on neighbouring curves, so the codes of the whole list are passed at
    // once.
    for (const TAnalysisFukuData2& d : A.Data)
        kinds.push_back(d.KKFlg);
    const std::vector<std::uint8_t> combined = CombinedPatterns(kinds);
    for (size_t i = 0; i < A.Data.size(); ++i)
        A.Data[i].KKFlgB = combined[i];
    TransitionDebugOut("2:" + A.Data_ToString());
    return true;
}

void TTeskWR62Data::ReverseSta(double, double) {
    TAnalysisFukuMain2& A = AnalysisFukuList2;
    // The sides change places, so lane counts, names and numbers must be swapped together with the
    // side arrays of each record.
    std::swap(A.FkCount[0], A.FkCount[1]);
    std::swap(A.Name[0], A.Name[1]);
    std::swap(A.FkNo[0], A.FkNo[1]);
    const size_t n = A.Data.size();
    for (size_t i = 0; i < n / 2; ++i) {
        std::swap(A.Data[i], A.Data[n - 1 - i]);
        std::swap(A.Data[i].SyuNo, A.Data[n - 1 - i].SyuNo);
    }
    for (TAnalysisFukuData2& d : A.Data) {
        std::swap(d.SyuNo[0], d.SyuNo[2]);
        std::swap(d.KKFlg[0], d.KKFlg[2]);
        d.RR = -d.RR;
        std::swap(d.RRx[0], d.RRx[1]);
        std::swap(d.FDD[0], d.FDD[1]);
        std::swap(d.DDF[0], d.DDF[1]);
        std::swap(d.DDIn[0], d.DDIn[1]);
        std::swap(d.FDDSum[0], d.FDDSum[1]);
        d.FShift = -d.FShift;
        // The radii change sign after their sides were swapped. For 30 with an offset of 1.75, the
        // pair 31.75 and 28.25 becomes -28.25 and -31.75, which is what the analysis gives for
        // -30.
        for (auto& side : d.RRx)
            for (double& v : side)
                v = -v;
        // Both side and end change, so the swap runs crosswise: the start of side 0 becomes the
        // end of side 1. The flags and entered lengths follow the same way.
        std::swap(d.FSSLL[0][0], d.FSSLL[1][1]);
        std::swap(d.FSSLL[0][1], d.FSSLL[1][0]);
        std::swap(d.SSLLF[0][0], d.SSLLF[1][1]);
        std::swap(d.SSLLF[0][1], d.SSLLF[1][0]);
        std::swap(d.SSLLIn[0][0], d.SSLLIn[1][1]);
        std::swap(d.SSLLIn[0][1], d.SSLLIn[1][0]);
    }
}

// Run after CreateAnalysisFuku, which clears the marks. Without an alignment it does nothing.
void TTeskWR62Data::RestrainNoseSectionFuku(TTeskWR60DATA& MainData) {
    if (!MainData.FAraData)
        return;
    std::vector<std::array<std::int32_t, 3>*> marks;
    std::vector<std::array<std::int32_t, 3>> syu;
    for (TAnalysisFukuData2& d : AnalysisFukuList2.Data) {
        syu.push_back(d.SyuNo);
        // These pointers lead into the records themselves, so the list must not be resized before
        // MarkNoseSlots returns.
        marks.push_back(&d.isNose);
    }
    MarkNoseSlots(MainData, *MainData.FAraData, syu, marks, [&](int rec, int, int k, double len) {
        TAnalysisFukuData2& d = AnalysisFukuList2.Data[static_cast<size_t>(rec)];
        // The nose length goes to both sides and overwrites what was entered there.
        d.SSLLIn[0][k] = len;
        d.SSLLIn[1][k] = len;
    });
}

// --- TTeskWR63Data ---

double TTeskWR63Data::TAnalysisSlpData2::Slp() const {
    // A nose at the curve itself overrides calculated and entered values. SlpDef then holds the
    // nose slope that RestrainNoseSectionSlp stored.
    if (isNose[1] != 0)
        return SlpDef;
    // The entered slope is used as a magnitude; its direction comes from SlpFlgB.
    return SlpF ? std::fabs(FSlpIn) : FSlp;
}

int TTeskWR63Data::TAnalysisSlpData2::SlpFlgB() const {
    // At a nose the entered direction is ignored, just as Slp ignores the entered slope.
    if (isNose[1] != 0)
        return FSlpFlgB;
    return SlpF ? SlpFlgBIN : FSlpFlgB;
}

double TTeskWR63Data::TAnalysisSlpData2::SlpLen(int pos) const {
    // Position 0 looks at the mark before the curve, any other at the mark after it. Mark 1 forces
    // the calculated length, mark 2 the stored one whether or not its flag is set, and without a
    // mark the flag decides.
    const int m = isNose[pos == 0 ? 0 : 2];
    if (m == 1)
        return FSlpLen[pos];
    if (m == 2)
        return SlpLenIN[pos];
    return SlpLenF[pos] ? SlpLenIN[pos] : FSlpLen[pos];
}

// The pair is left and right, both read from left to right. At 2 %, rising to the right gives 2
// and 2, falling gives -2 and -2, and falling to both sides gives 2 and -2.
std::array<double, 2> TTeskWR63Data::TAnalysisSlpData2::SlpLR() const {
    const double s = Slp();
    switch (SlpFlgB()) {
    case SlpRUp:
        return {s, s};
    case SlpRDown:
        return {-s, -s};
    default:
        return {s, -s};
    }
}

std::string TTeskWR63Data::TAnalysisSlpData2::GetSlpFlgText() const {
    switch (SlpFlgB()) {
    case SlpRUp:
        return "片勾配(右側上り)";
    case SlpRDown:
        return "片勾配(右側下り)";
    default:
        return "両側下り";
    }
}

double TTeskWR63Data::TAnalysisSlpData2::GetFlatLen(int pos) const {
    // The whole change is Slp + SlpDef, and 2 * SlpDef is the part that turns the default fall
    // over to the other direction. For 6 % and 2 % these are 8 and 4.
    return nubHDaiked(0, 0, Slp() + SlpDef, SlpLen(pos), 2 * SlpDef);
}

TTeskWR63Data::TTeskWR63Data() {
    Clear();
    // Clear does not touch these two, so they are set here. A stream without them loads as false
    // instead.
    SlpOPTAxA = true;
    SlpOPTRxR = true;
}

void TTeskWR63Data::Clear() {
    FEnbled = true;
    TSlpList list;
    // Table, number, text and limit radius are set together, so they describe the same table.
    if (const TSlpData* t = list.SercID(1001)) {
        SlpData.Assign(*t);
        LastSelectID = 1001;
        LastSelectText = t->Text();
        SlpOpr3 = t->GetLimitR(false);
    }
    SlpOpt2 = 1;
    SLenTabel.InitData(4);
    bSmooth8 = false;
}

void TTeskWR63Data::InitData(int rsFlg, int akmhIdx) {
    TSlpList list;
    // A class byte outside the class list finds no table: the table in use stays.
    if (const TSlpData* t = list.SercID(rsFlg, akmhIdx, false)) {
        SlpData.Assign(*t);
        LastSelectID = t->ID();
        LastSelectText = t->Text();
    }
    SlpOpt1 = 0;
    SlpOpt2 = 1;
    // Read from SlpData after the assignment above, so the limit belongs to the table now in use.
    SlpOpr3 = SlpData.GetLimitR(false);
    SlpOPt3 = 8;
    FSFlg1 = 0;
    bSmooth3 = bSmooth4 = false;
    dSmooth4 = 0;
    bSmooth7 = bSmooth8 = bSmooth9 = false;
    // Zero until CreateAnalysisList fills it. RunoffLength gives 0 in its width-based form before
    // that.
    dSmooth9 = {0, 0};
    FSFlg2 = 0;
    bSmoothLen = StdTransitionLength(akmhIdx);
    bRate1 = CrossfallRunoffRate(akmhIdx);
    SLenTabel.InitData(akmhIdx);
}

void TTeskWR63Data::SaveToStream(TStream& S) {
    // The whole part is one block, whose end tells LoadFromStream which later fields are absent.
    WriteBlock(S, [this](TStream& b) {
        WriteBoolean(b, FEnbled);
        WriteValue(b, FPageIndex);
        SlpData.SaveToStream(b);
        WriteValue(b, LastSelectID);
        WriteString(b, LastSelectText);
        for (std::int32_t v : {SlpOpt1, SlpOpt2, SlpOpr3, SlpOPt3, FSFlg1})
            WriteValue(b, v);
        WriteBoolean(b, bSmooth3);
        WriteBoolean(b, bSmooth4);
        WriteValue(b, dSmooth4);
        WriteBoolean(b, bSmooth7);
        WriteBoolean(b, bSmooth8);
        WriteBoolean(b, bSmooth9);
        WriteValue(b, dSmooth9[0]);
        WriteValue(b, dSmooth9[1]);
        WriteValue(b, FSFlg2);
        WriteValue(b, bSmoothLen);
        SLenTabel.SaveToStream(b);
        WriteValue(b, bRate1);
        // An empty list of older records, which the reader skips over by its count.
        WriteValue(b, static_cast<std::int32_t>(0));
        WriteString(b, "TAnalysisSlpMain2");
        WriteValue(b, static_cast<std::int32_t>(AnalysisSlpList2.size()));
        // SlpDef, isNose and FSlpLs2 are not stored; the first two are set again by
        // CreateAnalysisList.
        for (const TAnalysisSlpData2& e : AnalysisSlpList2) {
            for (std::int32_t v : e.SyuNo)
                WriteValue(b, v);
            b.WriteBuffer(e.KKFlg.data(), 3);
            WriteValue(b, e.KKFlgB);
            WriteValue(b, e.RR);
            WriteValue(b, e.FSlpFlgB);
            WriteValue(b, e.SlpFlgBIN);
            WriteValue(b, e.FSlp);
            WriteBoolean(b, e.SlpF);
            WriteValue(b, e.FSlpIn);
            WriteValue(b, e.FSlpLen[0]);
            WriteValue(b, e.FSlpLen[1]);
            WriteBoolean(b, e.SlpLenF[0]);
            WriteBoolean(b, e.SlpLenF[1]);
            WriteValue(b, e.SlpLenIN[0]);
            WriteValue(b, e.SlpLenIN[1]);
        }
        // Fills the place of a value that LoadFromStream reads and drops, so the options behind it
        // are found.
        WriteValue(b, 0.0);
        WriteValue(b, SlpOpt4);
        WriteBoolean(b, SlpOPTAxA);
        WriteBoolean(b, SlpOPTRxR);
    });
}

void TTeskWR63Data::LoadFromStream(TStream& S) {
    Clear();
    ReadBlock(S, [this](TStream& b) {
        FEnbled = ReadBoolean(b);
        ReadValue(b, FPageIndex);
        SlpData.LoadFromStream(b);
        ReadValue(b, LastSelectID);
        LastSelectText = ReadString(b);
        for (std::int32_t* v : {&SlpOpt1, &SlpOpt2, &SlpOpr3, &SlpOPt3, &FSFlg1})
            ReadValue(b, *v);
        bSmooth3 = ReadBoolean(b);
        bSmooth4 = ReadBoolean(b);
        ReadValue(b, dSmooth4);
        bSmooth7 = ReadBoolean(b);
        bSmooth8 = ReadBoolean(b);
        bSmooth9 = ReadBoolean(b);
        ReadValue(b, dSmooth9[0]);
        ReadValue(b, dSmooth9[1]);
        ReadValue(b, FSFlg2);
        ReadValue(b, bSmoothLen);
        SLenTabel.LoadFromStream(b);
        ReadValue(b, bRate1);
        if (!IsStreamEnd(b)) {
            const std::int32_t old = ReadInt(b);
            CheckCount(old, 1 << 24, 120, b, "TAnalysisSlpData");
            ReadSkip(b, old * 120LL);
        }
        if (!IsStreamEnd(b)) {
            ReadString(b);
            const std::int32_t n = ReadInt(b);
            // One stored entry takes 77 bytes: 12 for the numbers, 3 for the curve codes, 3 for
            // single-byte flags, 56 for the seven doubles and 3 for the booleans.
            CheckCount(n, 1 << 24, 77, b, "TAnalysisSlpData2");
            std::vector<TAnalysisSlpData2> list(static_cast<size_t>(n));
            for (TAnalysisSlpData2& e : list) {
                for (std::int32_t& v : e.SyuNo)
                    ReadValue(b, v);
                b.ReadBuffer(e.KKFlg.data(), 3);
                ReadValue(b, e.KKFlgB);
                ReadValue(b, e.RR);
                ReadValue(b, e.FSlpFlgB);
                ReadValue(b, e.SlpFlgBIN);
                ReadValue(b, e.FSlp);
                e.SlpF = ReadBoolean(b);
                ReadValue(b, e.FSlpIn);
                ReadValue(b, e.FSlpLen[0]);
                ReadValue(b, e.FSlpLen[1]);
                e.SlpLenF[0] = ReadBoolean(b);
                e.SlpLenF[1] = ReadBoolean(b);
                ReadValue(b, e.SlpLenIN[0]);
                ReadValue(b, e.SlpLenIN[1]);
            }
            // Replaced only after the whole list has been read. Data that ends earlier leaves the
            // present list in place.
            AnalysisSlpList2 = std::move(list);
        }
        if (!IsStreamEnd(b))
            ReadDouble(b);
        if (!IsStreamEnd(b))
            ReadValue(b, SlpOpt4);
        // A missing option becomes false and does not keep its earlier value.
        SlpOPTAxA = !IsStreamEnd(b) && ReadBoolean(b);
        SlpOPTRxR = !IsStreamEnd(b) && ReadBoolean(b);
    });
}

// A set FSFlg1 takes the fixed pair of lengths from the widening part. Otherwise FSFlg2 chooses
// between width times change times rate, a fixed length and the table. With widths 3.5 and 3.25, a
// change of 4 % and a rate of 100, the first gives 3.5 * 4 / 100 * 100 = 14. Delta must not be
// negative.
double TTeskWR63Data::RunoffLength(double Delta, const TTeskWR62Data& Fuku) const {
    if (FSFlg1 != 0)
        return Fuku.FRinL1 + Fuku.FRinL2;
    if (FSFlg2 == 0)
        return std::max(std::fabs(dSmooth9[0]), std::fabs(dSmooth9[1])) * Delta / 100 * bRate1;
    if (FSFlg2 == 1)
        return bSmoothLen;
    return SLenTabel.GetLen(Delta);
}

// Works in passes over the whole list: slopes first, then the direction of straights, then lengths
// from the differences between neighbours. Each pass reads results of the one before it.
bool TTeskWR63Data::CreateAnalysisList(TTeskWR60DATA& MainData, TARAData& AraData) {
    TTeskWR61Head& head = MainData.FHead;
    // Must come before the run-off lengths, whose width-based form takes the larger of these two
    // values.
    dSmooth9 = head.MstData.CalcSLPB(bSmooth9);
    const std::vector<TCurveSlots> slots = AnalyseCurveSlots(AraData);
    const size_t old = AnalysisSlpList2.size();
    AnalysisSlpList2.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        TAnalysisSlpData2& e = AnalysisSlpList2[i];
        // Entries that existed before keep their entered slope, direction and lengths.
        if (i >= old)
            e = TAnalysisSlpData2();
        e.SyuNo = slots[i].SyuNo;
        e.KKFlg = slots[i].KKFlg;
        e.RR = slots[i].RR;
        e.KKFlgB = 0;
        // Marks and nose slopes are taken back here, so RestrainNoseSectionSlp must run again
        // after this method.
        e.isNose = {0, 0, 0};
        e.SlpDef = head.FDefSLP;
    }
    // Superelevation and shape.
    const bool is15 = SlpOpt1 == 1;
    // The limit only takes effect when SlpOpt2 is 1 or 2. For other values a curve of any radius
    // gets its superelevation.
    const double rlim = SlpOpt2 == 1 ? SlpData.GetLimitR(is15) : SlpOpr3;
    const double slpMax = head.MstData.getSyaSlpMax();
    for (TAnalysisSlpData2& e : AnalysisSlpList2) {
        double s = SlpData.GetExtentSlp(e.RR, is15);
        // The maximum is applied before the default, so the default wins if they conflict: 8 with
        // a maximum of 6 gives 6, but a maximum of 1 with a default of 2 gives 2.
        s = std::min(s, slpMax);
        s = std::max(s, std::fabs(head.FDefSLP));
        e.FSlp = s;
        const bool straight =
            e.KKFlg[1] == TARAData::cxLine || ((SlpOpt2 == 1 || SlpOpt2 == 2) && std::fabs(e.RR) >= rlim);
        if (straight) {
            // SlpXXX is a placeholder for a one-way straight whose direction is found in the next
            // pass.
            e.FSlpFlgB = head.FOPT3 != 0 ? SlpXXX : SlpYama;
            e.FSlp = head.FDefSLP;
        } else {
            // The road falls towards the inside of the curve, which for a positive radius is the
            // right.
            e.FSlpFlgB = e.RR < 0 ? SlpRUp : SlpRDown;
        }
    }
    // Direction of the one-way straights: the nearest non-zero radius behind
    // and ahead of each entry (itself included).
    const int n = static_cast<int>(AnalysisSlpList2.size());
    std::vector<double> behind(static_cast<size_t>(n), 0.0), ahead(static_cast<size_t>(n), 0.0);
    // A straight passes on the value of its neighbour. For radii 200, 0, -100 the middle entry
    // gets 200 behind and -100 ahead. A flat curve treated as straight finds its own radius both
    // ways.
    for (int i = 0; i < n; ++i) {
        const double r = AnalysisSlpList2[static_cast<size_t>(i)].RR;
        behind[static_cast<size_t>(i)] = r != 0 ? r : (i > 0 ? behind[static_cast<size_t>(i - 1)] : 0.0);
    }
    for (int i = n - 1; i >= 0; --i) {
        const double r = AnalysisSlpList2[static_cast<size_t>(i)].RR;
        ahead[static_cast<size_t>(i)] = r != 0 ? r : (i + 1 < n ? ahead[static_cast<size_t>(i + 1)] : 0.0);
    }
    for (int i = 0; i < n; ++i) {
        TAnalysisSlpData2& e = AnalysisSlpList2[static_cast<size_t>(i)];
        if (e.SlpFlgB() != SlpXXX)
            continue;
        const double rb = behind[static_cast<size_t>(i)], rf = ahead[static_cast<size_t>(i)];
        // The tighter of the two curves decides, and with equal radii the one behind. For 200 and
        // -100 the straight follows -100 and rises to the right.
        const double r = n == 1 ? e.RR : (std::fabs(rf) >= std::fabs(rb) ? rb : rf);
        e.FSlpFlgB = r < 0 ? SlpRUp : SlpRDown;
    }
    // Run-off lengths.
    auto change = [](const TAnalysisSlpData2& a, const TAnalysisSlpData2& b) {
        // With the same one-way fall only the difference has to be turned, so 6 % and 4 % give 2.
        // Opposite directions, or a section falling to both sides, need the sum: 6 % and 2 % give
        // 8.
        if (b.SlpFlgB() != SlpYama && b.SlpFlgB() == a.SlpFlgB())
            return std::fabs(std::fabs(a.Slp()) - std::fabs(b.Slp()));
        return std::fabs(a.Slp()) + std::fabs(b.Slp());
    };
    // Cleared in a separate loop, because kept entries still hold the lengths of the last run.
    for (TAnalysisSlpData2& e : AnalysisSlpList2)
        e.FSlpLen[0] = e.FSlpLen[1] = 0;
    for (int i = 0; i < n; ++i) {
        TAnalysisSlpData2& e = AnalysisSlpList2[static_cast<size_t>(i)];
        const int k0 = e.KKFlg[0], k2 = e.KKFlg[2];
        if (k0 == TARAData::cxAR) {
            // A transition curve gives its own length, as in the widening analysis.
            e.FSlpLen[0] = AraData.GetData(e.SyuNo[0])->len;
        } else if ((k0 == TARAData::cxLR || k0 == TARAData::cxRR) && i > 0) {
            const double d = change(e, AnalysisSlpList2[static_cast<size_t>(i - 1)]);
            if (std::fabs(d) > 1e-12)
                e.FSlpLen[0] = RunoffLength(std::fabs(d), MainData.FFUKUData);
        }
        if (k2 == TARAData::cxRA || k2 == TARAData::cxRAr1 || k2 == TARAData::cxrAR2) {
            e.FSlpLen[1] = AraData.GetData(e.SyuNo[2])->len;
        } else if ((k2 == TARAData::cxRL || k2 == TARAData::cxRR) && i + 1 < n) {
            const double d = change(AnalysisSlpList2[static_cast<size_t>(i + 1)], e);
            if (std::fabs(d) > 1e-12)
                e.FSlpLen[1] = RunoffLength(std::fabs(d), MainData.FFUKUData);
        }
    }
    // Combinations.
    std::vector<std::array<std::uint8_t, 3>> kinds;
    for (const TAnalysisSlpData2& e : AnalysisSlpList2)
        kinds.push_back(e.KKFlg);
    const std::vector<std::uint8_t> combined = CombinedPatterns(kinds);
    for (size_t i = 0; i < AnalysisSlpList2.size(); ++i)
        AnalysisSlpList2[i].KKFlgB = combined[i];
    return true;
}

// Run after CreateAnalysisList. Whether the values written here count is decided by the marks in
// isNose, which Slp and SlpLen test.
void TTeskWR63Data::RestrainNoseSectionSlp(TTeskWR60DATA& MainData) {
    if (!MainData.FAraData)
        return;
    std::vector<std::array<std::int32_t, 3>*> marks;
    std::vector<std::array<std::int32_t, 3>> syu;
    for (TAnalysisSlpData2& e : AnalysisSlpList2) {
        syu.push_back(e.SyuNo);
        marks.push_back(&e.isNose);
    }
    MarkNoseSlots(MainData, *MainData.FAraData, syu, marks, [&](int rec, int se, int k, double len) {
        TAnalysisSlpData2& e = AnalysisSlpList2[static_cast<size_t>(rec)];
        // Replaces the default slope of the head for this entry until the next analysis.
        e.SlpDef = MainData.GetNpSlp(se);
        e.SlpLenIN[k] = len;
    });
}

void TTeskWR63Data::ReverseSta(double, double) {
    // The first and last valid element numbers of the list. They are searched before the order is
    // reversed, because the renumbering below mirrors about them.
    std::int32_t a = -1, b = -1;
    for (const TAnalysisSlpData2& e : AnalysisSlpList2) {
        for (std::int32_t v : e.SyuNo)
            if (v >= 0) {
                a = v;
                break;
            }
        if (a >= 0)
            break;
    }
    for (auto it = AnalysisSlpList2.rbegin(); it != AnalysisSlpList2.rend() && b < 0; ++it)
        for (int k = 2; k >= 0; --k)
            if (it->SyuNo[static_cast<size_t>(k)] >= 0) {
                b = it->SyuNo[static_cast<size_t>(k)];
                break;
            }
    std::reverse(AnalysisSlpList2.begin(), AnalysisSlpList2.end());
    // Right up and right down change places when seen from the other end. The other shapes keep
    // their flag.
    auto flip = [](std::uint8_t f) -> std::uint8_t {
        if (f == SlpRUp)
            return SlpRDown;
        return f == SlpRDown ? std::uint8_t(SlpRUp) : f;
    };
    for (TAnalysisSlpData2& e : AnalysisSlpList2) {
        std::swap(e.SyuNo[0], e.SyuNo[2]);
        for (std::int32_t& v : e.SyuNo)
            if (v >= 0)
                v = a + b - v;
        std::swap(e.KKFlg[0], e.KKFlg[2]);
        e.RR = -e.RR;
        e.FSlpFlgB = flip(e.FSlpFlgB);
        e.SlpFlgBIN = flip(e.SlpFlgBIN);
        // Start and end change places for calculated lengths, flags and entered lengths alike,
        // which keeps them matched.
        std::swap(e.FSlpLen[0], e.FSlpLen[1]);
        std::swap(e.SlpLenF[0], e.SlpLenF[1]);
        std::swap(e.SlpLenIN[0], e.SlpLenIN[1]);
        std::swap(e.FSlpLs2[0], e.FSlpLs2[1]);
    }
}

// --- TTeskWR60DATA ---

TTeskWR60DATA::TTeskWR60DATA() {
    Clear();
}

void TTeskWR60DATA::Clear() {
    // Resets only the item's own flag and page. The three parts keep their contents.
    FEnbled = false;
    FPageIndex = 0;
}

void TTeskWR60DATA::SetNoseData(int se, bool IsNosePnt, double dSta, double dSlp) {
    // The mask keeps the index at 0 or 1 for any value of se.
    FIsNose[se & 1] = IsNosePnt;
    FNpSta[se & 1] = dSta;
    FNpSlp[se & 1] = dSlp;
}

void TTeskWR60DATA::SaveToStream(TStream& S) {
    WriteValue(S, static_cast<std::uint32_t>(0));
    WriteBoolean(S, FEnbled);
    WriteValue(S, FPageIndex);
    // Both parts test for the end of their data, so each needs a block of its own. The cross-fall
    // part frames itself.
    WriteBlock(S, [this](TStream& b) { FHead.SaveToStream(b); });
    WriteBlock(S, [this](TStream& b) { FFUKUData.SaveToStream(b); });
    FSlpData.SaveToStream(S);
}

// An empty stream counts as loaded and leaves the parts as they are. An error is reported and
// clears FLoaded instead of reaching the caller; parts read before it keep what they loaded.
void TTeskWR60DATA::LoadFromStream(TStream& S) {
    Clear();
    FLoaded = true;
    if (IsStreamEnd(S))
        return;
    try {
        std::uint32_t version = 0;
        ReadValue(S, version);
        if (version > 0)
            throw EReadError(kNewerVersion);
        FEnbled = ReadBoolean(S);
        ReadValue(S, FPageIndex);
        ReadBlock(S, [this](TStream& b) { FHead.LoadFromStream(b); });
        ReadBlock(S, [this](TStream& b) { FFUKUData.LoadFromStream(b); });
        FSlpData.LoadFromStream(S);
        // The cross-fall part follows the head's option, whatever its own data says. Both must be
        // loaded first. Value 1 means a default slope of 1.5 in the head and the matching table
        // column here.
        FSlpData.SlpOpt1 = FHead.FOPT2;
    } catch (const std::exception& e) {
        FLoaded = false;
        OfkNotice(e.what());
    }
}

void TTeskWR60DATA::InitData(int aRsFlg, int aRType, int aKmhIdx) {
    // The head comes first, because the widening part reads class, type and speed from it.
    FHead.InitData(aRsFlg, aRType, aKmhIdx);
    FFUKUData.InitData(FHead);
    FSlpData.InitData(aRsFlg, FHead.FKmhIdx);
}

// Fills the three parts from an input record. Entries of the analysis lists are not touched.
void TTeskWR60DATA::Assign(TMAInputInfo& Source) {
    FEnbled = true;
    TTeskWR61Head& h = FHead;
    // The source holds a class code while the head holds a position. An unknown code becomes
    // position 0.
    h.FrsFlg = static_cast<std::uint8_t>(RoadClassIndex(Source.rsFlg));
    h.FrType = Source.rType;
    h.FKmhIdx = Source.Kmh;
    h.FOPT1 = Source.bSpread3 ? 2 : 1;
    h.FOPT2 = 0;
    h.FOPT3 = Source.bSmooth8 ? 1 : 0;
    // The option is stored the other way round: a set bSmooth3 gives 0.
    h.FOPT4 = Source.bSmooth3 ? 0 : 1;
    h.CustomInfo = Source.CustomInfo;
    h.MstData.Assign(Source);

    TTeskWR62Data& f = FFUKUData;
    const TWidthData& table = Source.WidthData();
    f.Enbled = Source.bSpread1;
    f.WidthData.Assign(table);
    f.LastSelectID = table.ID();
    f.LastSelectText = table.Name();
    f.Syasen1 = h.FOPT1 == 0 ? 0 : 1;
    f.ExOpt1 = true;
    f.ExOpt2 = true;
    f.ExOpt3 = Source.bSpread2;
    f.ExOpt4 = false;
    // Tables numbered above 3000 bring their own pair of lengths, so the run-off is Len1 + Len2 in
    // both the widening and the cross-fall part.
    f.FSFlg1 = table.ID() > 3000 ? 1 : 0;
    f.FRinL1 = table.Len1;
    f.FRinL2 = table.Len2;
    f.FRinOpt1 = table.RinFlg1;
    f.FRinOpt2 = table.RinFlg2;
    f.FSFlg2 = 0;
    f.FSFlg3 = 1;
    f.FSLen = StdTransitionLength(Source.Kmh);
    f.FSLenTabel.InitData(Source.Kmh);

    TTeskWR63Data& c = FSlpData;
    c.FEnbled = Source.bSmooth1;
    // Sets the defaults of the class and speed. The lines below replace some of them, so it must
    // stay before them.
    c.InitData(h.FrsFlg, h.FKmhIdx);
    c.LastSelectID = c.SlpData.ID();
    c.LastSelectText = c.SlpData.Text();
    c.SlpOpt1 = 0;
    // Replaces the 1 from InitData, so the limit radius no longer turns flat curves into
    // straights.
    c.SlpOpt2 = 0;
    c.SlpOpr3 = 0;
    c.SlpOPt3 = 10;
    c.FSFlg1 = table.ID() > 3000 ? 1 : 0;
    c.bSmooth3 = Source.bSmooth3;
    c.bSmooth4 = Source.bSmooth4;
    c.dSmooth4 = Source.GetdSmooth4();
    c.bSmooth7 = Source.bSmooth7;
    c.bSmooth8 = true;
    c.bSmooth9 = Source.bSmooth5;
    c.FSFlg2 = 0;
    c.bSmoothLen = StdTransitionLength(Source.Kmh);
    c.bRate1 = CrossfallRunoffRate(Source.Kmh);
    c.SLenTabel.InitData(Source.Kmh);
}

// The head makes the block that the other two parts work on. An alignment of one element or none
// stops after the head. An exception is only logged, and the result is true in every case, so it
// says nothing about success.
bool TTeskWR60DATA::execute(TOfkData& OfkData, int BlkIdx) {
    try {
        FHead.execute(*this, OfkData, BlkIdx);
        if (!FAraData || FAraData->nn() <= 1)
            return true;
        FFUKUData.execute(*this, OfkData, BlkIdx);
        FSlpData.execute(*this, OfkData, BlkIdx);
    } catch (...) {
        TransitionDebugOut("TTeskWR60DATA.execute:Error!");
    }
    return true;
}

// The three parts must be reversed together, because widening and cross-fall records refer to the
// sides of the head's section.
void TTeskWR60DATA::ReverseSta(double ssta, double esta) {
    FHead.ReverseSta(ssta, esta);
    FFUKUData.ReverseSta(ssta, esta);
    FSlpData.ReverseSta(ssta, esta);
}

void TTeskWR60DATA::ShiftSta(double OldSta, double NewSta) {
    FHead.ShiftSta(OldSta, NewSta);
    FFUKUData.ShiftSta(OldSta, NewSta);
    FSlpData.ShiftSta(OldSta, NewSta);
}

} // namespace kel
