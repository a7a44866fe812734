#pragma once
// Arrow states and route dimensions: the shape of one arrow head (embedded
// in arrow styles, flag dimensions and cross-section marks, stored the same
// everywhere), the railway variant of a route dimension and the route
// dimension figure itself.
#include "core/base/Stream.h"

#include <cstdint>

namespace kel {

enum TBrelArrowPtn : uint8_t { apNormal = 0, apClose = 1 };
enum TBrelArrowWing : uint8_t { awNone = 0, awBoth = 1, awTop = 2, awBottom = 3, awLTop = 4, awLBottom = 5 };

#pragma pack(push, 1)

// 26 bytes, stored as they are.
struct TBrelArrowState {
    uint8_t nPtn = apNormal;
    uint8_t lFlg = awNone;
    double FdWidth = 0;
    double FdDist = 0;
    double FdAngle = 0;

    // Argument order as the system gives it; answers the pattern.
    TBrelArrowPtn SetData(TBrelArrowWing wing, double width, double angle, TBrelArrowPtn pattern,
                          double distance);
    // Equal pattern and wing, exactly equal width, distance and angle (NaN differs).
    static bool Same(const TBrelArrowState& a, const TBrelArrowState& b) noexcept;
    double Width() const noexcept { return FdWidth; }
    double Dist() const noexcept { return FdDist; }
    double Angle() const noexcept { return FdAngle; }

    // Pattern above 1 reads as apNormal, wing above 5 as awBoth.
    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
};
static_assert(sizeof(TBrelArrowState) == 26);

// 36 bytes, stored in field order.
struct TRouteDim_RailRoadInfo {
    uint8_t bRailroad = 0;
    uint8_t nArrowType = 0;
    uint8_t ArrMode = 0;
    double FdArWidth = 0;
    double FdArAngle = 0; // degrees
    double FdArInterval = 0;
    double FdArLeaderLen = 0;
    uint8_t HataTxtMode = 0;

    void SetArrowData(double width, double angle, double interval, double leaderLen);
    // Width = length * cos(angle in degrees).
    void SetArrowDataHypotLen(double length, double angle, double interval, double leaderLen);
    double ArWidth() const noexcept { return FdArWidth; }
    double ArAngle() const noexcept { return FdArAngle; }
    double ArInterval() const noexcept { return FdArInterval; }
    double ArLeaderLen() const noexcept { return FdArLeaderLen; }

    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
};
static_assert(sizeof(TRouteDim_RailRoadInfo) == 36);

#pragma pack(pop)

#pragma pack(push, 4)

// One route dimension figure (BREL_ROUTEDIM). The texts are zero-terminated
// ANSI copies owned by the record (BrelAllocMem).
struct TRouteDim {
    int32_t nKno = 0;
    double dSta = 0;
    int32_t nAttr2[2] = {0, 0};
    double dX = 0, dY = 0;
    double dLen = 0;
    double dD = 0;
    double dAngle = 0;
    double dSc = 0;
    TRouteDim_RailRoadInfo RRInfo;
    int32_t ssFlg = 0;
    char* szStr1 = nullptr;
    char* szStr2 = nullptr;

    // Stored form: nKno, dSta, nAttr2, six doubles, a length-framed block
    // holding RRInfo, ssFlg, both texts as byte-counted ANSI strings.
    // Reading clears the record (it is taken as fresh: texts it held are not
    // freed) and takes the new content over only when the read is complete.
    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    void FreeString() noexcept;
};
static_assert(sizeof(TRouteDim) == 124);

#pragma pack(pop)

// A new zero-terminated copy of s (BrelAllocMem).
char* BrelStrAlloc(const AnsiString& s);

} // namespace kel
