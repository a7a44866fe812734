#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/HeiMerge.h"

#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kel {

using namespace roaddata;

namespace {

constexpr double kHalfStaTol = 0.5e-6; // half the engine's station precision

void ReadBlockRecord(TStream& S, TTeskHEI_BLOCK& b) {
    uint8_t head[64];
    S.ReadBuffer(head, sizeof(head));
    TTeskHEI_BLOCK r{};
    std::memcpy(&r, head, 64);
    const int32_t nn = r.NN;
    r.NN = 0;
    r.DATA = ReadRows<TTeskHEI_DATA>(S, nn);
    r.NN = nn;
    if (r.Comment[0] == 0)
        SetFieldText(r.Comment, sizeof(r.Comment), kHeiNoName);
    b = r;
}

void WriteBlockRecord(TStream& S, const TTeskHEI_BLOCK& b) {
    TTeskHEI_BLOCK r = b;
    const int32_t nn = r.NN > 0 && r.DATA ? r.NN : 0;
    r.NN = nn;
    S.WriteBuffer(&r, 64);
    if (nn > 0)
        S.WriteBuffer(b.DATA, int64_t(nn) * sizeof(TTeskHEI_DATA));
}

void SwapItems(TTeskHEI_DATA& a, TTeskHEI_DATA& b) {
    TTeskHEI_DATA t = a;
    a = b;
    b = t;
}

bool SameName(const char* a, const char* b, size_t n) {
    return std::strncmp(a, b, n) == 0;
}

// Whether two item comments read as the same text. Equal bytes are equal
// text, so only differing comments are converted from the code page (two
// byte strings the code page cannot hold may still read the same).
bool SameComment(const char (&a)[40], const char (&b)[40]) {
    if (std::memcmp(a, b, 40) == 0)
        return true;
    const auto na = std::find(a, a + 40, '\0') - a, nb = std::find(b, b + 40, '\0') - b;
    if (na == nb && std::memcmp(a, b, static_cast<size_t>(na)) == 0)
        return true;
    return FieldText(a, 40) == FieldText(b, 40);
}

} // namespace

bool NearlyEqual(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}
bool NearlyEqual7(double a, double b) {
    return std::fabs(a - b) < 1e-7;
}

std::string HeiNameToStr(const char (&field)[40]) {
    return FieldText(field, 40);
}
void HeiNameFromStr(char (&field)[40], const std::string& text) {
    SetFieldText(field, 40, text);
}

void HeiBlockFree(TTeskHEI_BLOCK& B) noexcept {
    std::free(B.DATA);
    B.DATA = nullptr;
    B.NN = 0;
}

void TeskHEI_Free(TTeskHEI*& Rec) noexcept {
    if (!Rec)
        return;
    for (int i = 0; i < Rec->hnn; ++i)
        HeiBlockFree(Rec->Block[i]);
    std::free(Rec->Block);
    std::free(Rec);
    Rec = nullptr;
}

bool TeskHEI_ReadStream(TStream& Stream, TTeskHEI*& Rec) {
    TeskHEI_Free(Rec);
    TTeskHEI* r = nullptr;
    try {
        r = AllocRows<TTeskHEI>(1);
        uint8_t head[20];
        Stream.ReadBuffer(head, sizeof(head));
        std::memcpy(r->SystemName, head, 16);
        int32_t hnn = 0;
        std::memcpy(&hnn, head + 16, 4);
        if (hnn < 0 || int64_t(hnn) * 64 > BytesLeft(Stream))
            throw EReadError("ストリームの読み込みエラー");
        r->Block = AllocRows<TTeskHEI_BLOCK>(hnn);
        r->hnn = hnn;
        for (int32_t i = 0; i < hnn; ++i)
            ReadBlockRecord(Stream, r->Block[i]);
        Rec = r;
        return true;
    } catch (...) {
        TeskHEI_Free(r);
        return false;
    }
}

bool TeskHEI_WriteStream(TStream& Stream, const TTeskHEI* Rec) {
    if (!Rec)
        return false;
    try {
        const int32_t hnn = Rec->hnn > 0 && Rec->Block ? Rec->hnn : 0;
        Stream.WriteBuffer(Rec->SystemName, 16);
        WriteValue(Stream, hnn);
        for (int32_t i = 0; i < hnn; ++i)
            WriteBlockRecord(Stream, Rec->Block[i]);
        return true;
    } catch (...) {
        return false;
    }
}

