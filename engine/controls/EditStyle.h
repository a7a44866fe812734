#pragma once
// Edit styles: the options through which numeric, angle and station edits
// and grid columns show Double values as text and read typed text back;
// the station-break table of station edits; the enumerations the control
// kit shares; the locale's default font; the spreadsheet-send switch.
// The value/text functions themselves are in core/values/ValueFormat.h.
#include "core/values/StaText.h"
#include "core/values/ValueFormat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

enum TStrStyle : uint8_t { esLeft, esCenter, esRight, esNone };
enum TStrVStyle : uint8_t { esTop, esVCenter, esBottom };
enum TRetKeyAli : uint8_t { raNormal, raTab };
enum TExcelOption : uint8_t { eoSendFontColor };
using TExcelOptions = uint32_t; // bit set of TExcelOption
enum TIBDrawMode : uint8_t { dmCommboBox, dmRefButton };
using TAdrProc = std::function<void()>;
using TCloseUpEvent = std::function<void(bool Accept)>;

using TAryBrk = std::vector<TdatBrk>;

class TEditStyle {
public:
    TEditStyle();
    virtual ~TEditStyle() = default;
    TEditStyle(const TEditStyle&) = delete;
    TEditStyle& operator=(const TEditStyle&) = delete;

    int32_t Keta() const { return FKeta; }
    int32_t SKeta() const { return FSKeta; }
    TPlotSigned Sign() const { return FSigned; }
    int32_t Pitch() const { return FPitch; }
    TPlotKamma Kamma() const { return FKamma; }
    TStaMinus LessSta() const { return FLessSta; }
    TStaStyle StaStyle() const { return FStaStyle; }
    TDegStyle DegStyle() const { return FDegStyle; }
    TNormDeg NormDeg() const { return FNormDeg; }

    // Each setter stores the value and refreshes the owner; a Keta of 0 or
    // less and a pitch of 0 or less (or unchanged) are ignored.
    void SetKeta(int32_t v);
    void SetSKeta(int32_t v);
    void SetSign(TPlotSigned v);
    void SetPitch(int32_t v);
    void SetKamma(TPlotKamma v);
    void SetLessSta(TStaMinus v);
    void SetStaStyle(TStaStyle v);
    void SetDegStyle(TDegStyle v);
    void SetNormDeg(TNormDeg v);

    const TAdrProc& OnParRefresh() const { return FOnParRefresh; }
    void SetOnParRefresh(TAdrProc p) { FOnParRefresh = std::move(p); }
    virtual void ParRefresh();

    // Copies the nine settings through the setters, then refreshes once more;
    // the destination keeps its own OnParRefresh.
    void Assign(const TEditStyle& Source);
    bool Equal(const TEditStyle& Sty) const;

    // The pitch in force before the change being refreshed; equals Pitch otherwise.
    int32_t bkPitch = 100;

private:
    int32_t FKeta = 18;
    int32_t FSKeta = 0;
    TPlotSigned FSigned = esUnSigned;
    int32_t FPitch = 100;
    TPlotKamma FKamma = esUnKamma;
    TStaMinus FLessSta = esStaBack;
    TStaStyle FStaStyle = esDouro;
    TDegStyle FDegStyle = esDMS;
    TNormDeg FNormDeg = ndZeroToFull;
    TAdrProc FOnParRefresh;
};

// The subclasses differ only in the settings they publish to forms.
class TIntEditStyle : public TEditStyle {};
class TDblEditStyle : public TEditStyle {};
class TStaEditStyle : public TEditStyle {};
class TDegEditStyle : public TEditStyle {};

class TBreakSta {
public:
    int32_t Count() const { return static_cast<int32_t>(FBrkDat.size()); }
    // A negative count gives 0; new pairs are zero.
    void SetCount(int32_t n);
    // Leaves dat unchanged for n outside 0..Count-1.
    void GetBrkDat(int32_t n, TdatBrk& dat) const;
    // Ignored for n outside 0..Count-1.
    void SetBrkDat(int32_t n, const TdatBrk& dat);
    const TdatBrk* DataAdr() const { return FBrkDat.empty() ? nullptr : FBrkDat.data(); }
    TStaBreaks Breaks() const { return FBrkDat; }
    void Assign(const TBreakSta& Source) { FBrkDat = Source.FBrkDat; }

private:
    TAryBrk FBrkDat;
};

// Language of the system locale, from LC_ALL, LC_MESSAGES or LANG (an unset
// or "C" locale counts as Japanese, the product's own language).
bool IsSimplifiedChineseLocale();
bool IsEnglishLocale();
bool IsNonJapaneseLocale();
std::string DefaultFontName();
int DefaultFontCharset();

// The switch that enables the grid's send-to-spreadsheet command: a named
// flag shared by every module of the process.
inline constexpr const char* kExcelSendAtomName = "{E827C353-7683-11D5-B4C1-00104B35A6BF}";
void SetExcelSendEnabled(bool Enabled);
bool IsExcelSendEnabled();

} // namespace kel
