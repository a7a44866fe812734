// Station-line texts: merging into a list, group numbers, moves made in a
// drawing, hiding and optimisation; the register of station ranges.
#include "viewer/routecache/A20Data.h"

#include "core/base/DebugOutput.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

constexpr std::int32_t kAxis = 2;
constexpr double kPi = 3.14159265358979323846;

TBrelGetInterface& Resolver() {
    static TBrelGetInterface r;
    return r;
}

bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

// Local coordinates of (x, y) in the frame at (x0, y0) with direction dir.
void ToLocal(double x0, double y0, double dir, double x, double y, double& l1, double& l2) {
    l1 = l2 = 0;
    nubXY2Lcld(kAxis, x0, y0, dir, x, y, &l1, &l2);
}

std::string CStr(const char* p) {
    return p ? std::string(p) : std::string();
}

// Shortest text that reads back as v; no locale involved.
std::string Num(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Flag(bool b) {
    return b ? "1" : "0";
}

std::string PlacementText(const TA20MojiBASE& m) {
    return "(nBase=" + std::to_string(m.nBase) + " XX=" + Num(m.XX) + " YY=" + Num(m.YY) +
           " SSM=" + Num(m.SSM) + " dMvX=" + Num(m.dMvX) + " dMvY=" + Num(m.dMvY) + " Text=" + m.Text + ")";
}

std::string SegmentText(const TFloatLine& l) {
    return "(" + Num(l.sx) + "," + Num(l.sy) + ")-(" + Num(l.ex) + "," + Num(l.ey) + ")";
}

// A register: entries kept sorted by their number, each entry knowing the
// registers that hold it (its back list) so that freeing it removes it.
template <class T, class Reg> void Detach(std::vector<T*>& list, T* item, std::vector<Reg*>& back, Reg* reg) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
    back.erase(std::remove(back.begin(), back.end(), reg), back.end());
}

template <class T, class KeyOf>
bool FindSorted(const std::vector<T*>& list, std::int32_t key, KeyOf keyOf, int& Index) {
    int lo = 0, hi = static_cast<int>(list.size()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const std::int32_t v = keyOf(list[static_cast<size_t>(mid)]);
        if (v < key)
            lo = mid + 1;
        else if (v > key)
            hi = mid - 1;
        else {
            Index = mid;
            return true;
        }
    }
    Index = lo;
    return false;
}

} // namespace

TBrelGetInterface SetBrelGetInterface(TBrelGetInterface resolver) {
    TBrelGetInterface old = std::move(Resolver());
    Resolver() = std::move(resolver);
    return old;
}

IBrelEditInterface* brelGetInterface(TBrelWindowHandle handle) {
    return Resolver() ? Resolver()(handle) : nullptr;
}

// --- registration

TA20TextData::~TA20TextData() {
    auto regs = FRegisters;
    for (TGroupNoList* r : regs)
        r->Forget(this);
}

TGroupNoList::~TGroupNoList() {
    Clear();
}

void TGroupNoList::Clear() {
    while (!FList.empty())
        Forget(FList.back());
    MaxNo = 10000;
}

void TGroupNoList::Forget(TA20TextData* t) {
    Detach(FList, t, t->FRegisters, this);
}

bool TGroupNoList::Find(std::int32_t AGroupNo, int& Index) const {
    return FindSorted(
        FList, AGroupNo, [](const TA20TextData* t) { return t ? t->FGroupNo : -1; }, Index);
}

std::int32_t TGroupNoList::NewGroupNo() {
    int idx = 0;
    std::int32_t n = MaxNo;
    if (n > 10000 && Find(n, idx))
        n = n - 1;
    while (Find(n, idx))
        ++n;
    MaxNo = n;
    return n;
}

void TGroupNoList::Add(TA20TextData* t) {
    if (!t)
        return;
    if (std::find(FList.begin(), FList.end(), t) != FList.end())
        Forget(t); // registered again: takes its place anew
    int idx = 0;
    if (t->FGroupNo == 0 || Find(t->FGroupNo, idx)) {
        t->FGroupNo = NewGroupNo();
        Find(t->FGroupNo, idx);
    }
    FList.insert(FList.begin() + idx, t);
    t->FRegisters.push_back(this);
}

void TGroupNoList::Add(TA20TextLIST* TextList) {
    if (!TextList)
        return;
    for (int i = 0; i < TextList->Count(); ++i)
        Add(TextList->Get(i));
}

