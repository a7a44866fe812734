#pragma once
// What the route pages share: colour texts, paths kept relative to the program, and
// the grids, panels and drop-down cells they are built of.
#include "viewer/dialogs/ui/RoutePageBase.h"

#include "core/base/AppPaths.h"
#include "engine/controls/ui/KelGrid.h"
#include "platform/win/FileSystem.h"
#include "viewer/scene3d/RDIMGList.h"

#include <QLayout>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace kel::routepages {

constexpr int32_t kList1 = ctOther1, kList2 = ctOther1 + 1, kList3 = ctOther1 + 2;
constexpr uint16_t kStaCell = ckInput | ckStation | 1;
constexpr uint16_t kLenCell = ckInput | ckLength;

inline TGridStrings& ValueListOf(TKelGrid& G, int p) {
    return G.ValueList().OtherValues().GetOtherValue(p - 1);
}

inline std::string ColorText(uint32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%06X", c & 0xFFFFFFu);
    return buf;
}

inline bool ParseColorText(const std::string& t, int32_t& c) {
    if (t.size() < 2 || t[0] != '$')
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(t.c_str() + 1, &end, 16);
    if (!end || *end)
        return false;
    c = static_cast<int32_t>(v & 0xFFFFFFu);
    return true;
}

inline std::string ProgramFolder() {
    return ExeFolder();
}

// A path inside the program's folder made relative to it; others unchanged.
inline std::string RelativeToProgram(const std::string& Path) {
    const std::string prog = ProgramFolder();
    if (prog.empty() || Path.compare(0, prog.size(), prog) != 0)
        return Path;
    std::string rel = Path.substr(prog.size());
    while (!rel.empty() && rel.front() == '/')
        rel.erase(rel.begin());
    return rel;
}

// A stored texture name that neither the image list holds nor names a file is dropped.
inline std::string KeptTexName(const std::string& Name, TRDIMGList* Img) {
    if (Name.empty())
        return Name;
    if (Img && Img->IndexOf(Name) >= 0)
        return Name;
    if (win::FileExists(ExpandFileNameIn(ProgramFolder(), Name)))
        return Name;
    return {};
}

inline QWidget* NewPanel(QWidget* Parent, QLayout* Lay) {
    auto* w = new QWidget(Parent);
    w->setLayout(Lay);
    Lay->setContentsMargins(0, 0, 0, 0);
    return w;
}

inline void SetStyleAndSel(TKelGrid& G) {
    G.SetOptions(G.Options() | goRangeSelect | goEditing);
}

// An editing grid with its size, fixed lines, title row and column widths.
inline TKelGrid* NewGrid(QWidget* Parent, const char* Name, int Cols, int Rows, int FixedCols, int FixedRows,
                         std::initializer_list<const char*> Titles = {},
                         std::initializer_list<int> Widths = {}) {
    auto* g = new TKelGrid(Parent);
    g->Name = Name;
    g->SetColCount(Cols);
    g->SetRowCount(Rows);
    g->SetFixedCols(FixedCols);
    g->SetFixedRows(FixedRows);
    g->SetOptions(g->Options() | goEditing);
    int c = 0;
    for (const char* t : Titles)
        g->SetStoredText(c++, 0, t);
    c = 0;
    for (int w : Widths)
        g->SetColWidths(c++, w);
    return g;
}

// A drop-down cell of value list List (ctOther1 ..).
inline void SetListCell(TKelGrid& G, int Col, int Row, int32_t List) {
    G.SetCtrlType(Col, Row, List);
    G.SetCellType(Col, Row, ckInput);
}

inline int ScaledPx(const QWidget* W, int Px) {
    const int dpi = W ? W->logicalDpiY() : 96;
    return (Px * dpi + 48) / 96;
}

// The rows of area Area of block Block, or none.
template <class Info, class Data> Info* AreaRowsOf(Data& d, std::int32_t Block, std::int32_t Area) {
    if (Block < 0 || Block >= d.Count() || Area < 0 || Area >= d.GetItems(Block).Count())
        return nullptr;
    return &d.GetItems(Block).GetItems(Area);
}

} // namespace kel::routepages
