#include "engine/editwin/EditSettings.h"

#include "core/base/AppPaths.h"
#include "engine/controls/MessageDlg.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/editwin/DwaTool.h"
#include "engine/render/PlotSwitches.h"
#include "engine/roaddata/DovSyuLine.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/win/SettingsStore.h"

#include <charconv>
#include <cstring>
#include <mutex>

namespace kel {

namespace {

using win::RegValue;
using win::RegValueType;
using win::SettingsStore;

std::string SectionKey(const std::string& section) {
    return "HKEY_CURRENT_USER\\" + GetAppRegKeyPath() + (section.empty() ? "" : "\\" + section);
}

void LogFailure(const char* what, const std::string& name) {
    DbgAddStringP("Drafton", std::string("settings: ") + what + " " + name + ": " + LastErrorMessage());
}

std::optional<RegValue> Get(const std::string& section, const std::string& name) {
    std::optional<RegValue> v;
    if (!CBoundary(false, [&] {
            v = SettingsStore::Default().GetValue(SectionKey(section), name);
            return true;
        }))
        LogFailure("read", name);
    return v;
}

void Set(const std::string& section, const std::string& name, RegValue value) {
    if (!CBoundary(false, [&] {
            SettingsStore& s = SettingsStore::Default();
            s.SetValue(SectionKey(section), name, std::move(value));
            return s.FlushSoon();
        }))
        LogFailure("write", name);
}

} // namespace

TRegWriteBatch::TRegWriteBatch() : FBatch(SettingsStore::Default()) {}

TRegWriteBatch::~TRegWriteBatch() {
    if (!FBatch.End())
        LogFailure("write", "(batch)");
}

namespace {

// Integer text as the settings hold it; nullopt when it does not parse.
std::optional<int32_t> ParseInt(const std::string& t) {
    int32_t v = 0;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    while (b < e && *b == ' ')
        ++b;
    if (b < e && *b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p == b || p != e)
        return std::nullopt;
    return v;
}

bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace

bool ReadRegBool(const std::string& section, const std::string& name, bool def) {
    return ReadRegInteger(section, name, def ? 1 : 0) != 0;
}

void WriteRegBool(const std::string& section, const std::string& name, bool value) {
    Set(section, name, RegValue::String(value ? "1" : "0"));
}

bool ReadRegEqualFolder() {
    return ReadRegBool("DXFIN", "EqualFolder", true);
}

void WriteRegEqualFolder(bool value) {
    WriteRegBool("DXFIN", "EqualFolder", value);
}

int32_t ReadRegInteger(const std::string& section, const std::string& name, int32_t def) {
    const std::optional<RegValue> v = Get(section, name);
    if (!v)
        return def;
    if (v->type == RegValueType::Integer || v->type == RegValueType::Boolean)
        return v->integer;
    if (v->type == RegValueType::String || v->type == RegValueType::ExpandString)
        return ParseInt(v->text).value_or(def);
    return def;
}

void WriteRegInteger(const std::string& section, const std::string& name, int32_t value) {
    Set(section, name, RegValue::String(std::to_string(value)));
}

double ReadRegDouble(const std::string& section, const std::string& name, double def) {
    const std::optional<RegValue> v = Get(section, name);
    if (v && v->type == RegValueType::Double)
        return v->number;
    if (v && v->type == RegValueType::Binary && v->binary.size() == 8) {
        double d;
        std::memcpy(&d, v->binary.data(), 8);
        return d;
    }
    return def;
}

void WriteRegDouble(const std::string& section, const std::string& name, double value) {
    WriteRegBinary(section, name, &value, sizeof value);
}

std::string ReadRegString(const std::string& section, const std::string& name, const std::string& def) {
    const std::optional<RegValue> v = Get(section, name);
    if (v && (v->type == RegValueType::String || v->type == RegValueType::ExpandString))
        return v->text;
    return def;
}

void WriteRegString(const std::string& section, const std::string& name, const std::string& value) {
    Set(section, name, RegValue::String(value));
}

std::vector<uint8_t> ReadRegBinary(const std::string& section, const std::string& name) {
    const std::optional<RegValue> v = Get(section, name);
    if (v && v->type == RegValueType::Binary)
        return v->binary;
    return {};
}

void WriteRegBinary(const std::string& section, const std::string& name, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    Set(section, name, RegValue::Binary(std::vector<uint8_t>(p, p + size)));
}

TSnapRec ReadRegSnapInfo() {
    TSnapRec r;
    std::memset(&r, 0, sizeof r);
    const std::vector<uint8_t> b = ReadRegBinary("ZUROZADUZ", "SnapInfo");
    if (b.size() == sizeof r) {
        std::memcpy(&r, b.data(), sizeof r);
    } else {
        r.bTanten = true;
        r.bKouten = true;
    }
    return r;
}

void WriteRegSnapInfo(const TSnapRec& snap) {
    WriteRegBinary("ZUROZADUZ", "SnapInfo", &snap, sizeof snap);
}

std::string CutSxfText(const std::string& ansi) {
    constexpr size_t kMax = 257;
    if (ansi.size() <= kMax)
        return ansi;
    // Walk the characters so that a trail byte is never taken for a lead.
    size_t i = 0;
    while (i < kMax) {
        const size_t len = IsLeadByte(static_cast<unsigned char>(ansi[i])) ? 2 : 1;
        if (i + len > kMax)
            break;
        i += len;
    }
    return ansi.substr(0, i);
}

bool EnsureLibraryStarted() {
    static std::once_flag once;
    bool ran = false;
    std::call_once(once, [&] {
        ran = true;
        brelSetBmpIn(true);
        brelSetZoomLimit(false);
        // SXF use: its library is bound and drawings are written in file
        // version 3.01, the version the SXF import writes and the windows
        // must then read.
        brelUseSXF();
        brelSetSxfFlg(true);
        brelSetMFontMode(true);
        brelSetPdfIn(false);
        brelSetPieIAFlg(true);
        // The export library's switches 2 and 3 follow the user's settings.
        SetOutputSwitch(2, ReadRegBool("DXF", "ExtFont2", true) ? 1 : 0);
        SetAdjustFontSize(ReadRegBool("DXFIN", "AdjustFontSize", false));
        RegisterEditWindowTools();
    });
    return ran;
}

} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT void WriteRegAdjustFont(bool value) {
    CBoundaryVoid([&] {
        kel::WriteRegBool("DXFIN", "AdjustFontSize", value);
        SetAdjustFontSize(value);
    });
}

KEL_EXPORT bool ReadRegAdjustFont() {
    return CBoundary(false, [&] {
        const bool v = kel::ReadRegBool("DXFIN", "AdjustFontSize", false);
        SetAdjustFontSize(v);
        return v;
    });
}

KEL_EXPORT void WriteRegExtFont2(bool value) {
    CBoundaryVoid([&] {
        kel::WriteRegBool("DXF", "ExtFont2", value);
        SetOutputSwitch(2, value ? 1 : 0);
    });
}

KEL_EXPORT bool ReadRegExtFont2() {
    return CBoundary(true, [&] {
        const bool v = kel::ReadRegBool("DXF", "ExtFont2", true);
        SetOutputSwitch(2, v ? 1 : 0);
        return v;
    });
}

KEL_EXPORT void WriteRegDisconnectARA(bool value) {
    CBoundaryVoid([&] { kel::WriteRegBool("DXF", "DisconnectARA", value); });
}

KEL_EXPORT bool ReadRegDisconnectARA() {
    return CBoundary(true, [&] { return kel::ReadRegBool("DXF", "DisconnectARA", true); });
}

KEL_EXPORT void WriteRegHatchSolid(bool value) {
    CBoundaryVoid([&] { kel::WriteRegBool("TeskLu", "HATCHSOLIDMODE", value); });
}

KEL_EXPORT bool ReadRegHatchSolid() {
    return CBoundary(true, [&] { return kel::ReadRegBool("TeskLu", "HATCHSOLIDMODE", true); });
}

KEL_EXPORT void WriteRegSpLineDivCount(std::int32_t value) {
    CBoundaryVoid([&] { kel::WriteRegInteger("TeskLu", "SpLineDivCount", value); });
}

KEL_EXPORT std::int32_t ReadRegSpLineDivCount() {
    return CBoundary(20, [&] { return kel::ReadRegInteger("TeskLu", "SpLineDivCount", 20); });
}

KEL_EXPORT void WriteRegWheelInfo(const TStoredWheelInfo* info) {
    CBoundaryVoid([&] {
        if (info)
            kel::WriteRegBinary("ZUROZADUZ", "WHEELINFO", info, sizeof *info);
    });
}

KEL_EXPORT void ReadRegWheelInfo(TStoredWheelInfo* info, const TStoredWheelInfo* def) {
    CBoundaryVoid([&] {
        if (!info)
            return;
        const std::vector<uint8_t> b = kel::ReadRegBinary("ZUROZADUZ", "WHEELINFO");
        if (b.size() == sizeof *info)
            std::memcpy(info, b.data(), sizeof *info);
        else
            *info = def ? *def : kDefaultWheelInfo;
    });
}

KEL_EXPORT void brelWriteRegSxfUserInfo(const char* userName, const char* company) {
    CBoundaryVoid([&] {
        const std::string u = CutSxfText(userName ? userName : ""), c = CutSxfText(company ? company : "");
        TRegWriteBatch batch;
        kel::WriteRegString("SXFIO", "SXF_USERNAME", FromAnsi(std::string_view(u)));
        kel::WriteRegString("SXFIO", "SXF_COMPANY", FromAnsi(std::string_view(c)));
    });
}

KEL_EXPORT void brelReadRegSxfUserInfo(char* userName, char* company) {
    CBoundaryVoid([&] {
        // The installation's defaults from the machine-wide registration key.
        std::string defUser, defCompany;
        {
            std::string lib = dwaGetModuleName();
            lib = lib.substr(lib.find_last_of("/\\") == std::string::npos ? 0 : lib.find_last_of("/\\") + 1);
            const std::string key = "HKEY_LOCAL_MACHINE\\SoftWare\\Kel\\" + lib;
            win::SettingsStore& s = win::SettingsStore::Default();
            if (auto v = s.GetValue(key, "UserName"); v && v->type == RegValueType::String)
                defUser = v->text;
            if (auto v = s.GetValue(key, "CompanyName"); v && v->type == RegValueType::String)
                defCompany = v->text;
        }
        auto put = [](char* out, const std::string& utf8) {
            if (!out)
                return;
            const std::string a = CutSxfText(ToAnsi(utf8).bytes());
            std::memcpy(out, a.data(), a.size());
            out[a.size()] = 0;
        };
        put(userName, kel::ReadRegString("SXFIO", "SXF_USERNAME",
                                         FromAnsi(std::string_view(CutSxfText(ToAnsi(defUser).bytes())))));
        put(company, kel::ReadRegString("SXFIO", "SXF_COMPANY",
                                        FromAnsi(std::string_view(CutSxfText(ToAnsi(defCompany).bytes())))));
    });
}

} // extern "C"
