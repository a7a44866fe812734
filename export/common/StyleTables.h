#pragma once
// The output tables of text styles and dimension styles for all drawings of
// one export: TFontList merges equal text styles of every drawing into one
// output style ("Kel_FONT0", ... or, matching by installed face, the face's
// name) with its width factor; TTableList numbers every dimension style the
// output uses and names it header + number ("KelDIM1", ..., "KelDIM300"
// and up for styles whose own number another drawing took first). Fill
// both before writing figures, then look names up. Names are code page 932.
#include "engine/controls/TextMetric.h"
#include "engine/drawing/PlotCtl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kel {

struct TFontAttrItem {
    const TPlotCtl* P;
    int32_t AttrIdx;
};

struct TFontRec {
    std::vector<TFontAttrItem> FFontInfo;
    std::string DxfName;
    double TTFSizeFact = 1.0;
    uint32_t ObjectHandle = 0;
};

// The installed font families (a host with a font system installs it).
using TFontFamilySource = std::function<std::vector<TFontFamilyNames>()>;
void SetFontFamilySource(TFontFamilySource source);

class TFontList {
public:
    void Clear() noexcept { FList.clear(); }
    // The installed faces from the installed source (none without one).
    void EnumWindowsFont();
    void EnumWindowsFont(const std::vector<TFontFamilyNames>& fonts);
    void AddFont(const TPlotCtl* P, int32_t AttrIdx);
    int32_t IndexOf(const TSetText* lpText) const;
    // Empty for an empty slot; EKelError "未登録の文字種" when not registered.
    std::string GetDxfStyle(const TPlotCtl* P, int32_t AttrIdx) const;
    int32_t Count() const noexcept { return int32_t(FList.size()); }
    TFontRec* Items(int32_t i) { return FList[size_t(i)].get(); }
    bool IsExtFont2() const noexcept { return FIsExtFont2; }
    void SetIsExtFont2(bool v) noexcept { FIsExtFont2 = v; }
    bool IsTTFStyle() const noexcept { return FIsTTFStyle; }
    void SetIsTTFStyle(bool v) noexcept { FIsTTFStyle = v; }

private:
    static const TSetText* Slot(const TPlotCtl* P, int32_t AttrIdx) noexcept;
    // The installed face of a style's font (UTF-8), the fallback for none.
    std::string FaceOf(const TSetText& t) const;
    bool Equal(const TSetText& a, const TSetText& b) const;

    std::vector<std::unique_ptr<TFontRec>> FList;
    bool FIsExtFont2 = false;
    bool FIsTTFStyle = false;
    TEnumFont2 FWindowsFontList;
};

struct TTableRec {
    const TPlotCtl* P;
    const TSetDStyle* Table;
    int32_t No;
    std::string DxfName;
    uint32_t ObjectHandle = 0;
};

class TTableList {
public:
    explicit TTableList(std::string HeaderText) : FHeaderText(std::move(HeaderText)) {}
    void AddTable(const TPlotCtl* P, int32_t No, const TSetDStyle* Table);
    void MakeDxfName();
    int32_t IndexOf(const TSetDStyle* Table) const;
    TTableRec* GetItems(int32_t i) { return FList[size_t(i)].get(); }
    int32_t Count() const noexcept { return int32_t(FList.size()); }
    void Clear() noexcept;

private:
    std::vector<std::unique_ptr<TTableRec>> FList;
    std::vector<std::unique_ptr<TTableRec>> FNoNumList;
    std::set<int32_t> FUsedNumList;
    std::string FHeaderText;
};

} // namespace kel
