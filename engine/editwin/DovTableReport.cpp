#include "engine/editwin/DovTableReport.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/sxf/SFigShapes.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <link.h>
#include <map>
#include <strings.h>

namespace kel {

namespace {

const std::string kRule(42, '-');

std::string Ansi(const char* s, size_t max) {
    return FromAnsi(std::string_view(s, strnlen(s, max)));
}

// The counting names of the page "要素数" in their order.
struct TCountName {
    uint32_t Code;
    const char* Name;
};
constexpr TCountName kCountNames[] = {
    {BREL_POINT, "BREL_POINT"},
    {BREL_POINTZ, "BREL_POINTZ"},
    {BREL_LINE, "BREL_LINE"},
    {BREL_TYUPOINT, "BREL_TYUPOINT"},
    {BREL_LINE2, "BREL_LINE2"},
    {BREL_CIRCLE, "BREL_CIRCLE"},
    {BREL_ELLIPSE, "BREL_ELLIPSE"},
    {BREL_RECT, "BREL_RECT"},
    {BREL_TEXT, "BREL_TEXT"},
    {BREL_ORVLINE2R, "BREL_ORVLINE2R"},
    {BREL_POLYLINE, "BREL_POLYLINE"},
    {BREL_POLYGON, "BREL_POLYGON"},
    {BREL_ROUTE, "BREL_ROUTE"},
    {BREL_PARADIM, "BREL_PARADIM"},
    {BREL_ROUTEDIM, "BREL_ROUTEDIM"},
    {BREL_AXISLINE, "BREL_AXISLINE"},
    {BREL_DANMEN, "BREL_DANMEN"},
    {BREL_PAPERLINE, "BREL_PAPERLINE"},
    {BREL_POINTCLOUD, "BREL_POINTCLOUD"},
};

// The counting name's index of a figure; the last index is "OTHER".
size_t CountIndex(uint32_t type) {
    constexpr uint32_t exact[] = {BREL_POINTZ, BREL_TYUPOINT, BREL_LINE2, BREL_ELLIPSE, BREL_POINTCLOUD};
    const bool isExact = std::find(std::begin(exact), std::end(exact), type) != std::end(exact);
    const uint32_t key = isExact ? type : (type & 0xFFFF0000u);
    for (size_t i = 0; i < std::size(kCountNames); ++i)
        if (kCountNames[i].Code == key && (isExact || (key & 0xFFFF) == 0))
            return i;
    return std::size(kCountNames);
}

constexpr TCountName kTreeKinds[] = {
    {BREL_NULL, "BREL_NULL"},
    {BREL_POINT, "BREL_POINT"},
    {BREL_POINTZ, "BREL_POINTZ"},
    {BREL_POINTCLOUD, "BREL_POINTCLOUD"},
    {BREL_LINE, "BREL_LINE"},
    {BREL_TYUPOINT, "BREL_TYUPOINT"},
    {BREL_LINE2, "BREL_LINE2"},
    {BREL_LINEOFFSET, "BREL_LINEOFFSET"},
    {BREL_LINEDIM, "BREL_LINEDIM"},
    {BREL_CIRCLE, "BREL_CIRCLE"},
    {BREL_ELLIPSE, "BREL_ELLIPSE"},
    {BREL_RECT, "BREL_RECT"},
    {BREL_TEXT, "BREL_TEXT"},
    {BREL_SXFTEXT, "BREL_SXFTEXT"},
    {BREL_ORVLINE2R, "BREL_ORVLINE2R"},
    {BREL_POLYLINE, "BREL_POLYLINE"},
    {BREL_POLYLINELW, "BREL_POLYLINELW"},
    {BREL_POLYLINE2, "BREL_POLYLINE2"},
    {BREL_NURBS, "BREL_NURBS"},
    {BREL_POLYGON, "BREL_POLYGON"},
    {BREL_ROUTE, "BREL_ROUTE"},
    {BREL_PARADIM, "BREL_PARADIM"},
    {BREL_ROUTEDIM, "BREL_ROUTEDIM"},
    {BREL_AXISLINE, "BREL_AXISLINE"},
    {BREL_DANMEN, "BREL_DANMEN"},
    {BREL_DIBDATA, "BREL_DIBDATA"},
    {BREL_DIBFILE, "BREL_DIBFILE"},
    {BREL_LUXDATA, "BREL_LUXDATA"},
    {BREL_HATCHSOLID, "BREL_HATCHSOLID"},
    {BREL_SFIGSHAPES, "BREL_SFIGSHAPES"},
    {BREL_INSERTFILE, "BREL_INSERTFILE"},
};

void AddSection(std::vector<std::string>& out, const char* title) {
    out.push_back(kRule);
    out.push_back(title);
    out.push_back(kRule);
}

void AddCheck(std::vector<std::string>& out, const std::string& text) {
    std::string r = BracketCheck(text);
    if (!r.empty())
        out.push_back(std::move(r));
}

} // namespace

std::string BracketCheck(const std::string& utf8) {
    int32_t depth = 0;
    size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = NextUtf8CodePoint(utf8, pos);
        if (c == U'(') {
            ++depth;
        } else if (c == U')') {
            if (--depth < 0)
                return "括弧の対応が取れていません(" + utf8 + ")";
        }
    }
    return depth != 0 ? "括弧の対応が取れていません : " + utf8 : std::string();
}

