// Coordinate-system descriptions and the EPSG name table.
#include "engine/gis/CSInfo.h"

#include <array>
#include <charconv>
#include <vector>

namespace kel {
namespace {

constexpr std::array<std::int32_t, 7> kZoneOneCode = {0, 30161, 2443, 6669, 3857, 0, 6669};

bool InZone(std::int32_t z) noexcept {
    return z >= 1 && z <= 19;
}

bool ParseInt(std::string_view s, std::int32_t& v) noexcept {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool SameAscii(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lo = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lo(a[i]) != lo(b[i]))
            return false;
    }
    return true;
}

std::string Roman(int n) {
    static const char* const kRoman[] = {"I",  "II",  "III",  "IV",  "V",  "VI",  "VII",  "VIII",  "IX", "X",
                                         "XI", "XII", "XIII", "XIV", "XV", "XVI", "XVII", "XVIII", "XIX"};
    return kRoman[n - 1];
}

struct TEpsgRec {
    std::int32_t EPSG;
    std::string Name;
};

const std::vector<TEpsgRec>& EpsgTable() {
    static const std::vector<TEpsgRec> table = [] {
        std::vector<TEpsgRec> t;
        t.push_back({0, ""});
        t.push_back({4326, "WGS 84 -- WGS84 - World Geodetic System 1984, used in GPS"});
        for (int z = 1; z <= 19; ++z)
            t.push_back({30160 + z, "Tokyo / Japan Plane Rectangular CS " + Roman(z)});
        for (int z = 1; z <= 19; ++z)
            t.push_back({2442 + z, "JGD2000 / Japan Plane Rectangular CS " + Roman(z)});
        for (int z = 51; z <= 55; ++z)
            t.push_back({3092 + z - 51, "Tokyo / UTM zone " + std::to_string(z) + "N"});
        for (int z = 51; z <= 55; ++z)
            t.push_back({3097 + z - 51, "JGD2000 / UTM zone " + std::to_string(z) + "N"});
        t.push_back({4301, "Tokyo"});
        t.push_back({4612, "JGD2000"});
        t.push_back({6668, "JGD2011"});
        for (int z = 1; z <= 19; ++z)
            t.push_back({6668 + z, "JGD2011 / Japan Plane Rectangular CS " + Roman(z)});
        for (int z = 51; z <= 55; ++z)
            t.push_back({6688 + z - 51, "JGD2011 / UTM zone " + std::to_string(z) + "N"});
        return t;
    }();
    return table;
}

} // namespace

std::int32_t ZoneOneEpsg(TLuCSType type) noexcept {
    auto i = static_cast<std::int32_t>(type);
    return (i >= 0 && i < 7) ? kZoneOneCode[static_cast<size_t>(i)] : 0;
}

bool ZoneToEpsg(TLuCSType type, std::int32_t zone, std::int32_t& code) noexcept {
    switch (type) {
    case csJPN:
    case csJGD2000:
    case csJGD2011:
    case csJGD2024: // JGD2024 has no codes of its own: JGD2011's, for real zones only
        if (InZone(zone)) {
            code = ZoneOneEpsg(type) + zone - 1;
            return true;
        }
        break;
    case csWebMercator:
        code = 3857;
        return true;
    default:
        break;
    }
    code = 6677;
    return false;
}

bool EpsgToCSType(std::int32_t code, TLuCSType& type, std::int32_t& zone) noexcept {
    if (code >= 30161 && code <= 30179) {
        type = csJPN;
        zone = code - 30160;
    } else if (code >= 2443 && code <= 2461) {
        type = csJGD2000;
        zone = code - 2442;
    } else if (code >= 6669 && code <= 6687) {
        type = csJGD2011;
        zone = code - 6668;
    } else if (code == 3857) {
        type = csWebMercator;
        zone = 0;
    } else {
        return false;
    }
    return true;
}

bool GetEpsgName(std::int32_t code, std::string& name) {
    for (const auto& r : EpsgTable())
        if (r.EPSG == code) {
            name = r.Name;
            return true;
        }
    name.clear();
    return false;
}

void TLuCSInfo::SaveToStream(TStream& s) const {
    WriteBlock(s, [this](TStream& b) {
        WriteValue(b, static_cast<std::int32_t>(FCsType));
        WriteValue(b, FCsNo);
    });
}

void TLuCSInfo::LoadFromStream(TStream& s) {
    ZeroClear();
    ReadBlock(s, [this](TStream& b) {
        std::int32_t t = 0, no = 0;
        ReadValue(b, t);
        ReadValue(b, no);
        FCsType = (t >= 0 && t <= 6) ? static_cast<TLuCSType>(t) : csNone;
        FCsNo = no;
    });
}

bool TLuCSInfo::IsJGD() const noexcept {
    return FCsType == csJPN || FCsType == csJGD2000 || FCsType == csJGD2011 || FCsType == csJGD2024;
}

std::int32_t TLuCSInfo::GetEpsgCode() const noexcept {
    if (FCsType == csEPSG)
        return FCsNo;
    std::int32_t code = 0;
    ZoneToEpsg(FCsType, FCsNo, code);
    return code;
}