bool TeskHEI_ReadFile(const std::string& FileName, TTeskHEI*& Rec) {
    TeskHEI_Free(Rec);
    const std::string name = win::ChangeFileExt(FileName, ".AWL");
    if (!win::FileExists(name))
        return false;
    try {
        TMemoryStream ms;
        LoadWholeFile(name, ms);
        return TeskHEI_ReadStream(ms, Rec);
    } catch (...) {
        return false;
    }
}

bool TeskHEI_WriteFile(const std::string& FileName, const TTeskHEI* Rec) {
    if (!Rec)
        return false;
    const std::string name = win::ChangeFileExt(FileName, ".AWL");
    if (win::IsReadOnlyFile(name))
        return false;
    TMemoryStream ms;
    const bool ok = TeskHEI_WriteStream(ms, Rec);
    if (!ok)
        return false;
    if (Rec->hnn <= 0) {
        win::DeleteFile(name);
        return true;
    }
    return SaveImage(ms, name);
}

bool HeiRecordFromBytes(const uint8_t* Bytes, size_t Size, TTeskHEI*& Rec) {
    TMemoryStream ms(Bytes, Size);
    return TeskHEI_ReadStream(ms, Rec);
}

std::vector<uint8_t> HeiRecordToBytes(const TTeskHEI* Rec) {
    TMemoryStream ms;
    if (!TeskHEI_WriteStream(ms, Rec))
        return {};
    return ms.Bytes();
}

bool TeskHEI_IsEmpty(const TTeskHEI* Rec) {
    if (!Rec || Rec->hnn <= 0 || !Rec->Block)
        return true;
    for (int i = 0; i < Rec->hnn; ++i)
        if (Rec->Block[i].NN > 0)
            return false;
    return true;
}

void TeskHEI_BlockCopy(TTeskHEI_BLOCK& Dest, const TTeskHEI_BLOCK& Source) {
    HeiBlockAssignTo(Source, Dest);
}

// --- items

bool HeiDataAdjustMode(TTeskHEI_DATA& Item) {
    const double a = Item.d1, b = Item.d2;
    const double tol = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
    const bool same = std::fabs(a - b) <= tol;
    Item.mode = same ? 0 : 1;
    return same;
}

double HeiDataCalcD(const TTeskHEI_DATA& Item, double Sta) {
    return nubHDaiked(Item.lsta1, Item.d1, Item.lsta2, Item.d2, Sta);
}

void HeiDataLoadFromStream(TStream& S, TTeskHEI_DATA& Item) {
    TTeskHEI_DATA r{};
    S.ReadBuffer(&r, sizeof(r));
    Item = r;
}

void HeiDataSaveToStream(TStream& S, const TTeskHEI_DATA& Item) {
    S.WriteBuffer(&Item, sizeof(Item));
}

std::string HeiDataDebugText(const TTeskHEI_DATA& Item) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "mode=%d sta1=%.6f d1=%.6f sta2=%.6f d2=%.6f", int(Item.mode),
                  double(Item.lsta1), double(Item.d1), double(Item.lsta2), double(Item.d2));
    return FieldText(Item.comment, 40) + " " + buf;
}

// --- lines

void HeiBlockSetDataCount(TTeskHEI_BLOCK& B, int32_t Count) {
    if (Count < 0)
        Count = 0;
    B.DATA = ResizeRows(B.DATA, B.NN, Count);
    B.NN = Count;
}

void HeiBlockDelete(TTeskHEI_BLOCK& B, int idx) {
    if (idx < 0 || idx >= B.NN)
        return;
    TTeskHEI_DATA* d = B.DATA;
    std::memmove(static_cast<void*>(d + idx), d + idx + 1, size_t(B.NN - idx - 1) * sizeof(TTeskHEI_DATA));
    HeiBlockSetDataCount(B, B.NN - 1);
}

double HeiBlockInsert(TTeskHEI_BLOCK& B, int idx, double Sta) {
    if (idx < 0 || idx >= B.NN)
        return 0;
    HeiBlockSetDataCount(B, B.NN + 1);
    TTeskHEI_DATA* d = B.DATA;
    std::memmove(static_cast<void*>(d + idx + 1), d + idx, size_t(B.NN - idx - 1) * sizeof(TTeskHEI_DATA));
    const double f = HeiDataCalcD(d[idx], Sta);
    d[idx].lsta2 = Sta;
    d[idx].d2 = f;
    d[idx + 1].lsta1 = Sta;
    d[idx + 1].d1 = f;
    return f;
}

