#include "engine/drawing/BrelArrow.h"

#include "engine/drawing/BrelPoint.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace kel {

char* BrelStrAlloc(const AnsiString& s) {
    char* p = static_cast<char*>(BrelAllocMem(s.size() + 1));
    if (!s.empty())
        std::memcpy(p, s.data(), s.size());
    return p;
}

TBrelArrowPtn TBrelArrowState::SetData(TBrelArrowWing wing, double width, double angle, TBrelArrowPtn pattern,
                                       double distance) {
    lFlg = wing;
    FdWidth = width;
    FdAngle = angle;
    nPtn = pattern;
    FdDist = distance;
    return pattern;
}

bool TBrelArrowState::Same(const TBrelArrowState& a, const TBrelArrowState& b) noexcept {
    return a.nPtn == b.nPtn && a.lFlg == b.lFlg && a.FdWidth == b.FdWidth && a.FdDist == b.FdDist &&
           a.FdAngle == b.FdAngle;
}

void TBrelArrowState::ReadStm(TStream& S) {
    NeedBytes(S, 26);
    const uint8_t ptn = ReadAs<uint8_t>(S);
    const uint8_t wing = ReadAs<uint8_t>(S);
    nPtn = ptn > apClose ? uint8_t(apNormal) : ptn;
    lFlg = wing > awLBottom ? uint8_t(awBoth) : wing;
    FdWidth = ReadAs<double>(S);
    FdDist = ReadAs<double>(S);
    FdAngle = ReadAs<double>(S);
}

void TBrelArrowState::WriteStm(TStream& S) const {
    WriteValue(S, nPtn);
    WriteValue(S, lFlg);
    WriteValue(S, double(FdWidth));
    WriteValue(S, double(FdDist));
    WriteValue(S, double(FdAngle));
}

void TRouteDim_RailRoadInfo::SetArrowData(double width, double angle, double interval, double leaderLen) {
    FdArWidth = width;
    FdArAngle = angle;
    FdArInterval = interval;
    FdArLeaderLen = leaderLen;
}

void TRouteDim_RailRoadInfo::SetArrowDataHypotLen(double length, double angle, double interval,
                                                  double leaderLen) {
    SetArrowData(length * std::cos(angle * std::numbers::pi / 180.0), angle, interval, leaderLen);
}

void TRouteDim_RailRoadInfo::ReadStm(TStream& S) {
    NeedBytes(S, 36);
    bRailroad = ReadAs<uint8_t>(S);
    nArrowType = ReadAs<uint8_t>(S);
    ArrMode = ReadAs<uint8_t>(S);
    FdArWidth = ReadAs<double>(S);
    FdArAngle = ReadAs<double>(S);
    FdArInterval = ReadAs<double>(S);
    FdArLeaderLen = ReadAs<double>(S);
    HataTxtMode = ReadAs<uint8_t>(S);
}

void TRouteDim_RailRoadInfo::WriteStm(TStream& S) const {
    WriteValue(S, bRailroad);
    WriteValue(S, nArrowType);
    WriteValue(S, ArrMode);
    WriteValue(S, double(FdArWidth));
    WriteValue(S, double(FdArAngle));
    WriteValue(S, double(FdArInterval));
    WriteValue(S, double(FdArLeaderLen));
    WriteValue(S, HataTxtMode);
}

void TRouteDim::ReadStm(TStream& S) {
    TRouteDim r;
    NeedBytes(S, 4 + 8 + 8 + 48);
    r.nKno = ReadAs<int32_t>(S);
    r.dSta = ReadAs<double>(S);
    r.nAttr2[0] = ReadAs<int32_t>(S);
    r.nAttr2[1] = ReadAs<int32_t>(S);
    r.dX = ReadAs<double>(S);
    r.dY = ReadAs<double>(S);
    r.dLen = ReadAs<double>(S);
    r.dD = ReadAs<double>(S);
    r.dAngle = ReadAs<double>(S);
    r.dSc = ReadAs<double>(S);
    NeedBytes(S, 4);
    ReadBlock(S, [&r](TStream& B) { r.RRInfo.ReadStm(B); });
    NeedBytes(S, 4);
    r.ssFlg = ReadAs<int32_t>(S);
    const AnsiString s1 = ReadAnsiString(S);
    const AnsiString s2 = ReadAnsiString(S);
    r.szStr1 = BrelStrAlloc(s1);
    try {
        r.szStr2 = BrelStrAlloc(s2);
    } catch (...) {
        r.FreeString();
        throw;
    }
    *this = r;
}

void TRouteDim::WriteStm(TStream& S) const {
    WriteValue(S, nKno);
    WriteValue(S, double(dSta));
    WriteValue(S, nAttr2[0]);
    WriteValue(S, nAttr2[1]);
    for (double v : {double(dX), double(dY), double(dLen), double(dD), double(dAngle), double(dSc)})
        WriteValue(S, v);
    const TRouteDim_RailRoadInfo info = RRInfo;
    WriteBlock(S, [&info](TStream& B) { info.WriteStm(B); });
    WriteValue(S, ssFlg);
    WriteString(S, AnsiString(szStr1 ? szStr1 : ""));
    WriteString(S, AnsiString(szStr2 ? szStr2 : ""));
}

void TRouteDim::FreeString() noexcept {
    BrelFreeMem(szStr1);
    szStr1 = nullptr;
    BrelFreeMem(szStr2);
    szStr2 = nullptr;
}

} // namespace kel
