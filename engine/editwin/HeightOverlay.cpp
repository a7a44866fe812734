#include "engine/editwin/HeightOverlay.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/editwin/EditWindow.h"
#include "engine/render/AreaIndex.h"
#include "engine/tin/LuLines.h"
#include "engine/tin/LuxFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;

THeader* Add(TPlotCtl* p, uint32_t type, void* data, int32_t color, int16_t attr) {
    THeader* h = brelAddHeader_mem(p, 0);
    if (!h) {
        FreeFigureData(type, data);
        return nullptr;
    }
    h->nType = type;
    h->lpData = data;
    h->nColor = color;
    h->nAttr = attr;
    h->bPlot = true;
    h->nAllowZ = 0x8000;
    return h;
}

void AddLine(TPlotCtl* p, const TPointX& a, const TPointX& b, int32_t color, int16_t attr) {
    auto* l = static_cast<TLine*>(BrelAllocMem(sizeof(TLine)));
    if (!l)
        return;
    *l = TLine{a.dX, a.dY, a.dZ, b.dX, b.dY, b.dZ};
    Add(p, BREL_LINE, l, color, attr);
}

} // namespace

TPlotCtl* BuildCutLineOverlay(TLuLineList& lines, int32_t scale) {
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    if (!FindBlockByNo(p, 0))
        brelAddBlock_mem(p, 0, "", 0);
    std::set<std::string> fontSet;
    std::vector<std::pair<int32_t, double>> styles;
    for (int i = 0; i < lines.Count(); ++i) {
        const TLuLineDrawInfo& d = lines.GetItems(i).DrawInfo;
        fontSet.insert(std::string(d.szFontName, strnlen(d.szFontName, sizeof d.szFontName)));
        const std::pair<int32_t, double> s{d.nStyle, d.dWidth};
        if (std::find(styles.begin(), styles.end(), s) == styles.end())
            styles.push_back(s);
    }
    const std::vector<std::string> fonts(fontSet.begin(), fontSet.end());
    for (size_t i = 0; i < fonts.size(); ++i) {
        brelAddTextStyle_mem(p, int32_t(10 + i), fonts[i].c_str(), 1.0f, 0.5f, 0.0f);
        brelAddTextStyle_mem(p, int32_t(100 + i), fonts[i].c_str(), 1.0f, 1.0f, 0.0f);
    }
    for (size_t i = 0; i < styles.size(); ++i) {
        const std::string name = "LSTYLE" + std::to_string(10 + i);
        brelAddSXFLineStyle_mem(p, int32_t(10 + i), name.c_str(), 1024, int32_t(styles[i].second * 100), 0,
                                nullptr);
    }
    const double barb = 6.0 * scale / 1000.0;
    for (int i = 0; i < lines.Count(); ++i) {
        TLuPoints& line = lines.GetItems(i);
        const TLuLineDrawInfo& d = line.DrawInfo;
        if (line.PntCount() < 2)
            continue;
        const std::string font(d.szFontName, strnlen(d.szFontName, sizeof d.szFontName));
        const auto fontNo = int16_t(10 + (std::find(fonts.begin(), fonts.end(), font) - fonts.begin()));
        const auto styleNo = int16_t(
            10 + (std::find(styles.begin(), styles.end(), std::pair{d.nStyle, d.dWidth}) - styles.begin()));
        auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
        if (!pl)
            continue;
        AllocPolyLine(*pl, line.PntCount());
        std::copy(line.Points.begin(), line.Points.end(), pl->lpPoint);
        Add(p, BREL_POLYLINE, pl, d.nColor, styleNo);
        const std::string label = "L" + std::to_string(i + 1);
        for (int j = 0; j + 1 < line.PntCount(); ++j) {
            const TPointX a = line.Points[size_t(j)], b = line.Points[size_t(j + 1)];
            const double dx = b.dX - a.dX, dy = b.dY - a.dY;
            double theta = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
            if (theta < 0)
                theta += 2 * kPi;
            AddLine(p, a, b, d.nColor, styleNo);
            for (const double turn : {kPi / 12, -kPi / 12}) {
                const TPointX tip(b.dX - barb * std::cos(theta + turn), b.dY - barb * std::sin(theta + turn),
                                  b.dZ);
                AddLine(p, b, tip, d.nColor, styleNo);
            }
            auto* t = static_cast<TText*>(BrelAllocMem(sizeof(TText)));
            if (!t)
                continue;
            t->nBase = 20;
            t->dX = (a.dX + b.dX) / 2;
            t->dY = (a.dY + b.dY) / 2;
            t->dS = theta;
            t->dHeight = d.dFontSize;
            t->lpStr = BrelStrAlloc(AnsiString(label));
            t->nLen[0] = int16_t(label.size());
            Add(p, BREL_TEXT, t, d.nColor, fontNo);
        }
    }
    return p;
}

TLuLineList* TEditWindow::GetHViewLines() {
    return FLux ? &FLux->LuLines() : nullptr;
}

void TEditWindow::MakeHViewDov(bool redraw) {
    if (!FPlot || !IsTableRecord(FPlot->lpViewAngle[0]))
        return;
    TLuLineList* lines = GetHViewLines();
    FHView.reset(lines ? BuildCutLineOverlay(*lines, FPlot->lpViewAngle[0]->nScale) : nullptr);
    if (FHView) {
        // The overlay follows the page's view.
        auto* v = static_cast<TSetViewAngle*>(BrelAllocMem(sizeof(TSetViewAngle)));
        if (v) {
            *v = *FPlot->lpViewAngle[0];
            if (IsTableRecord(FHView->lpViewAngle[0]))
                FreeTableRecord(BREL_SET_VIEW, FHView->lpViewAngle[0]);
            FHView->lpViewAngle[0] = v;
        }
        brelUpdateDRect(FHView.get(), FPlot->lpViewAngle[0]->nScale);
    }
    if (redraw)
        AllRedraw();
}

void TEditWindow::TPlotDeleter::operator()(TPlotCtl* p) const noexcept {
    DeletePlotCtl(p);
}

} // namespace kel
