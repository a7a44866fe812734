#include "engine/controls/GridStorage.h"

#include "platform/sys/KelError.h"

#include "engine/controls/internal/GridMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

using namespace gridmatrix;

namespace {

uint16_t Same(const uint16_t& w) {
    return w;
}
TCtrlRec TypeOnly(const TCtrlRec& r) {
    TCtrlRec o;
    o.nType = r.nType;
    return o;
}

} // namespace

// --- TCellTypeMem ---

void TCellTypeMem::SetColCount(int32_t Value) {
    ResizeCols<uint16_t>(FMem, FColCount, FRowCount, Value, Same);
}
void TCellTypeMem::SetRowCount(int32_t Value) {
    ResizeRows(FMem, FColCount, FRowCount, Value);
}
void TCellTypeMem::InsertRow(int32_t ARow, int32_t nCount) {
    InsertRows<uint16_t>(FMem, FColCount, FRowCount, ARow, nCount, Same);
}
void TCellTypeMem::DeleteRow(int32_t ARow, int32_t nCount) {
    DeleteRows(FMem, FColCount, FRowCount, ARow, nCount);
}
void TCellTypeMem::InsertCol(int32_t ACol, int32_t nCount) {
    InsertCols<uint16_t>(FMem, FColCount, FRowCount, ACol, nCount, Same);
}
void TCellTypeMem::DeleteCol(int32_t ACol, int32_t nCount) {
    DeleteCols(FMem, FColCount, FRowCount, ACol, nCount);
}
void TCellTypeMem::ExchangeRow(int32_t a, int32_t b) {
    SwapRows(FMem, FColCount, FRowCount, a, b);
}
void TCellTypeMem::ExchangeCol(int32_t a, int32_t b) {
    SwapCols(FMem, FColCount, FRowCount, a, b);
}
void TCellTypeMem::MoveRow(int32_t f, int32_t t) {
    MoveRows(FMem, FColCount, FRowCount, f, t);
}
void TCellTypeMem::MoveCol(int32_t f, int32_t t) {
    MoveCols(FMem, FColCount, FRowCount, f, t);
}