void TLuCSInfo::SetEpsgCode(std::int32_t code) noexcept {
    TLuCSType t;
    std::int32_t z;
    if (EpsgToCSType(code, t, z)) {
        FCsType = t;
        FCsNo = z;
    } else {
        FCsType = csEPSG;
        FCsNo = code;
    }
}

bool TLuCSInfo::SetEPSG_JGD(std::int32_t code) noexcept {
    TLuCSType t;
    std::int32_t z;
    if (EpsgToCSType(code, t, z)) {
        FCsType = t;
        FCsNo = z;
        return true;
    }
    FCsType = csJGD2011;
    FCsNo = 9;
    return false;
}

std::string TLuCSInfo::GetCaption() const {
    const std::string n = std::to_string(FCsNo);
    switch (FCsType) {
    case csJPN:
        return "日本測地系 " + n + "系";
    case csJGD2000:
        return "JGD2000 " + n + "系";
    case csJGD2011:
        return "JGD2011 " + n + "系";
    case csWebMercator:
        return "Webメルカトル";
    case csEPSG:
        return "EPSG: " + n;
    case csJGD2024:
        return "JGD2024 " + n + "系";
    default:
        return "測地系未指定";
    }
}

void TLuCSInfo::GetXMLAxisMode(std::string& horizontalDatum,
                               std::string& horizontalCoordinateSystemName) const {
    horizontalDatum.clear();
    horizontalCoordinateSystemName.clear();
    if (!IsJGD() || !InZone(FCsNo))
        return;
    switch (FCsType) {
    case csJPN:
        horizontalDatum = "TD";
        break;
    case csJGD2000:
        horizontalDatum = "JGD2000";
        break;
    case csJGD2011:
        horizontalDatum = "JGD2011";
        break;
    default:
        horizontalDatum = "JGD2024";
        break;
    }
    horizontalCoordinateSystemName = std::to_string(FCsNo) + "(X,Y)";
}

void TLuCSInfo::SetXMLAxisMode(const std::string& horizontalDatum,
                               const std::string& horizontalCoordinateSystemName) {
    static const std::pair<const char*, TLuCSType> kDatums[] = {
        {"JGD2024", csJGD2024}, {"JGD2011", csJGD2011}, {"JGD2000", csJGD2000}, {"TD", csJPN}};
    for (const auto& [text, type] : kDatums)
        if (SameAscii(horizontalDatum, text)) {
            FCsType = type;
            break;
        }
    if (!IsJGD())
        return;
    const std::string& name = horizontalCoordinateSystemName;
    auto zoneAfterPrefix = [&](const std::string& prefix) {
        std::string rest;
        for (size_t i = 0; i < name.size();) {
            if (name.compare(i, prefix.size(), prefix) == 0) {
                i += prefix.size();
            } else {
                rest += name[i++];
            }
        }
        std::int32_t z = 0;
        return ParseInt(rest, z) ? z : 9;
    };
    if (name.rfind("JGD2011-", 0) == 0) {
        FCsType = csJGD2011;
        FCsNo = zoneAfterPrefix("JGD2011-");
    } else if (name.rfind("JGD2024-", 0) == 0) {
        FCsType = csJGD2024;
        FCsNo = zoneAfterPrefix("JGD2024-");
    } else if (!name.empty()) {
        std::int32_t z = 0;
        FCsNo = ParseInt(std::string_view(name).substr(0, name.find('(')), z) ? z : 9;
    }
    if (!InZone(FCsNo))
        FCsNo = 9;
}

bool TLuCSInfo::GetNubAxisMode(std::uint8_t& axisMode, std::uint8_t& axisNo) const noexcept {
    switch (FCsType) {
    case csJPN:
        axisMode = 0;
        break;
    case csJGD2000:
        axisMode = 1;
        break;
    case csJGD2011:
    case csJGD2024:
        axisMode = 2;
        break;
    default:
        axisMode = 2;
        axisNo = 9;
        return false;
    }
    if (InZone(FCsNo)) {
        axisNo = static_cast<std::uint8_t>(FCsNo);
        return true;
    }
    axisNo = 9;
    return false;
}

void TLuCSInfo::SetNubAxisMode(std::uint8_t axisMode, std::uint8_t axisNo) noexcept {
    FCsType = axisMode == 0 ? csJPN : axisMode == 1 ? csJGD2000 : axisMode == 2 ? csJGD2011 : csJGD2024;
    FCsNo = axisNo;
}

std::int32_t TLuCSInfo::CSTypeToDatumIndex() const noexcept {
    switch (FCsType) {
    case csJGD2000:
        return 1;
    case csJPN:
        return 2;
    case csWebMercator:
        return 3;
    case csJGD2024:
        return 4;
    default:
        return 0;
    }
}

void TLuCSInfo::DatumIndexToCSType(std::int32_t index) noexcept {
    switch (index) {
    case 1:
        FCsType = csJGD2000;
        break;
    case 2:
        FCsType = csJPN;
        break;
    case 3:
        FCsType = csWebMercator;
        break;
    case 4:
        FCsType = csJGD2024;
        break;
    default:
        FCsType = csJGD2011;
        break;
    }
}

} // namespace kel
