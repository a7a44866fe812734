/*
 * Keeps groups of section points, lays each group out on pages of a column by row grid, and reads
 * and writes the whole as one stream. PageAlign on the list sorts a group's points by station and
 * then deals them out. The pages refer to the points without owning them, so a change to a group's
 * points calls for a new PageAlign. Streams are plain fields followed by zero padding, and copies
 * are made by saving to memory and loading back.
 */
#include "viewer/railmodel/ZimSect.h"

#include "platform/sys/KelError.h"

#include <algorithm>

namespace kel {

namespace {

constexpr int kPointReserve = 64;
constexpr int kGroupReserve = 512;
constexpr double kStaTol = 1e-6;

void Zeros(TStream& S, int n) {
    const std::vector<uint8_t> z(static_cast<size_t>(n), 0);
    S.WriteBuffer(z.data(), n);
}

void Skip(TStream& S, int64_t n, const char* what) {
    if (n > BytesLeft(S))
        throw EReadError(std::string(what) + " が途中で終わっています");
    S.Seek(n, soCurrent);
}

// An item takes at least minBytes, so a count the stream cannot hold is refused before items are
// built. The product is taken in 64 bits: 2147483647 * 520 would overflow an int32_t.
int32_t ReadCount(TStream& S, int64_t minBytes, const char* what) {
    int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || int64_t(n) * minBytes > BytesLeft(S))
        throw EReadError(std::string(what) + " " + std::to_string(n) + " が残りのバイト数を超えています");
    return n;
}

[[noreturn]] void RangeError(int Idx) {
    throw ERangeError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
}

} // namespace

void TAZimSectionPoint::SaveToStream(TStream& S) const {
    WriteString(S, Name);
    for (double v : {Sta, Angle, StW, EdW})
        WriteValue(S, v);
    WriteString(S, Ident);
    Zeros(S, kPointReserve);
}

void TAZimSectionPoint::LoadFromStream(TStream& S) {
    Name = ReadString(S);
    for (double* v : {&Sta, &Angle, &StW, &EdW})
        ReadValue(S, *v);
    Ident = ReadString(S);
    Skip(S, kPointReserve, "横断面位置の予備領域");
}

// The source is fully written before the load starts, so assigning a point to itself works. A
// field left out of the save and load pair would not be copied.
void TAZimSectionPoint::Assign(const TAZimSectionPoint& Source) {
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

TAZimSectPage::TAZimSectPage(int AColCount, int ARowCount)
    : FCol(AColCount), FRow(ARowCount),
      FCells(static_cast<size_t>(AColCount) * static_cast<size_t>(ARowCount)) {}

size_t TAZimSectPage::Index(int ACol, int ARow) const {
    // Cells lie row by row. Each axis is tested on its own, as the flat index alone could hide an
    // error: on a page of 3 columns and 2 rows, column 3 of row 0 gives 3, which is the cell at
    // column 0 of row 1.
    const int i = ACol + ARow * FCol;
    if (ACol < 0 || ARow < 0 || ACol >= FCol || ARow >= FRow)
        RangeError(i);
    return static_cast<size_t>(i);
}

const TAZimSectionPoint* TAZimSectPage::GetArea(int ACol, int ARow) const {
    return FCells[Index(ACol, ARow)];
}

void TAZimSectPage::SetSect(int ACol, int ARow, const TAZimSectionPoint* ASect) {
    FCells[Index(ACol, ARow)] = ASect;
}

TAZimSectPage& TAZimSectPageList::GetPage(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        RangeError(Idx);
    return *FPages[static_cast<size_t>(Idx)];
}

// Check marks survive just when the grid keeps its size, and they go by page number, not by the
// points on the page. A column or row count below 1 becomes 1.
void TAZimSectPageList::PageAlign(int AColCount, int ARowCount) {
    AColCount = std::max(AColCount, 1);
    ARowCount = std::max(ARowCount, 1);
    std::vector<bool> checked;
    if (AColCount == FCol && ARowCount == FRow) {
        for (const auto& p : FPages)
            checked.push_back(p->Checked);
    } else {
        FCol = AColCount;
        FRow = ARowCount;
    }
    Clear();
    const int n = FGroup.Count();
    int i = 0;
    // The index runs on through the empty cells, which get nullptr: 5 points on a 2 by 2 grid put
    // points 0 to 3 on the first page, point 4 and three empty cells on the second, and i ends at
    // 8. A group without points gets no page.
    while (i < n) {
        NewPage();
        TAZimSectPage& p = *FPages.back();
        for (int r = 0; r < FRow; ++r)
            for (int c = 0; c < FCol; ++c, ++i)
                p.SetSect(c, r, i < n ? &FGroup.GetItems(i) : nullptr);
    }
    for (size_t k = 0; k < FPages.size() && k < checked.size(); ++k)
        FPages[k]->Checked = checked[k];
}

TAZimSectionPoint& TAZimSectionGroup::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        RangeError(Idx);
    return *FItems[static_cast<size_t>(Idx)];
}

