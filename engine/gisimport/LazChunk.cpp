#include "engine/gisimport/LazChunk.h"

#include "engine/gisimport/LazCoder.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kel {

namespace {

template <class T> T Get(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> void Put(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

[[noreturn]] void Bad(const char* why) {
    throw EReadError(std::string("LAZファイルを読み込めません: ") + why);
}

int32_t Fold8(int32_t n) {
    return n < 0 ? n + 256 : n > 255 ? n - 256 : n;
}
int32_t Clamp8(int32_t n) {
    return n <= 0 ? 0 : n >= 255 ? 255 : n;
}
uint32_t EvenBits(uint32_t k, uint32_t cap) {
    return k < cap ? k & ~1u : cap;
}

// A symbol model made on first use in a chunk (the lists of models indexed
// by a previous value).
TLazSymbolModel& Lazy(std::unique_ptr<TLazSymbolModel>& p, uint32_t n) {
    if (!p)
        p = std::make_unique<TLazSymbolModel>(n);
    return *p;
}
template <size_t N> void Forget(std::array<std::unique_ptr<TLazSymbolModel>, N>& a) {
    for (auto& p : a)
        p.reset();
}

// The median of five values kept sorted as they come: a new value takes the
// place of the highest while the values come in low (below the median), of
// the lowest while they come in high, and the side turns with a value past
// the median (from the low side at or above it, from the high side above
// it). Without a branch on the values: they are data, and a mispredicted
// branch costs more than the selects.
class TMedian5 {
public:
    void Init() {
        for (int32_t& v : FV)
            v = 0;
        FHigh = true;
    }
    int32_t Get() const { return FV[2]; }
    void Add(int32_t v) {
        // The four kept, in order; v goes in among them (equal values
        // are alike wherever they stand).
        const bool high = FHigh;
        int32_t a[4];
        for (int i = 0; i < 4; ++i)
            a[i] = high ? FV[i] : FV[i + 1];
        FHigh = high ? v < FV[2] : v <= FV[2];
        FV[0] = std::min(a[0], v);
        for (int i = 1; i < 4; ++i)
            FV[i] = std::max(a[i - 1], std::min(a[i], v));
        FV[4] = std::max(a[3], v);
    }

private:
    int32_t FV[5] = {};
    bool FHigh = true;
};

// Context of a point by its return number r and number of returns n
// (formats 0 to 5: [n][r], 3 bits each).
constexpr uint8_t kReturnMap[8][8] = {{15, 14, 13, 12, 11, 10, 9, 8},  {14, 0, 1, 3, 6, 10, 10, 9},
                                      {13, 1, 2, 4, 7, 11, 11, 10},    {12, 3, 4, 5, 8, 12, 12, 11},
                                      {11, 6, 7, 8, 9, 13, 13, 12},    {10, 10, 11, 12, 13, 14, 14, 13},
                                      {9, 10, 11, 12, 13, 14, 15, 14}, {8, 9, 10, 11, 12, 13, 14, 15}};
// Six contexts of formats 6 to 10 ([n][r], 4 bits each): 0 single
// return, 1 and 2 first and last of two, 3 first, 5 last and 4 between
// of more; the combinations no valid point has (a return 0, or beyond the
// count, or counted from 0) map to these six as well.
constexpr uint8_t kReturnMap6[16][16] = {
    {0, 1, 2, 3, 4, 5, 3, 4, 4, 5, 5, 5, 5, 5, 5, 5}, {1, 0, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    {2, 1, 2, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3}, {3, 3, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {4, 3, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {5, 3, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {3, 3, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {4, 3, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4},
    {4, 3, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4}, {5, 3, 4, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4},
    {5, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4}, {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 4, 4, 4},
    {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 4, 4}, {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 4},
    {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5}, {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5}};

// The level of a return: its distance from the last return, at most 7.
inline uint32_t ReturnLevel(uint32_t n, uint32_t r) {
    const uint32_t d = n > r ? n - r : r - n;
    return d < 7 ? d : 7;
}

// ---------------------------------------------------------------------------
// POINT10: x, y, z, intensity, return byte, class, scan angle, user data,
// point source (20 bytes).

class TPoint10Coder {
public:
    void Init(const uint8_t* first) {
        FChanged.Init();
        Forget(FBitByte);
        Forget(FClass);
        Forget(FUser);
        FScanAngle[0].Init();
        FScanAngle[1].Init();
        FIntensity.Init();
        FPsid.Init();
        FDx.Init();
        FDy.Init();
        FZ.Init();
        for (int i = 0; i < 16; ++i) {
            FMedX[i].Init();
            FMedY[i].Init();
            FLastInt[i] = 0;
            FLastZ[i / 2] = 0;
        }
        std::memcpy(FLast, first, 20);
        Put<uint16_t>(FLast + 12, 0);
    }

    // A point's steps: which fields changed, the return byte and the
    // intensity's bit length, its corrector, the other fields, then x, y
    // and z, each a chain of dependent symbols; several chunks decoded
    // together take their steps in turn.
    template <class TDec> KEL_LAZ_INLINE void DecodeHead(TDec& D) {
        FChangedFields = D.DecodeSliced(FChanged);
    }
    // The return byte, and with it the point's contexts; the intensity's
    // bit length.
    template <class TDec> KEL_LAZ_INLINE void DecodeReturns(TDec& D) {
        uint8_t* L = FLast;
        const uint32_t changed = FChangedFields;
        if (changed & 32)
            L[14] = uint8_t(D.DecodeSliced(Lazy(FBitByte[L[14]], 256)));
        const uint32_t r = L[14] & 7, n = (L[14] >> 3) & 7;
        const uint32_t m = kReturnMap[n][r];
        FM = m;
        FL = ReturnLevel(n, r);
        FOne = n == 1;
        if (changed & 16)
            FIntensity.DecompressLength(D, m < 3 ? m : 3);
    }
    // The intensity's corrector.
    template <class TDec> KEL_LAZ_INLINE void DecodeIntensity(TDec& D) {
        if (FChangedFields & 16)
            FIntensity.DecompressSymbol(D);
    }
    // The intensity's raw bits and value, then the rest of the changed
    // fields: class, scan angle, user data, point source.
    template <class TDec> KEL_LAZ_INLINE void DecodeFields(TDec& D) {
        uint8_t* L = FLast;
        const uint32_t changed = FChangedFields, m = FM;
        if (changed & 16)
            FLastInt[m] = uint16_t(FIntensity.DecompressValue(D, FLastInt[m]));
        Put<uint16_t>(L + 12, FLastInt[m]);
        if (changed & 8)
            L[15] = uint8_t(D.DecodeSliced(Lazy(FClass[L[15]], 256)));
        if (changed & 4)
            L[16] = uint8_t(D.DecodeSliced(FScanAngle[(L[14] >> 6) & 1]) + L[16]);
        if (changed & 2)
            L[17] = uint8_t(D.DecodeSliced(Lazy(FUser[L[17]], 256)));
        if (changed & 1)
            Put<uint16_t>(L + 18, uint16_t(FPsid.Decompress(D, Get<uint16_t>(L + 18), 0)));
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeX1(TDec& D) { FDx.DecompressLength(D, FOne); }
    template <class TDec> KEL_LAZ_INLINE void DecodeX2(TDec& D) {
        const int32_t diff = FDx.DecompressRest(D, FMedX[FM].Get());
        Put<int32_t>(FLast, int32_t(uint32_t(Get<int32_t>(FLast)) + uint32_t(diff)));
        FMedX[FM].Add(diff);
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeY1(TDec& D) {
        FDy.DecompressLength(D, FOne + EvenBits(FDx.K(), 20));
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeY2(TDec& D) {
        const int32_t diff = FDy.DecompressRest(D, FMedY[FM].Get());
        Put<int32_t>(FLast + 4, int32_t(uint32_t(Get<int32_t>(FLast + 4)) + uint32_t(diff)));
        FMedY[FM].Add(diff);
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeZ1(TDec& D) {
        const uint32_t kb = (FDx.K() + FDy.K()) / 2;
        FZ.DecompressLength(D, FOne + EvenBits(kb, 18));
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeZ2(TDec& D) { FZ.DecompressSymbol(D); }
    template <class TDec> KEL_LAZ_INLINE void DecodeZ3(TDec& D, uint8_t* out) {
        FLastZ[FL] = FZ.DecompressValue(D, FLastZ[FL]);
        Put<int32_t>(FLast + 8, FLastZ[FL]);
        std::memcpy(out, FLast, 20);
    }

    void Encode(TLazEncoder& E, const uint8_t* it) {
        uint8_t* L = FLast;
        const uint32_t r = it[14] & 7, n = (it[14] >> 3) & 7;
        const uint32_t m = kReturnMap[n][r], l = ReturnLevel(n, r);
        const uint16_t inten = Get<uint16_t>(it + 12);
        const uint32_t changed = (uint32_t(L[14] != it[14]) << 5) | (uint32_t(FLastInt[m] != inten) << 4) |
                                 (uint32_t(L[15] != it[15]) << 3) | (uint32_t(L[16] != it[16]) << 2) |
                                 (uint32_t(L[17] != it[17]) << 1) |
                                 uint32_t(Get<uint16_t>(L + 18) != Get<uint16_t>(it + 18));
        E.EncodeSymbol(FChanged, changed);
        if (changed & 32)
            E.EncodeSymbol(Lazy(FBitByte[L[14]], 256), it[14]);
        if (changed & 16) {
            FIntensity.Compress(E, FLastInt[m], inten, m < 3 ? m : 3);
            FLastInt[m] = inten;
        }
        if (changed & 8)
            E.EncodeSymbol(Lazy(FClass[L[15]], 256), it[15]);
        if (changed & 4)
            E.EncodeSymbol(FScanAngle[(it[14] >> 6) & 1], uint8_t(it[16] - L[16]));
        if (changed & 2)
            E.EncodeSymbol(Lazy(FUser[L[17]], 256), it[17]);
        if (changed & 1)
            FPsid.Compress(E, Get<uint16_t>(L + 18), Get<uint16_t>(it + 18), 0);
        int32_t diff = int32_t(uint32_t(Get<int32_t>(it)) - uint32_t(Get<int32_t>(L)));
        FDx.Compress(E, FMedX[m].Get(), diff, n == 1);
        FMedX[m].Add(diff);
        uint32_t kb = FDx.K();
        diff = int32_t(uint32_t(Get<int32_t>(it + 4)) - uint32_t(Get<int32_t>(L + 4)));
        FDy.Compress(E, FMedY[m].Get(), diff, (n == 1) + EvenBits(kb, 20));
        FMedY[m].Add(diff);
        kb = (FDx.K() + FDy.K()) / 2;
        const int32_t z = Get<int32_t>(it + 8);
        FZ.Compress(E, FLastZ[l], z, (n == 1) + EvenBits(kb, 18));
        FLastZ[l] = z;
        std::memcpy(L, it, 20);
    }

private:
    TLazSymbolModel FChanged{64};
    std::array<std::unique_ptr<TLazSymbolModel>, 256> FBitByte, FClass, FUser;
    TLazSymbolModel FScanAngle[2] = {TLazSymbolModel(256), TLazSymbolModel(256)};
    TLazIntCoder FIntensity{16, 4}, FPsid{16, 1}, FDx{32, 2}, FDy{32, 22}, FZ{32, 20};
    TMedian5 FMedX[16], FMedY[16];
    uint16_t FLastInt[16] = {};
    int32_t FLastZ[8] = {};
    uint8_t FLast[20] = {};
    // The point's changed fields, return context, level and single return,
    // from its head to its coordinates.
    uint32_t FChangedFields = 0, FM = 0, FL = 0, FOne = 0;
};

// ---------------------------------------------------------------------------
// GPS time: the difference to one of four time sequences as a multiple of
// the sequence's last difference, a new sequence for a jump beyond 32 bits.
// Version 2 (pointwise) codes "unchanged" itself; version 3 (layered) is
// called only for a changed time.

constexpr int32_t kMulti = 500, kMultiMinus = -10;

struct TGpsState {
    uint32_t Last = 0, Next = 0;
    int64_t Time[4] = {};
    int32_t Diff[4] = {};
    int32_t Extreme[4] = {};
    void Init(int64_t first) {
        Last = Next = 0;
        for (int i = 0; i < 4; ++i) {
            Time[i] = 0;
            Diff[i] = 0;
            Extreme[i] = 0;
        }
        Time[0] = first;
    }
};

// One coder of both versions: V3 selects the symbol numbers of version 3.
class TGpsCoder {
public:
    explicit TGpsCoder(bool V3)
        : FV3(V3), FCodeFull(V3 ? kMulti - kMultiMinus + 1 : kMulti - kMultiMinus + 2),
          FMultiModel(V3 ? kMulti - kMultiMinus + 5 : kMulti - kMultiMinus + 6), F0Diff(V3 ? 5 : 6) {}
    void Init(int64_t first) {
        FMultiModel.Init();
        F0Diff.Init();
        FIc.Init();
        S.Init(first);
    }
    int64_t Current() const { return S.Time[S.Last]; }

    void Decode(TLazDecoder& D) {
        DecodeFirst(D);
        DecodeMiddle(D);
        DecodeLast(D);
        DecodeValue(D);
    }
    // Decode in four steps, so that other streams' steps can come between
    // them: the first symbol (the multiple, or a difference's kind), what it
    // leads to as far as the bit length of the difference's corrector, the
    // corrector's symbol, its raw bits and the time.
    template <class TDec> KEL_LAZ_INLINE void DecodeFirst(TDec& D) {
        FFirst = D.DecodeSliced(S.Diff[S.Last] == 0 ? F0Diff : FMultiModel);
    }
    // DecodeMiddle inline for the usual times: unchanged, or a multiple
    // below kMulti of the sequence's difference. Whether it was one.
    template <class TDec> KEL_LAZ_INLINE bool DecodeMiddleUsual(TDec& D) {
        const int32_t diff = S.Diff[S.Last];
        const int32_t multi = int32_t(FFirst);
        if (diff == 0 || multi == 0 || multi >= kMulti) {
            if (diff != 0 && !FV3 && multi == FCodeFull - 1) {
                FApply = apNone; // unchanged
                return true;
            }
            return false;
        }
        if (multi == 1)
            Pending(D, diff, 1, apSteady);
        else
            Pending(D, Mul(multi, diff), multi < 10 ? 2 : 3, apAdd);
        return true;
    }
    template <class TDec> void DecodeMiddle(TDec& D) {
        FApply = apNone;
        // A switch to another sequence repeats the decode; at most 3 in a row
        // make sense, more mark a damaged stream.
        for (int round = 0; round < 8; ++round) {
            if (S.Diff[S.Last] == 0) {
                int32_t multi = int32_t(round == 0 ? FFirst : D.DecodeSliced(F0Diff));
                if (!FV3) {
                    if (multi == 0)
                        return; // unchanged
                    --multi;
                }
                if (multi == 0)
                    Pending(D, 0, 0, apFirstDiff);
                else if (multi == 1)
                    NewSequence(D);
                else {
                    S.Last = (S.Last + uint32_t(multi) - 1) & 3;
                    continue;
                }
                return;
            }
            const int32_t multi = int32_t(round == 0 ? FFirst : D.DecodeSliced(FMultiModel));
            if (multi == 1)
                Pending(D, S.Diff[S.Last], 1, apSteady);
            else if (multi < FCodeFull - (FV3 ? 0 : 1)) {
                if (multi == 0)
                    Pending(D, 0, 7, apExtreme);
                else if (multi < kMulti)
                    Pending(D, Mul(multi, S.Diff[S.Last]), multi < 10 ? 2 : 3, apAdd);
                else if (multi == kMulti)
                    Pending(D, Mul(kMulti, S.Diff[S.Last]), 4, apExtreme);
                else {
                    const int32_t mm = kMulti - multi;
                    if (mm > kMultiMinus)
                        Pending(D, Mul(mm, S.Diff[S.Last]), 5, apAdd);
                    else
                        Pending(D, Mul(kMultiMinus, S.Diff[S.Last]), 6, apExtreme);
                }
            } else if (!FV3 && multi == FCodeFull - 1) {
                // unchanged
            } else if (multi == FCodeFull)
                NewSequence(D);
            else {
                S.Last = (S.Last + uint32_t(multi - FCodeFull)) & 3;
                continue;
            }
            return;
        }
        throw EReadError("LAZの圧縮データが壊れています");
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeLast(TDec& D) {
        if (FApply != apNone)
            FIc.DecompressSymbol(D);
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeValue(TDec& D) {
        if (FApply == apNone)
            return;
        const int32_t diff = FIc.DecompressValue(D, FPred);
        if (FApply == apFirstDiff)
            S.Diff[S.Last] = diff;
        S.Time[S.Last] = int64_t(uint64_t(S.Time[S.Last]) + uint64_t(int64_t(diff)));
        if (FApply == apExtreme)
            Extreme(diff);
        else if (FApply != apAdd)
            S.Extreme[S.Last] = 0;
    }

    void Encode(TLazEncoder& E, int64_t t) {
        for (;;) {
            if (S.Diff[S.Last] == 0) {
                if (!FV3 && t == S.Time[S.Last]) {
                    E.EncodeSymbol(F0Diff, 0);
                    return;
                }
                const int64_t d64 = int64_t(uint64_t(t) - uint64_t(S.Time[S.Last]));
                const int32_t d = int32_t(d64);
                const uint32_t base = FV3 ? 0 : 1;
                if (d64 == d) {
                    E.EncodeSymbol(F0Diff, base);
                    FIc.Compress(E, 0, d, 0);
                    S.Diff[S.Last] = d;
                    S.Extreme[S.Last] = 0;
                } else {
                    if (const uint32_t i = OtherSequence(t)) {
                        E.EncodeSymbol(F0Diff, base + i + 1);
                        S.Last = (S.Last + i) & 3;
                        continue;
                    }
                    E.EncodeSymbol(F0Diff, base + 1);
                    StartSequence(E, t);
                }
                S.Time[S.Last] = t;
                return;
            }
            if (!FV3 && t == S.Time[S.Last]) {
                E.EncodeSymbol(FMultiModel, uint32_t(FCodeFull - 1));
                return;
            }
            const int64_t d64 = int64_t(uint64_t(t) - uint64_t(S.Time[S.Last]));
            const int32_t d = int32_t(d64);
            if (d64 == d) {
                const float mf = float(d) / float(S.Diff[S.Last]);
                const int32_t multi = mf >= 0 ? int32_t(mf + 0.5f) : int32_t(mf - 0.5f);
                if (multi == 1) {
                    E.EncodeSymbol(FMultiModel, 1);
                    FIc.Compress(E, S.Diff[S.Last], d, 1);
                    S.Extreme[S.Last] = 0;
                } else if (multi > 0) {
                    if (multi < kMulti) {
                        E.EncodeSymbol(FMultiModel, uint32_t(multi));
                        FIc.Compress(E, Mul(multi, S.Diff[S.Last]), d, multi < 10 ? 2 : 3);
                    } else {
                        E.EncodeSymbol(FMultiModel, kMulti);
                        FIc.Compress(E, Mul(kMulti, S.Diff[S.Last]), d, 4);
                        Extreme(d);
                    }
                } else if (multi < 0) {
                    if (multi > kMultiMinus) {
                        E.EncodeSymbol(FMultiModel, uint32_t(kMulti - multi));
                        FIc.Compress(E, Mul(multi, S.Diff[S.Last]), d, 5);
                    } else {
                        E.EncodeSymbol(FMultiModel, uint32_t(kMulti - kMultiMinus));
                        FIc.Compress(E, Mul(kMultiMinus, S.Diff[S.Last]), d, 6);
                        Extreme(d);
                    }
                } else {
                    E.EncodeSymbol(FMultiModel, 0);
                    FIc.Compress(E, 0, d, 7);
                    Extreme(d);
                }
            } else {
                if (const uint32_t i = OtherSequence(t)) {
                    E.EncodeSymbol(FMultiModel, uint32_t(FCodeFull) + i);
                    S.Last = (S.Last + i) & 3;
                    continue;
                }
                E.EncodeSymbol(FMultiModel, uint32_t(FCodeFull));
                StartSequence(E, t);
            }
            S.Time[S.Last] = t;
            return;
        }
    }

private:
    static int32_t Mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
    void Extreme(int32_t diff) {
        if (++S.Extreme[S.Last] > 3) {
            S.Diff[S.Last] = diff;
            S.Extreme[S.Last] = 0;
        }
    }
    uint32_t OtherSequence(int64_t t) const {
        for (uint32_t i = 1; i < 4; ++i) {
            const int64_t d64 = int64_t(uint64_t(t) - uint64_t(S.Time[(S.Last + i) & 3]));
            if (d64 == int32_t(d64))
                return i;
        }
        return 0;
    }
    template <class TDec> void NewSequence(TDec& D) {
        S.Next = (S.Next + 1) & 3;
        const uint64_t high = uint32_t(FIc.Decompress(D, int32_t(uint64_t(S.Time[S.Last]) >> 32), 8));
        S.Time[S.Next] = int64_t((high << 32) | D.ReadInt());
        S.Last = S.Next;
        S.Diff[S.Last] = 0;
        S.Extreme[S.Last] = 0;
    }
    void StartSequence(TLazEncoder& E, int64_t t) {
        FIc.Compress(E, int32_t(uint64_t(S.Time[S.Last]) >> 32), int32_t(uint64_t(t) >> 32), 8);
        E.WriteInt(uint32_t(uint64_t(t)));
        S.Next = (S.Next + 1) & 3;
        S.Last = S.Next;
        S.Diff[S.Last] = 0;
        S.Extreme[S.Last] = 0;
    }

    // The difference whose corrector is still to decode: how it enters the
    // sequence (added; added, its first difference; added, the sequence
    // steady again; added, counted as an extreme one) and its prediction.
    enum TApply { apNone, apAdd, apFirstDiff, apSteady, apExtreme };
    template <class TDec> void Pending(TDec& D, int32_t APred, uint32_t AContext, TApply AApply) {
        FIc.DecompressLength(D, AContext);
        FPred = APred;
        FApply = AApply;
    }

    bool FV3;
    // The first symbol of the time being decoded, and its pending corrector.
    uint32_t FFirst = 0;
    TApply FApply = apNone;
    int32_t FPred = 0;
    int32_t FCodeFull;
    TLazSymbolModel FMultiModel, F0Diff;
    TLazIntCoder FIc{32, 9};
    TGpsState S;
};

// ---------------------------------------------------------------------------
// Colours: which bytes changed, then the low and high bytes of red as
// differences and of green and blue against red's change.

struct TRgbModels {
    TLazSymbolModel Used{128};
    std::array<TLazSymbolModel, 6> Diff = {TLazSymbolModel(256), TLazSymbolModel(256), TLazSymbolModel(256),
                                           TLazSymbolModel(256), TLazSymbolModel(256), TLazSymbolModel(256)};
    void Init() {
        Used.Init();
        for (TLazSymbolModel& m : Diff)
            m.Init();
    }

    void Decode(TLazDecoder& D, const uint16_t* last, uint16_t* c) {
        DecodeUsed(D);
        DecodeRedLow(D, last, c);
        DecodeRedHigh(D, last, c);
        DecodeGreenLow(D, last, c);
        DecodeBlueLow(D, last, c);
        DecodeGreenHigh(D, last, c);
        DecodeBlueHigh(D, last, c);
    }
    // Decode in steps of one symbol, so that other streams' steps can come
    // between them: which bytes changed, then each byte, red's first, the
    // low bytes of green and blue before their high bytes.
    template <class TDec> KEL_LAZ_INLINE void DecodeUsed(TDec& D) { FSym = D.DecodeSliced(Used); }
    template <class TDec> KEL_LAZ_INLINE void DecodeRedLow(TDec& D, const uint16_t* last, uint16_t* c) {
        if (FSym & 1)
            c[0] = uint16_t(Fold8(int32_t(D.DecodeSliced(Diff[0])) + (last[0] & 255)));
        else
            c[0] = last[0] & 0xFF;
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeRedHigh(TDec& D, const uint16_t* last, uint16_t* c) {
        if (FSym & 2)
            c[0] |= uint16_t(Fold8(int32_t(D.DecodeSliced(Diff[1])) + (last[0] >> 8)) << 8);
        else
            c[0] |= last[0] & 0xFF00;
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeGreenLow(TDec& D, const uint16_t* last, uint16_t* c) {
        const uint32_t sym = FSym;
        if (sym & 64) {
            const int32_t diff = (c[0] & 0xFF) - (last[0] & 0xFF);
            if (sym & 4)
                c[1] = uint16_t(Fold8(int32_t(D.DecodeSliced(Diff[2])) + Clamp8(diff + (last[1] & 255))));
            else
                c[1] = last[1] & 0xFF;
        }
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeBlueLow(TDec& D, const uint16_t* last, uint16_t* c) {
        const uint32_t sym = FSym;
        if (sym & 64) {
            if (sym & 16) {
                const int32_t corr = int32_t(D.DecodeSliced(Diff[4]));
                const int32_t diff =
                    ((c[0] & 0xFF) - (last[0] & 0xFF) + ((c[1] & 0xFF) - (last[1] & 0xFF))) / 2;
                c[2] = uint16_t(Fold8(corr + Clamp8(diff + (last[2] & 255))));
            } else
                c[2] = last[2] & 0xFF;
        }
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeGreenHigh(TDec& D, const uint16_t* last, uint16_t* c) {
        const uint32_t sym = FSym;
        if (sym & 64) {
            const int32_t diff = (c[0] >> 8) - (last[0] >> 8);
            if (sym & 8)
                c[1] |=
                    uint16_t(Fold8(int32_t(D.DecodeSliced(Diff[3])) + Clamp8(diff + (last[1] >> 8))) << 8);
            else
                c[1] |= last[1] & 0xFF00;
        }
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeBlueHigh(TDec& D, const uint16_t* last, uint16_t* c) {
        const uint32_t sym = FSym;
        if (sym & 64) {
            if (sym & 32) {
                const int32_t corr = int32_t(D.DecodeSliced(Diff[5]));
                const int32_t diff = ((c[0] >> 8) - (last[0] >> 8) + ((c[1] >> 8) - (last[1] >> 8))) / 2;
                c[2] |= uint16_t(Fold8(corr + Clamp8(diff + (last[2] >> 8))) << 8);
            } else
                c[2] |= last[2] & 0xFF00;
        } else {
            c[1] = c[0];
            c[2] = c[0];
        }
    }
    // The changed bytes of the colour being decoded.
    uint32_t FSym = 0;

    void Encode(TLazEncoder& E, const uint16_t* last, const uint16_t* c) {
        uint32_t sym = uint32_t((last[0] & 0x00FF) != (c[0] & 0x00FF));
        sym |= uint32_t((last[0] & 0xFF00) != (c[0] & 0xFF00)) << 1;
        sym |= uint32_t((last[1] & 0x00FF) != (c[1] & 0x00FF)) << 2;
        sym |= uint32_t((last[1] & 0xFF00) != (c[1] & 0xFF00)) << 3;
        sym |= uint32_t((last[2] & 0x00FF) != (c[2] & 0x00FF)) << 4;
        sym |= uint32_t((last[2] & 0xFF00) != (c[2] & 0xFF00)) << 5;
        sym |= uint32_t((c[0] & 0x00FF) != (c[1] & 0x00FF) || (c[0] & 0x00FF) != (c[2] & 0x00FF) ||
                        (c[0] & 0xFF00) != (c[1] & 0xFF00) || (c[0] & 0xFF00) != (c[2] & 0xFF00))
               << 6;
        E.EncodeSymbol(Used, sym);
        int32_t dl = 0, dh = 0;
        if (sym & 1) {
            dl = (c[0] & 255) - (last[0] & 255);
            E.EncodeSymbol(Diff[0], uint32_t(Fold8(dl)));
        }
        if (sym & 2) {
            dh = (c[0] >> 8) - (last[0] >> 8);
            E.EncodeSymbol(Diff[1], uint32_t(Fold8(dh)));
        }
        if (sym & 64) {
            if (sym & 4)
                E.EncodeSymbol(Diff[2], uint32_t(Fold8((c[1] & 255) - Clamp8(dl + (last[1] & 255)))));
            if (sym & 16) {
                dl = (dl + (c[1] & 255) - (last[1] & 255)) / 2;
                E.EncodeSymbol(Diff[4], uint32_t(Fold8((c[2] & 255) - Clamp8(dl + (last[2] & 255)))));
            }
            if (sym & 8)
                E.EncodeSymbol(Diff[3], uint32_t(Fold8((c[1] >> 8) - Clamp8(dh + (last[1] >> 8)))));
            if (sym & 32) {
                dh = (dh + (c[1] >> 8) - (last[1] >> 8)) / 2;
                E.EncodeSymbol(Diff[5], uint32_t(Fold8((c[2] >> 8) - Clamp8(dh + (last[2] >> 8)))));
            }
        }
    }
};

void GetRgb(const uint8_t* p, uint16_t* c, int n) {
    for (int i = 0; i < n; ++i)
        c[i] = Get<uint16_t>(p + 2 * i);
}
void PutRgb(uint8_t* p, const uint16_t* c, int n) {
    for (int i = 0; i < n; ++i)
        Put<uint16_t>(p + 2 * i, c[i]);
}

class TRgb12Coder {
public:
    void Init(const uint8_t* first) {
        FModels.Init();
        GetRgb(first, FLast, 3);
    }
    // Decodes in the steps of the models.
    template <class TDec> KEL_LAZ_INLINE void DecodeUsed(TDec& D) { FModels.DecodeUsed(D); }
    template <class TDec> KEL_LAZ_INLINE void DecodeRedLow(TDec& D) { FModels.DecodeRedLow(D, FLast, FC); }
    template <class TDec> KEL_LAZ_INLINE void DecodeRedHigh(TDec& D) { FModels.DecodeRedHigh(D, FLast, FC); }
    template <class TDec> KEL_LAZ_INLINE void DecodeGreenLow(TDec& D) {
        FModels.DecodeGreenLow(D, FLast, FC);
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeBlueLow(TDec& D) { FModels.DecodeBlueLow(D, FLast, FC); }
    template <class TDec> KEL_LAZ_INLINE void DecodeGreenHigh(TDec& D) {
        FModels.DecodeGreenHigh(D, FLast, FC);
    }
    template <class TDec> KEL_LAZ_INLINE void DecodeBlueHigh(TDec& D, uint8_t* out) {
        FModels.DecodeBlueHigh(D, FLast, FC);
        std::memcpy(FLast, FC, sizeof FC);
        PutRgb(out, FC, 3);
    }
    void Encode(TLazEncoder& E, const uint8_t* it) {
        uint16_t c[3];
        GetRgb(it, c, 3);
        FModels.Encode(E, FLast, c);
        std::memcpy(FLast, c, sizeof c);
    }

private:
    TRgbModels FModels;
    uint16_t FLast[3] = {};
    // The colour being decoded.
    uint16_t FC[3] = {};
};

// ---------------------------------------------------------------------------
// POINT14 (30 bytes): x, y, z, intensity, returns (4 + 4 bits), class
// flags, scanner channel, scan direction, edge, class, user data, scan
// angle (int16), point source, GPS time.

struct TP14 {
    int32_t X = 0, Y = 0, Z = 0;
    uint16_t Intensity = 0;
    uint8_t R = 0, N = 0, ClassFlags = 0, Channel = 0, ScanDir = 0, Edge = 0, Class = 0, User = 0;
    int16_t Angle = 0;
    uint16_t Psid = 0;
    int64_t Gps = 0;
    bool GpsChange = false;

    void Read(const uint8_t* p) {
        X = Get<int32_t>(p);
        Y = Get<int32_t>(p + 4);
        Z = Get<int32_t>(p + 8);
        Intensity = Get<uint16_t>(p + 12);
        R = p[14] & 15;
        N = p[14] >> 4;
        ClassFlags = p[15] & 15;
        Channel = (p[15] >> 4) & 3;
        ScanDir = (p[15] >> 6) & 1;
        Edge = p[15] >> 7;
        Class = p[16];
        User = p[17];
        Angle = Get<int16_t>(p + 18);
        Psid = Get<uint16_t>(p + 20);
        Gps = Get<int64_t>(p + 22);
    }
    void Write(uint8_t* p) const {
        Put(p, X);
        Put(p + 4, Y);
        Put(p + 8, Z);
        Put(p + 12, Intensity);
        p[14] = uint8_t(R | (N << 4));
        p[15] = uint8_t(ClassFlags | (Channel << 4) | (ScanDir << 6) | (Edge << 7));
        p[16] = Class;
        p[17] = User;
        Put(p + 18, Angle);
        Put(p + 20, Psid);
        Put(p + 22, Gps);
    }
    uint32_t Flags() const { return uint32_t(Edge << 5) | uint32_t(ScanDir << 4) | ClassFlags; }
};

// The layers of POINT14, in the order of their byte counts.
enum { lyXY, lyZ, lyClass, lyFlags, lyIntensity, lyAngle, lyUser, lyPsid, lyGps, kP14Layers };

struct TP14Models {
    std::array<TLazSymbolModel, 8> Changed = {
        TLazSymbolModel(128), TLazSymbolModel(128), TLazSymbolModel(128), TLazSymbolModel(128),
        TLazSymbolModel(128), TLazSymbolModel(128), TLazSymbolModel(128), TLazSymbolModel(128)};
    TLazSymbolModel Channel{3}, ReturnGpsSame{13};
    std::array<std::unique_ptr<TLazSymbolModel>, 16> NumberOfReturns, ReturnNumber;
    TLazIntCoder Dx{32, 2}, Dy{32, 22}, Z{32, 20};
    std::array<std::unique_ptr<TLazSymbolModel>, 64> Class, Flags, User;
    TLazIntCoder Intensity{16, 4}, Angle{16, 2}, Psid{16, 1};
    TGpsCoder Gps{true};
};

struct TP14Context {
    bool Unused = true;
    TP14 Last;
    uint16_t LastIntensity[8] = {};
    int32_t LastZ[8] = {};
    TMedian5 MedX[12], MedY[12];
    std::unique_ptr<TP14Models> M;

    void Start(const TP14& from) {
        if (!M)
            M = std::make_unique<TP14Models>();
        for (TLazSymbolModel& m : M->Changed)
            m.Init();
        M->Channel.Init();
        M->ReturnGpsSame.Init();
        Forget(M->NumberOfReturns);
        Forget(M->ReturnNumber);
        M->Dx.Init();
        M->Dy.Init();
        M->Z.Init();
        Forget(M->Class);
        Forget(M->Flags);
        Forget(M->User);
        M->Intensity.Init();
        M->Angle.Init();
        M->Psid.Init();
        M->Gps.Init(from.Gps);
        for (int i = 0; i < 12; ++i) {
            MedX[i].Init();
            MedY[i].Init();
        }
        for (int i = 0; i < 8; ++i) {
            LastIntensity[i] = from.Intensity;
            LastZ[i] = from.Z;
        }
        Last = from;
        Last.GpsChange = false;
        Unused = false;
    }
};

// Which point-return class a point is: bit 0 last return, bit 1 first.
inline uint32_t ReturnClass(uint32_t r, uint32_t n) {
    return (r == 1 ? 2u : 0u) + (r >= n ? 1u : 0u);
}

class TPoint14Coder {
public:
    void Init(const uint8_t* first, uint32_t& context) {
        TP14 p;
        p.Read(first);
        for (TP14Context& c : FCtx)
            c.Unused = true;
        FCur = p.Channel;
        FCtx[FCur].Start(p);
        context = FCur;
        for (bool& c : FChanged)
            c = false;
    }

    void StartDecode(TLazDecoder* layers, const bool* present) {
        FDec = layers;
        for (int i = 0; i < kP14Layers; ++i)
            FChanged[i] = present[i];
    }

    void Decode(uint8_t* out, uint32_t& context) {
        TLazDecoder& Dxy = FDec[lyXY];
        TP14Context* cx = &FCtx[FCur];
        const TP14& pl = cx->Last;
        uint32_t lpr = (pl.R == 1 ? 1u : 0u) + (pl.R >= pl.N ? 2u : 0u) + (pl.GpsChange ? 4u : 0u);
        const uint32_t changed = Dxy.DecodeSymbol(cx->M->Changed[lpr]);
        if (changed & 64) {
            const uint32_t diff = Dxy.DecodeSymbol(cx->M->Channel);
            const uint32_t ch = (FCur + diff + 1) & 3;
            if (FCtx[ch].Unused)
                FCtx[ch].Start(cx->Last);
            FCur = ch;
            cx = &FCtx[FCur];
            cx->Last.Channel = uint8_t(ch);
        }
        TP14& L = cx->Last;
        TP14Models& M = *cx->M;
        const bool psChange = changed & 32, gpsChange = changed & 16, angleChange = changed & 8;
        const uint32_t lastN = L.N, lastR = L.R;
        uint32_t n = lastN, r = lastR;
        if (changed & 4) {
            n = Dxy.DecodeSymbol(Lazy(M.NumberOfReturns[lastN], 16));
            L.N = uint8_t(n);
        }
        switch (changed & 3) {
        case 0:
            break;
        case 1:
            r = (lastR + 1) & 15;
            break;
        case 2:
            r = (lastR + 15) & 15;
            break;
        default:
            // Another return number: the number itself by the last return
            // number when the GPS time changed, else the step from it (2 to
            // 14) in one model. The published outline names other contexts
            // (the number of returns, the last return number); the files of
            // every coder hold these.
            if (gpsChange)
                r = Dxy.DecodeSymbol(Lazy(M.ReturnNumber[lastR], 16));
            else
                r = (lastR + Dxy.DecodeSymbol(M.ReturnGpsSame) + 2) & 15;
            break;
        }
        L.R = uint8_t(r);
        const uint32_t m = kReturnMap6[n][r], l = ReturnLevel(n, r), cpr = ReturnClass(r, n);
        const uint32_t mi = (m << 1) | uint32_t(gpsChange);
        int32_t diff = M.Dx.Decompress(Dxy, cx->MedX[mi].Get(), n == 1);
        L.X = int32_t(uint32_t(L.X) + uint32_t(diff));
        cx->MedX[mi].Add(diff);
        uint32_t kb = M.Dx.K();
        diff = M.Dy.Decompress(Dxy, cx->MedY[mi].Get(), (n == 1) + EvenBits(kb, 20));
        L.Y = int32_t(uint32_t(L.Y) + uint32_t(diff));
        cx->MedY[mi].Add(diff);
        if (FChanged[lyZ]) {
            kb = (M.Dx.K() + M.Dy.K()) / 2;
            L.Z = M.Z.Decompress(FDec[lyZ], cx->LastZ[l], (n == 1) + EvenBits(kb, 18));
            cx->LastZ[l] = L.Z;
        }
        if (FChanged[lyClass]) {
            const uint32_t ccc = ((L.Class & 0x1Fu) << 1) + (cpr == 3 ? 1 : 0);
            L.Class = uint8_t(FDec[lyClass].DecodeSymbol(Lazy(M.Class[ccc], 256)));
        }
        if (FChanged[lyFlags]) {
            const uint32_t f = FDec[lyFlags].DecodeSymbol(Lazy(M.Flags[L.Flags()], 64));
            L.Edge = (f >> 5) & 1;
            L.ScanDir = (f >> 4) & 1;
            L.ClassFlags = f & 15;
        }
        if (FChanged[lyIntensity]) {
            const uint32_t ii = (cpr << 1) | uint32_t(gpsChange);
            L.Intensity = uint16_t(M.Intensity.Decompress(FDec[lyIntensity], cx->LastIntensity[ii], cpr));
            cx->LastIntensity[ii] = L.Intensity;
        }
        if (FChanged[lyAngle] && angleChange)
            L.Angle = int16_t(uint16_t(M.Angle.Decompress(FDec[lyAngle], L.Angle, gpsChange)));
        if (FChanged[lyUser])
            L.User = uint8_t(FDec[lyUser].DecodeSymbol(Lazy(M.User[L.User / 4], 256)));
        if (FChanged[lyPsid] && psChange)
            L.Psid = uint16_t(M.Psid.Decompress(FDec[lyPsid], L.Psid, 0));
        if (FChanged[lyGps] && gpsChange) {
            M.Gps.Decode(FDec[lyGps]);
            L.Gps = M.Gps.Current();
        }
        L.Write(out);
        L.GpsChange = gpsChange;
        context = (changed & 64) ? FCur : 0;
    }

    void StartEncode(TLazEncoder* layers) { FEnc = layers; }

    void Encode(const uint8_t* it, uint32_t& context) {
        TP14 p;
        p.Read(it);
        TP14Context* cx = &FCtx[FCur];
        TLazEncoder& Exy = FEnc[lyXY];
        {
            const TP14& pl = cx->Last;
            const uint32_t lpr = (pl.R == 1 ? 1u : 0u) + (pl.R >= pl.N ? 2u : 0u) + (pl.GpsChange ? 4u : 0u);
            TP14Context* nx = cx;
            if (p.Channel != FCur) {
                nx = &FCtx[p.Channel];
                if (nx->Unused)
                    nx->Start(cx->Last);
            }
            const TP14& L = nx->Last;
            uint32_t changed = (uint32_t(p.Channel != FCur) << 6) | (uint32_t(L.Psid != p.Psid) << 5) |
                               (uint32_t(L.Gps != p.Gps) << 4) | (uint32_t(L.Angle != p.Angle) << 3) |
                               (uint32_t(L.N != p.N) << 2);
            if (p.R != L.R) {
                if (p.R == ((L.R + 1) & 15))
                    changed |= 1;
                else if (p.R == ((L.R + 15) & 15))
                    changed |= 2;
                else
                    changed |= 3;
            }
            Exy.EncodeSymbol(cx->M->Changed[lpr], changed);
            if (changed & 64) {
                Exy.EncodeSymbol(cx->M->Channel, ((p.Channel - FCur + 4u) & 3) - 1);
                FCur = p.Channel;
                cx = nx;
            }
            FLastChanged = changed;
        }
        TP14& L = cx->Last;
        TP14Models& M = *cx->M;
        const uint32_t changed = FLastChanged;
        const bool gpsChange = changed & 16;
        const uint32_t n = p.N, r = p.R;
        if (changed & 4)
            Exy.EncodeSymbol(Lazy(M.NumberOfReturns[L.N], 16), n);
        if ((changed & 3) == 3) {
            if (gpsChange)
                Exy.EncodeSymbol(Lazy(M.ReturnNumber[L.R], 16), r);
            else {
                const int32_t d = int32_t(r) - int32_t(L.R);
                Exy.EncodeSymbol(M.ReturnGpsSame, uint32_t(d > 1 ? d - 2 : d + 16 - 2));
            }
        }
        const uint32_t m = kReturnMap6[n][r], l = ReturnLevel(n, r), cpr = ReturnClass(r, n);
        const uint32_t mi = (m << 1) | uint32_t(gpsChange);
        int32_t diff = int32_t(uint32_t(p.X) - uint32_t(L.X));
        M.Dx.Compress(Exy, cx->MedX[mi].Get(), diff, n == 1);
        cx->MedX[mi].Add(diff);
        uint32_t kb = M.Dx.K();
        diff = int32_t(uint32_t(p.Y) - uint32_t(L.Y));
        M.Dy.Compress(Exy, cx->MedY[mi].Get(), diff, (n == 1) + EvenBits(kb, 20));
        cx->MedY[mi].Add(diff);
        kb = (M.Dx.K() + M.Dy.K()) / 2;
        if (L.Z != p.Z)
            FChanged[lyZ] = true;
        M.Z.Compress(FEnc[lyZ], cx->LastZ[l], p.Z, (n == 1) + EvenBits(kb, 18));
        cx->LastZ[l] = p.Z;
        if (L.Class != p.Class)
            FChanged[lyClass] = true;
        const uint32_t ccc = ((L.Class & 0x1Fu) << 1) + (cpr == 3 ? 1 : 0);
        FEnc[lyClass].EncodeSymbol(Lazy(M.Class[ccc], 256), p.Class);
        if (L.Flags() != p.Flags())
            FChanged[lyFlags] = true;
        FEnc[lyFlags].EncodeSymbol(Lazy(M.Flags[L.Flags()], 64), p.Flags());
        const uint32_t ii = (cpr << 1) | uint32_t(gpsChange);
        if (cx->LastIntensity[ii] != p.Intensity)
            FChanged[lyIntensity] = true;
        M.Intensity.Compress(FEnc[lyIntensity], cx->LastIntensity[ii], p.Intensity, cpr);
        cx->LastIntensity[ii] = p.Intensity;
        if (changed & 8) {
            FChanged[lyAngle] = true;
            M.Angle.Compress(FEnc[lyAngle], L.Angle, p.Angle, gpsChange);
        }
        if (L.User != p.User)
            FChanged[lyUser] = true;
        FEnc[lyUser].EncodeSymbol(Lazy(M.User[L.User / 4], 256), p.User);
        if (changed & 32) {
            FChanged[lyPsid] = true;
            M.Psid.Compress(FEnc[lyPsid], L.Psid, p.Psid, 0);
        }
        if (gpsChange) {
            FChanged[lyGps] = true;
            M.Gps.Encode(FEnc[lyGps], p.Gps);
        }
        L = p;
        L.GpsChange = gpsChange;
        context = (changed & 64) ? FCur : 0;
    }

    // Whether layer i changed within the chunk being encoded.
    bool Changed(int i) const { return i == lyXY || FChanged[i]; }

private:
    TP14Context FCtx[4];
    uint32_t FCur = 0;
    bool FChanged[kP14Layers] = {};
    uint32_t FLastChanged = 0;
    TLazDecoder* FDec = nullptr;
    TLazEncoder* FEnc = nullptr;
};

// RGB14 and RGBNIR14: the colour against a last colour, the NIR in a
// layer of its own, with models per context. The context is the one the
// point layer hands on: the scanner channel for a point whose channel
// changed, 0 for a point of the same channel as the one before. The colour
// coded against is the last of the context that was current before the
// point, except when the point opens a context not yet used in the chunk:
// that one starts from that last colour, and the point is coded against
// its own. Every coder of the format does so; it is what the files hold.
class TRgb14Coder {
public:
    explicit TRgb14Coder(bool Nir) : FNir(Nir) {}
    int Layers() const { return FNir ? 2 : 1; }
    size_t Size() const { return FNir ? 8 : 6; }

    void Init(const uint8_t* first, uint32_t context) {
        uint16_t c[4] = {};
        GetRgb(first, c, FNir ? 4 : 3);
        for (TCtx& x : FCtx)
            x.Unused = true;
        FCur = context;
        Start(FCur, c);
        FChanged[0] = FChanged[1] = false;
    }
    void StartDecode(TLazDecoder* layers, const bool* present) {
        FDec = layers;
        FChanged[0] = present[0];
        FChanged[1] = FNir && present[1];
    }
    void Decode(uint8_t* out, uint32_t context) {
        uint16_t* last = Switch(context);
        TModels& m = *FCtx[FCur].M;
        if (FChanged[0]) {
            uint16_t c[3];
            m.Rgb.Decode(FDec[0], last, c);
            std::memcpy(last, c, sizeof c);
        }
        if (FNir && FChanged[1]) {
            TLazDecoder& D = FDec[1];
            const uint32_t sym = D.DecodeSymbol(m.NirUsed);
            uint16_t v = sym & 1 ? uint16_t(Fold8(int32_t(D.DecodeSymbol(m.Nir[0])) + (last[3] & 255)))
                                 : uint16_t(last[3] & 0xFF);
            if (sym & 2)
                v |= uint16_t(Fold8(int32_t(D.DecodeSymbol(m.Nir[1])) + (last[3] >> 8)) << 8);
            else
                v |= last[3] & 0xFF00;
            last[3] = v;
        }
        PutRgb(out, last, FNir ? 4 : 3);
    }
    void StartEncode(TLazEncoder* layers) { FEnc = layers; }
    void Encode(const uint8_t* it, uint32_t context) {
        uint16_t* last = Switch(context);
        TModels& m = *FCtx[FCur].M;
        uint16_t c[4] = {};
        GetRgb(it, c, FNir ? 4 : 3);
        if (std::memcmp(c, last, 6) != 0)
            FChanged[0] = true;
        m.Rgb.Encode(FEnc[0], last, c);
        if (FNir) {
            TLazEncoder& E = FEnc[1];
            const uint32_t sym = uint32_t((last[3] & 0x00FF) != (c[3] & 0x00FF)) |
                                 uint32_t((last[3] & 0xFF00) != (c[3] & 0xFF00)) << 1;
            if (sym)
                FChanged[1] = true;
            E.EncodeSymbol(m.NirUsed, sym);
            if (sym & 1)
                E.EncodeSymbol(m.Nir[0], uint32_t(Fold8((c[3] & 255) - (last[3] & 255))));
            if (sym & 2)
                E.EncodeSymbol(m.Nir[1], uint32_t(Fold8((c[3] >> 8) - (last[3] >> 8))));
        }
        std::memcpy(last, c, sizeof c);
    }
    bool Changed(int i) const { return FChanged[i]; }

private:
    struct TModels {
        TRgbModels Rgb;
        TLazSymbolModel NirUsed{4};
        TLazSymbolModel Nir[2] = {TLazSymbolModel(256), TLazSymbolModel(256)};
    };
    struct TCtx {
        bool Unused = true;
        uint16_t Last[4] = {};
        std::unique_ptr<TModels> M;
    };
    void Start(uint32_t ctx, const uint16_t* from) {
        TCtx& x = FCtx[ctx];
        if (!x.M)
            x.M = std::make_unique<TModels>();
        x.M->Rgb.Init();
        x.M->NirUsed.Init();
        x.M->Nir[0].Init();
        x.M->Nir[1].Init();
        std::memcpy(x.Last, from, sizeof x.Last);
        x.Unused = false;
    }
    // Makes the context of the point current and gives the colour it is
    // coded against (and that its colour replaces).
    uint16_t* Switch(uint32_t context) {
        uint16_t* last = FCtx[FCur].Last;
        if (context == FCur)
            return last;
        FCur = context;
        if (FCtx[FCur].Unused) {
            Start(FCur, last);
            last = FCtx[FCur].Last;
        }
        return last;
    }

    bool FNir;
    TCtx FCtx[4];
    uint32_t FCur = 0;
    bool FChanged[2] = {};
    TLazDecoder* FDec = nullptr;
    TLazEncoder* FEnc = nullptr;
};

// The item lists we code, by point format.
struct TFormatItems {
    bool Layered = false, Gps = false, Rgb = false, Nir = false;
    size_t RecLen = 0;
};

TFormatItems ClassifyItems(const std::vector<TLazItem>& items) {
    TFormatItems f;
    const auto is = [&](size_t i, uint16_t type, uint16_t size, uint16_t version) {
        return i < items.size() && items[i].Type == type && items[i].Size == size &&
               items[i].Version == version;
    };
    if (is(0, litPoint10, 20, 2)) {
        size_t i = 1;
        f.RecLen = 20;
        if (is(i, litGpsTime11, 8, 2)) {
            f.Gps = true;
            f.RecLen += 8;
            ++i;
        }
        if (is(i, litRgb12, 6, 2)) {
            f.Rgb = true;
            f.RecLen += 6;
            ++i;
        }
        if (i != items.size())
            f.RecLen = 0;
    } else if (is(0, litPoint14, 30, 3)) {
        f.Layered = true;
        f.RecLen = 30;
        if (is(1, litRgb14, 6, 3) && items.size() == 2) {
            f.Rgb = true;
            f.RecLen = 36;
        } else if (is(1, litRgbNir14, 8, 3) && items.size() == 2) {
            f.Rgb = f.Nir = true;
            f.RecLen = 38;
        } else if (items.size() != 1)
            f.RecLen = 0;
    }
    return f;
}

} // namespace

std::vector<TLazItem> LazItemsOfFormat(int AFormat) {
    switch (AFormat) {
    case 0:
        return {{litPoint10, 20, 2}};
    case 1:
        return {{litPoint10, 20, 2}, {litGpsTime11, 8, 2}};
    case 2:
        return {{litPoint10, 20, 2}, {litRgb12, 6, 2}};
    case 3:
        return {{litPoint10, 20, 2}, {litGpsTime11, 8, 2}, {litRgb12, 6, 2}};
    case 6:
        return {{litPoint14, 30, 3}};
    case 7:
        return {{litPoint14, 30, 3}, {litRgb14, 6, 3}};
    case 8:
        return {{litPoint14, 30, 3}, {litRgbNir14, 8, 3}};
    default:
        return {};
    }
}

bool LazItemsSupported(const std::vector<TLazItem>& AItems, bool& Layered) {
    const TFormatItems f = ClassifyItems(AItems);
    Layered = f.Layered;
    return f.RecLen != 0;
}

// ---------------------------------------------------------------------------

struct TLazChunkDecoder::TImpl {
    TFormatItems Items;
    TPoint10Coder P10;
    TGpsCoder Gps{false};
    TRgb12Coder Rgb12;
    TPoint14Coder P14;
    TRgb14Coder Rgb14{false}, RgbNir14{true};
    TLazDecoder Dec;                    // pointwise
    TLazDecoder Layers[kP14Layers + 2]; // layered
    uint64_t Left = 0;                  // points still to give
    bool First = true;                  // the raw point is next
    std::vector<uint8_t> Raw;           // the raw first point
    TRgb14Coder& Colour() { return Items.Nir ? RgbNir14 : Rgb14; }
};

TLazChunkDecoder::TLazChunkDecoder(const std::vector<TLazItem>& AItems) : F(std::make_unique<TImpl>()) {
    F->Items = ClassifyItems(AItems);
    if (F->Items.RecLen == 0)
        throw EReadError("LAZファイルを読み込めません: 対応していない圧縮項目です");
    FRecLen = F->Items.RecLen;
}

TLazChunkDecoder::~TLazChunkDecoder() = default;

void TLazChunkDecoder::Start(const uint8_t* AData, size_t ALen, uint64_t ACount) {
    TImpl& f = *F;
    const size_t len = f.Items.RecLen;
    if (ACount == 0)
        Bad("点のないチャンクがあります");
    if (ALen < len)
        Bad("チャンクが途中で終わっています");
    f.Raw.assign(AData, AData + len);
    f.Left = ACount;
    f.First = true;
    const uint8_t* p = AData + len;
    size_t left = ALen - len;
    if (!f.Items.Layered) {
        f.P10.Init(AData);
        size_t at = 20;
        if (f.Items.Gps) {
            f.Gps.Init(Get<int64_t>(AData + at));
            at += 8;
        }
        if (f.Items.Rgb)
            f.Rgb12.Init(AData + at);
        if (ACount > 1)
            f.Dec.Start(p, left);
        return;
    }
    uint32_t context = 0;
    f.P14.Init(AData, context);
    const int colourLayers = f.Items.Rgb ? f.Colour().Layers() : 0;
    if (f.Items.Rgb)
        f.Colour().Init(AData + 30, context);
    if (ACount == 1 && left == 0)
        return;
    const int layers = kP14Layers + colourLayers;
    if (left < 4 + 4 * size_t(layers))
        Bad("チャンクの層の大きさが途中で終わっています");
    if (Get<uint32_t>(p) != ACount)
        Bad("チャンクの点の数がチャンク表と合いません");
    uint32_t sizes[kP14Layers + 2] = {};
    for (int i = 0; i < layers; ++i)
        sizes[i] = Get<uint32_t>(p + 4 + 4 * i);
    p += 4 + 4 * size_t(layers);
    left -= 4 + 4 * size_t(layers);
    bool present[kP14Layers + 2] = {};
    for (int i = 0; i < layers; ++i) {
        if (sizes[i] > left)
            Bad("チャンクの層がチャンクの外にあります");
        present[i] = sizes[i] != 0;
        if (ACount > 1 && (present[i] || i == lyXY))
            f.Layers[i].Start(p, sizes[i]);
        p += sizes[i];
        left -= sizes[i];
    }
    f.P14.StartDecode(f.Layers, present);
    if (f.Items.Rgb)
        f.Colour().StartDecode(f.Layers + kP14Layers, present + kP14Layers);
}

namespace {

// A step for every lane, the loop unrolled (its branch and counter would
// come between the lanes' steps).
#define KEL_EACH_LANE _Pragma("GCC unroll 4") for (size_t k = 0; k < K; ++k)

// The steps a pointwise point takes at most, each a symbol, a bit or at
// most 19 raw bits: the point's 23 (its changed fields, the return byte,
// the intensity's bit length, corrector and raw bits, class, scan angle,
// user data, the point source's three, and four each for x, y and z), the
// time's 14 (its first symbol, 7 switches of sequence, a new sequence's
// high part and its 32 low bits), the colour's 7.
constexpr size_t kPointwiseSteps = 23 + 14 + 7;

// N points of each of K chunks through their decoders AD, the records from
// out on. The decoders are locals for the run, their state in registers
// across the symbols of a point (stores to the models and the records
// cannot alias them), written back at the end; steps out of line get a
// copy.
template <size_t K, class TDec>
void DecodePointwise(TLazChunkDecoder::TImpl* const* f, TDec* AD, uint8_t** out, size_t N) {
    const TFormatItems& items = f[0]->Items;
    const size_t len = items.RecLen, at = items.Gps ? 28 : 20;
    TPoint10Coder* p[K];
    TDec d[K];
    KEL_EACH_LANE {
        p[k] = &f[k]->P10;
        d[k] = AD[k];
    }
    for (size_t i = 0; i < N; ++i) {
        {
            KEL_EACH_LANE {
                p[k]->DecodeHead(d[k]);
            }
            KEL_EACH_LANE {
                p[k]->DecodeReturns(d[k]);
            }
            KEL_EACH_LANE {
                p[k]->DecodeIntensity(d[k]);
            }
            KEL_EACH_LANE {
                p[k]->DecodeFields(d[k]);
            }
            KEL_EACH_LANE {
                p[k]->DecodeX1(d[k]);
            }
            KEL_EACH_LANE {
                p[k]->DecodeX2(d[k]);
            }
            KEL_EACH_LANE {
                p[k]->DecodeY1(d[k]);
            }
            KEL_EACH_LANE {
                p[k]->DecodeY2(d[k]);
            }
            KEL_EACH_LANE {
                p[k]->DecodeZ1(d[k]);
            }
            KEL_EACH_LANE {
                p[k]->DecodeZ2(d[k]);
            }
            KEL_EACH_LANE {
                p[k]->DecodeZ3(d[k], out[k]);
            }
            if (items.Gps) {
                KEL_EACH_LANE {
                    f[k]->Gps.DecodeFirst(d[k]);
                }
                KEL_EACH_LANE {
                    if (!f[k]->Gps.DecodeMiddleUsual(d[k])) {
                        TDec t = d[k];
                        f[k]->Gps.DecodeMiddle(t);
                        d[k] = t;
                    }
                }
                KEL_EACH_LANE {
                    f[k]->Gps.DecodeLast(d[k]);
                }
                KEL_EACH_LANE {
                    f[k]->Gps.DecodeValue(d[k]);
                    Put<int64_t>(out[k] + 20, f[k]->Gps.Current());
                }
            }
            if (items.Rgb) {
                KEL_EACH_LANE {
                    f[k]->Rgb12.DecodeUsed(d[k]);
                }
                KEL_EACH_LANE {
                    f[k]->Rgb12.DecodeRedLow(d[k]);
                }
                KEL_EACH_LANE {
                    f[k]->Rgb12.DecodeRedHigh(d[k]);
                }
                KEL_EACH_LANE {
                    f[k]->Rgb12.DecodeGreenLow(d[k]);
                }
                KEL_EACH_LANE {
                    f[k]->Rgb12.DecodeBlueLow(d[k]);
                }
                KEL_EACH_LANE {
                    f[k]->Rgb12.DecodeGreenHigh(d[k]);
                }
                KEL_EACH_LANE {
                    f[k]->Rgb12.DecodeBlueHigh(d[k], out[k] + at);
                }
            }
        }
        KEL_EACH_LANE {
            out[k] += len;
        }
    }
    KEL_EACH_LANE {
        AD[k] = d[k];
    }
}

// N points after the raw one of each of K chunks, their steps in turn:
// each step of a pointwise point (its changed fields, the bit length and
// then the corrector of x, y and z, the time, which colour bytes changed,
// red, the low and the high bytes of green and blue: a symbol or two
// each) for every chunk before the next step; a layered point (whose
// layers are streams of their own already) whole. A stream is a chain of
// dependent symbols, each waiting on the one before; the steps of other
// chunks in between give the processor independent work meanwhile. Each
// chunk's records are those it gives alone.
template <size_t K> void DecodeLanes(TLazChunkDecoder::TImpl* const* f, uint8_t* const* AOut, size_t N) {
    const TFormatItems& items = f[0]->Items;
    const size_t len = items.RecLen;
    uint8_t* out[K];
    KEL_EACH_LANE {
        out[k] = AOut[k];
    }
    if (items.Layered) {
        for (size_t i = 0; i < N; ++i)
            KEL_EACH_LANE {
                uint32_t context = 0;
                f[k]->P14.Decode(out[k], context);
                if (items.Rgb)
                    f[k]->Colour().Decode(out[k] + 30, context);
                out[k] += len;
            }
        return;
    }
    // The points every chunk holds the bytes of, whatever they decode to,
    // go without the end test; those near a chunk's end one at a time with
    // it.
    TLazDecoder d[K];
    KEL_EACH_LANE {
        d[k] = f[k]->Dec;
    }
    for (size_t i = 0; i < N;) {
        size_t run = N - i;
        KEL_EACH_LANE {
            run = std::min(run, d[k].InnerSteps() / kPointwiseSteps);
        }
        if (run > 0) {
            TLazInnerDecoder u[K];
            KEL_EACH_LANE {
                u[k] = TLazInnerDecoder(d[k]);
            }
            DecodePointwise<K>(f, u, out, run);
            KEL_EACH_LANE {
                d[k] = TLazDecoder(u[k]);
            }
        } else {
            run = 1;
            DecodePointwise<K>(f, d, out, 1);
        }
        i += run;
    }
    KEL_EACH_LANE {
        f[k]->Dec = d[k];
    }
}

#undef KEL_EACH_LANE

void DecodeLanes(TLazChunkDecoder::TImpl* const* f, uint8_t* const* out, size_t lanes, size_t N) {
    switch (lanes) {
    case 1:
        return DecodeLanes<1>(f, out, N);
    case 2:
        return DecodeLanes<2>(f, out, N);
    case 3:
        return DecodeLanes<3>(f, out, N);
    default:
        return DecodeLanes<4>(f, out, N);
    }
}

} // namespace

void TLazChunkDecoder::Decode(uint8_t* Out, size_t N) {
    TImpl& f = *F;
    if (N > f.Left)
        Bad("チャンクの点の数を超えて読もうとしました");
    f.Left -= N;
    if (N > 0 && f.First) {
        std::memcpy(Out, f.Raw.data(), f.Items.RecLen);
        f.First = false;
        Out += f.Items.RecLen;
        --N;
    }
    TImpl* const lane[1] = {&f};
    DecodeLanes(lane, &Out, 1, N);
}

void TLazChunkDecoder::DecodeTogether(TLazChunkDecoder* const* ADecoders, uint8_t* const* AOut,
                                      size_t ACount) {
    if (ACount > kMaxTogether)
        throw ERangeError("LAZのチャンクを一度に復号できる数を超えています");
    // The lanes still with points, each at its next record.
    TImpl* lane[kMaxTogether];
    uint8_t* out[kMaxTogether];
    size_t lanes = 0;
    for (size_t k = 0; k < ACount; ++k) {
        TImpl& f = *ADecoders[k]->F;
        out[lanes] = AOut[k];
        if (f.Left > 0 && f.First) {
            std::memcpy(out[lanes], f.Raw.data(), f.Items.RecLen);
            f.First = false;
            --f.Left;
            out[lanes] += f.Items.RecLen;
        }
        if (f.Left > 0)
            lane[lanes++] = &f;
    }
    // All lanes as far as the shortest goes, then those left.
    while (lanes > 0) {
        uint64_t n = lane[0]->Left;
        for (size_t k = 1; k < lanes; ++k)
            n = std::min(n, lane[k]->Left);
        DecodeLanes(lane, out, lanes, size_t(n));
        size_t kept = 0;
        for (size_t k = 0; k < lanes; ++k) {
            lane[k]->Left -= n;
            out[k] += size_t(n) * lane[k]->Items.RecLen;
            if (lane[k]->Left > 0) {
                lane[kept] = lane[k];
                out[kept++] = out[k];
            }
        }
        lanes = kept;
    }
}

// ---------------------------------------------------------------------------

struct TLazChunkEncoder::TImpl {
    TFormatItems Items;
    TPoint10Coder P10;
    TGpsCoder Gps{false};
    TRgb12Coder Rgb12;
    TPoint14Coder P14;
    TRgb14Coder Rgb14{false}, RgbNir14{true};
    std::vector<uint8_t> Layer[kP14Layers + 2];
    TRgb14Coder& Colour() { return Items.Nir ? RgbNir14 : Rgb14; }
};

TLazChunkEncoder::TLazChunkEncoder(const std::vector<TLazItem>& AItems) : F(std::make_unique<TImpl>()) {
    F->Items = ClassifyItems(AItems);
    if (F->Items.RecLen == 0)
        throw ERangeError("LAZに書けない圧縮項目です");
}

TLazChunkEncoder::~TLazChunkEncoder() = default;

void TLazChunkEncoder::Encode(const uint8_t* Records, size_t ACount, std::vector<uint8_t>& AOut) {
    TImpl& f = *F;
    const size_t len = f.Items.RecLen;
    if (ACount == 0)
        return;
    AOut.insert(AOut.end(), Records, Records + len);
    if (!f.Items.Layered) {
        f.P10.Init(Records);
        const size_t gpsAt = 20, rgbAt = f.Items.Gps ? 28 : 20;
        if (f.Items.Gps)
            f.Gps.Init(Get<int64_t>(Records + gpsAt));
        if (f.Items.Rgb)
            f.Rgb12.Init(Records + rgbAt);
        TLazEncoder e(AOut);
        for (size_t i = 1; i < ACount; ++i) {
            const uint8_t* r = Records + i * len;
            f.P10.Encode(e, r);
            if (f.Items.Gps)
                f.Gps.Encode(e, Get<int64_t>(r + gpsAt));
            if (f.Items.Rgb)
                f.Rgb12.Encode(e, r + rgbAt);
        }
        e.Done();
        return;
    }
    uint32_t context = 0;
    f.P14.Init(Records, context);
    if (f.Items.Rgb)
        f.Colour().Init(Records + 30, context);
    const int colourLayers = f.Items.Rgb ? f.Colour().Layers() : 0;
    const int layers = kP14Layers + colourLayers;
    std::vector<TLazEncoder> enc;
    enc.reserve(size_t(layers));
    for (int i = 0; i < layers; ++i) {
        f.Layer[i].clear();
        enc.emplace_back(f.Layer[i]);
    }
    f.P14.StartEncode(enc.data());
    if (f.Items.Rgb)
        f.Colour().StartEncode(enc.data() + kP14Layers);
    for (size_t i = 1; i < ACount; ++i) {
        const uint8_t* r = Records + i * len;
        f.P14.Encode(r, context);
        if (f.Items.Rgb)
            f.Colour().Encode(r + 30, context);
    }
    uint8_t head[4 + 4 * (kP14Layers + 2)];
    Put<uint32_t>(head, uint32_t(ACount));
    for (int i = 0; i < layers; ++i) {
        enc[size_t(i)].Done();
        const bool changed = i < kP14Layers ? f.P14.Changed(i) : f.Colour().Changed(i - kP14Layers);
        if (!changed)
            f.Layer[i].clear();
        Put<uint32_t>(head + 4 + 4 * i, uint32_t(f.Layer[i].size()));
    }
    AOut.insert(AOut.end(), head, head + 4 + 4 * layers);
    for (int i = 0; i < layers; ++i)
        AOut.insert(AOut.end(), f.Layer[i].begin(), f.Layer[i].end());
}

} // namespace kel