void TCellTypeMem::LoadFromStreamDfm(TStream& AStm) {
    std::vector<uint8_t> bytes(static_cast<size_t>(BufferSize()));
    if (BytesLeft(AStm) < static_cast<int64_t>(bytes.size()))
        throw EReadError("Stream read error");
    AStm.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    for (size_t i = 0; i < FMem.size(); ++i)
        FMem[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

void TCellTypeMem::SaveToStreamDfm(TStream& AStm) const {
    std::vector<uint8_t> bytes(FMem.size() * 2);
    for (size_t i = 0; i < FMem.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(FMem[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(FMem[i] >> 8);
    }
    AStm.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// --- TCtrlMem ---

void TCtrlMem::SetColCount(int32_t Value) {
    ResizeCols<TCtrlRec>(FData, FColCount, FRowCount, Value, TypeOnly);
}
void TCtrlMem::SetRowCount(int32_t Value) {
    ResizeRows(FData, FColCount, FRowCount, Value);
}
void TCtrlMem::InsertRow(int32_t ARow, int32_t nCount) {
    InsertRows<TCtrlRec>(FData, FColCount, FRowCount, ARow, nCount, TypeOnly);
}
void TCtrlMem::DeleteRow(int32_t ARow, int32_t nCount) {
    DeleteRows(FData, FColCount, FRowCount, ARow, nCount);
}
void TCtrlMem::InsertCol(int32_t ACol, int32_t nCount) {
    InsertCols<TCtrlRec>(FData, FColCount, FRowCount, ACol, nCount, TypeOnly);
}
void TCtrlMem::DeleteCol(int32_t ACol, int32_t nCount) {
    DeleteCols(FData, FColCount, FRowCount, ACol, nCount);
}
void TCtrlMem::ExchangeRow(int32_t a, int32_t b) {
    SwapRows(FData, FColCount, FRowCount, a, b);
}
void TCtrlMem::ExchangeCol(int32_t a, int32_t b) {
    SwapCols(FData, FColCount, FRowCount, a, b);
}

// --- TMergeRects ---

bool TMergeRects::Contains(const TGridRect& R, int32_t Col, int32_t Row) {
    const int32_t l = std::min(R.Left, R.Right), r = std::max(R.Left, R.Right);
    const int32_t t = std::min(R.Top, R.Bottom), b = std::max(R.Top, R.Bottom);
    return l <= Col && Col <= r && t <= Row && Row <= b;
}

void TMergeRects::AddRect(const TGridRect& R) {
    if (R.Left < 0 || R.Top < 0 || R.Right < 0 || R.Bottom < 0)
        return;
    FList.push_back(R);
}

void TMergeRects::DeleteRect(int32_t Col, int32_t Row) {
    std::erase_if(FList, [&](const TGridRect& r) { return Contains(r, Col, Row); });
}

TGridRect TMergeRects::CellToGridRect(int32_t Col, int32_t Row) const {
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if (Contains(*it, Col, Row))
            return *it;
    return TGridRect{};
}

bool TMergeRects::Assign(const TMergeRects& Src) {
    if (Equals(Src))
        return false;
    FList = Src.FList;
    return true;
}

void TMergeRects::InsertRow(int32_t ARow) {
    for (auto& r : FList) {
        if (r.Top >= ARow)
            ++r.Top;
        if (r.Bottom >= ARow)
            ++r.Bottom;
    }
}
void TMergeRects::InsertCol(int32_t ACol) {
    for (auto& r : FList) {
        if (r.Left >= ACol)
            ++r.Left;
        if (r.Right >= ACol)
            ++r.Right;
    }
}
namespace {
// One deleted line at a: the far edge also moves back when the line was the
// rectangle's own last line, so the rectangle never takes in the line that
// moves up into its place; a rectangle only on that line goes.
void DeleteLine(std::vector<TGridRect>& list, int32_t a, int32_t TGridRect::*lo, int32_t TGridRect::*hi) {
    std::erase_if(list, [&](const TGridRect& r) { return r.*lo == a && r.*hi == a; });
    for (auto& r : list) {
        int32_t& l = r.*lo < r.*hi ? r.*lo : r.*hi;
        int32_t& h = r.*lo < r.*hi ? r.*hi : r.*lo;
        if (l > a)
            --l;
        if (h >= a && h > l)
            --h;
    }
    std::erase_if(list, [](const TGridRect& r) { return r.Left == r.Right && r.Top == r.Bottom; });
}
} // namespace

void TMergeRects::DeleteRow(int32_t ARow) {
    DeleteLine(FList, ARow, &TGridRect::Top, &TGridRect::Bottom);
}
void TMergeRects::DeleteCol(int32_t ACol) {
    DeleteLine(FList, ACol, &TGridRect::Left, &TGridRect::Right);
}

// --- TBreakStaPack ---

TBreakStaPack::TBreakStaPack() = default;

TBreakSta& TBreakStaPack::GetBreakAry(int idx) {
    if (idx < 0 || idx >= kCount)
        throw ERangeError("RangeError [BreakAry]");
    return FBreakSta[idx];
}
const TBreakSta& TBreakStaPack::GetBreakAry(int idx) const {
    return const_cast<TBreakStaPack*>(this)->GetBreakAry(idx);
}
void TBreakStaPack::Assign(const TBreakStaPack& Src) {
    for (int i = 0; i < kCount; ++i)
        FBreakSta[i].Assign(Src.FBreakSta[i]);
}

// --- TStringsCollection ---

std::vector<std::string>& TStringsCollection::Add() {
    FItems.emplace_back();
    Update(-1);
    return FItems.back();
}
void TStringsCollection::SetItem(int Index, const std::vector<std::string>& Value) {
    FItems.at(Index) = Value;
    Update(Index);
}
void TStringsCollection::Clear() {
    FItems.clear();
    Update(-1);
}
void TStringsCollection::Assign(const TStringsCollection& Src) {
    FItems = Src.FItems;
    Update(-1);
}
void TStringsCollection::LoadLegacyStrings(const std::vector<std::string>& List) {
    if (List.empty())
        return;
    if (FItems.empty())
        FItems.emplace_back();
    FItems[0] = List;
    Update(0);
}
void TStringsCollection::Update(int Index) {
    if (FProc)
        FProc(*this, Index);
}
void TStringsCollection::SetStringQuiet(int Item, int Index, const std::string& S) {
    auto& l = FItems.at(Item);
    if (static_cast<int>(l.size()) <= Index)
        l.resize(Index + 1);
    l[Index] = S;
}

// --- TTabMatrix ---

namespace {
std::string Undouble(const std::string& s) {
    std::string o;
    for (size_t i = 0; i < s.size(); ++i) {
        o += s[i];
        if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"')
            ++i;
    }
    return o;
}
} // namespace

void TTabMatrix::SetTabText(const std::string& S) {
    // UTF-8 is read byte by byte: no byte of a multi-byte sequence is a tab,
    // line break or quote, so sequences pass whole.
    FRows.clear();
    std::string cell;
    std::vector<std::string> row;
    size_t widest = 0;
    auto endCell = [&] {
        row.push_back(Undouble(cell));
        cell.clear();
    };
    auto endRow = [&] {
        widest = std::max(widest, row.size());
        FRows.push_back(std::move(row));
        row.clear();
    };
    for (size_t i = 0; i < S.size(); ++i) {
        const char ch = S[i];
        if (ch == '\t') {
            endCell();
        } else if (ch == '\n' || ch == '\r') {
            endCell();
            endRow();
            if (ch == '\r' && i + 1 < S.size() && S[i + 1] == '\n')
                ++i;
        } else if (ch == '"' && cell.empty()) {
            size_t j = i + 1;
            bool closed = false;
            for (; j < S.size(); ++j) {
                if (S[j] == '"') {
                    if (j + 1 < S.size() && S[j + 1] == '"') {
                        ++j;
                        continue;
                    }
                    closed = true;
                    break;
                }
            }
            if (closed) {
                // Doubled quotes of the section are undoubled with the cell.
                cell.append(S, i + 1, j - i - 1);
                i = j;
            } else {
                cell += ch;
            }
        } else {
            cell += ch;
        }
    }
    if (!cell.empty())
        endCell();
    if (!row.empty())
        endRow();
    for (auto& r : FRows)
        r.resize(widest);
}

// --- cell type converters ---

void TMGConvCellType::Read(TStream& AStream) {
    const int64_t n = BufferSize();
    if (n < 0 || BytesLeft(AStream) < n)
        throw EReadError("Stream read error");
    FBuf.assign(static_cast<size_t>(n), 0);
    if (n > 0)
        AStream.ReadBuffer(FBuf.data(), n);
}

int32_t TConvertCellType_V100::BufferLineSize() const {
    // round(ColCount * 5 / 8 + 0.5), ties to even.
    return static_cast<int32_t>(std::nearbyint(FColCount * 5.0 / 8.0 + 0.5));
}

uint16_t TConvertCellType_V100::CurCellType(int32_t ACol, int32_t ARow) const {
    if (ACol >= FColCount || ARow >= FRowCount || ACol < 0 || ARow < 0)
        return 0;
    const size_t base = size_t(ARow) * BufferLineSize();
    const int bit = (ACol * 5) % 8;
    const size_t byte = base + (ACol * 5) / 8;
    uint16_t v = static_cast<uint16_t>(FBuf[byte] << 8);
    if (bit >= 4 && byte + 1 < FBuf.size())
        v |= FBuf[byte + 1];
    const uint8_t code = static_cast<uint8_t>((static_cast<uint16_t>(v << bit) >> 11) & 0x1F);
    return Upgrade(code);
}

uint16_t TConvertCellType_V100::Upgrade(uint8_t OldType) {
    auto base = [](uint8_t c) -> uint16_t {
        switch (c) {
        case 0:
            return 0x0000;
        case 1:
            return 0x0100;
        case 2:
            return 0x0300;
        case 3:
            return 0x0400;
        case 4:
            return 0x0700;
        default:
            return static_cast<uint16_t>(0x0800 + (c - 5)); // 5..12
        }
    };
    if (OldType <= 12)
        return base(OldType);
    if (OldType <= 25)
        return static_cast<uint16_t>(0x8000 | base(OldType - 13));
    if (OldType == 26)
        return 0x7000;
    return 0;
}

bool TConvertCellType_V100::Downgrade(uint16_t ACellType, uint8_t& AOldCellType) {
    const uint16_t w = ACellType & 0x7FFF;
    int code;
    if (w == 0x0000)
        code = 0;
    else if (w == 0x0100)
        code = 1;
    else if (w == 0x0300)
        code = 2;
    else if (w == 0x0400)
        code = 3;
    else if (w == 0x0700)
        code = 4;
    else if (w >= 0x0800 && w <= 0x0807)
        code = 5 + (w - 0x0800);
    else if (w == 0x7000)
        code = 26;
    else {
        AOldCellType = 0;
        return false;
    }
    if ((ACellType & 0x8000) && code != 26)
        code += 13;
    AOldCellType = static_cast<uint8_t>(code);
    return true;
}

uint16_t TConvertCellType_V101::CurCellType(int32_t ACol, int32_t ARow) const {
    if (ACol >= FColCount || ARow >= FRowCount || ACol < 0 || ARow < 0)
        return 0;
    return Upgrade(FBuf[size_t(ARow) * FColCount + ACol]);
}

uint16_t TConvertCellType_V101::Upgrade(uint8_t OldType) {
    const uint8_t k = OldType & 0x7F;
    uint16_t w;
    if (k == 0x10)
        w = 0x0100;
    else if (k == 0x15)
        w = 0x0200;
    else if (k == 0x20)
        w = 0x0300;
    else if (k == 0x30)
        w = 0x0400;
    else if (k == 0x34)
        w = 0x0500;
    else if (k == 0x35)
        w = 0x0600;
    else if (k == 0x40)
        w = 0x0700;
    else if (k >= 0x50 && k <= 0x5F)
        w = static_cast<uint16_t>(0x0800 + (k - 0x50));
    else if (k == 0x70)
        w = 0x7000;
    else
        w = 0;
    if ((OldType & 0x80) && w != 0x7000)
        w |= 0x8000;
    return w;
}

bool TConvertCellType_V101::Downgrade(uint16_t ACellType, uint8_t& AOldCellType) {
    const uint16_t w = ACellType & 0x7FFF;
    int code;
    if (w == 0x0000)
        code = 0;
    else if (w == 0x0100)
        code = 0x10;
    else if (w == 0x0200)
        code = 0x15;
    else if (w == 0x0300)
        code = 0x20;
    else if (w == 0x0400)
        code = 0x30;
    else if (w == 0x0500)
        code = 0x34;
    else if (w == 0x0600)
        code = 0x35;
    else if (w == 0x0700)
        code = 0x40;
    else if (w >= 0x0800 && w <= 0x080F)
        code = 0x50 + (w - 0x0800);
    else if (w == 0x7000)
        code = 0x70;
    else {
        AOldCellType = 0;
        return false;
    }
    if ((ACellType & 0x8000) && code != 0x70)
        code |= 0x80;
    AOldCellType = static_cast<uint8_t>(code);
    return true;
}

// --- stored cell-type matrix ---

void WriteCellTypeMatrix(TStream& S, const TCellTypeMem& Mem) {
    std::vector<uint8_t> codes;
    codes.reserve(size_t(Mem.ColCount()) * Mem.RowCount());
    bool all = true;
    for (int32_t r = 0; r < Mem.RowCount() && all; ++r)
        for (int32_t c = 0; c < Mem.ColCount() && all; ++c) {
            uint8_t code;
            all = TConvertCellType_V101::Downgrade(Mem.GetCellType(c, r), code);
            codes.push_back(code);
        }
    const char* header = all ? "grid101" : "grid102";
    S.WriteBuffer(header, 8); // seven characters and their terminating zero
    if (all)
        S.WriteBuffer(codes.data(), static_cast<int64_t>(codes.size()));
    else
        Mem.SaveToStreamDfm(S);
}

void ReadCellTypeMatrix(TStream& S, TCellTypeMem& Mem, bool DimsMatch) {
    TCellTypeMem fresh;
    fresh.SetColCount(Mem.ColCount());
    fresh.SetRowCount(Mem.RowCount());
    fresh.Assign(Mem);
    const int64_t start = S.Position();
    char header[8]{};
    bool headed = false;
    if (BytesLeft(S) >= 8) {
        S.ReadBuffer(header, 8);
        header[7] = 0;
        headed = std::strcmp(header, "grid102") == 0 || std::strcmp(header, "grid101") == 0;
    }
    if (headed && std::strcmp(header, "grid102") == 0) {
        if (DimsMatch)
            fresh.LoadFromStreamDfm(S);
    } else if (headed) {
        if (DimsMatch) {
            TConvertCellType_V101 conv(Mem.ColCount(), Mem.RowCount());
            conv.Read(S);
            for (int32_t r = 0; r < Mem.RowCount(); ++r)
                for (int32_t c = 0; c < Mem.ColCount(); ++c)
                    fresh.SetCellType(c, r, conv.CurCellType(c, r));
        }
    } else {
        S.SetPosition(start);
        TConvertCellType_V100 conv(Mem.ColCount(), Mem.RowCount());
        conv.Read(S);
        for (int32_t r = 0; r < Mem.RowCount(); ++r)
            for (int32_t c = 0; c < Mem.ColCount(); ++c)
                fresh.SetCellType(c, r, conv.CurCellType(c, r));
    }
    Mem = std::move(fresh);
}

} // namespace kel