std::string WithThousands(int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::vector<std::string> DrawingCheckLines(TPlotCtl* plot) {
    std::vector<std::string> out;
    AddSection(out, "  図形チェック");
    if (!plot)
        return out;
    int64_t counts[std::size(kCountNames) + 1] = {};
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            ++counts[CountIndex(h->nType)];
    for (size_t i = 0; i <= std::size(kCountNames); ++i) {
        if (counts[i] <= 0)
            continue;
        char line[64];
        std::snprintf(line, sizeof line,
                      "%-16s = ", i < std::size(kCountNames) ? kCountNames[i].Name : "OTHER");
        out.push_back(line + WithThousands(counts[i]));
    }
    out.emplace_back();
    AddSection(out, "  画層名チェック");
    for (int32_t i = 0; i < kLayerCount; ++i)
        if (IsTableRecord(plot->lpLayer[i]))
            AddCheck(out, Ansi(plot->lpLayer[i]->szName, sizeof plot->lpLayer[i]->szName));
    AddSection(out, "  ブロック名チェック");
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        AddCheck(out, Ansi(b->szName, sizeof b->szName));
    AddSection(out, "  文字列チェック");
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_TEXT && h->lpData) {
                const char* s = static_cast<TText*>(h->lpData)->lpStr;
                if (s)
                    AddCheck(out, FromAnsi(std::string_view(s)));
            }
    AddSection(out, "  SXF 複合図形名一覧");
    TSFigShapesList list;
    brelGetSFigList(plot, &list, nullptr, nullptr, nullptr);
    for (int32_t i = 0; i < list.Count(); ++i)
        if (TSFigShapes* s = list.GetItems(i))
            out.push_back(FromAnsi(s->Name()));
    return out;
}

const char* FigureTypeName(uint32_t type) {
    for (const TCountName& k : kTreeKinds)
        if (k.Code == type)
            return k.Name;
    return "";
}

std::vector<TFigureKindCount> BlockFigureKinds(const TBlock* block) {
    std::map<uint32_t, int32_t> counts;
    for (THeader* h = block ? block->lpTop : nullptr; h; h = h->lpNext)
        ++counts[h->nType];
    std::vector<TFigureKindCount> out;
    for (const TCountName& k : kTreeKinds)
        if (auto it = counts.find(k.Code); it != counts.end())
            out.push_back({k.Code, k.Name, it->second});
    return out;
}

int32_t RemoveEmptyBlocks(TPlotCtl* plot) {
    if (!plot)
        return 0;
    int32_t removed = 0;
    TBlock* prev = nullptr;
    for (TBlock* b = plot->lpTopBlock; b;) {
        TBlock* next = b->lpNext;
        if (b->lpTop || b->nBlock == 0 || b->nBlock == 1 || b->nBlock == 2) {
            prev = b;
            b = next;
            continue;
        }
        if (prev)
            prev->lpNext = next;
        else
            plot->lpTopBlock = next;
        if (plot->lpLastBlock == b)
            plot->lpLastBlock = prev;
        if (plot->lpCurBlock == b)
            plot->lpCurBlock = plot->lpTopBlock;
        if (plot->FBlockList) {
            // The index may map the number to another block of that number.
            TBlock* indexed = nullptr;
            if (plot->FBlockList->Find(b->nBlock, indexed) && indexed == b)
                plot->FBlockList->Remove(b->nBlock);
        }
        b->lpNext = nullptr;
        NoteChainEdit();
        FreeBlock(b);
        ++removed;
        b = next;
    }
    return removed;
}

uint32_t RgbOfRow(double r, double g, double b) {
    auto byte = [](double v) { return uint32_t(int64_t(v)) & 0xFF; };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

int32_t ColorNoOfRow(double r, double g, double b) {
    return brelRGBToColorNo(RgbOfRow(r, g, b));
}

void RowOfColorNo(int32_t colorNo, int32_t& r, int32_t& g, int32_t& b) {
    const uint32_t c = ColorNoToRGB(colorNo);
    r = int32_t(c & 0xFF), g = int32_t((c >> 8) & 0xFF), b = int32_t((c >> 16) & 0xFF);
}

std::string HexAddress(uintptr_t v) {
    char s[24];
    std::snprintf(s, sizeof s, v > 0xFFFFFFFFu ? "$%016llX" : "$%08llX", static_cast<unsigned long long>(v));
    return s;
}

std::vector<TLoadedModule> LoadedModules() {
    std::vector<TLoadedModule> list;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto& out = *static_cast<std::vector<TLoadedModule>*>(data);
            uintptr_t lo = UINTPTR_MAX, hi = 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& p = info->dlpi_phdr[i];
                if (p.p_type != PT_LOAD)
                    continue;
                lo = std::min<uintptr_t>(lo, info->dlpi_addr + p.p_vaddr);
                hi = std::max<uintptr_t>(hi, info->dlpi_addr + p.p_vaddr + p.p_memsz);
            }
            if (hi > lo)
                out.push_back(
                    {info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "(main)", lo, hi - lo});
            return 0;
        },
        &list);
    std::sort(list.begin(), list.end(), [](const TLoadedModule& a, const TLoadedModule& b) {
        return strcasecmp(HexAddress(a.Start).c_str(), HexAddress(b.Start).c_str()) < 0;
    });
    return list;
}

} // namespace kel
