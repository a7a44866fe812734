#include "engine/tools/HeightViewEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/tools/HeightView.h"
#include "platform/sys/Codec.h"

namespace kel {

bool TLuHViewEditor::Edit(const std::function<void()>& f) {
    const bool changed = EditLuLines(FLines, f, FRecorded);
    ClampRows();
    return changed;
}

bool TLuHViewEditor::CopyDrawInfo(const TLuLineList& from) {
    if (from.Count() != FLines.Count())
        return false;
    bool changed = false;
    for (int i = 0; i < FLines.Count(); ++i) {
        TLuLineDrawInfo& to = FLines.GetItems(i).DrawInfo;
        const TLuLineDrawInfo& info = from.GetItems(i).DrawInfo;
        if (std::memcmp(&to, &info, sizeof to) != 0) {
            to = info;
            changed = true;
        }
    }
    return changed;
}

void TLuHViewEditor::ClampRows() {
    if (FLines.Count() == 0) {
        CurLine = -1;
        CurPoint = 0;
        return;
    }
    if (CurLine < 0)
        CurLine = 0;
    if (CurLine >= FLines.Count())
        CurLine = FLines.Count() - 1;
    const int n = FLines.GetItems(CurLine).PntCount();
    if (CurPoint >= n)
        CurPoint = n > 0 ? n - 1 : 0;
    if (CurPoint < 0)
        CurPoint = 0;
}

void TLuHViewEditor::SetEditMode(int m) {
    if (m != FEditMode) {
        FEditIdx = 0;
        FHasLineStart = false;
    }
    FEditMode = m;
}

bool TLuHViewEditor::AddPointData(double x, double y) {
    return Edit([&] {
        if (FLines.Count() == 0) {
            FLines.AddNewData(AnsiString());
            CurLine = 0;
            CurPoint = 0;
        }
        ClampRows();
        TLuPoints& l = FLines.GetItems(CurLine);
        const bool empty = l.PntCount() == 0;
        switch (InputMode) {
        case THViewInput::Insert:
            l.Insert(CurPoint, x, y, 0);
            break;
        case THViewInput::Replace:
        case THViewInput::ReplaceNext:
            if (empty) {
                l.AddPoint(x, y);
                break;
            }
            *l.GetPoints(CurPoint) = TPointX(x, y, 0);
            if (InputMode == THViewInput::ReplaceNext && CurPoint + 1 < l.PntCount())
                ++CurPoint;
            break;
        case THViewInput::Add:
            l.AddPoint(x, y);
            CurPoint = l.PntCount() - 1;
            break;
        }
    });
}

bool TLuHViewEditor::HitPoint(double x, double y, double hitHalf, int& lineIdx, int& pntIdx) const {
    lineIdx = pntIdx = -1;
    TLuLineList& lines = FLines;
    for (int i = lines.Count() - 1; i >= 0; --i) {
        const TLuPoints& l = lines.GetItems(i);
        double best = INFINITY;
        for (int k = 0; k < l.PntCount(); ++k) {
            const TPointX& p = l.Points[size_t(k)];
            double d = 0;
            if (InHitBox) {
                if (!InHitBox(p.dX, p.dY, d))
                    continue;
            } else {
                if (std::fabs(p.dX - x) > hitHalf || std::fabs(p.dY - y) > hitHalf)
                    continue;
                d = std::hypot(p.dX - x, p.dY - y);
            }
            if (d < best) {
                best = d;
                pntIdx = k;
            }
        }
        if (pntIdx >= 0) {
            lineIdx = i;
            return true;
        }
    }
    return false;
}

bool TLuHViewEditor::EditPointData(double x, double y, double hitHalf) {
    if (FEditIdx == 0) {
        int li, pi;
        if (HitPoint(x, y, hitHalf, li, pi)) {
            FPolyIdx = li;
            FPntIdx = pi;
            FEditIdx = 1;
        }
        return false;
    }
    FEditIdx = 0;
    return Edit([&] {
        if (FPolyIdx < FLines.Count() && FPntIdx < FLines.GetItems(FPolyIdx).PntCount()) {
            TPointX* p = FLines.GetItems(FPolyIdx).GetPoints(FPntIdx);
            p->dX = x;
            p->dY = y;
        }
    });
}

bool TLuHViewEditor::DeletePointData(double x, double y, double hitHalf) {
    int li, pi;
    if (!HitPoint(x, y, hitHalf, li, pi))
        return false;
    return Edit([&] { FLines.GetItems(li).Delete(pi); });
}

std::vector<TPointX> TLuHViewEditor::GetWorkDraw(double x, double y) const {
    std::vector<TPointX> out;
    TLuLineList& lines = FLines;
    if (lines.Count() == 0 || CurLine < 0)
        return out;
    const TLuPoints& l = lines.GetItems(CurLine);
    auto pt = [&](int k) {
        if (k >= 0 && k < l.PntCount())
            out.emplace_back(l.Points[size_t(k)].dX, l.Points[size_t(k)].dY, 0);
    };
    const int r = CurPoint + 1; // the grid row
    const TPointX cursor(x, y, 0);
    switch (FEditMode) {
    case hvmAdd:
        if (InputMode == THViewInput::Insert) {
            pt(r - 2);
            out.push_back(cursor);
            pt(r - 1);
        } else if (InputMode == THViewInput::Add) {
            pt(l.PntCount() - 1);
            out.push_back(cursor);
        } else {
            pt(r - 2);
            out.push_back(cursor);
            pt(r);
        }
        return out;
    case hvmEdit:
        if (FEditIdx != 0 && FPolyIdx >= 0 && FPolyIdx < lines.Count()) {
            const TLuPoints& e = lines.GetItems(FPolyIdx);
            if (FPntIdx > 0)
                out.emplace_back(e.Points[size_t(FPntIdx - 1)].dX, e.Points[size_t(FPntIdx - 1)].dY, 0);
            out.push_back(cursor);
            if (FPntIdx + 1 < e.PntCount())
                out.emplace_back(e.Points[size_t(FPntIdx + 1)].dX, e.Points[size_t(FPntIdx + 1)].dY, 0);
            return out;
        }
        [[fallthrough]];
    case hvmDelete:
        for (int i = 0; i < lines.Count(); ++i)
            for (const TPointX& p : lines.GetItems(i).Points)
                out.emplace_back(p.dX, p.dY, 0);
        return out;
    default:
        return out;
    }
}

bool TLuHViewEditor::AddLine() {
    return Edit([&] { CurLine = FLines.AddNewData(AnsiString()); });
}
bool TLuHViewEditor::DeleteLine() {
    if (FLines.Count() == 0)
        return false;
    return Edit([&] { FLines.Delete(CurLine); });
}
bool TLuHViewEditor::InsertLine() {
    return Edit([&] {
        const int at = CurLine < 0 ? 0 : CurLine;
        FLines.InsertNewData(at, AnsiString());
        CurLine = at;
    });
}
bool TLuHViewEditor::MoveLine(int delta) {
    const int to = CurLine + delta;
    if (CurLine < 0 || to < 0 || to >= FLines.Count())
        return false;
    return Edit([&] {
        FLines.Exchange(CurLine, to);
        CurLine = to;
    });
}
bool TLuHViewEditor::SetLineCount(int n) {
    return Edit([&] {
        n = std::max(0, std::min(n, 999999));
        while (FLines.Count() > n)
            FLines.Delete(FLines.Count() - 1);
        while (FLines.Count() < n)
            FLines.AddNewData(AnsiString());
    });
}
bool TLuHViewEditor::AddPoint() {
    return Edit([&] {
        if (FLines.Count() == 0)
            CurLine = FLines.AddNewData(AnsiString());
        ClampRows();
        TLuPoints& l = FLines.GetItems(CurLine);
        l.AddPoint(0, 0);
        CurPoint = l.PntCount() - 1;
    });
}
bool TLuHViewEditor::InsertPoint() {
    return Edit([&] {
        if (FLines.Count() == 0)
            CurLine = FLines.AddNewData(AnsiString());
        ClampRows();
        FLines.GetItems(CurLine).Insert(CurPoint, 0, 0, 0);
    });
}
bool TLuHViewEditor::DeletePoint() {
    if (CurLine < 0 || FLines.GetItems(CurLine).PntCount() == 0)
        return false;
    return Edit([&] { FLines.GetItems(CurLine).Delete(CurPoint); });
}
bool TLuHViewEditor::MovePoint(int delta) {
    if (CurLine < 0)
        return false;
    const int to = CurPoint + delta;
    if (FLines.GetItems(CurLine).PntCount() < 2 || to < 0 || to >= FLines.GetItems(CurLine).PntCount())
        return false;
    return Edit([&] {
        FLines.GetItems(CurLine).Exchange(CurPoint, to);
        CurPoint = to;
    });
}
bool TLuHViewEditor::SetPointCount(int n) {
    if (CurLine < 0)
        return false;
    return Edit([&] { FLines.GetItems(CurLine).SetPntCount(std::max(0, std::min(n, 9999999))); });
}

bool TLuHViewEditor::WriteLine(int idx, const AnsiString& comment,
                               const std::vector<std::pair<double, double>>& pts) {
    if (idx < 0 || idx >= FLines.Count())
        return false;
    return Edit([&] {
        TLuPoints& l = FLines.GetItems(idx);
        l.Clear();
        l.Comment = comment;
        for (auto [x, y] : pts)
            l.AddPoint(x, y);
    });
}

bool TLuHViewEditor::AddLineData(double x, double y) {
    if (!FHasLineStart) {
        FHasLineStart = true;
        FLineStartX = x;
        FLineStartY = y;
        return false;
    }
    FHasLineStart = false;
    const double x1 = FLineStartX, y1 = FLineStartY;
    return Edit([&] {
        const auto fill = [&](TLuPoints& l) {
            l.Clear();
            l.AddPoint(x1, y1);
            l.AddPoint(x, y);
        };
        const int n = FLines.Count();
        if (n == 0 || LineInputMode == THViewInput::Add) {
            FLines.AddNewData(AnsiString());
            CurLine = FLines.Count() - 1;
            fill(FLines.GetItems(CurLine));
            return;
        }
        ClampRows();
        switch (LineInputMode) {
        case THViewInput::Insert:
            FLines.InsertNewData(CurLine, AnsiString());
            fill(FLines.GetItems(CurLine));
            break;
        case THViewInput::Replace:
        case THViewInput::ReplaceNext:
            fill(FLines.GetItems(CurLine));
            if (LineInputMode == THViewInput::ReplaceNext && CurLine + 1 < FLines.Count())
                ++CurLine;
            break;
        case THViewInput::Add:
            break;
        }
        CurPoint = 0;
    });
}

std::vector<TPointX> TLuHViewEditor::GetLineWorkDraw(double x, double y) const {
    if (!FHasLineStart)
        return {};
    return {TPointX(FLineStartX, FLineStartY, 0), TPointX(x, y, 0)};
}

bool TLuHViewEditor::WriteStraightLine(int idx, const AnsiString& comment, double x1, double y1, double x2,
                                       double y2) {
    return WriteLine(idx, comment, {{x1, y1}, {x2, y2}});
}

uint8_t CalcModesOf(int dataIndex, int filterIndex) {
    uint8_t m = dataIndex == 1   ? uint8_t(1u << jocmShapeVect)
                : dataIndex == 2 ? uint8_t(1u << jocmShapeTIN)
                                 : uint8_t((1u << jocmShapeVect) | (1u << jocmShapeTIN));
    if (filterIndex == 1 && (m & (1u << jocmShapeTIN)))
        m |= uint8_t(1u << jocmVertexOnly);
    return m;
}

void CalcModeChoices(uint8_t modes, int& dataIndex, int& filterIndex, bool& filterEnabled) {
    const bool vect = modes & (1u << jocmShapeVect), tin = modes & (1u << jocmShapeTIN);
    dataIndex = vect == tin ? 0 : vect ? 1 : 2;
    filterEnabled = dataIndex != 1;
    filterIndex = filterEnabled && (modes & (1u << jocmVertexOnly)) ? 1 : 0;
}

namespace {
std::string Fixed(double v, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}
void CrossingRows(const TLuPoints& l, int v, std::vector<TAnsRow>& rows) {
    for (int k = 0; k < l.GetAnsNn(v); ++k) {
        const TInterXYD& a = l.GetAnsBuf(v)[k];
        TAnsRow r;
        r.Cells = {std::to_string(k + 1), Fixed(a.Key, 3), Fixed(a.Pnt.dX, 3), Fixed(a.Pnt.dY, 3),
                   Fixed(a.Pnt.dZ, 3)};
        rows.push_back(r);
    }
}
} // namespace

std::vector<TAnsRow> AnsListRows(TLuLineList& lines, int i, int v) {
    v = v < 0 ? 0 : v > 1 ? 1 : v;
    std::vector<TAnsRow> rows;
    if (i >= 0) {
        if (i < lines.Count())
            CrossingRows(lines.GetItems(i), v, rows);
        if (rows.empty())
            rows.push_back({false, {"", "-", "-", "-", "-"}});
        return rows;
    }
    for (int n = 0; n < lines.Count(); ++n) {
        const TLuPoints& l = lines.GetItems(n);
        rows.push_back({true, {"L" + std::to_string(n + 1), FromAnsi(l.Comment), "", "", ""}});
        const size_t before = rows.size();
        CrossingRows(l, v, rows);
        if (rows.size() == before)
            rows.push_back({false, {"", kNoCrossing, "", "", ""}});
    }
    return rows;
}

} // namespace kel