bool TGroupNoList::DeleteNo(std::int32_t AGroupNo) {
    int idx = 0;
    if (!Find(AGroupNo, idx))
        return false;
    FList[static_cast<size_t>(idx)]->Hide();
    return true;
}

void TGroupNoList::ClearMoveTextFlg() {
    for (TA20TextData* t : FList)
        t->FbMoveText = false;
}

bool TGroupNoList::MoveText(TBrelWindowHandle Handle, std::int32_t AGroupNo, TText* lpText) {
    int idx = 0;
    if (!lpText || !Find(AGroupNo, idx))
        return false;
    return FList[static_cast<size_t>(idx)]->MoveText(Handle, lpText);
}

bool TGroupNoList::MoveText(TBrelWindowHandle Handle, std::int32_t AGroupNo, TPolyline2* lpPoly2) {
    int idx = 0;
    if (!lpPoly2 || !Find(AGroupNo, idx))
        return false;
    return FList[static_cast<size_t>(idx)]->MoveText(Handle, lpPoly2);
}

// --- station ranges

TExtBlockList::~TExtBlockList() {
    Clear();
}

void TExtBlockList::Clear() {
    while (!FList.empty())
        Forget(FList.back());
    MaxNo = 9000;
}

void TExtBlockList::Forget(TA20ExtData* d) {
    Detach(FList, d, d->FRegisters, this);
}

bool TExtBlockList::Find(std::int32_t ABlockNo, int& Index) const {
    return FindSorted(
        FList, ABlockNo, [](const TA20ExtData* d) { return d->FBlockNo; }, Index);
}

std::int32_t TExtBlockList::NewBlockNo() {
    std::int32_t n;
    if (!FList.empty() && FList.back()->FBlockNo == MaxNo) {
        n = MaxNo + 1;
    } else {
        n = MaxNo;
        int idx = 0;
        while (Find(n, idx))
            ++n;
    }
    MaxNo = n;
    return n;
}

void TExtBlockList::AddData(TA20ExtData* d) {
    if (!d)
        return;
    if (std::find(FList.begin(), FList.end(), d) != FList.end())
        Forget(d);
    int idx = 0;
    if (d->FBlockNo == 0 || Find(d->FBlockNo, idx)) {
        d->FBlockNo = NewBlockNo();
        Find(d->FBlockNo, idx);
    }
    FList.insert(FList.begin() + idx, d);
    d->FRegisters.push_back(this);
}

void TExtBlockList::AddList(TA20ExtList* List) {
    if (!List)
        return;
    for (int i = 0; i < List->Count(); ++i)
        AddData(List->GetData(i));
}

// --- a text list

int TA20TextLIST::IndexOfText(const TA20TextData& t) const {
    for (int i = 0; i < Count(); ++i) {
        const TA20TextData* e = Get(i);
        if (e->FType1 == t.FType1 && Near(e->FBaseData.XX, t.FBaseData.XX) &&
            Near(e->FBaseData.YY, t.FBaseData.YY) && Near(e->Fss, t.Fss))
            return i;
    }
    return -1;
}

int TA20TextLIST::Add(TA20MAIN* A20Main, const TA20TextData& newItem) {
    const int found = IndexOfText(newItem);
    if (found < 0) {
        auto t = std::make_unique<TA20TextData>(this);
        t->Assign(&newItem);
        if (A20Main)
            A20Main->GroupNoList().Add(t.get());
        t->FEnabled = true;
        t->FVisible = true;
        FItems.push_back(std::move(t));
        return Count() - 1;
    }
    TA20TextData* e = Get(found);
    if (e->FbMoveText && e->FBaseData.Text != newItem.FBaseData.Text)
        e->FMoveData.Text = newItem.FBaseData.Text;
    e->FEnabled = true;
    e->FValue = newItem.FValue;
    e->FBaseData.Text = newItem.FBaseData.Text;
    e->FBaseData.SSM = newItem.FBaseData.SSM;
    e->FBaseData.dMvX = newItem.FBaseData.dMvX;
    e->FBaseData.dMvY = newItem.FBaseData.dMvY;
    e->FBaseData.nBase = newItem.FBaseData.nBase;
    e->FMojiSize = newItem.FMojiSize;
    e->FType1 = newItem.FType1;
    e->FBaseData.XX = newItem.FBaseData.XX;
    e->FBaseData.YY = newItem.FBaseData.YY;
    e->Fss = newItem.Fss;
    e->FLno = newItem.FLno;
    return found;
}

