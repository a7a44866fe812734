#include "export/common/SxfTables.h"

#include "engine/drawing/BrelColor.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kel {

namespace {

char AsciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// The RGB of a colour number in the standard palette (colour mode 64).
uint32_t StandardRGB(int32_t no) {
    int32_t mode = 0;
    uint32_t fixed = 0;
    brelGetColorMode(&mode, &fixed);
    brelSetColorMode(64, fixed);
    const uint32_t rgb = brelColorNoToRef(nullptr, nullptr, no);
    brelSetColorMode(mode, fixed);
    return rgb & 0xFFFFFF;
}

} // namespace

bool SameTextAnsi(const std::string& a, const std::string& b) noexcept {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Colours

std::string TSXFColorRec::GetKey() const {
    if (bDefault)
        return ColorName;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%.2x%.2x%.2x", R, G, B);
    return buf;
}

void TSXFColorTable::AddDefaultColor() {
    static const struct {
        int32_t no;
        const char* name;
    } kRows[] = {{1, "red"},         {3, "green"},       {5, "blue"},       {2, "yellow"},
                 {6, "magenta"},     {4, "cyan"},        {7, "white"},      {8, "darkgray"},
                 {9, "lightgray"},   {222, "deeppink"},  {33, "brown"},     {30, "orange"},
                 {73, "lightgreen"}, {150, "lightblue"}, {171, "lavender"}, {254, "lightgray"},
                 {253, "darkgray"}};
    for (const auto& r : kRows)
        AddColor(r.no, r.name, true);
}

void TSXFColorTable::AddColor(int32_t DxfColor, const std::string& ColorName, bool bDefault) {
    if (DxfColor < 1 || DxfColor > 255)
        return;
    const int32_t i = IndexOf(DxfColor);
    if (i >= 0) {
        FList[size_t(i)]->bReferred = true;
        return;
    }
    auto r = std::make_unique<TSXFColorRec>();
    r->DXFCOLOR = DxfColor;
    r->ColorName = ColorName;
    const uint32_t rgb = DxfColor == 7 ? 0xFFFFFF : StandardRGB(DxfColor);
    // A colour reference holds red in its low byte.
    r->R = uint8_t(rgb & 0xFF);
    r->G = uint8_t((rgb >> 8) & 0xFF);
    r->B = uint8_t((rgb >> 16) & 0xFF);
    r->bDefault = bDefault;
    r->bReferred = !bDefault;
    FList.push_back(std::move(r));
}

int32_t TSXFColorTable::IndexOf(int32_t DxfColor) const {
    const int32_t no = DxfColor >= 1 && DxfColor <= 255 ? brelRGBToColorNo(StandardRGB(DxfColor)) : DxfColor;
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->DXFCOLOR == no)
            return int32_t(i);
    return -1;
}

// ---------------------------------------------------------------------------
// Line weights

void TSXFLineWeightTable::AddDefaultLineWeight() {
    for (int32_t w : {13, 18, 25, 35, 50, 70, 100, 140, 200})
        AddLineWeight(w, true);
}

void TSXFLineWeightTable::AddLineWeight(int32_t LineWeight, bool bDefault) {
    const int32_t i = IndexOf(LineWeight);
    if (i >= 0) {
        FList[size_t(i)]->bReferred = true;
        return;
    }
    auto r = std::make_unique<TSXFLineWeightRec>();
    r->LineWeight = LineWeight;
    r->bDefault = bDefault;
    r->bReferred = !bDefault;
    FList.push_back(std::move(r));
}

int32_t TSXFLineWeightTable::IndexOf(int32_t LineWeight) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->LineWeight == LineWeight)
            return int32_t(i);
    return -1;
}

// ---------------------------------------------------------------------------
// Line styles

bool TSXFLineStyle::SamePattern(const TSXFLineStyle& o) const noexcept {
    if (PtnCnt != o.PtnCnt)
        return false;
    const int32_t n = std::clamp(PtnCnt, 0, 10);
    return std::memcmp(PtnLen, o.PtnLen, size_t(n) * sizeof(double)) == 0;
}