void HeiBlockAssignTo(const TTeskHEI_BLOCK& Source, TTeskHEI_BLOCK& Dest) {
    if (&Source == &Dest)
        return;
    std::memset(Dest.Comment, 0, 40);
    std::memcpy(Dest.Comment, Source.Comment, 39);
    Dest.Flg = Source.Flg;
    Dest.Ssta = Source.Ssta;
    Dest.Esta = Source.Esta;
    const int32_t n = Source.NN > 0 && Source.DATA ? Source.NN : 0;
    HeiBlockSetDataCount(Dest, n);
    for (int32_t i = 0; i < n; ++i) {
        TTeskHEI_DATA it = Source.DATA[i];
        it.comment[39] = 0;
        Dest.DATA[i] = it;
    }
}

int HeiBlockCompare(const TTeskHEI_BLOCK& A, const TTeskHEI_BLOCK& B) {
    if (FieldText(A.Comment, 40) != FieldText(B.Comment, 40))
        return 1;
    if (A.Flg != B.Flg)
        return 2;
    if (A.NN != B.NN)
        return 3;
    if (A.Ssta != B.Ssta)
        return 4;
    if (A.Esta != B.Esta)
        return 5;
    for (int i = 0; i < A.NN; ++i) {
        const TTeskHEI_DATA a = A.DATA[i], b = B.DATA[i];
        if (FieldText(a.comment, 40) != FieldText(b.comment, 40))
            return 6;
        if (a.mode != b.mode)
            return 7;
        if (a.lsta1 != b.lsta1)
            return 8;
        if (a.d1 != b.d1)
            return 9;
        if (a.lsta2 != b.lsta2)
            return 10;
        if (a.d2 != b.d2)
            return 11;
    }
    return 0;
}

bool HeiBlockSame(const TTeskHEI_BLOCK& A, const TTeskHEI_BLOCK& B) {
    return HeiBlockCompare(A, B) == 0;
}

bool HeiBlockIsDataOK(const TTeskHEI_BLOCK& B) {
    if (B.Ssta > B.Esta || B.NN <= 0)
        return false;
    for (int i = 0; i < B.NN; ++i)
        if (B.DATA[i].lsta1 > B.DATA[i].lsta2)
            return false;
    return true;
}

void HeiBlockReverseSta(TTeskHEI_BLOCK& B, double a, double b) {
    const double s = B.Ssta, e = B.Esta;
    B.Ssta = a + b - e;
    B.Esta = a + b - s;
    TTeskHEI_DATA* d = B.DATA;
    for (int i = 0, j = B.NN - 1; i < j; ++i, --j)
        SwapItems(d[i], d[j]);
    for (int i = 0; i < B.NN; ++i) {
        const TTeskHEI_DATA it = d[i];
        d[i].lsta1 = a + b - it.lsta2;
        d[i].lsta2 = a + b - it.lsta1;
        d[i].d1 = -it.d2;
        d[i].d2 = -it.d1;
    }
}

int HeiBlockShiftSta(TTeskHEI_BLOCK& B, double OldSta, double NewSta) {
    const double d = NewSta - OldSta;
    B.Ssta = B.Ssta + d;
    B.Esta = B.Esta + d;
    for (int i = 0; i < B.NN; ++i) {
        B.DATA[i].lsta1 = B.DATA[i].lsta1 + d;
        B.DATA[i].lsta2 = B.DATA[i].lsta2 + d;
    }
    return B.NN;
}

void HeiBlockMergeSameParallel(TTeskHEI_BLOCK& B) {
    for (int b = B.NN - 1; b >= 1; --b) {
        TTeskHEI_DATA& x = B.DATA[b - 1];
        const TTeskHEI_DATA y = B.DATA[b];
        if (x.mode == 0 && y.mode == 0 && x.d2 == y.d1) {
            x.lsta2 = y.lsta2;
            HeiBlockDelete(B, b);
        }
    }
}