void TA20TextLIST::Show() {
    for (auto& t : FItems)
        t->FVisible = true;
}
void TA20TextLIST::Hide() {
    for (auto& t : FItems)
        t->FVisible = false;
}
void TA20TextLIST::Enable() {
    for (auto& t : FItems)
        t->FEnabled = true;
}
void TA20TextLIST::Disable() {
    for (auto& t : FItems)
        t->FEnabled = false;
}
void TA20TextLIST::ShowToEnable() {
    for (auto& t : FItems)
        if (!t->FVisible)
            t->FEnabled = false;
}
void TA20TextLIST::MoveText2(const TFloatLine& moveLine) {
    for (auto& t : FItems)
        t->MoveText2(moveLine);
}

bool TA20TextLIST::InUse(const TPointX& PX1) const {
    for (const auto& t : FItems)
        if (t->FEnabled && TPointX{t->FBaseData.XX, t->FBaseData.YY, 0} == PX1)
            return true;
    return false;
}

void TA20TextLIST::getGroupNo(std::vector<std::int32_t>& aGroupList) const {
    aGroupList.resize(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i)
        aGroupList[i] = FItems[i]->FGroupNo;
}

bool TA20TextLIST::optimization() {
    bool removed = false;
    for (int i = Count() - 1; i >= 0; --i)
        if (!Get(i)->FEnabled) {
            Delete(i);
            removed = true;
        }
    for (int i = Count() - 1; i >= 1; --i) {
        const TA20TextData* a = Get(i);
        for (int j = 0; j < i; ++j) {
            const TA20TextData* b = Get(j);
            const bool same =
                a->FEnabled == b->FEnabled && a->FVisible == b->FVisible && a->bRevFlg() == b->bRevFlg() &&
                a->FType1 == b->FType1 && a->FLno == b->FLno && Near(a->FValue, b->FValue) &&
                Near(a->Fss, b->Fss) && a->FBaseData.nBase == b->FBaseData.nBase &&
                Near(a->FBaseData.XX, b->FBaseData.XX) && Near(a->FBaseData.YY, b->FBaseData.YY) &&
                Near(a->FBaseData.SSM, b->FBaseData.SSM) && Near(a->FBaseData.dMvX, b->FBaseData.dMvX) &&
                Near(a->FBaseData.dMvY, b->FBaseData.dMvY) && a->FBaseData.Text == b->FBaseData.Text;
            if (same) {
                Delete(i);
                removed = true;
                break;
            }
        }
    }
    return removed;
}

std::string TA20TextLIST::DebugList() const {
    std::string out;
    for (const auto& t : FItems)
        out += t->DebugList() + "\n";
    return out;
}

// --- one text

void TA20TextData::HideBlock() {
    if (FOwner)
        FOwner->Hide();
}
void TA20TextData::ShowBlock() {
    if (FOwner)
        FOwner->Show();
}

bool TA20TextData::MoveText(TBrelWindowHandle Handle, TText* lpText) {
    if (!lpText)
        return false;
    double l1 = 0, l2 = 0;
    ToLocal(FBaseData.XX, FBaseData.YY, lpText->dS, lpText->dX, lpText->dY, l1, l2);
    double f = 5.0;
    if (Handle != 0) {
        IBrelEditInterface* w = brelGetInterface(Handle);
        if (w)
            f = std::fabs(w->ViewScaleFactor());
    }
    lpText->dMvX += l1 * f;
    lpText->dMvY -= l2 * f;
    lpText->dX = FBaseData.XX;
    lpText->dY = FBaseData.YY;
    const double b = lpText->dS + (bRevFlg() ? kPi : 0.0);
    const std::string s = CStr(lpText->lpStr);
    FbMoveText = !(FBaseData.SSM == b && FBaseData.dMvX == lpText->dMvX && FBaseData.dMvY == lpText->dMvY &&
                   FBaseData.nBase == lpText->nBase && FBaseData.Text == s);
    FMoveData.XX = FBaseData.XX;
    FMoveData.YY = FBaseData.YY;
    FMoveData.SSM = b;
    FMoveData.dMvX = lpText->dMvX;
    FMoveData.dMvY = lpText->dMvY;
    FMoveData.nBase = lpText->nBase;
    FMoveData.Text = s;
    return FbMoveText;
}

