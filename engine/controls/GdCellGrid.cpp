#include "engine/controls/GdCellGrid.h"

#include "core/base/Precision.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <strings.h>

namespace kel {

namespace {

[[noreturn]] void IndexError(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

TGdKeisenType Facing(TGdKeisenType t) {
    switch (t) {
    case ktLeft:
        return ktRight;
    case ktRight:
        return ktLeft;
    case ktTop:
        return ktBottom;
    default:
        return ktTop;
    }
}

bool IsOuter(TGdKeisenType t) {
    return t <= ktBottom;
}

bool Intersects(const TGdRect& a, const TGdRect& b) {
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// The index of a line or column after line k was deleted: ends beyond k
// move back; an end at k moves back when the range goes on beyond it.
void ShrinkRange(int& lo, int& hi, int k) {
    const int l = lo, h = hi;
    lo = l > k ? l - 1 : l;
    hi = h > k ? h - 1 : (h == k && l < k ? k - 1 : h);
}

bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace

TGdRect TGdRect::Normalized() const {
    TGdRect r = *this;
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    return r;
}

// ---------------------------------------------------------------------------
// TGdCell

TGdCell::TGdCell(TGdCellGrid* Sheet, TGdRowCellList* RowList, int Col)
    : FSheet(Sheet), FRowList(RowList), FCol(Col) {}

int TGdCell::Row() const {
    return FRowList ? FRowList->Row() : -1;
}

bool TGdCell::HasMark(const std::string& Tag) const {
    return std::any_of(Mark.begin(), Mark.end(),
                       [&](const std::string& m) { return strcasecmp(m.c_str(), Tag.c_str()) == 0; });
}

TGdCell* TGdCell::Neighbour(TGdKeisenType Side) const {
    if (!FSheet || !FRowList)
        return nullptr;
    const bool merged = FSheet->MRects().Enabled && HasMergeRect();
    const int row = Row();
    int c = FCol, r = row;
    switch (Side) {
    case ktLeft:
        c = FCol - 1;
        break;
    case ktTop:
        r = row - 1;
        break;
    case ktRight:
        c = (merged ? FMerge.Right : FCol) + 1;
        break;
    case ktBottom:
        r = (merged ? FMerge.Bottom : row) + 1;
        break;
    default:
        return nullptr;
    }
    if (!FSheet->InSheet(c, r))
        return nullptr;
    TGdCell* n = &FSheet->GetCells(c, r);
    return n == this ? nullptr : n;
}

void TGdCell::SetKeisen(TGdKeisenTypes Value) {
    if (Value == FKeisen)
        return;
    const TGdKeisenTypes on = TGdKeisenTypes(Value & ~FKeisen), off = TGdKeisenTypes(FKeisen & ~Value);
    FOrgKeisen = TGdKeisenTypes((FOrgKeisen | on) & ~(off & ~Ks(ktInsideVertical)));
    FKeisen = Value;
    for (TGdKeisenType side : {ktLeft, ktTop, ktRight, ktBottom}) {
        TGdCell* n = Neighbour(side);
        if (!n)
            continue;
        const TGdKeisenTypes f = Ks(Facing(side));
        if (FKeisen & Ks(side)) {
            n->FKeisen |= f;
        } else {
            n->FKeisen = TGdKeisenTypes(n->FKeisen & ~f);
            n->FOrgKeisen = TGdKeisenTypes(n->FOrgKeisen & ~f);
        }
    }
}

void TGdCell::SetKeisenWeight(TGdKeisenType t, TGdKeisenWeight w) {
    FWeight[t] = w;
    if (IsOuter(t))
        if (TGdCell* n = Neighbour(t))
            n->FWeight[Facing(t)] = w;
}

void TGdCell::SetKeisenLineStyle(TGdKeisenType t, TGdKeisenLineStyle s) {
    FStyle[t] = s;
    if (IsOuter(t))
        if (TGdCell* n = Neighbour(t))
            n->FStyle[Facing(t)] = s;
}

void TGdCell::AddKeisen(TGdKeisenTypes Lines, TGdKeisenLineStyle Style, TGdKeisenWeight Weight) {
    for (int k = ktLeft; k <= ktInsideVertical; ++k) {
        const auto t = TGdKeisenType(k);
        if (!(Lines & Ks(t)))
            continue;
        SetKeisen(FKeisen | Ks(t));
        SetKeisenWeight(t, Weight);
        SetKeisenLineStyle(t, Style);
    }
}

void TGdCell::SetFmtKeisen(TGdKeisenTypes Lines) {
    SetKeisen(0);
    SetKeisen(Lines);
}

void TGdCell::SetValue(double v) {
    FValue = v;
    FStrValue = RoundFloatToStr(0, v, FSKeta);
}

std::int64_t TGdCell::IntValue() const {
    return std::isfinite(FValue) ? std::llround(FValue) : 0;
}

void TGdCell::SetIntValue(std::int64_t n) {
    FValue = double(n);
    FStrValue = std::to_string(n);
}

void TGdCell::SetStrValue(const std::string& s) {
    if (EditType == gtText) {
        FStrValue = s;
        FValue = 0;
        return;
    }
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    if (b < e && s[b] == '+')
        ++b;
    double v = 0;
    const auto r = std::from_chars(s.data() + b, s.data() + e, v);
    if (b == e || r.ec != std::errc{} || r.ptr != s.data() + e)
        throw EConvertError("'" + s + "' is not a valid floating point value");
    SetValue(v);
}

double TGdCell::CellWidth() const {
    return FSheet ? FSheet->GetColWidth(FCol) : -1;
}

double TGdCell::CellHeight() const {
    return FRowList ? FRowList->RowHeight : -1;
}

void TGdCell::ClearContents() {
    FKeisen = FOrgKeisen = 0;
    FStrValue.clear();
    FValue = 0;
    EditType = gtText;
    FSKeta = 0;
    FontColor = BackColor = 0;
    HAlign = gaLeft;
    VAlign = gaVCenter;
    WrapText = ShrinkToFit = false;
    FontName.clear();
    CheckBox = gcNone;
    Vertical = false;
    FMerge = TGdRect{};
}

void TGdCell::Assign(const TGdCell& S) {
    if (&S == this)
        return;
    Characters.Assign(S.Characters);
    Mark = S.Mark;
    FKeisen = S.FKeisen;
    FOrgKeisen = S.FOrgKeisen;
    FWeight = S.FWeight;
    FStyle = S.FStyle;
    FStrValue = S.FStrValue;
    FValue = S.FValue;
    EditType = S.EditType;
    FSKeta = S.FSKeta;
    Kamma = S.Kamma;
    FontSize = S.FontSize;
    FontBold = S.FontBold;
    FontItalic = S.FontItalic;
    FontULine = S.FontULine;
    FontColor = S.FontColor;
    BackColor = S.BackColor;
    HAlign = S.HAlign;
    VAlign = S.VAlign;
    FontName = S.FontName;
    WrapText = S.WrapText;
    ShrinkToFit = S.ShrinkToFit;
    CheckBox = S.CheckBox;
    Vertical = S.Vertical;
    CellFormat = S.CellFormat;
    Formula = S.Formula;
    FormulaArray = S.FormulaArray;
}

AnsiString TGdCell::CharecterSubs(const AnsiString& Text) {
    Characters.Clear();
    const std::string& t = Text.bytes();
    // Character boundaries of the text.
    std::vector<size_t> at;
    for (size_t i = 0; i < t.size();) {
        at.push_back(i);
        i += (IsLeadByte((unsigned char)t[i]) && i + 1 < t.size()) ? 2 : 1;
    }
    at.push_back(t.size());
    const size_t n = at.size() - 1;
    auto ch = [&](size_t k) { return t.substr(at[k], at[k + 1] - at[k]); };
    std::string out;
    std::int32_t outChars = 0;
    for (size_t k = 0; k < n;) {
        const std::string c = ch(k);
        if (c == "^" || c == "!") {
            size_t close = k + 1;
            while (close < n && ch(close) != c)
                ++close;
            if (close >= n) {
                // No partner: the marker goes, the rest stays as it is.
                for (size_t j = k + 1; j < n; ++j)
                    out += ch(j);
                break;
            }
            const std::int32_t start = outChars + 1, len = std::int32_t(close - k - 1);
            for (size_t j = k + 1; j < close; ++j)
                out += ch(j);
            outChars += len;
            if (len > 0) {
                TGdCharacterInfo& info = Characters.Add();
                info.Start = start;
                info.Length = len;
                info.FontTypes = GdCharType(c == "^" ? ctSuperScript : ctSubscript);
            }
            k = close + 1;
            continue;
        }
        out += c;
        ++outChars;
        ++k;
    }
    return AnsiString(out);
}

// ---------------------------------------------------------------------------
// TGdRowCellList

void TGdRowCellList::SetCount(int n) {
    if (n > 0)
        Resize(n);
}

void TGdRowCellList::Resize(int n) {
    if (n < 0)
        n = 0;
    if (int(FCells.size()) > n)
        FCells.resize(size_t(n));
    while (int(FCells.size()) < n)
        FCells.push_back(std::make_unique<TGdCell>(FSheet, this, int(FCells.size())));
}

TGdCell& TGdRowCellList::GetItems(int Index) const {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return *FCells[size_t(Index)];
}

void TGdRowCellList::Assign(const TGdRowCellList& Source) {
    if (&Source == this)
        return;
    FCells.clear();
    RowHeight = Source.RowHeight;
    for (int i = 0; i < Source.Count(); ++i) {
        FCells.push_back(std::make_unique<TGdCell>(FSheet, this, i));
        FCells.back()->Assign(Source.GetItems(i));
    }
}

// ---------------------------------------------------------------------------
// TGdMergeRectList

const TGdRect& TGdMergeRectList::GetRects(int Index) const {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return FRects[size_t(Index)];
}

void TGdMergeRectList::Mark(const TGdRect& r, const TGdRect& ref) {
    if (!FSheet)
        return;
    for (int row = std::max(r.Top, 0); row <= r.Bottom && row < FSheet->RowCount(); ++row)
        for (int c = std::max(r.Left, 0); c <= r.Right && c < FSheet->ColCount(); ++c)
            if (FSheet->InSheet(c, row) && c < FSheet->GetRows(row).Count())
                FSheet->GetOrgCells(c, row).FMerge = ref;
}

void TGdMergeRectList::AddRect(const TGdRect& Rect) {
    const TGdRect n = Rect.Normalized();
    for (int i = Count() - 1; i >= 0; --i)
        if (Intersects(FRects[size_t(i)], n))
            Delete(i);
    FRects.push_back(n);
    Mark(n, n);
}

void TGdMergeRectList::AddRects(const TGdMergeRectList& List) {
    const std::vector<TGdRect> copy = List.FRects;
    for (const TGdRect& r : copy)
        AddRect(r);
}

void TGdMergeRectList::DeleteRect(int c, int r) {
    if (FSheet && FSheet->InSheet(c, r) && !FSheet->GetCells(c, r).HasMergeRect())
        return;
    for (int i = Count() - 1; i >= 0; --i)
        if (FRects[size_t(i)].Contains(c, r))
            Delete(i);
}

void TGdMergeRectList::Delete(int Index) {
    const TGdRect r = GetRects(Index);
    FRects.erase(FRects.begin() + Index);
    Mark(r, TGdRect{});
}

void TGdMergeRectList::Clear() {
    const std::vector<TGdRect> old = std::move(FRects);
    FRects.clear();
    for (const TGdRect& r : old)
        Mark(r, TGdRect{});
}

const TGdRect* TGdMergeRectList::CellToMRect(int c, int r) const {
    for (const TGdRect& x : FRects)
        if (x.Contains(c, r))
            return &x;
    return nullptr;
}

void TGdMergeRectList::OffsetRow(int Key, int Offset) {
    for (TGdRect& r : FRects) {
        if (r.Top >= Key)
            r.Top += Offset;
        if (r.Bottom >= Key)
            r.Bottom += Offset;
    }
}

void TGdMergeRectList::Assign(const TGdMergeRectList& Source) {
    if (&Source == this)
        return;
    Clear();
    AddRects(Source);
}

// ---------------------------------------------------------------------------
// TGdCellGrid

TGdCellGrid::TGdCellGrid() = default;
TGdCellGrid::~TGdCellGrid() = default;

void TGdCellGrid::Renumber(int From) {
    for (int i = std::max(From, 0); i < RowCount(); ++i)
        FRows[size_t(i)]->FRow = i;
}

void TGdCellGrid::ForEachCell(const std::function<void(TGdCell&)>& f) {
    for (auto& row : FRows)
        for (auto& c : row->FCells)
            f(*c);
}

void TGdCellGrid::Clear() {
    FRows.clear();
    FMRects.FRects.clear();
    FRngCenter.FRects.clear();
    FTemp.clear();
    FColWidths.clear();
    FColCount = 0;
}

void TGdCellGrid::SetColCount(int n) {
    if (n < 0)
        throw EKelError("TGdCellGrid.SetColCountにマイナス値は設定不可");
    if (n == FColCount)
        return;
    FColWidths.resize(size_t(n), FDefColWidth);
    for (auto& row : FRows)
        row->Resize(n);
    FColCount = n;
}

void TGdCellGrid::SetRowCount(int n) {
    if (n < 0)
        throw EKelError("TGdCellGrid.SetRowCountにマイナス値は設定不可");
    while (RowCount() > n)
        DeleteRow(RowCount() - 1);
    while (RowCount() < n)
        AddRow(true);
}

TGdRowCellList& TGdCellGrid::AddRow(bool WithBorders) {
    auto row = std::make_unique<TGdRowCellList>(this, RowCount(), FDefRowHeight);
    row->Resize(FColCount);
    if (!WithBorders)
        for (auto& c : row->FCells)
            c->FKeisen = c->FOrgKeisen = 0;
    if (!FRows.empty()) {
        const TGdRowCellList& above = *FRows.back();
        for (int i = 0; i < row->Count(); ++i) {
            TGdCell& c = *row->FCells[size_t(i)];
            c.FOrgKeisen = TGdKeisenTypes(c.FOrgKeisen & ~Ks(ktTop));
            const TGdCell* a = i < above.Count() ? above.FCells[size_t(i)].get() : nullptr;
            if (a && (a->FKeisen & Ks(ktBottom))) {
                c.FKeisen |= Ks(ktTop);
                c.FWeight[ktTop] = a->FWeight[ktBottom];
                c.FStyle[ktTop] = a->FStyle[ktBottom];
            } else {
                c.FKeisen = TGdKeisenTypes(c.FKeisen & ~Ks(ktTop));
            }
        }
    }
    FRows.push_back(std::move(row));
    return *FRows.back();
}

void TGdCellGrid::InsertRow(int Row) {
    if (Row < 0 || Row >= RowCount())
        return;
    auto row = std::make_unique<TGdRowCellList>(this, Row, FDefRowHeight);
    if (Row > 0) {
        row->Assign(*FRows[size_t(Row) - 1]);
        for (auto& c : row->FCells)
            c->ClearContents();
    } else {
        row->Resize(FColCount);
    }
    FRows.insert(FRows.begin() + Row, std::move(row));
    Renumber(Row);
    FMRects.OffsetRow(Row, 1);
    FRngCenter.OffsetRow(Row, 1);
    ForEachCell([&](TGdCell& c) {
        if (!c.HasMergeRect())
            return;
        if (c.FMerge.Top >= Row)
            ++c.FMerge.Top;
        if (c.FMerge.Bottom >= Row)
            ++c.FMerge.Bottom;
    });
    // A row inserted inside a merged range belongs to it.
    for (const TGdRect& r : FMRects.FRects)
        if (r.Top < Row && r.Bottom >= Row)
            FMRects.Mark(TGdRect{r.Left, Row, r.Right, Row}, r);
    for (const auto& s : FShapes.List())
        if (s->Row() >= Row)
            s->SetRow(s->Row() + 1);
}

void TGdCellGrid::DeleteRow(int Row) {
    GetRows(Row); // EListError outside the sheet
    for (int i = FMRects.Count() - 1; i >= 0; --i) {
        TGdRect& r = FMRects.FRects[size_t(i)];
        if (r.Top == Row && r.Bottom == Row)
            FMRects.Delete(i);
        else
            ShrinkRange(r.Top, r.Bottom, Row);
    }
    for (int i = FRngCenter.Count() - 1; i >= 0; --i) {
        TGdRect& r = FRngCenter.FRects[size_t(i)];
        if (r.Top == Row && r.Bottom == Row)
            FRngCenter.Delete(i);
        else
            ShrinkRange(r.Top, r.Bottom, Row);
    }
    ForEachCell([&](TGdCell& c) {
        if (c.HasMergeRect())
            ShrinkRange(c.FMerge.Top, c.FMerge.Bottom, Row);
    });
    for (const auto& s : FShapes.List())
        if (s->Row() > Row)
            s->SetRow(s->Row() - 1);
    TGdPrintPageSetup& ps = FPageSetup;
    if (ps.PrintTitleRowSt() == Row && ps.PrintTitleRowEd() == Row) {
        ps.SetPrintTitleRow(-1, -1);
    } else {
        const int st = ps.PrintTitleRowSt(), ed = ps.PrintTitleRowEd();
        ps.SetPrintTitleRow(st > Row ? st - 1 : st, ed > Row ? ed - 1 : ed);
    }
    FRows.erase(FRows.begin() + Row);
    Renumber(Row);
}

void TGdCellGrid::DeleteCol(int Col) {
    if (Col < 0 || Col >= FColCount)
        IndexError(Col);
    FColWidths.erase(FColWidths.begin() + Col);
    for (auto& row : FRows) {
        if (Col < row->Count())
            row->FCells.erase(row->FCells.begin() + Col);
        for (int i = Col; i < row->Count(); ++i)
            row->FCells[size_t(i)]->FCol = i;
    }
    --FColCount;
}

void TGdCellGrid::DeleteColEx(int Col) {
    if (Col < 0 || Col >= FColCount)
        IndexError(Col);
    for (TGdMergeRectList* list : {&FMRects, &FRngCenter})
        for (int i = list->Count() - 1; i >= 0; --i) {
            TGdRect& r = list->FRects[size_t(i)];
            if (r.Left == Col && r.Right == Col)
                list->Delete(i);
            else
                ShrinkRange(r.Left, r.Right, Col);
        }
    ForEachCell([&](TGdCell& c) {
        if (c.HasMergeRect())
            ShrinkRange(c.FMerge.Left, c.FMerge.Right, Col);
    });
    for (const auto& s : FShapes.List())
        if (s->Col() > Col)
            s->SetCol(s->Col() - 1);
    DeleteCol(Col);
}

void TGdCellGrid::InsertCellGrid(int Col, int Row, const TGdCellGrid& Other) {
    if (&Other == this)
        return;
    for (int r = 0; r < Other.RowCount(); ++r)
        for (int c = 0; c < Other.GetRows(r).Count(); ++c)
            if (InSheet(Col + c, Row + r))
                GetOrgCells(Col + c, Row + r).Assign(Other.GetOrgCells(c, r));
    auto shifted = [&](const TGdRect& x) {
        return TGdRect{x.Left + Col, x.Top + Row, x.Right + Col, x.Bottom + Row};
    };
    for (const TGdRect& x : Other.FMRects.FRects)
        FMRects.AddRect(shifted(x));
    for (const TGdRect& x : Other.FRngCenter.FRects)
        FRngCenter.AddRect(shifted(x));
    for (const auto& s : Other.FShapes.List()) {
        TGdShape& p = FShapes.GetItems(FShapes.Add());
        p.FileName = s->FileName;
        p.SetFact(s->Fact());
        p.SetCol(s->Col() + Col);
        p.SetRow(s->Row() + Row);
    }
}

void TGdCellGrid::BeginMultiPage() {
    auto base = std::make_unique<TGdCellGrid>();
    base->Assign(*this);
    FBase = std::move(base);
}

void TGdCellGrid::EndMultiPage() {
    FBase.reset();
}

void TGdCellGrid::NewPage() {
    if (!FBase)
        return;
    const TGdCellGrid& t = *FBase;
    const int n0 = RowCount();
    FPageSetup.AddHPageBreak(n0);
    for (int r = 0; r < t.RowCount(); ++r) {
        TGdRowCellList& row = AddRow(false);
        row.Assign(t.GetRows(r));
    }
    for (const TGdRect& x : t.FMRects.FRects)
        FMRects.AddRect(TGdRect{x.Left, x.Top + n0, x.Right, x.Bottom + n0});
    for (const TGdRect& x : t.FRngCenter.FRects)
        FRngCenter.AddRect(TGdRect{x.Left, x.Top + n0, x.Right, x.Bottom + n0});
    for (const auto& s : t.FShape2.List()) {
        TGdShape2& copy = FShape2.NewItem();
        copy.Assign(*s);
        copy.OffsetRow(std::numeric_limits<int>::min(), n0);
    }
}

void TGdCellGrid::ClearContents() {
    FTemp.clear();
    SheetName.clear();
    StdFontName.clear();
    StdFontSize = 0;
    std::fill(FColWidths.begin(), FColWidths.end(), FDefColWidth);
    FPageSetup.Clear();
    FMRects.Clear();
    FRngCenter.Clear();
    FShapes.Clear();
    for (auto& row : FRows) {
        row->RowHeight = FDefRowHeight;
        for (auto& c : row->FCells)
            c->ClearContents();
    }
}

void TGdCellGrid::Assign(const TGdCellGrid& S) {
    if (&S == this)
        return;
    Clear();
    FDefColWidth = S.FDefColWidth;
    FDefRowHeight = S.FDefRowHeight;
    SetColCount(S.FColCount);
    FTemp = S.FTemp;
    FPageSetup.Assign(S.FPageSetup);
    SheetName = S.SheetName;
    StdFontName = S.StdFontName;
    StdFontSize = S.StdFontSize;
    FColWidths = S.FColWidths;
    FShapes.Assign(S.FShapes);
    FShape2.Assign(S.FShape2);
    Tag = S.Tag;
    for (const auto& row : S.FRows) {
        auto r = std::make_unique<TGdRowCellList>(this, RowCount(), FDefRowHeight);
        r->Assign(*row);
        FRows.push_back(std::move(r));
    }
    for (const TGdRect& x : S.FMRects.FRects)
        FMRects.AddRect(x);
    for (const TGdRect& x : S.FRngCenter.FRects)
        FRngCenter.AddRect(x);
    FMRects.Enabled = S.FMRects.Enabled;
    FRngCenter.Enabled = S.FRngCenter.Enabled;
}

void TGdCellGrid::CellColorSet(TGdColor Color, const TGdRect& Rect) {
    const TGdRect n = Rect.Normalized();
    for (int r = n.Top; r <= n.Bottom; ++r)
        for (int c = n.Left; c <= n.Right; ++c)
            GetOrgCells(c, r).BackColor = Color;
}

void TGdCellGrid::CellBoldLine(TGdKeisenWeight Weight, const TGdRect& Rect) {
    const TGdRect n = Rect.Normalized();
    for (int c = n.Left; c <= n.Right; ++c) {
        GetCells(c, n.Top).SetKeisenWeight(ktTop, Weight);
        GetCells(c, n.Bottom).SetKeisenWeight(ktBottom, Weight);
    }
    for (int r = n.Top; r <= n.Bottom; ++r) {
        GetCells(n.Left, r).SetKeisenWeight(ktLeft, Weight);
        GetCells(n.Right, r).SetKeisenWeight(ktRight, Weight);
    }
}

void TGdCellGrid::ApplyKeisen(bool On, TGdCell& Cell, TGdKeisenTypes Lines) {
    if (!Lines)
        return;
    Cell.SetKeisen(On ? TGdKeisenTypes(Cell.Keisen() | Lines) : TGdKeisenTypes(Cell.Keisen() & ~Lines));
}

void TGdCellGrid::CellInnerKeisen(bool On, const TGdRect& Rect) {
    const TGdRect n = Rect.Normalized();
    for (int r = n.Top; r <= n.Bottom; ++r)
        for (int c = n.Left; c <= n.Right; ++c) {
            TGdKeisenTypes k = 0;
            if (n.Top < n.Bottom)
                k |= r == n.Top ? Ks(ktBottom) : (r == n.Bottom ? Ks(ktTop) : Ks(ktTop) | Ks(ktBottom));
            if (n.Left < n.Right)
                k |= c == n.Left ? Ks(ktRight) : (c == n.Right ? Ks(ktLeft) : Ks(ktLeft) | Ks(ktRight));
            ApplyKeisen(On, GetOrgCells(c, r), k);
        }
}

void TGdCellGrid::CellOuterKeisen(bool On, const TGdRect& Rect) {
    const TGdRect n = Rect.Normalized();
    for (int r = n.Top; r <= n.Bottom; ++r)
        for (int c = n.Left; c <= n.Right; ++c) {
            TGdKeisenTypes k = 0;
            if (r == n.Top)
                k |= Ks(ktTop);
            if (r == n.Bottom)
                k |= Ks(ktBottom);
            if (c == n.Left)
                k |= Ks(ktLeft);
            if (c == n.Right)
                k |= Ks(ktRight);
            ApplyKeisen(On, GetOrgCells(c, r), k);
        }
}

double TGdCellGrid::GetColWidth(int Col) const {
    if (Col < 0 || Col >= int(FColWidths.size()))
        IndexError(Col);
    return FColWidths[size_t(Col)];
}

void TGdCellGrid::SetColWidth(int Col, double Width) {
    if (Col < 0 || Col >= int(FColWidths.size()))
        IndexError(Col);
    FColWidths[size_t(Col)] = Width;
}

double TGdCellGrid::GetRowHeight(int Row) const {
    return GetRows(Row).RowHeight;
}

void TGdCellGrid::SetRowHeight(int Row, double Height) {
    GetRows(Row).RowHeight = Height;
}

TGdRowCellList& TGdCellGrid::GetRows(int Row) const {
    if (Row < 0 || Row >= RowCount())
        IndexError(Row);
    return *FRows[size_t(Row)];
}

TGdCell& TGdCellGrid::GetOrgCells(int Col, int Row) const {
    return GetRows(Row).GetItems(Col);
}

TGdCell& TGdCellGrid::GetCells(int Col, int Row) const {
    TGdCell& c = GetOrgCells(Col, Row);
    if (!FMRects.Enabled || !c.HasMergeRect())
        return c;
    const TGdRect& m = c.MergeRect();
    return InSheet(m.Left, m.Top) ? GetOrgCells(m.Left, m.Top) : c;
}

int TGdCellGrid::GetTempValue(int Index) const {
    if (Index < 0 || Index >= TempValueCount())
        IndexError(Index);
    return FTemp[size_t(Index)];
}

void TGdCellGrid::SetTempValue(int Index, int Value) {
    if (Index < 0)
        IndexError(Index);
    if (Index >= TempValueCount())
        FTemp.resize(size_t(Index) + 1, 0);
    FTemp[size_t(Index)] = Value;
}

} // namespace kel
