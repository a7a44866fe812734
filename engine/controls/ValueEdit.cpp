#include "engine/controls/ValueEdit.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kel {

namespace {
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}
std::string Trimmed(const std::string& s) {
    return std::string(TrimView(s));
}
} // namespace

double TValueEditCore::Limit(double V) const {
    if (FMaxValue == FMinValue)
        return V;
    if (V > FMaxValue)
        V = FMaxValue;
    if (V < FMinValue)
        V = FMinValue;
    return V;
}

double TValueEditCore::Displayable(double V) const {
    // The value the edit's own format shows, read back: rounded to the
    // style's decimals. A value whose text cannot be made keeps its value.
    std::string t = ValueToText(V, true, kUnlimitedKeta);
    if (TrimView(t).empty())
        return V;
    return TextToValue(t, true);
}

void TValueEditCore::SetValue(double V) {
    FValue = Displayable(Limit(V));
    FBlank = false;
    bool changed = FValue != FOldValue || std::isnan(FValue) || std::isnan(FOldValue);
    double old = FOldValue;
    FOldValue = FValue;
    if (changed && OnChanged)
        OnChanged(old);
}

void TValueEditCore::SetMax(double A) {
    if (A == FMaxValue)
        return;
    FMaxValue = A;
    FMinValue = std::min(FMinValue, A);
    if (!FBlank)
        SetValue(FValue);
}

void TValueEditCore::SetMin(double A) {
    if (A == FMinValue)
        return;
    FMinValue = A;
    FMaxValue = std::max(FMaxValue, A);
    if (!FBlank)
        SetValue(FValue);
}

void TValueEditCore::SetCanSpaceOnly(bool v) {
    FSpcFlg = v;
    if (!v)
        FBlank = false;
}

void TValueEditCore::SetText(std::string_view S) {
    if (TrimView(S).empty()) {
        FBlank = FSpcFlg;
        if (!FBlank)
            FValue = 0.0;
        return;
    }
    SetValue(TextToValue(TrimView(S), false));
}

void TValueEditCore::CommitText(std::string_view Text, bool Editing) {
    if (TrimView(Text).empty() && FSpcFlg) {
        FBlank = true;
        return;
    }
    SetValue(TextToValue(TrimView(Text), Editing));
}

double TValueEditCore::PeekText(std::string_view Text, bool Editing) const {
    if (TrimView(Text).empty() && FSpcFlg)
        return 0.0;
    return Displayable(Limit(TextToValue(TrimView(Text), Editing)));
}

std::string TValueEditCore::DisplayText(bool Editing, int FieldKeta) const {
    if (FBlank)
        return {};
    return ValueToText(FValue, Editing, FieldKeta);
}

void TValueEditCore::Reformat() {
    if (!FBlank)
        FValue = Displayable(FValue);
}

int32_t IntOf(double V) {
    if (std::isnan(V))
        return 0;
    V = std::clamp(V, -2147483648.0, 2147483647.0);
    return static_cast<int32_t>(std::nearbyint(V));
}

int32_t TDblEditCore::IntValue() const {
    return IntOf(Value());
}

std::string TDblEditCore::ValueToText(double V, bool Editing, int Keta) const {
    const TEditStyle& s = FEditStyle;
    return Trimmed(
        NumberToText(Editing ? esUnKamma : s.Kamma(), Editing ? esUnSigned : s.Sign(), Keta, s.SKeta(), V));
}

double TDblEditCore::TextToValue(std::string_view Text, bool) const {
    return TextToNumber(TrimView(Text));
}

std::string TDegEditCore::ValueToText(double V, bool Editing, int Keta) const {
    const TEditStyle& s = FEditStyle;
    return Trimmed(AngleToText(Editing ? EditingDegStyle(s.DegStyle()) : s.DegStyle(),
                               Editing ? esUnSigned : s.Sign(), Keta, s.SKeta(), s.NormDeg(), V));
}

double TDegEditCore::TextToValue(std::string_view Text, bool Editing) const {
    TDegStyle style = FEditStyle.DegStyle();
    return TextToAngle(TrimView(Text), Editing ? EditingDegStyle(style) : style);
}

std::string TStaEditCore::ValueToText(double V, bool Editing, int Keta) const {
    const TEditStyle& s = FEditStyle;
    return Trimmed(StationToText(s.StaStyle(), s.LessSta(), Editing ? esUnSigned : s.Sign(), Keta, s.SKeta(),
                                 s.Pitch(), FBreakSta.Breaks(), V));
}

double TStaEditCore::TextToValue(std::string_view Text, bool) const {
    return TextToStation(TrimView(Text), FEditStyle.LessSta(), FEditStyle.bkPitch, FBreakSta.Breaks());
}

void ReadBreakData(TBreakSta& Breaks, const std::vector<uint8_t>& Data, int32_t Count) {
    if (Count < 0 || static_cast<uint64_t>(Count) * 16u > Data.size())
        throw EReadError("BreakData: stream read error");
    TBreakSta fresh;
    fresh.SetCount(Count);
    for (int32_t i = 0; i < Count; ++i) {
        TdatBrk d;
        std::memcpy(&d[0], Data.data() + i * 16, 8);
        std::memcpy(&d[1], Data.data() + i * 16 + 8, 8);
        fresh.SetBrkDat(i, d);
    }
    Breaks.Assign(fresh);
}

std::vector<uint8_t> WriteBreakData(const TBreakSta& Breaks) {
    std::vector<uint8_t> out(static_cast<std::size_t>(Breaks.Count()) * 16u);
    for (int32_t i = 0; i < Breaks.Count(); ++i) {
        TdatBrk d{};
        Breaks.GetBrkDat(i, d);
        std::memcpy(out.data() + i * 16, &d[0], 8);
        std::memcpy(out.data() + i * 16 + 8, &d[1], 8);
    }
    return out;
}

std::string FirstPasteCell(std::string_view Text) {
    std::size_t cut = Text.find_first_of("\t\r\n");
    return std::string(Text.substr(0, cut));
}

double SpinIncrement(double A, int SKeta) {
    double unit = std::pow(10.0, -std::max(SKeta, 0));
    return A < unit ? unit : A;
}

} // namespace kel
