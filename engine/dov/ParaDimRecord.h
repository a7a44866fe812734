#pragma once
// The named fields of a flag figure's 144-byte fixed part (its in-memory
// TBrelParaDim keeps them as bytes), the texts, reversal flags, arrow states
// and text placements that follow it.
#include "engine/drawing/BrelFigure.h"

#include <cstdint>
#include <cstring>

namespace kel {

#pragma pack(push, 1)
struct TParaDimFixed {
    int32_t nKind; // 0 parallel dimension, 1 station dimensions, 2 both
    double dBlank1, dBlank2;
    int32_t nKno, nOfkNo, nHeiFLg;
    int32_t nHataMode;
    int32_t nLevel;
    double dD;
    int32_t nLineNo, nColor;
    int32_t nStaType;
    int32_t nTextNo3, nTextColor3;
    double dHeightSta;
    int32_t nTextNo, nTextColor;
    double dHeight1;
    int32_t nTextNo2, nTextColor2;
    double dHeight2;
    int32_t nOutFlg;
    double stSta, edSta, dSta1, dSta2;
};
static_assert(sizeof(TParaDimFixed) == 144);
#pragma pack(pop)

inline TParaDimFixed ParaDimFixed(const TBrelParaDim& r) {
    TParaDimFixed f;
    std::memcpy(&f, r.Param, sizeof f);
    return f;
}
inline void SetParaDimFixed(TBrelParaDim& r, const TParaDimFixed& f) {
    std::memcpy(r.Param, &f, sizeof f);
}

// The reversal flags and the text placements of the in-memory record.
inline bool ParaRev(const TBrelParaDim& r) {
    return r.nValue[0] != 0;
}
inline bool StStaRev(const TBrelParaDim& r) {
    return r.nValue[1] != 0;
}
inline bool EdStaRev(const TBrelParaDim& r) {
    return r.nValue[2] != 0;
}
inline const int32_t* ExtParam(const TBrelParaDim& r) {
    return r.nBlock8;
}

} // namespace kel