bool TA20TextData::MoveText(TBrelWindowHandle, TPolyline2* lpPoly2) {
    if (!lpPoly2 || lpPoly2->nn <= 0 || !lpPoly2->lpPnt)
        return false;
    const double x = lpPoly2->lpPnt[0].Pnt.dX, y = lpPoly2->lpPnt[0].Pnt.dY;
    std::string s;
    if (lpPoly2->snn > 0 && lpPoly2->lpText)
        s = CStr(lpPoly2->lpText[0].lpStr);
    FbMoveText = !(x == FBaseData.XX && y == FBaseData.YY && s == FBaseData.Text);
    FMoveData.XX = x;
    FMoveData.YY = y;
    FMoveData.Text = s;
    return FbMoveText;
}

bool TA20TextData::MoveText2(const TFloatLine& m) {
    FbMoveText = true;
    const double vx = m.ex - m.sx, vy = m.ey - m.sy;
    if (FType1 == plmS) {
        FMoveData.XX += vx;
        FMoveData.YY += vy;
        return true;
    }
    const double a = FMoveData.SSM + (bRevFlg() ? kPi : 0.0);
    double l1 = 0, l2 = 0;
    ToLocal(FBaseData.XX, FBaseData.YY, a, FBaseData.XX + vx, FBaseData.YY + vy, l1, l2);
    FMoveData.dMvX += l1 * 5.0;
    FMoveData.dMvY -= l2 * 5.0;
    return true;
}

std::string TA20TextData::DebugList() const {
    return "GroupNo=" + std::to_string(FGroupNo) + " Type1=" + std::to_string(int(FType1)) +
           " Lno=" + std::to_string(FLno) + " Enabled=" + Flag(FEnabled) + " Visible=" + Flag(FVisible) +
           " bRevFlg=" + Flag(bRevFlg()) + " MojiSize=" + Num(FMojiSize) + " Value=" + Num(FValue) +
           " SS=" + Num(Fss) + " BaseData=" + PlacementText(FBaseData) + " bMoveText=" + Flag(FbMoveText) +
           " MoveData=" + PlacementText(FMoveData) + " bPlotLine=" + Flag(FbPlotLine) +
           " PlotLine=" + SegmentText(FPlotLine);
}

void TA20ExtLineDATA::DebugList() const {
    DebugOutput("TA20ExtLineDATA LineMode=" + std::to_string(int(FLineMode)) + " LineData=" +
                SegmentText(FLineData) + " XY0Point=(" + Num(FXY0Point.dX) + "," + Num(FXY0Point.dY) + "," +
                Num(FXY0Point.dZ) + ") Points=" + std::to_string(_FPointList.Count()) + " ss=" + Num(FSS) +
                " Texts=" + std::to_string(FTextList.Count()));
    for (const auto& t : FTextList.Items())
        DebugOutput(t->DebugList());
}

void TA20ExtLineList::DebugList() const {
    DebugOutput("TA20ExtLineList Count=" + std::to_string(Count()));
    for (const auto& l : FItems)
        l->DebugList();
}

// --- optimisation of lines

bool TA20StaLineData::Optimization() {
    const bool r = FTextList.optimization();
    ChkExPoint();
    return r;
}

bool TA20StaLineList::Optimization() {
    bool any = false;
    for (auto& l : FItems)
        if (l->FbEnabled && l->Optimization())
            any = true;
    return any;
}

bool TA20ExtLineDATA::optimization() {
    FTextList.ShowToEnable();
    return FTextList.optimization();
}

bool TA20ExtLineList::optimization() {
    bool any = false;
    for (int i = Count() - 1; i >= 0; --i) {
        if (Get(i)->optimization())
            any = true;
        if (Get(i)->FTextList.Count() == 0) {
            Delete(i);
            any = true;
        }
    }
    return any;
}

// --- drawings in memory

bool HideGroupNo(TPlotCtl* lpPlotCtl, const std::vector<std::int32_t>& groups) {
    for (std::int32_t g : groups)
        if (g == 0)
            throw EKelError(std::string(kHideGroupNoPrefix) + kHideGroupNoZero);
    if (!lpPlotCtl || groups.empty())
        return false;
    std::vector<std::int32_t> sorted(groups);
    std::sort(sorted.begin(), sorted.end());
    bool any = false;
    for (TBlock* b = lpPlotCtl->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            const std::int32_t g = h->nGroupNo; // packed figure record: read by value
            if (g != 0 && h->bPlot && std::binary_search(sorted.begin(), sorted.end(), g)) {
                h->bPlot = false;
                any = true;
            }
        }
    return any;
}

} // namespace kel
