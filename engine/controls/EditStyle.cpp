#include "engine/controls/EditStyle.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace kel {

TEditStyle::TEditStyle() {
    SetKamma(esUnKamma);
    SetPitch(100);
    SetLessSta(esStaBack);
    SetDegStyle(esDMS);
    SetStaStyle(esDouro);
    SetNormDeg(ndZeroToFull);
    SetSKeta(0);
    SetKeta(18);
    SetSign(esUnSigned);
    bkPitch = FPitch;
}

void TEditStyle::ParRefresh() {
    if (FOnParRefresh)
        FOnParRefresh();
}

void TEditStyle::SetKeta(int32_t v) {
    if (v <= 0)
        return;
    FKeta = v;
    ParRefresh();
}
void TEditStyle::SetSKeta(int32_t v) {
    FSKeta = v;
    ParRefresh();
}
void TEditStyle::SetSign(TPlotSigned v) {
    FSigned = v;
    ParRefresh();
}
void TEditStyle::SetPitch(int32_t v) {
    if (v <= 0 || v == FPitch)
        return;
    bkPitch = FPitch;
    FPitch = v;
    ParRefresh();
    bkPitch = FPitch;
}
void TEditStyle::SetKamma(TPlotKamma v) {
    FKamma = v;
    ParRefresh();
}
void TEditStyle::SetLessSta(TStaMinus v) {
    FLessSta = v;
    ParRefresh();
}
void TEditStyle::SetStaStyle(TStaStyle v) {
    FStaStyle = v;
    ParRefresh();
}
void TEditStyle::SetDegStyle(TDegStyle v) {
    FDegStyle = v;
    ParRefresh();
}
void TEditStyle::SetNormDeg(TNormDeg v) {
    FNormDeg = v;
    ParRefresh();
}

void TEditStyle::Assign(const TEditStyle& Source) {
    if (&Source == this)
        return;
    SetKeta(Source.FKeta);
    SetSKeta(Source.FSKeta);
    SetSign(Source.FSigned);
    SetKamma(Source.FKamma);
    SetPitch(Source.FPitch);
    SetLessSta(Source.FLessSta);
    SetDegStyle(Source.FDegStyle);
    SetStaStyle(Source.FStaStyle);
    SetNormDeg(Source.FNormDeg);
    ParRefresh();
}

bool TEditStyle::Equal(const TEditStyle& s) const {
    return FKeta == s.FKeta && FSKeta == s.FSKeta && FSigned == s.FSigned && FPitch == s.FPitch &&
           FKamma == s.FKamma && FLessSta == s.FLessSta && FStaStyle == s.FStaStyle &&
           FDegStyle == s.FDegStyle && FNormDeg == s.FNormDeg;
}

void TBreakSta::SetCount(int32_t n) {
    FBrkDat.resize(static_cast<size_t>(n < 0 ? 0 : n), TdatBrk{0.0, 0.0});
}

void TBreakSta::GetBrkDat(int32_t n, TdatBrk& dat) const {
    if (n >= 0 && n < Count())
        dat = FBrkDat[static_cast<size_t>(n)];
}

void TBreakSta::SetBrkDat(int32_t n, const TdatBrk& dat) {
    if (n >= 0 && n < Count())
        FBrkDat[static_cast<size_t>(n)] = dat;
}

namespace {
std::string LocaleName() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v)
            return v;
    }
    return std::string();
}
bool StartsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}
bool IsDefaultLocale(const std::string& n) {
    return n.empty() || n == "C" || StartsWith(n, "C.") || n == "POSIX";
}

// On from the module's start, as every module holding the control kit switches it on.
std::atomic<bool> gExcelSendEnabled{true};
} // namespace

bool IsSimplifiedChineseLocale() {
    const std::string n = LocaleName();
    return StartsWith(n, "zh_CN") || StartsWith(n, "zh_SG") || StartsWith(n, "zh_Hans");
}
bool IsEnglishLocale() {
    return StartsWith(LocaleName(), "en");
}
bool IsNonJapaneseLocale() {
    const std::string n = LocaleName();
    return !IsDefaultLocale(n) && !StartsWith(n, "ja");
}

std::string DefaultFontName() {
    if (IsEnglishLocale())
        return "Tahoma";
    if (IsSimplifiedChineseLocale())
        return "黑体";
    return "ＭＳ ゴシック";
}

int DefaultFontCharset() {
    if (IsEnglishLocale())
        return 1;
    if (IsSimplifiedChineseLocale())
        return 134;
    return 128;
}

void SetExcelSendEnabled(bool Enabled) {
    gExcelSendEnabled.store(Enabled);
}
bool IsExcelSendEnabled() {
    return gExcelSendEnabled.load();
}

} // namespace kel
