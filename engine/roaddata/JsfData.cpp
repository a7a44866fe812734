#include "engine/roaddata/JsfData.h"

#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kel {

using namespace roaddata;

namespace {

int Flags(const TTeskJSF_DATA& P) {
    const double f = P.InpFlg;
    if (!std::isfinite(f) || std::fabs(f) > 2147483647.0)
        return 0;
    return static_cast<int>(std::trunc(f));
}

double GradeOf(double h1, double run, double h2) {
    double g = 0;
    nubJyuKoubaid(h1, run, h2, &g);
    return g;
}

double SlopeBetween(double s0, double h0, double s1, double h1) {
    return (h1 - h0) * nubRecipd(s1 - s0) * 100;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// records

bool JsfDataGetInpFlg(const TTeskJSF_DATA& P, int mask) {
    return (Flags(P) & mask) > 0;
}

void JsfDataSetInpFlg(TTeskJSF_DATA& P, int mask, bool on) {
    const int f = Flags(P);
    P.InpFlg = double(on ? (f | mask) : (f & ~mask));
}

int JsfDataGetFixFlg(const TTeskJSF_DATA& P) {
    return Flags(P) & 0x70;
}
void JsfDataSetFixFlg(TTeskJSF_DATA& P, int v) {
    P.InpFlg = double(Flags(P) | (v & 0x70));
}

bool JsfDataInVCL(const TTeskJSF_DATA& P, double sta) {
    const double vcl = P.vcl;
    if (std::fabs(vcl) <= 1e-12)
        return false;
    return std::fabs(sta - P.sta) <= vcl / 2;
}

void TeskJSF_BLOCK_Free(TTeskJSF_BLOCK& B) noexcept {
    std::free(B.Data);
    std::free(B.SHIFT);
    B.Data = nullptr;
    B.SHIFT = nullptr;
    B.nn = 0;
    B.snn = 0;
}

void TeskJSF_Free(TTeskJSF& J) noexcept {
    for (int i = 0; i < J.bnn; ++i)
        TeskJSF_BLOCK_Free(J.BLOCK[i]);
    std::free(J.BLOCK);
    J.BLOCK = nullptr;
    J.bnn = 0;
}

void TeskJSF_BLOCK_LoadFromStream(TStream& S, TTeskJSF_BLOCK& B) {
    TTeskJSF_BLOCK r{};
    S.ReadBuffer(&r, 112);
    const int32_t nn = r.nn;
    r.nn = 0;
    try {
        r.Data = ReadRows<TTeskJSF_DATA>(S, nn);
        r.nn = nn;
        int32_t snn = 0;
        ReadValue(S, snn);
        r.SHIFT = ReadRows<TTeskJSF_SHIFT>(S, snn);
        r.snn = snn;
    } catch (...) {
        TeskJSF_BLOCK_Free(r);
        throw;
    }
    TeskJSF_BLOCK_Free(B);
    B = r;
}

void TeskJSF_BLOCK_SaveToStream(TStream& S, const TTeskJSF_BLOCK& B) {
    TTeskJSF_BLOCK r = B;
    const int32_t nn = r.nn > 0 && r.Data ? r.nn : 0;
    const int32_t snn = r.snn > 0 && r.SHIFT ? r.snn : 0;
    r.nn = nn;
    S.WriteBuffer(&r, 112);
    if (nn > 0)
        S.WriteBuffer(B.Data, int64_t(nn) * sizeof(TTeskJSF_DATA));
    WriteValue(S, snn);
    if (snn > 0)
        S.WriteBuffer(B.SHIFT, int64_t(snn) * sizeof(TTeskJSF_SHIFT));
}

void TeskJSF_LoadFromStream(TStream& S, TTeskJSF& J) {
    int32_t sel = 0, bnn = 0;
    ReadValue(S, sel);
    ReadValue(S, bnn);
    if (bnn < 0 || int64_t(bnn) * 116 > BytesLeft(S))
        throw EReadError("ストリームの読み込みエラー");
    TTeskJSF r{};
    r.Select = sel;
    r.BLOCK = AllocRows<TTeskJSF_BLOCK>(bnn);
    r.bnn = bnn;
    try {
        for (int i = 0; i < bnn; ++i)
            TeskJSF_BLOCK_LoadFromStream(S, r.BLOCK[i]);
    } catch (...) {
        TeskJSF_Free(r);
        throw;
    }
    TeskJSF_Free(J);
    J = r;
}

void TeskJSF_SaveToStream(TStream& S, const TTeskJSF& J) {
    const int32_t bnn = J.bnn > 0 && J.BLOCK ? J.bnn : 0;
    WriteValue(S, int32_t(J.Select));
    WriteValue(S, bnn);
    for (int i = 0; i < bnn; ++i)
        TeskJSF_BLOCK_SaveToStream(S, J.BLOCK[i]);
}

void TeskJSF_BLOCK_CopyBlock(const TTeskJSF_BLOCK& Source, TTeskJSF_BLOCK& Dest) {
    if (&Source == &Dest)
        return;
    TTeskJSF_BLOCK r = Source;
    r.Data = CopyRows<TTeskJSF_DATA>(Source.Data, Source.Data ? Source.nn : 0);
    r.SHIFT = CopyRows<TTeskJSF_SHIFT>(Source.SHIFT, Source.SHIFT ? Source.snn : 0);
    if (!r.Data)
        r.nn = 0;
    if (!r.SHIFT)
        r.snn = 0;
    TeskJSF_BLOCK_Free(Dest);
    Dest = r;
}

void TeskJSF_CopyData(const TTeskJSF& Source, TTeskJSF& Dest) {
    if (&Source == &Dest)
        return;
    TTeskJSF r{};
    r.Select = Source.Select;
    const int32_t sourceCount = Source.bnn;
    const int32_t bnn = Source.BLOCK && sourceCount > 0 ? sourceCount : 0;
    r.BLOCK = AllocRows<TTeskJSF_BLOCK>(bnn);
    r.bnn = bnn;
    for (int i = 0; i < bnn; ++i)
        TeskJSF_BLOCK_CopyBlock(Source.BLOCK[i], r.BLOCK[i]);
    TeskJSF_Free(Dest);
    Dest = r;
}

void TeskJSF_BLOCK_ReverseSta(TTeskJSF_BLOCK& B, double ssta, double esta) {
    const int n = B.nn;
    if (n <= 0 || !B.Data)
        return;
    const double m = (ssta + esta) / 2;
    const double s0 = B.ssta, e0 = B.esta;
    B.ssta = 2 * m - e0;
    B.esta = 2 * m - s0;
    TTeskJSF_DATA* d = B.Data;
    const double c = d[n - 1].sta;
    std::reverse(d, d + n);
    // Read grades and the derived-grade mark of the next point before it is treated.
    std::vector<double> nextG(size_t(n), 0);
    std::vector<bool> next4(size_t(n), false);
    for (int i = 0; i + 1 < n; ++i) {
        nextG[size_t(i)] = d[i + 1].slope;
        next4[size_t(i)] = JsfDataGetInpFlg(d[i + 1], 4);
    }
    for (int i = 0; i < n; ++i) {
        d[i].sta = 2 * m - double(d[i].sta);
        d[i].slope = 0;
        d[i].InpFlg = double(Flags(d[i]) & 0x1B);
        if (i < n - 1) {
            d[i].slope = -nextG[size_t(i)];
            if (next4[size_t(i)])
                JsfDataSetInpFlg(d[i], 4, true);
        }
    }
    if (B.snn > 0 && B.SHIFT) {
        double sum = 0;
        for (int j = 0; j < B.snn; ++j)
            sum += B.SHIFT[j].hs;
        if (sum != 0) {
            B.SHIFT = ResizeRows(B.SHIFT, B.snn, B.snn + 1);
            B.snn = B.snn + 1;
            B.SHIFT[B.snn - 1].sta = std::max(esta, c);
            B.SHIFT[B.snn - 1].hs = -sum;
        }
        std::reverse(B.SHIFT, B.SHIFT + B.snn);
        for (int j = 0; j < B.snn; ++j) {
            B.SHIFT[j].sta = 2 * m - double(B.SHIFT[j].sta);
            B.SHIFT[j].hs = -double(B.SHIFT[j].hs);
        }
    }
}

void TeskJSF_BLOCK_ShiftSta(TTeskJSF_BLOCK& B, double OldSta, double NewSta) {
    const double d = NewSta - OldSta;
    B.ssta = B.ssta + d;
    B.esta = B.esta + d;
    for (int i = 0; i < B.nn && B.Data; ++i)
        B.Data[i].sta = B.Data[i].sta + d;
    for (int j = 0; j < B.snn && B.SHIFT; ++j)
        B.SHIFT[j].sta = B.SHIFT[j].sta + d;
}

static double BlockSlopeCore(const TTeskJSF_BLOCK& B, int i, bool ending, int sd, int hd) {
    const int n = B.nn;
    if (i < 0 || i >= n || n < 2)
        return 0;
    int a, b;
    if (ending) {
        b = i == 0 ? 1 : i;
        a = b - 1;
    } else {
        a = i == n - 1 ? n - 2 : i;
        b = a + 1;
    }
    double s0 = B.Data[a].sta, s1 = B.Data[b].sta, h0 = B.Data[a].hyoko, h1 = B.Data[b].hyoko;
    if (sd >= 0) {
        s0 = RoundHalfAway(s0, sd);
        s1 = RoundHalfAway(s1, sd);
    }
    if (hd >= 0) {
        h0 = RoundHalfAway(h0, hd);
        h1 = RoundHalfAway(h1, hd);
    }
    return SlopeBetween(s0, h0, s1, h1);
}

double JsfBlockSlope(const TTeskJSF_BLOCK& B, int i) {
    return BlockSlopeCore(B, i, true, -1, -1);
}
double JsfBlockSlope2(const TTeskJSF_BLOCK& B, int i) {
    return BlockSlopeCore(B, i, false, -1, -1);
}
double JsfBlockSlopeRnd(const TTeskJSF_BLOCK& B, int i, int sd, int hd) {
    return BlockSlopeCore(B, i, true, sd, hd);
}
double JsfBlockSlope2Rnd(const TTeskJSF_BLOCK& B, int i, int sd, int hd) {
    return BlockSlopeCore(B, i, false, sd, hd);
}

// ---------------------------------------------------------------------------
// TJsfBlock: storage

TJsfBlock::TJsfBlock() : FData(&FJsfBlock) {
    Initialize();
}

TJsfBlock::~TJsfBlock() {
    Initialize();
}

void TJsfBlock::Initialize() {
    if (FRefPointer) {
        FRefPointer = false;
        FData = &FJsfBlock;
    }
    TeskJSF_BLOCK_Free(FJsfBlock);
    std::memset(static_cast<void*>(&FJsfBlock), 0, sizeof(FJsfBlock));
}

void TJsfBlock::AssignBlock(const TTeskJSF_BLOCK& BlockData) {
    if (&BlockData == FData) {
        TTeskJSF_BLOCK copy{};
        TeskJSF_BLOCK_CopyBlock(BlockData, copy);
        Initialize();
        FJsfBlock = copy;
        return;
    }
    Initialize();
    TeskJSF_BLOCK_CopyBlock(BlockData, FJsfBlock);
}

void TJsfBlock::AssignBlock_Ref(TTeskJSF_BLOCK* lpBlockData) {
    Initialize();
    FRefPointer = true;
    FData = lpBlockData;
}

void TJsfBlock::AssignTo(TJsfBlock& Dest) const {
    if (&Dest == this)
        return;
    TMemoryStream ms;
    SaveToStream(ms);
    ms.SetPosition(0);
    Dest.LoadFromStream(ms, false);
}

void TJsfBlock::LoadFromStream(TStream& Stream, bool Calcflg) {
    TTeskJSF_BLOCK r{};
    Stream.ReadBuffer(&r, 112);
    const int32_t stored = r.nn;
    r.nn = 0;
    if (stored < 0 || int64_t(stored) * 48 > BytesLeft(Stream))
        throw EReadError("ストリームの読み込みエラー");
    try {
        const int32_t count = std::max<int32_t>(stored, 2);
        r.Data = AllocRows<TTeskJSF_DATA>(count);
        r.nn = count;
        if (r.Title[0] == 0)
            SetFieldText(r.Title, sizeof(r.Title), kJsfNoName);
        if (stored > 0)
            Stream.ReadBuffer(r.Data, int64_t(stored) * 48);
        if (Calcflg) {
            TTeskJSF_DATA* d = r.Data;
            for (int i = 0; i < count; ++i) {
                const int b = i == 0 ? 1 : i;
                d[i].slope = SlopeBetween(d[b - 1].sta, d[b - 1].hyoko, d[b].sta, d[b].hyoko);
            }
        }
        int32_t snn = 0;
        ReadValue(Stream, snn);
        r.SHIFT = ReadRows<TTeskJSF_SHIFT>(Stream, snn);
        r.snn = snn;
    } catch (...) {
        TeskJSF_BLOCK_Free(r);
        Initialize();
        throw;
    }
    if (FRefPointer) {
        TeskJSF_BLOCK_Free(*FData);
        *FData = r;
    } else {
        TeskJSF_BLOCK_Free(FJsfBlock);
        FJsfBlock = r;
    }
}

void TJsfBlock::SaveToStream(TStream& Stream) const {
    TeskJSF_BLOCK_SaveToStream(Stream, *FData);
}

void TJsfBlock::SetCountRaw(int32_t n) {
    if (n < 0)
        n = 0;
    FData->Data = ResizeRows(FData->Data, FData->nn, n);
    FData->nn = n;
}

void TJsfBlock::SetDataCount(int32_t Value) {
    if (Value < 2)
        Value = 2;
    if (Value == FData->nn)
        return;
    SetCountRaw(Value);
}

void TJsfBlock::SetShiftCount(int32_t Value) {
    if (Value < 0)
        Value = 0;
    if (Value == FData->snn)
        return;
    FData->SHIFT = ResizeRows(FData->SHIFT, FData->snn, Value);
    FData->snn = Value;
}

std::string TJsfBlock::Titles() const {
    return FieldText(FData->Title, sizeof(FData->Title));
}
void TJsfBlock::SetTitles(const std::string& Value) {
    SetFieldText(FData->Title, sizeof(FData->Title), Value);
}

bool TJsfBlock::GetFlag(int i, int mask) const {
    return InPoints(i) && JsfDataGetInpFlg(FData->Data[i], mask);
}
void TJsfBlock::SetFlag(int i, int mask, bool f) {
    if (InPoints(i))
        JsfDataSetInpFlg(FData->Data[i], mask, f);
}

bool TJsfBlock::Getinpflg1(int i) const {
    return i != 0 && i != FData->nn - 1 && GetFlag(i, 1);
}
void TJsfBlock::Setinpflg1(int i, bool f) {
    SetFlag(i, 1, f && i != 0 && i != FData->nn - 1);
}
bool TJsfBlock::Getinpflg2(int i) const {
    return GetFlag(i, 2);
}
void TJsfBlock::Setinpflg2(int i, bool f) {
    SetFlag(i, 2, f);
}
bool TJsfBlock::Getinpflg3(int i) const {
    return i != FData->nn - 1 && GetFlag(i, 4);
}
void TJsfBlock::setinpflg3(int i, bool f) {
    SetFlag(i, 4, f && i != FData->nn - 1);
}
bool TJsfBlock::GetVc2Flg(int i) const {
    return i != FData->nn - 1 && GetFlag(i, 8);
}
void TJsfBlock::SetVcl2Flg(int i, bool f) {
    SetFlag(i, 8, f);
}
bool TJsfBlock::Getinpflg4(int i) const {
    return GetFlag(i, 16);
}
void TJsfBlock::Setinpflg4(int i, bool f) {
    SetFlag(i, 16, f);
}
bool TJsfBlock::GetinpflgFixSt(int i) const {
    return i != FData->nn - 1 && GetFlag(i, 32);
}
void TJsfBlock::SetInpflgFixSt(int i, bool f) {
    SetFlag(i, 32, f && i != FData->nn - 1);
}
bool TJsfBlock::GetinpflgFixEd(int i) const {
    return i != FData->nn - 1 && GetFlag(i, 64);
}
void TJsfBlock::SetInpflgFixEd(int i, bool f) {
    SetFlag(i, 64, f && i != FData->nn - 1);
}

// ---------------------------------------------------------------------------
// TJsfBlock: evaluation

double TJsfBlock::Grade(int k) const {
    const TTeskJSF_DATA* d = FData->Data;
    return GradeOf(d[k].hyoko, d[k + 1].sta - d[k].sta, d[k + 1].hyoko);
}

int32_t TJsfBlock::OrvSyuXYD3(double s, double& hs, double& hk, double& kk, bool IsShift) const {
    hs = hk = kk = 0;
    const int n = FData->nn;
    const TTeskJSF_DATA* d = FData->Data;
    if (n < 2 || !d)
        return 3009;
    double S = 0;
    if (IsShift)
        for (int j = 0; j < FData->snn; ++j) {
            if (FData->SHIFT[j].sta > s)
                break;
            S += FData->SHIFT[j].hs;
        }
    auto sta = [&](int i) { return double(d[i].sta); };
    auto half = [&](int i) { return double(d[i].vcl) / 2; };
    int a;
    double g, c, b;
    int which; // 1 before P1, 2 beyond P(n-2), 3 between
    if (s <= sta(1)) {
        a = 0;
        g = Grade(0);
        hs = S + d[1].hyoko - (sta(1) - s) * g / 100;
        c = b = n > 2 ? sta(1) - half(1) : sta(1);
        which = 1;
    } else if (s >= sta(n - 2)) {
        a = n - 2;
        g = Grade(a);
        hs = S + d[a].hyoko + (s - sta(a)) * g / 100;
        c = b = n > 2 ? sta(a) + half(a) : sta(a);
        which = 2;
    } else {
        // The first segment k (1 .. n-3) whose end lies at or beyond s.
        int lo = 1, hi = n - 3;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (sta(mid + 1) >= s)
                hi = mid;
            else
                lo = mid + 1;
        }
        a = lo;
        g = Grade(a);
        hs = S + d[a].hyoko + (s - sta(a)) * g / 100;
        c = sta(a) + half(a);
        b = sta(a + 1) - half(a + 1);
        which = 3;
    }
    const bool onLine = (which == 1 && s <= c) || (which == 2 && s >= c) || (which == 3 && c <= s && s <= b);
    if (onLine) {
        hk = hs;
        kk = g;
        return 0;
    }
    double x, L, R, A, gOther;
    if ((which == 2) || (which == 3 && s < c)) {
        x = c - s;
        gOther = Grade(a - 1);
        L = d[a].vcl;
        R = d[a].vcr;
        A = g - gOther;
    } else {
        x = s - b;
        gOther = Grade(a + 1);
        L = d[a + 1].vcl;
        R = d[a + 1].vcr;
        A = gOther - g;
    }
    double y = 0;
    if (FData->vflg == 2) {
        if (R > 0)
            y = std::floor(x * x / (2 * R) * 1000 + 0.5) / 1000 * (A > 0 ? 1 : (A < 0 ? -1 : 0));
    } else if (L != 0) {
        y = A * x * x / (200 * L);
    }
    kk = L != 0 ? g + (gOther - g) * x / L : g;
    hk = hs + y;
    return 0;
}

double TJsfBlock::GetKeikaku(double sta, bool ShiftFlg) const {
    double hs, hk, kk;
    OrvSyuXYD3(sta, hs, hk, kk, ShiftFlg);
    return hk;
}

void TJsfBlock::GetKeikaku2(double sta, bool ShiftFlg, TJsfDouble2& hx) const {
    hx[0] = hx[1] = GetKeikaku(sta, false);
    if (ShiftFlg) {
        TJsfDouble2 sh;
        GetSHIFT2(sta, sh);
        hx[0] += sh[0];
        hx[1] += sh[1];
    }
}

double TJsfBlock::GetSessen(double sta, bool ShiftFlg) const {
    if (FData->nn < 2)
        return 0;
    const int i = SerchIndex(sta);
    const TTeskJSF_DATA* d = FData->Data;
    double h = nubHDaiked(d[i].sta, d[i].hyoko, d[i + 1].sta, d[i + 1].hyoko, sta);
    if (ShiftFlg)
        h += GetSHIFT(sta);
    return h;
}

void TJsfBlock::GetSessen2(double sta, bool ShiftFlg, TJsfDouble2& hx) const {
    hx[0] = hx[1] = GetSessen(sta, false);
    if (ShiftFlg) {
        TJsfDouble2 sh;
        GetSHIFT2(sta, sh);
        hx[0] += sh[0];
        hx[1] += sh[1];
    }
}

double TJsfBlock::GetSlope(double sta) const {
    if (FData->nn < 2)
        return 0;
    const int i = SerchVcl(sta);
    if (i < 0)
        return Slope2(SerchIndex(sta));
    double r1 = 0, r2 = 0, r3 = 0;
    const TTeskJSF_DATA& p = FData->Data[i];
    nubJyuKyokusend(p.hyoko, Slope1(i), Slope2(i), p.vcl, sta - p.sta, &r1, &r2, &r3);
    return r3;
}

void TJsfBlock::GetSHIFT2(double sta, TJsfDouble2& sh) const {
    sh[0] = sh[1] = 0;
    for (int j = 0; j < FData->snn; ++j) {
        const TTeskJSF_SHIFT e = FData->SHIFT[j];
        if (std::fabs(sta - e.sta) < 1e-6) {
            sh[1] += e.hs;
            return;
        }
        if (sta < e.sta)
            return;
        sh[0] += e.hs;
        sh[1] = sh[0];
    }
}

double TJsfBlock::GetSHIFT(double sta) const {
    TJsfDouble2 sh;
    GetSHIFT2(sta, sh);
    return sh[1];
}

int TJsfBlock::IsShiftSta(double sta) const {
    for (int j = 0; j < FData->snn; ++j)
        if (std::fabs(sta - FData->SHIFT[j].sta) < 1e-6)
            return j;
    return -1;
}

int TJsfBlock::SerchIndex(double sta) const {
    const int n = FData->nn;
    for (int k = 0; k <= n - 3; ++k)
        if (sta < FData->Data[k + 1].sta)
            return k;
    return n - 2;
}

int TJsfBlock::SerchVcl(double sta) const {
    for (int i = 1; i <= FData->nn - 2; ++i) {
        const double s = FData->Data[i].sta, h = FData->Data[i].vcl / 2;
        if (s - h < sta && sta < s + h)
            return i;
    }
    return -1;
}

int TJsfBlock::GetVCFlg(double sta) const {
    const int i = SerchVcl(sta);
    if (i < 0)
        return 0;
    const double s = FData->Data[i].sta;
    return sta < s ? -1 : (sta > s ? 1 : 0);
}

double TJsfBlock::Slope1(int n2) const {
    return JsfBlockSlope(*FData, n2);
}
double TJsfBlock::Slope2(int n2) const {
    return JsfBlockSlope2(*FData, n2);
}

double TJsfBlock::GetSsta() const {
    if (FData->nn <= 0)
        return 0;
    return FData->flg != 0 ? double(FData->ssta) : double(FData->Data[0].sta);
}

double TJsfBlock::GetEsta() const {
    if (FData->nn <= 0)
        return 0;
    return FData->flg != 0 ? double(FData->esta) : double(FData->Data[FData->nn - 1].sta);
}

double TJsfBlock::MaxHyoko() const {
    if (FData->nn <= 0)
        return 0;
    double m = FData->Data[0].hyoko;
    for (int i = 1; i < FData->nn; ++i)
        m = std::max(m, double(FData->Data[i].hyoko));
    return m;
}

double TJsfBlock::MinHyoko() const {
    if (FData->nn <= 0)
        return 0;
    double m = FData->Data[0].hyoko;
    for (int i = 1; i < FData->nn; ++i)
        m = std::min(m, double(FData->Data[i].hyoko));
    return m;
}

std::vector<double> TJsfBlock::CalcLen(double aSSta, double aEsta, double aPit) const {
    std::vector<double> out;
    if (!(aPit > 0) || !std::isfinite(aPit) || !(aEsta > aSSta))
        return out;
    auto H = [&](double t) { return GetKeikaku(t, true); };
    double s = aSSta;
    while (s < aEsta) {
        out.push_back(s);
        const double hs = H(s);
        auto f = [&](double t) { return std::hypot(t - s, H(t) - hs) - aPit; };
        double lo = s, hi = s + aPit, flo = f(s), next = NAN;
        for (int it = 0; it < 1000; ++it) {
            const double m = (lo + hi) / 2, fm = f(m);
            if (std::fabs(fm) <= 1e-10) {
                next = m;
                break;
            }
            if (flo * fm < 0)
                hi = m;
            else {
                lo = m;
                flo = fm;
            }
        }
        if (!(next > s))
            break;
        s = next;
    }
    return out;
}

// ---------------------------------------------------------------------------
// TJsfBlock: editing

void TJsfBlock::AddSta(double Sta, double HH, double vcl, double vcr) {
    SetDataCount(FData->nn + 1);
    const int i = FData->nn - 1;
    TTeskJSF_DATA& p = FData->Data[i];
    p.sta = Sta;
    p.hyoko = HH;
    p.vcl = vcl;
    p.vcr = vcr;
    p.InpFlg = 0;
    p.slope = Slope1(i);
}

void TJsfBlock::InsertStaNormal(int N2, double Sta, double HH, double vcl, double vcr) {
    const int n = FData->nn;
    if (N2 < 0 || N2 > n)
        return;
    SetDataCount(n + 1);
    TTeskJSF_DATA* d = FData->Data;
    std::memmove(static_cast<void*>(d + N2 + 1), d + N2, size_t(FData->nn - N2 - 1) * sizeof(TTeskJSF_DATA));
    if (Sta == DBL_MAX && N2 > 0 && N2 + 1 < FData->nn) {
        Sta = (d[N2 - 1].sta + d[N2 + 1].sta) / 2;
        HH = (d[N2 - 1].hyoko + d[N2 + 1].hyoko) / 2;
    }
    d[N2].sta = Sta;
    d[N2].hyoko = HH;
    d[N2].vcl = vcl;
    d[N2].vcr = vcr;
    d[N2].InpFlg = 0;
    d[N2].slope = Slope1(N2);
}

bool TJsfBlock::InsertSta(int N2, double Sta, double HH, double vcl, double vcr) {
    if (N2 < 1 || N2 > FData->nn - 1)
        return false;
    InsertStaNormal(N2, Sta, HH, vcl, vcr);
    return true;
}

bool TJsfBlock::DeleteSta(int N2) {
    const int n = FData->nn;
    if (N2 < 1 || N2 > n - 2)
        return false;
    TTeskJSF_DATA* d = FData->Data;
    for (int i = N2; i < n - 1; ++i) {
        const TTeskJSF_DATA src = d[i + 1];
        d[i].sta = src.sta;
        d[i].hyoko = src.hyoko;
        d[i].vcl = src.vcl;
        d[i].vcr = src.vcr;
        d[i].InpFlg = src.InpFlg;
        d[i].slope = Slope1(i);
    }
    SetDataCount(n - 1);
    return true;
}

void TJsfBlock::PurgeSta(double sSta, double eSta) {
    std::vector<TTeskJSF_DATA> keep(FData->Data, FData->Data + FData->nn);
    while (!keep.empty() && keep.back().sta >= eSta)
        keep.pop_back();
    keep.erase(
        std::remove_if(keep.begin(), keep.end(), [&](const TTeskJSF_DATA& p) { return p.sta <= sSta; }),
        keep.end());
    SetCountRaw(int32_t(keep.size()));
    if (!keep.empty())
        std::memcpy(static_cast<void*>(FData->Data), keep.data(), keep.size() * sizeof(TTeskJSF_DATA));
}

void TJsfBlock::DeleteFlagged(int mask) {
    std::vector<TTeskJSF_DATA> keep;
    for (int i = 0; i < FData->nn; ++i)
        if (!JsfDataGetInpFlg(FData->Data[i], mask))
            keep.push_back(FData->Data[i]);
    SetCountRaw(int32_t(keep.size()));
    if (!keep.empty())
        std::memcpy(static_cast<void*>(FData->Data), keep.data(), keep.size() * sizeof(TTeskJSF_DATA));
}

void TJsfBlock::DeleteARSt() {
    DeleteFlagged(32);
}
void TJsfBlock::DeleteAREd() {
    DeleteFlagged(64);
}

bool TJsfBlock::SetLastSta(double NewEsta) {
    const int n = FData->nn;
    if (n < 2)
        return false;
    const double last = FData->Data[n - 1].sta;
    const double tol = std::max(1e-12, 1e-12 * std::min(std::fabs(last), std::fabs(NewEsta)));
    if (std::fabs(NewEsta - last) <= tol)
        return false;
    if (NewEsta < FData->Data[n - 2].sta + FData->Data[n - 2].vcl / 2)
        return false;
    const double h = GetKeikaku(NewEsta, false);
    FData->Data[n - 1].sta = NewEsta;
    FData->Data[n - 1].hyoko = h;
    return true;
}

void TJsfBlock::SortData() {
    std::vector<TTeskJSF_DATA> v(FData->Data, FData->Data + FData->nn);
    std::sort(v.begin(), v.end(),
              [](const TTeskJSF_DATA& a, const TTeskJSF_DATA& b) { return a.sta < b.sta; });
    if (!v.empty())
        std::memcpy(static_cast<void*>(FData->Data), v.data(), v.size() * sizeof(TTeskJSF_DATA));
}

void TJsfBlock::SortShift() {
    std::vector<TTeskJSF_SHIFT> v(FData->SHIFT, FData->SHIFT + FData->snn);
    std::sort(v.begin(), v.end(),
              [](const TTeskJSF_SHIFT& a, const TTeskJSF_SHIFT& b) { return a.sta < b.sta; });
    if (!v.empty())
        std::memcpy(static_cast<void*>(FData->SHIFT), v.data(), v.size() * sizeof(TTeskJSF_SHIFT));
}

bool TJsfBlock::Optimization() {
    const int n = FData->nn;
    TMakePolyline pts;
    for (int i = 0; i < n; ++i)
        pts.AddPoint(FData->Data[i].sta, FData->Data[i].hyoko, 0);
    pts.Optimization(0);
    const int kept = pts.Count();
    if (kept == n)
        return false;
    SetDataCount(kept);
    for (int k = 0; k < kept; ++k) {
        FData->Data[k].sta = pts[k].dX;
        FData->Data[k].hyoko = pts[k].dY;
    }
    return true;
}

bool TJsfBlock::IsPLANHData() const {
    for (int i = 0; i < FData->nn; ++i)
        if (Getinpflg1(i) || Getinpflg2(i))
            return true;
    return false;
}

namespace {

// One pass of the resolving rules over the work bits u; with values the
// rules also compute the points. Answers whether anything changed.
struct TJsfSolver {
    TTeskJSF_DATA* d;
    int n;
    std::vector<int>& u;
    std::vector<bool>* own; // cleared for the start point of a firing rule
    bool values;