void HeiBlockExclude(TTeskHEI_BLOCK& B, double a, double b) {
    if (a > b)
        std::swap(a, b);
    const double t = kHalfStaTol;
    for (int i = B.NN - 1; i >= 0; --i) {
        const TTeskHEI_DATA it = B.DATA[i];
        const double s = it.lsta1, e = it.lsta2;
        const bool startIn = s > a - t && s < b + t;
        const bool endIn = e > a - t && e < b + t;
        if (startIn && endIn) {
            HeiBlockDelete(B, i);
        } else if (startIn) {
            if (it.mode == 1)
                B.DATA[i].d1 = HeiDataCalcD(it, b);
            B.DATA[i].lsta1 = b;
        } else if (endIn) {
            if (it.mode == 1)
                B.DATA[i].d2 = HeiDataCalcD(it, a);
            B.DATA[i].lsta2 = a;
        } else if (a > s - t && a < e + t && b > s - t && b < e + t) {
            HeiBlockInsert(B, i, a);
            B.DATA[i + 1].d1 = HeiDataCalcD(it, b);
            B.DATA[i + 1].lsta1 = b;
        }
    }
}

// ---------------------------------------------------------------------------
// THeiData

THeiData::THeiData() = default;

THeiData::~THeiData() {
    SetShareData(nullptr);
    Clear();
}

void THeiData::SetShareData(TTeskHEI* AData) {
    if (AData) {
        FData = AData;
        FShared = true;
    } else {
        FData = &FInternalData;
        FShared = false;
    }
}

void THeiData::Clear() {
    for (int i = 0; i < FData->hnn; ++i)
        HeiBlockFree(FData->Block[i]);
    std::free(FData->Block);
    std::memset(static_cast<void*>(FData), 0, sizeof(TTeskHEI));
    FExtraObject.reset();
}

void THeiData::TakeOver(TTeskHEI*& Rec) {
    Clear();
    if (!Rec)
        return;
    std::memcpy(static_cast<void*>(FData), Rec, sizeof(TTeskHEI));
    std::free(Rec);
    Rec = nullptr;
}

bool THeiData::LoadFromFile(const std::string& FileName) {
    if (!win::FileExists(win::ChangeFileExt(FileName, ".AWL")))
        return false;
    TTeskHEI* r = nullptr;
    const bool ok = TeskHEI_ReadFile(FileName, r);
    TakeOver(r);
    return ok;
}

bool THeiData::SaveToFile(const std::string& FileName) const {
    return TeskHEI_WriteFile(FileName, FData);
}

bool THeiData::LoadFromStream(TStream& Stream) {
    TTeskHEI* r = nullptr;
    const bool ok = TeskHEI_ReadStream(Stream, r);
    TakeOver(r);
    return ok;
}

bool THeiData::SaveToStream(TStream& Stream) const {
    return TeskHEI_WriteStream(Stream, FData);
}

void THeiData::Assign(const TTeskHEI* Src) {
    if (!Src) {
        Clear();
        return;
    }
    if (Src == FData)
        return;
    TMemoryStream ms;
    TeskHEI_WriteStream(ms, Src);
    ms.SetPosition(0);
    LoadFromStream(ms);
}

void THeiData::AssignTo(TTeskHEI*& Dst) const {
    TeskHEI_Free(Dst);
    TMemoryStream ms;
    TeskHEI_WriteStream(ms, FData);
    ms.SetPosition(0);
    TeskHEI_ReadStream(ms, Dst);
}

void THeiData::Assign(const THeiData& Src) {
    if (&Src == this)
        return;
    TMemoryStream ms;
    Src.SaveToStream(ms);
    ms.SetPosition(0);
    LoadFromStream(ms);
}

void THeiData::AddBlockS(const TTeskHEI* Src) {
    if (!Src || Src == FData)
        return;
    const int base = FData->hnn;
    SetBlockCount(base + Src->hnn);
    for (int i = 0; i < Src->hnn; ++i)
        HeiBlockAssignTo(Src->Block[i], FData->Block[base + i]);
}

void THeiData::SetBlockCount(int32_t Value) {
    if (Value < 1)
        Value = 0;
    for (int i = Value; i < FData->hnn; ++i)
        HeiBlockFree(FData->Block[i]);
    FData->Block = ResizeRows(FData->Block, FData->hnn, Value);
    FData->hnn = Value;
}

bool THeiData::BlockInsert(int n1) {
    if (!ValidBlock(n1))
        return false;
    SetBlockCount(FData->hnn + 1);
    TTeskHEI_BLOCK* b = FData->Block;
    std::memmove(static_cast<void*>(b + n1 + 1), b + n1,
                 size_t(FData->hnn - n1 - 1) * sizeof(TTeskHEI_BLOCK));
    std::memset(static_cast<void*>(b + n1), 0, sizeof(TTeskHEI_BLOCK));
    return true;
}

