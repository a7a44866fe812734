#include "engine/controls/GdCellGrid.h"

#include "engine/values/StaText.h"
#include "platform/sys/KelError.h"

#include <algorithm>

namespace kel {

void TGdCell::SetStrValue(const std::string& Value) {
    if (EditType == gtNumber) {
        double v = 0;
        if (!TextToFloatHalfWidth(Value, v))
            v = 0;
        SetValue(v);
    } else {
        FText = Value;
    }
}

void TGdCell::SetValue(double Value) {
    FValue = Value;
    FText = FloatToStrDec(Value, SKeta < 0 ? 0 : SKeta);
}

void TGdMergeRectList::AddRect(const TGdRect& Rect) {
    TGdRect r{std::min(Rect.Left, Rect.Right), std::min(Rect.Top, Rect.Bottom), std::max(Rect.Left, Rect.Right),
              std::max(Rect.Top, Rect.Bottom)};
    FRects.push_back(r);
}

const TGdRect* TGdMergeRectList::CellToMRect(int ACol, int ARow) const {
    for (const auto& r : FRects)
        if (ACol >= r.Left && ACol <= r.Right && ARow >= r.Top && ARow <= r.Bottom)
            return &r;
    return nullptr;
}

void TGdMergeRectList::ColumnDeleted(int ACol) {
    std::vector<TGdRect> kept;
    for (auto r : FRects) {
        if (r.Left == ACol && r.Right == ACol)
            continue;
        if (r.Left > ACol)
            --r.Left;
        if (r.Right >= ACol)
            --r.Right;
        kept.push_back(r);
    }
    FRects = std::move(kept);
}

void TGdCellGrid::Clear() {
    FRows.clear();
    FColWidths.clear();
    FMRects.Clear();
    FColCount = 0;
}

void TGdCellGrid::FillRow(TGdRowCellList& r, bool KeisenOn) {
    while (int(r.FCells.size()) < FColCount) {
        auto c = std::make_unique<TGdCell>();
        if (KeisenOn)
            c->Keisen = kGdKeisenAll;
        r.FCells.push_back(std::move(c));
    }
    r.FCells.resize(size_t(FColCount));
}

void TGdCellGrid::SetColCount(int Value) {
    if (Value < 0)
        throw ERangeError("TGdCellGrid.SetColCountにマイナス値は設定不可");
    FColCount = Value;
    FColWidths.resize(size_t(Value), kDefaultColWidth);
    for (auto& r : FRows)
        FillRow(*r, false);
}

void TGdCellGrid::SetRowCount(int Value) {
    if (Value < 0)
        Value = 0;
    while (int(FRows.size()) > Value)
        FRows.pop_back();
    while (int(FRows.size()) < Value)
        AddRow(false);
}

TGdRowCellList& TGdCellGrid::AddRow(bool KeisenOn) {
    auto r = std::make_unique<TGdRowCellList>();
    r->FRow = int(FRows.size());
    FillRow(*r, KeisenOn);
    FRows.push_back(std::move(r));
    return *FRows.back();
}

TGdCell* TGdCellGrid::GetCells(int ACol, int ARow) {
    if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= int(FRows.size()))
        return nullptr;
    return FRows[size_t(ARow)]->FCells[size_t(ACol)].get();
}

const TGdCell* TGdCellGrid::GetCells(int ACol, int ARow) const {
    return const_cast<TGdCellGrid*>(this)->GetCells(ACol, ARow);
}

void TGdCellGrid::DeleteColEx(int ACol) {
    if (ACol < 0 || ACol >= FColCount)
        return;
    for (auto& r : FRows)
        r->FCells.erase(r->FCells.begin() + ACol);
    FColWidths.erase(FColWidths.begin() + ACol);
    --FColCount;
    FMRects.ColumnDeleted(ACol);
}

double TGdCellGrid::GetColWidth(int ACol) const {
    return ACol >= 0 && ACol < FColCount ? FColWidths[size_t(ACol)] : 0.0;
}

void TGdCellGrid::SetColWidth(int ACol, double Value) {
    if (ACol >= 0 && ACol < FColCount)
        FColWidths[size_t(ACol)] = Value;
}

TGdKeisen TGdCellGrid::ShownKeisen(int ACol, int ARow) const {
    const TGdCell* c = GetCells(ACol, ARow);
    if (!c)
        return 0;
    TGdKeisen k = c->Keisen;
    if (const TGdCell* n = GetCells(ACol - 1, ARow); n && (n->Keisen & ktRight))
        k |= ktLeft;
    if (const TGdCell* n = GetCells(ACol + 1, ARow); n && (n->Keisen & ktLeft))
        k |= ktRight;
    if (const TGdCell* n = GetCells(ACol, ARow - 1); n && (n->Keisen & ktBottom))
        k |= ktTop;
    if (const TGdCell* n = GetCells(ACol, ARow + 1); n && (n->Keisen & ktTop))
        k |= ktBottom;
    return k;
}

} // namespace kel