    void Fired(int i) {
        if (own && i >= 0)
            (*own)[size_t(i)] = false;
    }
    bool Pass() {
        bool changed = false;
        for (int i = 0; i <= n - 2; ++i) {
            const double D = d[i + 1].sta - d[i].sta;
            if (u[i] == 4) {
                if (values)
                    d[i].slope = RoundHalfAway(GradeOf(d[i].hyoko, D, d[i + 1].hyoko), 5);
                u[i] &= ~4;
            } else if (u[i] == 16) {
                if (values) {
                    double run = 0;
                    nubJyuKouKyorid(d[i].hyoko, d[i + 1].hyoko, d[i].slope, &run);
                    d[i + 1].sta = RoundHalfAway(d[i].sta + run, 6);
                }
                u[i] &= ~16;
                u[i + 1] &= ~1;
            } else if (u[i] == 32) {
                if (values) {
                    double h = 0;
                    nubJyuKouDakad(d[i].hyoko, d[i].slope, D, &h);
                    d[i + 1].hyoko = RoundHalfAway(h, 5);
                }
                u[i] &= ~32;
                u[i + 1] &= ~2;
            } else {
                continue;
            }
            Fired(i);
            changed = true;
        }
        for (int i = n - 2; i >= 0; --i) {
            const double D = d[i + 1].sta - d[i].sta;
            if (u[i] == 1) {
                if (values) {
                    double run = 0;
                    nubJyuKouKyorid(d[i].hyoko, d[i + 1].hyoko, d[i].slope, &run);
                    d[i].sta = RoundHalfAway(d[i + 1].sta - run, 6);
                }
                u[i] &= ~1;
                if (i > 0)
                    u[i - 1] &= ~16;
            } else if (u[i] == 2) {
                if (values) {
                    double h = 0;
                    nubJyuKouDakad(d[i + 1].hyoko, d[i].slope, -D, &h);
                    d[i].hyoko = RoundHalfAway(h, 5);
                }
                u[i] &= ~2;
                if (i > 0)
                    u[i - 1] &= ~32;
            } else {
                continue;
            }
            Fired(i);
            changed = true;
        }
        for (int i = 1; i <= n - 2; ++i) {
            if (u[i - 1] != 48 || u[i] != 3)
                continue;
            const double G0 = d[i - 1].slope, G1 = d[i].slope;
            if (G0 == G1)
                continue; // parallel grade lines never cross: left unresolved
            if (values) {
                const double s = (double(d[i + 1].hyoko) - d[i - 1].hyoko + G0 * d[i - 1].sta / 100 -
                                  G1 * d[i + 1].sta / 100) *
                                 nubRecipd((G0 - G1) / 100);
                const double h = d[i - 1].hyoko + G0 * (s - d[i - 1].sta) / 100;
                d[i].sta = RoundHalfAway(s, 6);
                d[i].hyoko = RoundHalfAway(h, 5);
            }
            u[i] &= ~3;
            u[i - 1] &= ~48;
            Fired(i - 1);
            Fired(i);
            changed = true;
        }
        return changed;
    }
};

} // namespace

int TJsfBlock::ChkCalcInpFlg() const {
    const int n = FData->nn;
    std::vector<int> u(size_t(std::max(n, 0)), 0);
    std::vector<bool> own(u.size(), false);
    int A = 0;
    for (int i = 0; i < n; ++i) {
        u[i] = (Getinpflg1(i) ? 1 : 0) + (Getinpflg2(i) ? 2 : 0) + (Getinpflg3(i) ? 4 : 0);
        if (i == n - 1)
            break;
        own[i] = u[i] != 0;
        u[i] += (Getinpflg1(i + 1) ? 16 : 0) + (Getinpflg2(i + 1) ? 32 : 0);
        if (u[i] == 0 && A == 0)
            A = 1;
    }
    if (A & 1) {
        A |= 8;
        if (std::find(own.begin(), own.end(), true) != own.end())
            A &= ~8;
    }
    TJsfSolver solver{FData->Data, n, u, &own, false};
    while (solver.Pass()) {
    }
    if (std::any_of(u.begin(), u.end(), [](int v) { return v != 0; }))
        A |= 2;
    if (std::find(own.begin(), own.end(), true) != own.end())
        A |= 4;
    return A;
}

void TJsfBlock::CalcJsfData(int st, int ed) {
    const int n = FData->nn;
    if (n < 2)
        return;
    if (st < 0)
        st = 0;
    if (ed < 0)
        ed = n;
    ed = std::min(ed, n);
    std::vector<int> u(size_t(n), 0);
    for (int i = st; i < ed; ++i) {
        u[i] = (Getinpflg1(i) ? 1 : 0) + (Getinpflg2(i) ? 2 : 0) + (Getinpflg3(i) ? 4 : 0);
        if (i + 1 != ed && i + 1 < n)
            u[i] += (Getinpflg1(i + 1) ? 16 : 0) + (Getinpflg2(i + 1) ? 32 : 0);
    }
    TJsfSolver solver{FData->Data, n, u, nullptr, true};
    for (int guard = 0; guard < 4 * n + 8 && solver.Pass(); ++guard) {
    }
}

void TJsfBlock::CalcVclVcR(int se, bool bCalcVCR, bool bVCLChkRiv) {
    const int n = FData->nn;
    if (n < 3)
        return;
    const int M = bCalcVCR ? 1 : FData->vflg;
    int from = 1, to = n - 2;
    if (bCalcVCR) {
        if (se == 0)
            to = 1;
        else if (se == 1)
            from = n - 2;
    }
    TTeskJSF_DATA* d = FData->Data;
    for (int i = from; i <= to; ++i) {
        const double gin = GradeOf(d[i - 1].hyoko, d[i].sta - d[i - 1].sta, d[i].hyoko);
        const double gout = GradeOf(d[i].hyoko, d[i + 1].sta - d[i].sta, d[i + 1].hyoko);
        double v = 0;
        if (M == 0) {
            nubJyuVcr2Vcld(gin, gout, d[i].vcr, &v);
            d[i].vcl = RoundHalfAway(v, 5);
        } else if (M == 2) {
            nubJyuVcr2Vcld(gin, gout, d[i].vcr, &v);
            const double L = RoundHalfAway(v, 5);
            if (std::fabs(double(d[i].vcl)) < 1e-8 || GetVc2Flg(i) == bVCLChkRiv)
                d[i].vcl = 2 * std::ceil(L / 2);
        } else {
            nubJyuVcl2Vcrd(gin, gout, d[i].vcl, &v);
            d[i].vcr = RoundHalfAway(v, 5);
        }
    }
}

void TJsfBlock::CalcVCRLandXML() {
    for (int i = 0; i < FData->nn; ++i) {
        double r = 0;
        const double g1 = Slope1(i), g2 = Slope2(i);
        FData->Data[i].slope = g2;
        nubJyuVcl2Vcrd(g1, g2, FData->Data[i].vcl, &r);
        FData->Data[i].vcr = r;
    }
}

std::string TJsfBlock::DEBUGDUMP() const {
    std::string s;
    char buf[200];
    for (int i = 0; i < FData->nn; ++i) {
        const TTeskJSF_DATA p = FData->Data[i];
        std::snprintf(buf, sizeof buf, "%d: sta=%.6f h=%.5f vcl=%.5f slope=%.5f flg=%d\n", i, p.sta, p.hyoko,
                      p.vcl, p.slope, Flags(p));
        s += buf;
    }
    return s;
}

// ---------------------------------------------------------------------------
// TJsfBlock: sight distance

bool TJsfBlock::CheckCrossing(const TPointX& P1, const TPointX& P2) const {
    const double x1 = P1.dX, y1 = P1.dY, x2 = P2.dX, y2 = P2.dY;
    for (int64_t k = 0;; ++k) {
        const double x = x1 + 0.5 * double(k);
        if (!(x < x2))
            return false;
        if (GetKeikaku(x, true) > nubHDaiked(x1, y1, x2, y2, x))
            return true;
    }
}

bool TJsfBlock::WalkSightLines(int n2, double Dist, double Step, const TSightLineProc& Found) const {
    if (!InPoints(n2) || !(Step > 0))
        return false;
    const double s2 = FData->Data[n2].sta;
    const double lo = std::max(GetSsta(), s2 - Dist), hi = std::min(GetEsta(), s2 + Dist);
    auto H = [&](double t) { return GetKeikaku(t, true); };
    bool any = false;
    for (int64_t k = 0;; ++k) {
        const double s = lo + Step * double(k);
        if (!(s <= hi - Dist))
            break;
        const TPointX eye(s, H(s) + 1.2), target(s + Dist, H(s + Dist) + 0.1);
        if (CheckCrossing(eye, target)) {
            any = true;
            if (!Found(eye, target, 0))
                return true;
        }
        const double u = hi - (s - lo);
        const TPointX target2(u - Dist, H(u - Dist) + 0.1), eye2(u, H(u) + 1.2);
        if (CheckCrossing(target2, eye2)) {
            any = true;
            if (!Found(eye2, target2, 1))
                return true;
        }
    }
    return any;
}

bool TJsfBlock::CheckSightError(int n2, double Dist) const {
    return WalkSightLines(n2, Dist, 1.0, [](const TPointX&, const TPointX&, int) { return false; });
}

bool TJsfBlock::CheckSightError2(int n2, int /*imode*/, double Dist, TPolylineList& aSightLin) const {
    return WalkSightLines(n2, Dist, 5.0, [&](const TPointX& Eye, const TPointX& Target, int Tag) {
        TMakePolyline& line = aSightLin[aSightLin.Add()];
        line.AddPoint(Eye);
        line.AddPoint(Target);
        line.Tag = Tag;
        return true;
    });
}

// ---------------------------------------------------------------------------
// TJsfData

TJsfData::TJsfData() : FBlockClass(std::make_unique<TJsfBlock>()) {}

TJsfData::~TJsfData() {
    FBlockClass.reset();
    TeskJSF_Free(FData);
    TeskJSF_Free(FDataBak);
}

void TJsfData::SetBlockCount(int32_t Value) {
    if (Value < 0)
        Value = 0;
    if (Value == FData.bnn)
        return;
    FBlockClass->Initialize();
    for (int i = Value; i < FData.bnn; ++i)
        TeskJSF_BLOCK_Free(FData.BLOCK[i]);
    const int old = FData.bnn;
    FData.BLOCK = ResizeRows(FData.BLOCK, old, Value);
    FData.bnn = Value;
    for (int i = old; i < Value; ++i)
        FData.BLOCK[i].vflg = 1;
}

bool TJsfData::LoadFromFile(const std::string& FileName) {
    Clear();
    const std::string name = win::ChangeFileExt(FileName, ".AHR");
    if (!win::FileExists(name))
        return false;
    TMemoryStream ms;
    LoadWholeFile(name, ms);
    if (ms.Size() == 0)
        return false;
    LoadFromStream(ms, false);
    BackupData();
    if (FData.Select < 0 || FData.Select > FData.bnn - 1)
        FData.Select = 0;
    return true;
}

void TJsfData::LoadFromStream(TStream& Stream, bool Calcflg) {
    SetBlockCount(0);
    try {
        int32_t sel = 0, bnn = 0;
        ReadValue(Stream, sel);
        ReadValue(Stream, bnn);
        if (bnn < 0 || int64_t(bnn) * 116 > BytesLeft(Stream))
            throw EReadError("ストリームの読み込みエラー");
        SetBlockCount(bnn);
        for (int i = 0; i < bnn; ++i) {
            FBlockClass->AssignBlock_Ref(&FData.BLOCK[i]);
            FBlockClass->LoadFromStream(Stream, Calcflg);
        }
        FBlockClass->Initialize();
        FData.Select = sel;
    } catch (...) {
        FBlockClass->Initialize();
        SetBlockCount(0);
        throw;
    }
}

void TJsfData::SaveToStream(TStream& Stream) const {
    TeskJSF_SaveToStream(Stream, FData);
}

bool TJsfData::SaveToFile(const std::string& FileName) {
    if (!Modified())
        return true;
    const std::string name = win::ChangeFileExt(FileName, ".AHR");
    if (win::IsReadOnlyFile(name))
        return false;
    TMemoryStream ms;
    try {
        SaveToStream(ms);
    } catch (...) {
        return false;
    }
    if (FData.bnn == 0) {
        win::DeleteFile(name);
    } else if (!SaveImage(ms, name)) {
        return false;
    }
    BackupData();
    return true;
}

void TJsfData::Assign(const TTeskJSF* data) {
    FBlockClass->Initialize();
    if (!data) {
        SetBlockCount(0);
        return;
    }
    TeskJSF_CopyData(*data, FData);
}

bool TJsfData::Modified() const {
    const TTeskJSF &a = FData, &b = FDataBak;
    if (a.bnn != b.bnn || a.Select != b.Select)
        return true;
    for (int i = 0; i < a.bnn; ++i) {
        const TTeskJSF_BLOCK &x = a.BLOCK[i], &y = b.BLOCK[i];
        if (x.flg != y.flg || x.kflg != y.kflg || !(x.ssta == y.ssta) || !(x.esta == y.esta) ||
            x.vflg != y.vflg || x.nn != y.nn || x.snn != y.snn)
            return true;
        if (std::memcmp(x.Title, y.Title, 80) != 0)
            return true;
        if (y.nn > 0 && x.Data && y.Data && std::memcmp(x.Data, y.Data, size_t(y.nn) * 48) != 0)
            return true;
        if (x.SHIFT && y.SHIFT && y.snn > 0 && std::memcmp(x.SHIFT, y.SHIFT, size_t(y.snn) * 16) != 0)
            return true;
    }
    return false;
}

TJsfBlock* TJsfData::GetData(int n1) {
    if (n1 < 0 || n1 >= FData.bnn)
        return nullptr;
    FBlockClass->AssignBlock_Ref(&FData.BLOCK[n1]);
    return FBlockClass.get();
}

bool TJsfData::GetBlockClass(TJsfBlock& ABlockClass, int BlockIdx) const {
    if (BlockIdx < 0 || BlockIdx >= FData.bnn)
        return false;
    ABlockClass.AssignBlock(FData.BLOCK[BlockIdx]);
    return true;
}

bool TJsfData::GetBlockClass_Ref(TJsfBlock& ABlockClass, int BlockIdx) {
    if (BlockIdx < 0 || BlockIdx >= FData.bnn)
        return false;
    ABlockClass.AssignBlock_Ref(&FData.BLOCK[BlockIdx]);
    return true;
}

bool TJsfData::BlockInsert(int n1) {
    if (n1 < 0 || n1 > FData.bnn)
        return false;
    FBlockClass->Initialize();
    const int n = FData.bnn;
    FData.BLOCK = ResizeRows(FData.BLOCK, n, n + 1);
    FData.bnn = n + 1;
    std::memmove(static_cast<void*>(FData.BLOCK + n1 + 1), FData.BLOCK + n1,
                 size_t(n - n1) * sizeof(TTeskJSF_BLOCK));
    std::memset(static_cast<void*>(FData.BLOCK + n1), 0, sizeof(TTeskJSF_BLOCK));
    return true;
}

bool TJsfData::BlockDelete(int n1) {
    if (n1 < 0 || n1 >= FData.bnn)
        return false;
    FBlockClass->Initialize();
    const int n = FData.bnn;
    TeskJSF_BLOCK_Free(FData.BLOCK[n1]);
    std::memmove(static_cast<void*>(FData.BLOCK + n1), FData.BLOCK + n1 + 1,
                 size_t(n - n1 - 1) * sizeof(TTeskJSF_BLOCK));
    FData.BLOCK = ResizeRows(FData.BLOCK, n, n - 1);
    FData.bnn = n - 1;
    return true;
}

bool TJsfData::BlockExchange(int n1, int n2) {
    if (n1 < 0 || n1 >= FData.bnn || n2 < 0 || n2 >= FData.bnn)
        return false;
    TTeskJSF_BLOCK t = FData.BLOCK[n1];
    FData.BLOCK[n1] = FData.BLOCK[n2];
    FData.BLOCK[n2] = t;
    return true;
}

bool TJsfData::BlockDuplicate(int n1) {
    if (n1 < 0 || n1 >= FData.bnn)
        return false;
    TTeskJSF_BLOCK copy{};
    TeskJSF_BLOCK_CopyBlock(FData.BLOCK[n1], copy);
    const std::string title = kJsfCopyPrefix + FieldText(copy.Title, 80);
    SetFieldText(copy.Title, 80, title);
    SetBlockCount(FData.bnn + 1);
    FData.BLOCK[FData.bnn - 1] = copy;
    return true;
}

void TJsfData::AddBlocks(const TJsfData& Src) {
    if (&Src == this)
        return;
    const int base = FData.bnn;
    SetBlockCount(base + Src.FData.bnn);
    for (int i = 0; i < Src.FData.bnn; ++i)
        TeskJSF_BLOCK_CopyBlock(Src.FData.BLOCK[i], FData.BLOCK[base + i]);
}

bool TJsfData::GetBlockList(std::vector<std::string>& list) const {
    list.clear();
    if (FData.bnn <= 0) {
        list.push_back(kJsfNoData);
        return false;
    }
    for (int i = 0; i < FData.bnn; ++i)
        list.push_back(FieldText(FData.BLOCK[i].Title, 80));
    return true;
}

std::string TJsfData::UniqBlkName() const {
    for (int k = 1;; ++k) {
        char buf[64];
        std::snprintf(buf, sizeof buf, kJsfUniqPattern, k);
        if (UniqTitles(buf))
            return buf;
    }
}

bool TJsfData::UniqTitles(const std::string& Value) const {
    return FindName(Value) < 0;
}

int TJsfData::FindName(const std::string& Name) const {
    std::vector<std::string> list;
    GetBlockList(list);
    const std::string key = Lower(Name);
    for (size_t i = 0; i < list.size(); ++i)
        if (Lower(list[i]) == key)
            return int(i);
    return -1;
}

// --- forwarders
#define KEL_JSF_FWD(expr, fallback)                                                                          \
    TJsfBlock* b = GetData(n1);                                                                              \
    if (!b)                                                                                                  \
        return fallback;                                                                                     \
    return expr;

std::string TJsfData::GetTitle(int n1) {
    KEL_JSF_FWD(b->Titles(), std::string())
}
void TJsfData::SetTitle(int n1, const std::string& dat){
    KEL_JSF_FWD(b->SetTitles(dat), )} int32_t TJsfData::GetDataCount(int n1) {
    KEL_JSF_FWD(b->DataCount(), 0)
}
void TJsfData::SetDataCount(int n1, int32_t Count){
    KEL_JSF_FWD(b->SetDataCount(Count), )} int32_t TJsfData::GetShiftCount(int n1) {
    KEL_JSF_FWD(b->ShiftCount(), 0)
}
void TJsfData::SetShiftCount(int n1, int32_t Count) {
    KEL_JSF_FWD(b->SetShiftCount(Count), )
}
bool TJsfData::Getinpflg1(int n1, int n2) {
    KEL_JSF_FWD(b->Getinpflg1(n2), false)
}
void TJsfData::Setinpflg1(int n1, int n2, bool Flg) {
    KEL_JSF_FWD(b->Setinpflg1(n2, Flg), )
}
bool TJsfData::Getinpflg2(int n1, int n2) {
    KEL_JSF_FWD(b->Getinpflg2(n2), false)
}
void TJsfData::Setinpflg2(int n1, int n2, bool Flg) {
    KEL_JSF_FWD(b->Setinpflg2(n2, Flg), )
}
bool TJsfData::Getinpflg3(int n1, int n2) {
    KEL_JSF_FWD(b->Getinpflg3(n2), false)
}
void TJsfData::setinpflg3(int n1, int n2, bool Flg) {
    KEL_JSF_FWD(b->setinpflg3(n2, Flg), )
}
bool TJsfData::Getinpflg4(int n1, int n2) {
    KEL_JSF_FWD(b->Getinpflg4(n2), false)
}
void TJsfData::setinpflg4(int n1, int n2, bool Flg) {
    KEL_JSF_FWD(b->Setinpflg4(n2, Flg), )
}
bool TJsfData::GetinpflgFixSt(int n1, int n2) {
    KEL_JSF_FWD(b->GetinpflgFixSt(n2), false)
}
void TJsfData::SetInpflgFixSt(int n1, int n2, bool Flg) {
    KEL_JSF_FWD(b->SetInpflgFixSt(n2, Flg), )
}
bool TJsfData::GetinpflgFixEd(int n1, int n2) {
    KEL_JSF_FWD(b->GetinpflgFixEd(n2), false)
}
void TJsfData::SetInpflgFixEd(int n1, int n2, bool Flg) {
    KEL_JSF_FWD(b->SetInpflgFixEd(n2, Flg), )
}
double TJsfData::Ssta(int n1) {
    KEL_JSF_FWD(b->GetSsta(), 0.0)
}
double TJsfData::Esta(int n1) {
    KEL_JSF_FWD(b->GetEsta(), 0.0)
}
double TJsfData::BlockLength(int n1) {
    KEL_JSF_FWD(b->BlockLength(), 0.0)
}
double TJsfData::Slope1(int n1, int n2) {
    KEL_JSF_FWD(b->Slope1(n2), 0.0)
}
double TJsfData::Slope2(int n1, int n2) {
    KEL_JSF_FWD(b->Slope2(n2), 0.0)
}
double TJsfData::Slope1x(int n1, int n2) {
    KEL_JSF_FWD(b->Slope1x(n2), 0.0)
}
double TJsfData::Slope2x(int n1, int n2) {
    KEL_JSF_FWD(b->Slope2x(n2), 0.0)
}
double TJsfData::GetKeikaku(int n1, double sta, bool ShiftFlg) {
    KEL_JSF_FWD(b->GetKeikaku(sta, ShiftFlg), 0.0)
}
double TJsfData::GetSessen(int n1, double sta, bool ShiftFlg) {
    KEL_JSF_FWD(b->GetSessen(sta, ShiftFlg), 0.0)
}
double TJsfData::GetSlope(int n1, double sta) {
    KEL_JSF_FWD(b->GetSlope(sta), 0.0)
}
double TJsfData::GetSHIFT(int n1, double sta) {
    KEL_JSF_FWD(b->GetSHIFT(sta), 0.0)
}
void TJsfData::GetKeikaku2(int n1, double sta, bool ShiftFlg, TJsfDouble2& hx) {
    KEL_JSF_FWD(b->GetKeikaku2(sta, ShiftFlg, hx), )
}
void TJsfData::GetSessen2(int n1, double sta, bool ShiftFlg, TJsfDouble2& hx) {
    KEL_JSF_FWD(b->GetSessen2(sta, ShiftFlg, hx), )
}
void TJsfData::GetSHIFT2(int n1, double sta, TJsfDouble2& sh) {
    KEL_JSF_FWD(b->GetSHIFT2(sta, sh), )
}
int TJsfData::IsShiftSta(int n1, double sta) {
    KEL_JSF_FWD(b->IsShiftSta(sta), -1)
}
bool TJsfData::DeleteSta(int n1, int N2) {
    KEL_JSF_FWD(b->DeleteSta(N2), false)
}
bool TJsfData::InsertSta(int n1, int N2, double Sta, double HH, double vcl, double vcr) {
    KEL_JSF_FWD(b->InsertSta(N2, Sta, HH, vcl, vcr), false)
}
void TJsfData::DataSort(int n1) {
    KEL_JSF_FWD(b->SortData(), )
}
void TJsfData::ShiftSort(int n1) {
    KEL_JSF_FWD(b->SortShift(), )
}
#undef KEL_JSF_FWD

void TJsfData::ReverseSta(double ssta, double esta) {
    for (int i = 0; i < FData.bnn; ++i)
        TeskJSF_BLOCK_ReverseSta(FData.BLOCK[i], ssta, esta);
}

void TJsfData::ShiftSta(double OldSta, double NewSta) {
    for (int i = 0; i < FData.bnn; ++i)
        TeskJSF_BLOCK_ShiftSta(FData.BLOCK[i], OldSta, NewSta);
}

} // namespace kel