bool THeiData::BlockDelete(int n1) {
    if (!ValidBlock(n1))
        return false;
    TTeskHEI_BLOCK* b = FData->Block;
    HeiBlockFree(b[n1]);
    std::memmove(static_cast<void*>(b + n1), b + n1 + 1,
                 size_t(FData->hnn - n1 - 1) * sizeof(TTeskHEI_BLOCK));
    std::memset(static_cast<void*>(b + FData->hnn - 1), 0, sizeof(TTeskHEI_BLOCK));
    SetBlockCount(FData->hnn - 1);
    return true;
}

bool THeiData::BlockExchange(int nFrom, int nTo) {
    if (!ValidBlock(nFrom) || !ValidBlock(nTo))
        return false;
    TTeskHEI_BLOCK t = FData->Block[nFrom];
    FData->Block[nFrom] = FData->Block[nTo];
    FData->Block[nTo] = t;
    return true;
}

bool THeiData::BlockMove(int nFrom, int nTo) {
    if (nFrom == nTo || !ValidBlock(nFrom))
        return false;
    if (nTo == FData->hnn) {
        SetBlockCount(FData->hnn + 1);
        BlockExchange(nFrom, FData->hnn - 1);
        BlockDelete(nFrom);
        return false;
    }
    if (!ValidBlock(nTo))
        return false;
    BlockInsert(nTo);
    if (nFrom >= nTo)
        ++nFrom;
    BlockExchange(nFrom, nTo);
    BlockDelete(nFrom);
    return true;
}

std::string THeiData::GetNames(int n1) const {
    return ValidBlock(n1) ? FieldText(FData->Block[n1].Comment, 40) : std::string();
}

bool THeiData::SetNames(int n1, const std::string& Name) {
    if (!ValidBlock(n1))
        return false;
    SetFieldText(FData->Block[n1].Comment, 40, Name);
    return true;
}

int32_t THeiData::GetDataCounts(int n1) const {
    return ValidBlock(n1) ? FData->Block[n1].NN : 0;
}

bool THeiData::SetDataCounts(int n1, int32_t aCount) {
    if (!ValidBlock(n1))
        return false;
    HeiBlockSetDataCount(FData->Block[n1], aCount);
    return true;
}

bool THeiData::DataInsert(int n1, int n2) {
    if (!ValidItem(n1, n2))
        return false;
    TTeskHEI_BLOCK& b = FData->Block[n1];
    HeiBlockSetDataCount(b, b.NN + 1);
    std::memmove(static_cast<void*>(b.DATA + n2 + 1), b.DATA + n2,
                 size_t(b.NN - n2 - 1) * sizeof(TTeskHEI_DATA));
    return true;
}

bool THeiData::DataInsert(int n1, int n2, double sta, double dd) {
    if (!DataInsert(n1, n2))
        return false;
    TTeskHEI_DATA* d = FData->Block[n1].DATA;
    d[n2].lsta2 = sta;
    d[n2].d2 = dd;
    d[n2 + 1].lsta1 = sta;
    d[n2 + 1].d1 = dd;
    for (int k : {n2, n2 + 1})
        d[k].mode = d[k].d1 == d[k].d2 ? 0 : 1;
    return true;
}

bool THeiData::DataDelete(int n1, int n2) {
    if (!ValidItem(n1, n2))
        return false;
    HeiBlockDelete(FData->Block[n1], n2);
    return true;
}

bool THeiData::DataExchange(int n1, int n2, int n3) {
    if (!ValidItem(n1, n2) || !ValidItem(n1, n3))
        return false;
    SwapItems(FData->Block[n1].DATA[n2], FData->Block[n1].DATA[n3]);
    return true;
}

std::string THeiData::GetDataNames(int n1, int n2) const {
    return ValidItem(n1, n2) ? FieldText(FData->Block[n1].DATA[n2].comment, 40) : std::string();
}

bool THeiData::SetDataNames(int n1, int n2, const std::string& Name) {
    if (!ValidItem(n1, n2))
        return false;
    SetFieldText(FData->Block[n1].DATA[n2].comment, 40, Name);
    return true;
}

