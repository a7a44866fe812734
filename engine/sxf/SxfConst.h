#pragma once
// The SXF layer settings table: for every kind of drawn item an SXF layer
// name, a colour, a line layer with line type and width and a text layer
// with font and size, together with the table's own 32 line styles and 16
// line widths. Road data files, masters, settings dialogs, the drawing
// canvas and the drawing export keep, compare and store these tables.
//
// Names are code-page bytes (kel::AnsiString). Invalid indices read as the
// documented neutral value and writes to them are ignored.
#include "core/base/Stream.h"
#include "platform/gdi/GdiDevice.h"
#include "platform/sys/AnsiString.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// The columns an entry uses, one bit each of TCOlFLGS.
enum TCOlFLG : int {
    COL_CHECKBOX = 0,
    COL_Color = 1,
    COL_LineName = 2,
    COL_LineType = 3,
    COL_LineWidth = 4,
    COL_MojiName = 5,
    COL_MojiFont = 6,
    COL_MojiSize = 7,
    COL_GrayBox = 8,
    COL_GrayBox2 = 9,
};
using TCOlFLGS = uint16_t;
constexpr TCOlFLGS ColBit(TCOlFLG c) {
    return static_cast<TCOlFLGS>(1u << c);
}

// The default font of an entry ("ＭＳ ゴシック" in the system code page).
const AnsiString& SxfDefaultFont();

// One entry. The first ten fields are stored; the rest are working values
// of the canvas and the viewers. A default-constructed entry has the
// defaults of a new table entry; TBLClear zeroes it.
struct TSxfSetLAYER {
    AnsiString name{std::string("???")};
    TCOlFLGS mode = 254; // columns 1 to 7
    bool Checked = true;
    int32_t Color = 0;
    AnsiString LineName{std::string("LAYER_LINE")};
    int32_t LineType = 0;
    int32_t LineWidth = 0;
    AnsiString MojiName{std::string("LAYER_MOJI")};
    AnsiString MojiFont = SxfDefaultFont();
    int32_t MojiSize = 0; // hundredths of the text unit
    // working values
    int32_t LayerNo = 0;
    int32_t MojiLayerNo = 0;
    int32_t LineNo = 0;
    bool LineLayerVisible = true;
    bool MojiLayerVisible = true;
    int32_t MojiNo = 0;
    bool RegHMoji = true;
    int32_t HMojiNo = 0;
    double HRatio = 0.5;

    // All fields zero, texts empty.
    void TBLClear();
    // The ten stored fields equal; with CheckWork also the working fields.
    bool Same(const TSxfSetLAYER& other, bool CheckWork) const;
};

// One line style: up to 5 dash-gap pairs in millimetres; Seg pairs are used.
struct TSXFLineStyle {
    AnsiString Name;
    int32_t Seg = 0;
    std::array<double, 10> Style{};

    void TBLClear();
    // Equal names, Seg and the Seg used pairs within 1e-8.
    bool Same(const TSXFLineStyle& other) const;
};
inline bool SAME_Line(const TSXFLineStyle& a, const TSXFLineStyle& b) {
    return a.Same(b);
}
inline bool DIFF_Line(const TSXFLineStyle& a, const TSXFLineStyle& b) {
    return !a.Same(b);
}

inline constexpr int kSxfLineStyleCount = 32;
inline constexpr int kSxfLineWidthCount = 16;
inline constexpr int kSxfStandardStyleCount = 16;
inline constexpr int kSxfStandardWidthCount = 10;
using TSXFLineStyles = std::array<TSXFLineStyle, kSxfLineStyleCount>;
using TSXFLineWidths = std::array<int32_t, kSxfLineWidthCount>; // hundredths of a millimetre

// The standard SXF line type n (0..15) and width n (0..9).
const TSXFLineStyle& StandardSxfLineStyle(int n);
int32_t StandardSxfLineWidth(int n);
// Copies the standard entries into 0..15 where they differ; true when any changed.
bool SetDefaultSxfLineStyles(TSXFLineStyles& styles);
// Sets widths 0..9 to the standard widths; true when any changed.
bool SetDefaultSxfLineWidths(TSXFLineWidths& widths);