void TSXFLStyleTable::AddDefaultLineStyle() {
    static const struct {
        const char* name;
        std::vector<double> len;
    } kRows[] = {
        {"continuous", {}},
        {"dashed", {6, 1.5}},
        {"dashed spaced", {6, 6}},
        {"long dashed dotted", {12, 1.5, 0.25, 1.5}},
        {"long dashed double-dotted", {12, 1.5, 0.25, 1.5, 0.25, 1.5}},
        {"long dashed triplicate-dotted", {12, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
        {"dotted", {0.25, 1.5}},
        {"chain", {12, 1.5, 3.5, 1.5}},
        {"chain double dash", {12, 1.5, 3.5, 1.5, 3.5, 1.5}},
        {"dashed dotted", {6, 1.5, 0.25, 1.5}},
        {"double-dashed dotted", {6, 1.5, 6, 1.5, 0.25, 1.5}},
        {"dashed double-dotted", {6, 1.5, 0.25, 1.5, 0.25, 1.5}},
        {"double-dashed double-dotted", {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5}},
        {"dashed triplicate-dotted", {6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
        {"double-dashed triplicate-dotted", {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
    };
    for (const auto& r : kRows)
        AddLStyle(r.name, int32_t(r.len.size()), r.len.data(), nullptr, -1, true);
}

void TSXFLStyleTable::AddLStyle(const std::string& szName, int32_t PtnCnt, const double* PtnLen,
                                const TPlotCtl* OrgPlot, int32_t OrgIdx, bool bDefault) {
    TSXFLineStyle s;
    s.LTypeName = szName;
    s.PtnCnt = PtnCnt;
    if (PtnLen)
        std::memcpy(s.PtnLen, PtnLen, size_t(std::clamp(PtnCnt, 0, 10)) * sizeof(double));
    AddLStyle(s, OrgPlot, OrgIdx, bDefault);
}

void TSXFLStyleTable::AddLStyle(const TSXFLineStyle& LStyle, const TPlotCtl* OrgPlot, int32_t OrgIdx,
                                bool bDefault) {
    TSXFLTypeRec* rec = nullptr;
    const int32_t i = IndexOf_Ptn(LStyle);
    if (i >= 0) {
        rec = FList[size_t(i)].get();
        rec->bReferred = true;
    } else {
        auto r = std::make_unique<TSXFLTypeRec>();
        r->LStyle = LStyle;
        r->SXFLStyleNo = 1;
        r->bDefault = bDefault;
        r->bReferred = !bDefault;
        // A name already taken gets 2, 3, ... appended; a long name is cut
        // on a character boundary to make room.
        const std::string base = LStyle.LTypeName;
        std::string name = base;
        for (int n = 2; IndexOf_Name(name) >= 0; ++n) {
            const std::string num = std::to_string(n);
            const size_t room = 256 > num.size() ? 256 - num.size() : 0;
            name = base.substr(0, AnsiPrefixLength(base, room)) + num;
        }
        r->LStyle.LTypeName = name;
        rec = r.get();
        FList.push_back(std::move(r));
    }
    for (size_t k = 0; k < rec->OrgPlot.size(); ++k)
        if (rec->OrgPlot[k] == OrgPlot && rec->OrgIdx[k] == OrgIdx)
            return;
    rec->OrgPlot.push_back(OrgPlot);
    rec->OrgIdx.push_back(OrgIdx);
}

int32_t TSXFLStyleTable::IndexOf_Ptn(const TSXFLineStyle& LStyle) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->LStyle.SamePattern(LStyle))
            return int32_t(i);
    return -1;
}

int32_t TSXFLStyleTable::IndexOf_Name(const std::string& szName) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (SameTextAnsi(FList[i]->LStyle.LTypeName, szName))
            return int32_t(i);
    return -1;
}

int32_t TSXFLStyleTable::IndexOf_OrgIdx(const TPlotCtl* OrgPlot, int32_t OrgIdx) const {
    for (size_t i = 0; i < FList.size(); ++i)
        for (size_t k = 0; k < FList[i]->OrgPlot.size(); ++k)
            if (FList[i]->OrgPlot[k] == OrgPlot && FList[i]->OrgIdx[k] == OrgIdx)
                return int32_t(i);
    return -1;
}

// ---------------------------------------------------------------------------

void TSXFCurveIDTable::Add(int32_t OldID, int32_t NewID) {
    if (!FMap.emplace(OldID, NewID).second)
        throw EKelError("Duplicates not allowed");
}

int32_t TSXFCurveIDTable::GetNewID(int32_t OldID) const {
    const auto it = FMap.find(OldID);
    return it == FMap.end() ? -1 : it->second;
}

void TRenameInfoList::Add(const std::string& OldName, const std::string& NewName) {
    FList.emplace_back(OldName, NewName);
}

std::string TRenameInfoList::GetNewName(const std::string& OldName) const {
    for (const auto& [o, n] : FList)
        if (SameTextAnsi(o, OldName))
            return n;
    return OldName;
}

} // namespace kel