int32_t THeiData::GetModes(int n1, int n2) const {
    return ValidItem(n1, n2) ? FData->Block[n1].DATA[n2].mode : 0;
}

bool THeiData::SetModes(int n1, int n2, int32_t Dat) {
    if (!ValidItem(n1, n2))
        return false;
    FData->Block[n1].DATA[n2].mode = Dat;
    return true;
}

int THeiData::GetBlockNameS(std::vector<std::string>& Strs) const {
    Strs.clear();
    for (int i = 0; i < FData->hnn; ++i)
        Strs.push_back(GetNames(i));
    return FData->hnn;
}

std::string THeiData::DebugText() const {
    std::string s = "hnn=" + std::to_string(FData->hnn) + "\n";
    for (int i = 0; i < FData->hnn; ++i) {
        const TTeskHEI_BLOCK& b = FData->Block[i];
        s += GetNames(i) + " NN=" + std::to_string(b.NN) + "\n";
        for (int k = 0; k < b.NN; ++k)
            s += "  " + HeiDataDebugText(b.DATA[k]) + "\n";
    }
    return s;
}

// --- evaluation

double THeiData::CalcHanare(int n1, double Sta, int& kx) const {
    kx = -2;
    if (!ValidBlock(n1) || FData->Block[n1].NN <= 0)
        return 0;
    const TTeskHEI_BLOCK& b = FData->Block[n1];
    if (Sta <= b.DATA[0].lsta1) {
        kx = -1;
        return b.DATA[0].d1;
    }
    if (Sta >= b.DATA[b.NN - 1].lsta2) {
        kx = b.NN;
        return b.DATA[b.NN - 1].d2;
    }
    // The first item that holds the station, its ends included: a station
    // two items share belongs to the first (as CalcHanareEx finds it).
    for (int i = 0; i < b.NN; ++i) {
        const TTeskHEI_DATA it = b.DATA[i];
        if (it.lsta1 <= Sta && Sta <= it.lsta2) {
            kx = i;
            return HeiDataCalcD(it, Sta);
        }
    }
    kx = -2;
    return 0;
}

bool THeiData::CalcHanareEx(int BlkIdx, double dSta, int& HitIdx, double& dd, const TOrvPrec* ApsPrec) const {
    dd = 0;
    if (!ValidBlock(BlkIdx) || FData->Block[BlkIdx].NN <= 0)
        return false;
    const TPrecision& prec = (ApsPrec ? *ApsPrec : static_cast<const TOrvPrec&>(GetInternalPrec())).PrecSta();
    const TTeskHEI_BLOCK& b = FData->Block[BlkIdx];
    int lo = 0, hi = b.NN - 1;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const TTeskHEI_DATA& it = b.DATA[mid];
        const double s1 = it.lsta1, s2 = it.lsta2;
        if (prec.InRange(s1, s2, dSta)) {
            dd = nubHDaiked(s1, it.d1, s2, it.d2, dSta);
            HitIdx = mid;
            return true;
        }
        if (dSta < s1)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return false;
}

namespace {

// The merge of the item (s1, d1) .. (s2, d2) with comment c into item x
// when it continues x: it starts where x ends and both have the same
// gradient (and, with noriFlg, the same comment); answers whether it merged.
template <class Eq>
bool MergeItem(TTeskHEI_DATA& x, double s1, double d1, double s2, double d2, const char (&c)[40],
               bool noriFlg, Eq eq) {
    bool can = !noriFlg || SameComment(x.comment, c);
    can = can && eq(x.lsta2, s1) && eq(x.d2, d1);
    if (can) {
        const bool bothConst = eq(x.d1, x.d2) && eq(d1, d2);
        can = bothConst || eq((x.d1 - x.d2) * nubRecipd(x.lsta1 - x.lsta2), (d1 - d2) * nubRecipd(s1 - s2));
    }
    if (!can)
        return false;
    x.lsta2 = s2;
    x.d2 = d2;
    HeiDataAdjustMode(x);
    return true;
}

// Merges runs of items that continue one another; answers whether any
// merged. Every item first gets its mode from its two offsets.
template <class Eq> bool OptimizeBlock(TTeskHEI_BLOCK& b, bool noriFlg, Eq eq) {
    TTeskHEI_DATA* d = b.DATA;
    for (int k = 0; k < b.NN; ++k)
        d[k].mode = eq(d[k].d1, d[k].d2) ? 0 : 1;
    bool merged = false;
    int i = 0;
    for (int j = 1; j < b.NN; ++j) {
        const TTeskHEI_DATA& y = d[j];
        if (MergeItem(d[i], y.lsta1, y.d1, y.lsta2, y.d2, y.comment, noriFlg, eq)) {
            merged = true;
        } else {
            ++i;
            if (i != j)
                d[i] = d[j];
        }
    }
    HeiBlockSetDataCount(b, i + 1);
    return merged;
}

// The tolerance of BlockOptimization2, called directly.
struct TNear7 {
    bool operator()(double a, double b) const { return NearlyEqual7(a, b); }
};
constexpr TNear7 Near7;

} // namespace

