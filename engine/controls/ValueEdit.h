#pragma once
// The state of numeric, angle and station edits without the toolkit: the
// edit holds a Double; its text is made from the value for display (in a
// plainer form while the user edits) and read back only when the user has
// edited it. The value therefore never depends on the width of the field:
// a text that does not fit shows as empty, but the value stays.
#include "engine/controls/EditStyle.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// Raised by SetValue with the value last reported.
using TChangedValueEvent = std::function<void(double OldValue)>;

// Field width used when no field limits the text.
inline constexpr int kUnlimitedKeta = 256;

class TValueEditCore {
public:
    virtual ~TValueEditCore() = default;

    // The held value; 0 while blank.
    double Value() const { return FBlank ? 0.0 : FValue; }
    // Limits (unless Max equals Min) and rounds V to what the edit's format
    // can show, then raises OnChanged when the value differs from the last
    // reported one (or either is not a number).
    void SetValue(double V);

    double Max() const { return FMaxValue; }
    double Min() const { return FMinValue; }
    // A new Max lowers Min to it when needed (and the reverse); equal limits
    // switch limiting off. The value is set again through SetValue.
    void SetMax(double A);
    void SetMin(double A);

    bool CanSpaceOnly() const { return FSpcFlg; }
    void SetCanSpaceOnly(bool v);
    bool IsBlank() const { return FBlank; }

    // The Text setter: a blank text blanks a blank-able edit and gives the
    // formatted 0 otherwise; any other text is read and set.
    void SetText(std::string_view S);
    // Reads text the user typed (Enter or leaving the edit): a blank text of
    // a blank-able edit stays blank, anything else goes through SetValue.
    void CommitText(std::string_view Text, bool Editing);
    // What CommitText would make of Text (limited and rounded), not stored.
    double PeekText(std::string_view Text, bool Editing) const;

    // The text shown: Editing while focused and editable; FieldKeta the
    // number of digit widths that fit (empty text when it does not fit).
    std::string DisplayText(bool Editing, int FieldKeta = kUnlimitedKeta) const;
    // Rounds the held value again after a style change (no limits, no event).
    void Reformat();

    TChangedValueEvent OnChanged;

    virtual std::string ValueToText(double V, bool Editing, int Keta) const = 0;
    virtual double TextToValue(std::string_view Text, bool Editing) const = 0;
    virtual const TEditStyle& GetEditStyle() const = 0;

protected:
    double Limit(double V) const;
    double Displayable(double V) const;

private:
    double FValue = 0.0;
    double FOldValue = 0.0;
    double FMaxValue = 0.0;
    double FMinValue = 0.0;
    bool FSpcFlg = false;
    bool FBlank = false;
};

class TDblEditCore : public TValueEditCore {
public:
    TDblEditStyle& EditStyle() { return FEditStyle; }
    const TEditStyle& GetEditStyle() const override { return FEditStyle; }
    // The value limited to the Int32 range and rounded to nearest, ties to even.
    int32_t IntValue() const;
    void SetIntValue(int32_t v) { SetValue(v); }
    std::string ValueToText(double V, bool Editing, int Keta) const override;
    double TextToValue(std::string_view Text, bool Editing) const override;

private:
    TDblEditStyle FEditStyle;
};

class TDegEditCore : public TValueEditCore {
public:
    TDegEditStyle& EditStyle() { return FEditStyle; }
    const TEditStyle& GetEditStyle() const override { return FEditStyle; }
    // While editing, esDpMS and esDpDD stay, every other notation is esDMS.
    static TDegStyle EditingDegStyle(TDegStyle s) { return s == esDpMS || s == esDpDD ? s : esDMS; }
    std::string ValueToText(double V, bool Editing, int Keta) const override;
    double TextToValue(std::string_view Text, bool Editing) const override;

private:
    TDegEditStyle FEditStyle;
};

class TStaEditCore : public TValueEditCore {
public:
    TStaEditStyle& EditStyle() { return FEditStyle; }
    const TEditStyle& GetEditStyle() const override { return FEditStyle; }
    TBreakSta& BreakSta() { return FBreakSta; }
    std::string ValueToText(double V, bool Editing, int Keta) const override;
    double TextToValue(std::string_view Text, bool Editing) const override;

private:
    TStaEditStyle FEditStyle;
    TBreakSta FBreakSta;
};

// The stored break table of a station edit ("BreakData"): Count pairs of
// two little-endian Doubles. Reading raises EReadError and leaves Breaks
// unchanged when the data is shorter than Count needs or Count is negative.
void ReadBreakData(TBreakSta& Breaks, const std::vector<uint8_t>& Data, int32_t Count);
std::vector<uint8_t> WriteBreakData(const TBreakSta& Breaks);

// V limited to the Int32 range and rounded to nearest, ties to even (0 for NaN).
int32_t IntOf(double V);

// The first cell of pasted text: tabs count as line breaks and the text is
// cut at its first line break.
std::string FirstPasteCell(std::string_view Text);

// The spin step: at least one unit of the last shown decimal (10^-SKeta).
double SpinIncrement(double A, int SKeta);

} // namespace kel