// The fixed symbol-only line styles and width texts.
const std::vector<TSXFLineStyle>& SymbolSxfLineStyles();
const std::vector<AnsiString>& SymbolSxfLineWidthTexts();

// A chooser line: its text and the number it stands for.
struct TSxfListItem {
    AnsiString Text;
    int32_t Object = 0;
};
using TSxfStringList = std::vector<TSxfListItem>;

class TCSXFSetLAYERS {
public:
    TCSXFSetLAYERS();
    TCSXFSetLAYERS(const TCSXFSetLAYERS& other);
    TCSXFSetLAYERS& operator=(const TCSXFSetLAYERS& other);
    virtual ~TCSXFSetLAYERS();

    TSXFLineStyles LineStyles;
    TSXFLineWidths LineWidths{};

    int32_t Count() const { return static_cast<int32_t>(FLAYER.size()); }
    void SetCount(int32_t n);
    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& c) { FCaption = c; }

    // Removes all entries (the caption stays) and resets the standard styles and widths.
    void Clear();
    void Add(const TSxfSetLAYER& entry);
    void Insert(int32_t index);
    void Insert(int32_t index, const TSxfSetLAYER& entry);
    void Delete(int32_t index);
    void Swap(int32_t index1, int32_t index2);
    void Move(int32_t curIndex, int32_t newIndex);
    // First entry named so, ASCII letters compared without case; -1 when none.
    int32_t IndexOfName(const std::u16string& name) const;
    int32_t IndexOfName(const AnsiString& name) const;

    // Copies everything, working values included, into dest.
    virtual void AssignTo(TCSXFSetLAYERS& dest) const;
    bool CheckSXFSetLAYERS(const TCSXFSetLAYERS& other) const;

    // Brings entry index in line with a program-defined default entry.
    void AdjsutSxfLayer(int32_t index, const TSxfSetLAYER& def);
    void AdjsutSxfLayerAll(const std::vector<TSxfSetLAYER>& defs);

    // ---- entry access
    bool ValidIndex(int32_t i) const { return i >= 0 && i < Count(); }
    TSxfSetLAYER GetLAYER(int32_t i) const;
    void SetLAYER(int32_t i, const TSxfSetLAYER& v);
    AnsiString GetLname(int32_t i) const;
    void SetLname(int32_t i, const AnsiString& v);
    TCOlFLGS GetMode(int32_t i) const;
    void SetMode(int32_t i, TCOlFLGS v);
    bool GetChecked(int32_t i) const;
    void SetChecked(int32_t i, bool v);
    int32_t GetColor(int32_t i) const;
    void SetColor(int32_t i, int32_t v);
    uint32_t GetRGBColor(int32_t i) const;
    AnsiString GetLineName(int32_t i) const;
    void SetLineName(int32_t i, const AnsiString& v);
    int32_t GetLineType(int32_t i) const;
    void SetLineType(int32_t i, int32_t v);
    int32_t GetLineType2(int32_t i) const;
    void SetLineType2(int32_t i, int32_t v);
    int32_t GetLineWidth(int32_t i) const;
    void SetLineWidth(int32_t i, int32_t v);
    int32_t GetLineWidth2(int32_t i) const;
    void SetLineWidth2(int32_t i, int32_t v);
    double GetLineWidth_D(int32_t i) const;
    void SetLineWidth_D(int32_t i, double v);
    AnsiString GetMojiName(int32_t i) const;
    void SetMojiName(int32_t i, const AnsiString& v);
    AnsiString GetMojiFont(int32_t i) const;
    void SetMojiFont(int32_t i, const AnsiString& v);
    int32_t GetMojiSize(int32_t i) const;
    void SetMojiSize(int32_t i, int32_t v);
    double GetMojiSize_D(int32_t i) const;
    void SetMojiSize_D(int32_t i, double v);
    bool GetchkLINE(int32_t i) const;
    bool GetchkMOJI(int32_t i) const;
    bool GetRegHMoji(int32_t i) const;
    void SetRegHMoji(int32_t i, bool v);
    double GetRatio_HMoji(int32_t i) const;
    void SetRatio_HMoji(int32_t i, double v);
    int32_t GetLayerNo(int32_t i) const;
    void SetLayerNo(int32_t i, int32_t v);
    int32_t GetMojiLayerNo(int32_t i) const;
    void SetMojiLayerNo(int32_t i, int32_t v);
    int32_t GetLineNo(int32_t i) const;
    void SetLineNo(int32_t i, int32_t v);
    int32_t GetMojiNo(int32_t i) const;
    void SetMojiNo(int32_t i, int32_t v);
    int32_t GetHMojiNo(int32_t i) const;
    void SetHMojiNo(int32_t i, int32_t v);
    bool GetLineLayerVisible(int32_t i) const;
    void SetLineLayerVisible(int32_t i, bool v);
    bool GetMojiLayerVisible(int32_t i) const;
    void SetMojiLayerVisible(int32_t i, bool v);
    bool GetLayerVisible(int32_t i) const;
    void SetLayerVisible(int32_t i, bool v);

    // A direct colour passes, 1..255 pass, anything else becomes 7.
    static int32_t ChkColor(int32_t color);

    // ---- chooser lists
    AnsiString GetTextLineStyle(bool useCustom);
    AnsiString GetTextLineWidth(bool useCustom) const;
    void GetStringLineStyle(TSxfStringList& list, bool useCustom, bool symbol);
    void GetStringLineWidth(TSxfStringList& list, bool useCustom, bool symbol) const;
    TSxfStringList GetSymbolLineStyles();
    TSxfStringList GetSymbolLineWidths() const;

    // ---- streams and files. Readers read into a fresh table and replace
    // this one only when the whole read succeeded (EReadError otherwise).
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    int64_t GetSaveSize() const;
    // "SXFL", the byte size of the stream form, the stream form.
    void SaveToStream_F(TStream& S) const;
    void LoadFromStream_F(TStream& S);
    void SaveToFile(const std::string& fileName) const;
    void SaveToFile(const std::u16string& fileName) const;
    void LoadFromFile(const std::string& fileName);
    void LoadFromFile(const std::u16string& fileName);
    // The framed form in whole records of recSize bytes (an untyped file),
    // the last record padded with zeros.
    void SaveToFile_F(TStream& file, int32_t recSize) const;
    void LoadFromFile_F(TStream& file, int32_t recSize);

    // A sample of line style `style` of width `width` across rc.
    void DrawImageLine(gdi::TGdiDevice& canvas, const gdi::TGdiRect& rc, bool fill, int32_t colorNo,
                       int32_t style, int32_t width) const;

private:
    void ReadStreamForm(TStream& S);

    AnsiString FCaption;
    std::vector<TSxfSetLAYER> FLAYER;
};

using PSXFSetLAYERS = TCSXFSetLAYERS*;
using TArraySXFSetLAYERS = std::vector<TCSXFSetLAYERS*>;

// Merging of the railway drawing settings: as AdjsutSxfLayer, but the grey
// bits follow the default too and a removed font column gets the default font.
void AdjustSxfSetLAYER(TSxfSetLAYER& entry, const TSxfSetLAYER& def);
void AdjustSXFSetLAYERSTo(TCSXFSetLAYERS& table, const TCSXFSetLAYERS& def);
void AdjustSXFSetLAYERSToArray(TCSXFSetLAYERS& table, const std::vector<TSxfSetLAYER>& defs);
// Brings a stored table to the first AHighIndex + 1 entries of the defaults
// (at most all of them): missing defaults appended, surplus entries cut at
// the end; then every entry takes its default's label and, where the two
// modes differ, each column is kept, taken from the default or reset by the
// two modes' bits.
void AdjustLayersToDefaults(TCSXFSetLAYERS& ATable, const TCSXFSetLAYERS& ADefaults, int32_t AHighIndex);

} // namespace kel