void THeiLineMerger::Add(double Sta1, double D1, double Sta2, double D2, const char (&Comment)[40]) {
    if (!FItems.empty() && MergeItem(FItems.back(), Sta1, D1, Sta2, D2, Comment, FCompareNames, Near7))
        return;
    TTeskHEI_DATA& y = FItems.emplace_back();
    std::memcpy(y.comment, Comment, sizeof y.comment);
    y.lsta1 = Sta1;
    y.d1 = D1;
    y.lsta2 = Sta2;
    y.d2 = D2;
    y.mode = Near7(D1, D2) ? 0 : 1;
}

void THeiLineMerger::MoveTo(TTeskHEI_BLOCK& B) {
    const int32_t n = Count();
    HeiBlockSetDataCount(B, n);
    if (n > 0)
        std::memcpy(static_cast<void*>(B.DATA), FItems.data(),
                    static_cast<size_t>(n) * sizeof(TTeskHEI_DATA));
    FItems.clear();
}

bool THeiData::Optimize(int n1, bool noriFlg, bool (*eq)(double, double)) {
    if (!ValidBlock(n1) || FData->Block[n1].NN <= 0)
        return false;
    TTeskHEI_BLOCK& b = FData->Block[n1];
    // The usual tolerances called directly, so that they can be inlined.
    if (eq == &NearlyEqual7)
        return OptimizeBlock(b, noriFlg, Near7);
    if (eq == &NearlyEqual)
        return OptimizeBlock(b, noriFlg, [](double x, double y) { return NearlyEqual(x, y); });
    return OptimizeBlock(b, noriFlg, eq);
}

bool THeiData::BlockOptimization(int n1, bool noriFlg) {
    return Optimize(n1, noriFlg, &NearlyEqual);
}
bool THeiData::BlockOptimization2(int n1, bool noriFlg) {
    return Optimize(n1, noriFlg, &NearlyEqual7);
}

bool THeiData::BlockOptimization(bool noriFlg) {
    for (int i = 0; i < FData->hnn; ++i)
        BlockOptimization(i, noriFlg);
    return true;
}

bool THeiData::BlockOptimization2(bool noriFlg) {
    for (int i = 0; i < FData->hnn; ++i)
        BlockOptimization2(i, noriFlg);
    return true;
}

void THeiData::PressEdge() {
    for (int k = 0; k < FData->hnn; ++k) {
        TTeskHEI_BLOCK& b = FData->Block[k];
        for (int i = 0; i < b.NN; ++i)
            SetFieldText(b.DATA[i].comment, 40, std::to_string(k));
    }
    auto take = [](TTeskHEI_DATA& t, const TTeskHEI_DATA& x) {
        t.d1 = x.d1;
        t.d2 = x.d2;
        t.mode = x.mode;
        std::memcpy(t.comment, x.comment, 40);
    };
    auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-6; };
    for (int k = FData->hnn - 1; k >= 1; --k) {
        const TTeskHEI_BLOCK& src = FData->Block[k];
        TTeskHEI_BLOCK& dst = FData->Block[k - 1];
        for (int xi = 0; xi < src.NN; ++xi) {
            const TTeskHEI_DATA x = src.DATA[xi];
            for (int ti = 0; ti < dst.NN; ++ti) {
                const TTeskHEI_DATA t = dst.DATA[ti];
                const bool s1 = same(t.lsta1, x.lsta1), s2 = same(t.lsta2, x.lsta2);
                if (s1 && s2) {
                    take(dst.DATA[ti], x);
                } else if (s1) {
                    HeiBlockInsert(dst, ti, x.lsta2);
                    take(dst.DATA[ti], x);
                } else if (s2) {
                    HeiBlockInsert(dst, ti, x.lsta1);
                    take(dst.DATA[ti + 1], x);
                } else {
                    continue;
                }
                break;
            }
        }
    }
    if (FData->hnn > 1)
        SetBlockCount(1);
}

