/*
 * Ties one route stretch's stations to the running length of a slope line and formats numbers and
 * comma text for output. SetLenInfo or SetLenInfoRvin fills the stretch first; StaAraToRefLine and
 * LenToAraSta then convert in opposite directions, both taking the walking direction from
 * IsDownward. The stream form also serves for copying.
 */
#include "viewer/slopegen/RoadPartLength.h"

#include "core/base/Stream.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace kel {

std::string SlopeCommaText(const std::initializer_list<std::string>& AItems) {
    std::string out;
    bool first = true;
    for (const std::string& s : AItems) {
        if (!first)
            out += ',';
        first = false;
        if (s.find_first_of(",\" ") == std::string::npos && !s.empty()) {
            out += s;
            continue;
        }
        // An empty item is written as a pair of quotes, so it still shows as a field.
        if (s.empty()) {
            out += "\"\"";
            continue;
        }
        out += '"';
        for (char c : s) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

std::string SlopeFixedText(double AValue, int ADecimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::fixed, ADecimals);
    if (r.ec != std::errc())
        return std::isnan(AValue) ? "NAN" : (AValue < 0 ? "-INF" : "INF");
    return std::string(buf, r.ptr);
}

std::string SlopeFloatText(double AValue) {
    if (!std::isfinite(AValue))
        return std::isnan(AValue) ? "NAN" : (AValue < 0 ? "-INF" : "INF");
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e')
            c = 'E';
    return s;
}

// The absolute difference keeps Len2 at or above Len1 even if the loaded stations are not sorted.
double TOrv3DLenInfo::Len2() const noexcept {
    return FStLen + std::fabs(FSta1 - FSta2);
}

void TOrv3DLenInfo::Clear() noexcept {
    FInit = false;
    FRev = false;
    FTpRev = false;
    FSta1 = FSta2 = FStLen = 0;
}

void TOrv3DLenInfo::AssignTo(TOrv3DLenInfo& Dest) const {
    TMemoryStream m;
    SaveToStream(m);
    // Writing leaves the position at the end, so it must go back to the start before the load.
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

void TOrv3DLenInfo::SaveToStream(TStream& AStream) const {
    WriteBoolean(AStream, FInit);
    WriteValue(AStream, FSta1);
    WriteValue(AStream, FSta2);
    WriteValue(AStream, FStLen);
    WriteBoolean(AStream, FRev);
    WriteBoolean(AStream, FTpRev);
}

void TOrv3DLenInfo::LoadFromStream(TStream& AStream) {
    Clear();
    // Read into a local first: a read that throws leaves this object cleared, not half filled.
    TOrv3DLenInfo r;
    r.FInit = ReadBoolean(AStream);
    ReadValue(AStream, r.FSta1);
    ReadValue(AStream, r.FSta2);
    ReadValue(AStream, r.FStLen);
    r.FRev = ReadBoolean(AStream);
    if (!IsStreamEnd(AStream))
        r.FTpRev = ReadBoolean(AStream);
    *this = r;
}

double TOrv3DLenInfo::SetLenInfo(double ALen, double ASta1, double ASta2, bool ARev) {
    FInit = true;
    FStLen = ALen;
    // For example, ALen 100 with stations 50 and 20 stores 20 and 50 and returns 130.
    if (ASta1 > ASta2)
        std::swap(ASta1, ASta2);
    FSta1 = ASta1;
    FSta2 = ASta2;
    FRev = ARev;
    return ALen + (ASta2 - ASta1);
}

double TOrv3DLenInfo::SetLenInfoRvin(double ALen, double ASta1, double ASta2, bool ARev, int ASe) {
    // Must be decided before SetLenInfo sorts the stations and their order is lost. An inflow from
    // 80 to 50 sets it, as does an outflow from 50 to 80.
    FTpRev = ASe != 0 ? ASta1 < ASta2 : ASta1 > ASta2;
    return SetLenInfo(ALen, ASta1, ASta2, ARev);
}

double TOrv3DLenInfo::StaAraToRefLine(double ASta) const noexcept {
    return IsDownward() ? FStLen + (FSta2 - ASta) : FStLen + (ASta - FSta1);
}

bool TOrv3DLenInfo::LenToAraSta(double ALen1, double ALen2, double& ASta1, double& ASta2) const noexcept {
    double l1 = 0, l2 = 0;
    return LenToAraSta(ALen1, ALen2, ASta1, ASta2, l1, l2);
}

bool TOrv3DLenInfo::LenToAraSta(double ALen1, double ALen2, double& ASta1, double& ASta2, double& ALen1Out,
                                double& ALen2Out) const noexcept {
    if (!FInit)
        return false;
    // Expects ALen1 <= ALen2. A range that only touches an end of the stretch still counts; on
    // false the outputs stay unwritten.
    if (Len2() < ALen1 || Len1() > ALen2)
        return false;
    const double l1 = ALen1 > Len1() ? ALen1 : Len1();
    const double l2 = ALen2 < Len2() ? ALen2 : Len2();
    ALen1Out = l1;
    ALen2Out = l2;
    // With FStLen 100 and stations 20 to 50, lengths 110 to 200 are clipped to 110 to 130: upward
    // this gives 30 and 50, downward 40 and 20, so ASta1 may exceed ASta2.
    if (IsDownward()) {
        ASta1 = FSta2 - (l1 - FStLen);
        ASta2 = FSta2 - (l2 - FStLen);
    } else {
        ASta1 = FSta1 + (l1 - FStLen);
        ASta2 = FSta1 + (l2 - FStLen);
    }
    return true;
}

std::string TOrv3DLenInfo::DebugText() const {
    return "," +
           SlopeCommaText({SlopeFixedText(FSta1, 8), SlopeFixedText(FSta2, 8), FRev ? "True" : "False",
                           SlopeFixedText(FStLen, 8), SlopeFixedText(Len1(), 8), SlopeFixedText(Len2(), 8)}) +
           ",";
}

// The column names for DebugText; both must keep the same order.
std::string TOrv3DLenInfo::DebugTextStr() {
    return "," + SlopeCommaText({"FSta1", "FSta2", "FRev", "FStLen", "Len1", "Len2"}) + ",";
}

} // namespace kel