int TAZimSectionGroup::Add() {
    auto p = std::make_unique<TAZimSectionPoint>();
    p->StW = -10.0;
    p->EdW = 10.0;
    FItems.push_back(std::move(p));
    return Count() - 1;
}

void TAZimSectionGroup::Delete(int Idx) {
    if (Idx < 0 || Idx >= Count())
        RangeError(Idx);
    FItems.erase(FItems.begin() + Idx);
}

void TAZimSectionGroup::SetCount(int n) {
    n = std::max(n, 0);
    while (Count() > n)
        FItems.pop_back();
    while (Count() < n)
        Add();
}

void TAZimSectionGroup::ClearIdent() {
    for (auto& p : FItems)
        p->Ident.clear();
}

void TAZimSectionGroup::Sort() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto& a, const auto& b) { return a->Sta < b->Sta - kStaTol; });
}

void TAZimSectionGroup::SaveToStream(TStream& S) const {
    WriteString(S, Name);
    WriteValue(S, static_cast<int32_t>(Count()));
    for (const auto& p : FItems)
        p->SaveToStream(S);
    Zeros(S, kGroupReserve);
}

void TAZimSectionGroup::LoadFromStream(TStream& S) {
    Name = ReadString(S);
    Clear();
    // A point is at least two string counts, four Doubles and its reserve.
    const int32_t n = ReadCount(S, 4 + 32 + 4 + kPointReserve, "横断面位置の数");
    // At 104 bytes a point or more, 1000 bytes left let a count of 9 pass and 10 fail.
    for (int32_t i = 0; i < n; ++i)
        FItems[static_cast<size_t>(Add())]->LoadFromStream(S);
    Skip(S, kGroupReserve, "横断面グループの予備領域");
}

void TAZimSectionGroup::Assign(const TAZimSectionGroup& Source) {
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

TAZimSectionGroup& TAZimSecitonList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        RangeError(Idx);
    return *FItems[static_cast<size_t>(Idx)];
}

int TAZimSecitonList::Add(const std::string& GroupName) {
    FItems.push_back(std::make_unique<TAZimSectionGroup>());
    FItems.back()->Name = GroupName;
    return Count() - 1;
}

int TAZimSecitonList::AddAndCopy(const std::string& GroupName, int SrcIdx) {
    const TAZimSectionGroup& src = GetItems(SrcIdx);
    auto g = std::make_unique<TAZimSectionGroup>();
    g->Assign(src);
    // Assign brings over the source's Name and the points' Ident, so both are replaced after it.
    g->Name = GroupName;
    g->ClearIdent();
    FItems.push_back(std::move(g));
    return Count() - 1;
}

void TAZimSecitonList::Delete(int Idx) {
    if (Idx < 0 || Idx >= Count())
        RangeError(Idx);
    FItems.erase(FItems.begin() + Idx);
}

void TAZimSecitonList::GetNames(std::vector<std::string>& List) const {
    // Names are appended; what List held before stays.
    for (const auto& g : FItems)
        List.push_back(g->Name);
}

void TAZimSecitonList::PageAlign(int AColCount, int ARowCount) {
    for (auto& g : FItems) {
        // Pages take the points in list order, so the sort has to come first.
        g->Sort();
        g->PageAlign(AColCount, ARowCount);
    }
}

void TAZimSecitonList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(Count()));
    for (const auto& g : FItems)
        g->SaveToStream(S);
    Zeros(S, kGroupReserve);
}

void TAZimSecitonList::LoadFromStream(TStream& S) {
    // Built apart and swapped in at the end, so a failed read leaves the current groups as they
    // were.
    std::vector<std::unique_ptr<TAZimSectionGroup>> fresh;
    const int32_t n = ReadCount(S, 4 + 4 + kGroupReserve, "横断面グループの数");
    for (int32_t i = 0; i < n; ++i) {
        fresh.push_back(std::make_unique<TAZimSectionGroup>());
        fresh.back()->LoadFromStream(S);
    }
    Skip(S, kGroupReserve, "横断面リストの予備領域");
    FItems.swap(fresh);
}

void TAZimSecitonList::SaveToFile(const std::string& FileName) const {
    // Written to memory first, so an error while building the stream comes before the file is
    // touched.
    TMemoryStream m;
    SaveToStream(m);
    m.SaveToFile(FileName);
}

void TAZimSecitonList::LoadFromFile(const std::string& FileName) {
    TMemoryStream m;
    m.LoadFromFile(FileName);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TAZimSecitonList::Assign(const TAZimSecitonList& Source) {
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

} // namespace kel