void THeiData::ExcludeRange(double aSSta, double aEsta) {
    const double t = kHalfStaTol;
    for (int n1 = 0; n1 < FData->hnn; ++n1) {
        for (int n2 = FData->Block[n1].NN - 1; n2 >= 0; --n2) {
            const TTeskHEI_DATA it = FData->Block[n1].DATA[n2];
            const bool startIn = aSSta - t < it.lsta1 && it.lsta1 < aEsta + t;
            const bool endIn = aSSta - t < it.lsta2 && it.lsta2 < aEsta + t;
            int hit = 0;
            double p = 0, q = 0;
            if (startIn && endIn) {
                DataDelete(n1, n2);
            } else if (startIn) {
                if (CalcHanareEx(n1, aEsta, hit, q)) {
                    TTeskHEI_DATA& w = FData->Block[n1].DATA[n2];
                    w.lsta1 = aEsta;
                    w.d1 = q;
                    HeiDataAdjustMode(w);
                }
            } else if (endIn) {
                if (CalcHanareEx(n1, aSSta, hit, p)) {
                    TTeskHEI_DATA& w = FData->Block[n1].DATA[n2];
                    w.lsta2 = aSSta;
                    w.d2 = p;
                    HeiDataAdjustMode(w);
                }
            } else if (it.lsta1 - t < aSSta && aSSta < it.lsta2 + t && it.lsta1 - t < aEsta &&
                       aEsta < it.lsta2 + t) {
                if (CalcHanareEx(n1, aSSta, hit, p) && CalcHanareEx(n1, aEsta, hit, q)) {
                    DataInsert(n1, n2, aEsta, q);
                    TTeskHEI_DATA& w = FData->Block[n1].DATA[n2];
                    w.lsta2 = aSSta;
                    w.d2 = p;
                    HeiDataAdjustMode(w);
                }
            }
        }
    }
}

bool THeiData::AdjustSta(double aStart, double aEnd) {
    bool changed = false;
    for (int n1 = 0; n1 < FData->hnn; ++n1) {
        TTeskHEI_BLOCK& b = FData->Block[n1];
        for (int i = 0; i < b.NN; ++i) {
            double s1 = b.DATA[i].lsta1, s2 = b.DATA[i].lsta2;
            const double o1 = s1, o2 = s2;
            if (s1 < aStart)
                s1 = aStart;
            if (s1 > aEnd)
                s1 = aEnd;
            if (s2 < aStart)
                s2 = aStart;
            if (s2 > aEnd)
                s2 = aEnd;
            if (s1 != o1 || s2 != o2) {
                b.DATA[i].lsta1 = s1;
                b.DATA[i].lsta2 = s2;
                changed = true;
            }
        }
    }
    return changed;
}

void THeiData::ReverseSta(double ssta, double esta) {
    for (int i = 0; i < FData->hnn; ++i)
        HeiBlockReverseSta(FData->Block[i], ssta, esta);
}

void THeiData::ShiftSta(double OldSta, double NewSta) {
    for (int i = 0; i < FData->hnn; ++i)
        HeiBlockShiftSta(FData->Block[i], OldSta, NewSta);
}

void THeiData::Shift(int BlkIdx, double dShift) {
    TTeskHEI_BLOCK& b = FData->Block[BlkIdx];
    for (int i = 0; i < b.NN; ++i) {
        b.DATA[i].d1 = b.DATA[i].d1 + dShift;
        b.DATA[i].d2 = b.DATA[i].d2 + dShift;
    }
}

void THeiData::FilterKiriMori2(int kmhType) {
    static constexpr const char* kNames[3] = {"切", "盛", "平"};
    if (kmhType < 0 || kmhType > 2)
        return;
    const AnsiString keep = ToAnsi(kNames[kmhType]);
    for (int n1 = 0; n1 < FData->hnn; ++n1) {
        TTeskHEI_BLOCK& b = FData->Block[n1];
        for (int i = b.NN - 1; i >= 0; --i)
            if (!SameName(b.DATA[i].comment, keep.c_str(), 40) || keep.size() >= 40)
                HeiBlockDelete(b, i);
    }
}

} // namespace kel
