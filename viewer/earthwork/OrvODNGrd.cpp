#include "viewer/earthwork/OrvODNGrd.h"

#include "core/base/Stream.h"
#include "core/values/ToleranceMath.h"
#include "engine/section/Genkyou.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kel {

namespace {

[[noreturn]] void ListIndexError(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// Int32 count n, checked against the bytes left: each item takes at least
// MinBytes.
std::int32_t ReadCount(TStream& S, std::int64_t MinBytes, const char* What) {
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || n > BytesLeft(S) / MinBytes)
        throw EReadError(std::string(What) + " count " + std::to_string(n) + " beyond the data");
    return n;
}

void WriteLines(TStream& S, const TPolylineList& L) {
    WriteBlock(S, [&](TStream& B) { L.SaveToStream(B); });
}

void ReadLines(TStream& S, TPolylineList& L) {
    L.Clear();
    ReadBlock(S, [&](TStream& B) { L.LoadFromStream(B); });
}

using TLineLists = std::vector<std::unique_ptr<TPolylineList>>;

void WriteLineLists(TStream& S, const TLineLists& L) {
    WriteValue(S, static_cast<std::int32_t>(L.size()));
    for (const auto& l : L)
        WriteLines(S, *l);
}

void ReadLineLists(TStream& S, TLineLists& L) {
    L.clear();
    const std::int32_t n = ReadCount(S, 4, "soil-layer line list");
    for (std::int32_t i = 0; i < n; ++i) {
        L.push_back(std::make_unique<TPolylineList>());
        ReadLines(S, *L.back());
    }
}

template <class F> double SumLines(const TPolylineList& L, F value) {
    double s = 0;
    for (int i = 0; i < L.Count(); ++i)
        s += value(L.Items(i));
    return s;
}

double Area(const TMakePolyline& p) {
    return p.Menseki();
}
double Len(const TMakePolyline& p) {
    return p.CalcLen();
}
double AreaRnd(const TMakePolyline& p) {
    return RoundDigits(p.Menseki(), 3);
}
double LenRnd(const TMakePolyline& p) {
    return RoundDigits(p.CalcLen(), 3);
}

} // namespace

// --- soil layers ---

TOrvODNGLDosoData& TOrvODNGLDosoList::Items(int idx) const {
    if (idx < 0 || idx >= Count())
        ListIndexError(idx);
    return *FList[static_cast<std::size_t>(idx)];
}

int TOrvODNGLDosoList::Add(const std::string& AName, double AFact) {
    auto d = std::make_unique<TOrvODNGLDosoData>();
    d->FName = AName;
    d->FFact = AFact;
    FList.push_back(std::move(d));
    return Count() - 1;
}

void TOrvODNGLDosoList::Insert(int idx, const std::string& AName, double AFact) {
    if (idx < 0 || idx > Count())
        ListIndexError(idx);
    auto d = std::make_unique<TOrvODNGLDosoData>();
    d->FName = AName;
    d->FFact = AFact;
    FList.insert(FList.begin() + idx, std::move(d));
}

void TOrvODNGLDosoList::Delete(int idx) {
    if (idx < 0 || idx >= Count())
        ListIndexError(idx);
    FList.erase(FList.begin() + idx);
}

std::string TOrvODNGLDosoList::GetDosoName(int idx) const {
    const std::string& n = Items(idx).Name();
    if (!n.empty())
        return n;
    if (idx == 0)
        return "現況線";
    char b[32];
    std::snprintf(b, sizeof b, "土層線%d", idx);
    return b;
}

double TOrvODNGLDosoList::GetDosoFact(int idx) const {
    const double f = Items(idx).Fact();
    return f == 0 ? 1.0 : f;
}

void TOrvODNGLDosoList::MakeIndex() {
    for (int i = 0; i < Count(); ++i)
        FList[static_cast<std::size_t>(i)]->FDataIndex = i;
}

void TOrvODNGLDosoList::Assign(const TOrvODNGLDosoList& ASrc) {
    if (&ASrc == this)
        return;
    FList.clear();
    for (const auto& d : ASrc.FList) {
        auto c = std::make_unique<TOrvODNGLDosoData>();
        c->Assign(*d);
        FList.push_back(std::move(c));
    }
}

void TOrvODNGLDosoList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (const auto& d : FList) {
        WriteString(S, d->FName);
        WriteValue(S, d->FFact);
    }
}

void TOrvODNGLDosoList::LoadFromStream(TStream& S) {
    FList.clear();
    const std::int32_t n = ReadCount(S, 12, "soil layer");
    for (std::int32_t i = 0; i < n; ++i) {
        auto d = std::make_unique<TOrvODNGLDosoData>();
        ReadString(S, d->FName);
        ReadValue(S, d->FFact);
        FList.push_back(std::move(d));
    }
}

// --- lines of one station ---

TOrvODNGLData::TOrvODNGLData() = default;

bool TOrvODNGLData::IsAutoPoly() const {
    if (FIsAuto)
        return true;
    return Count() > 0 && GetPoly(0).Count() == 0;
}

void TOrvODNGLData::Clear() {
    FIsAuto = true;
    for (int i = 0; i < FPolyList.Count(); ++i)
        FPolyList.Items(i).Clear();
}

void TOrvODNGLData::GrdPoly(int nDoso, TMakePolyline& APoly, bool IsExtend) const {
    APoly.Assign(GetPoly(nDoso));
    APoly.OffesetPoints(-FHanare, 0, 0);
    if (IsExtend && APoly.Count() > 0) {
        const TPointX f = APoly.GetPoint(0), l = APoly.GetPoint(APoly.Count() - 1);
        APoly.InsPoint(0, TPointX(f.dX - 1000.0, f.dY, 0));
        APoly.AddPoint(l.dX + 1000.0, l.dY, 0);
    }
}

TMakePolyline& TOrvODNGLData::GrdPoly() {
    if (!FDmyPoly)
        FDmyPoly = std::make_unique<TMakePolyline>();
    if (Count() > 0)
        GrdPoly(0, *FDmyPoly, false);
    else
        FDmyPoly->Clear();
    return *FDmyPoly;
}

double TOrvODNGLData::CalcElevation(double HanareX) const {
    if (Count() == 0)
        return 99999.0;
    const TMakePolyline& p = GetPoly(0);
    const int n = p.Count();
    if (n < 2)
        return 99999.0;
    const double x = FHanare + HanareX;
    auto spans = [&](int i) {
        const TPointX a = p.GetPoint(i), b = p.GetPoint(i + 1);
        return std::min(a.dX, b.dX) <= x && x <= std::max(a.dX, b.dX);
    };
    auto at = [&](int i) {
        const TPointX a = p.GetPoint(i), b = p.GetPoint(i + 1);
        if (a.dX == b.dX)
            return a.dY;
        return nubHDaiked(a.dX, a.dY, b.dX, b.dY, x);
    };
    if (x < 0) {
        for (int i = 0; i + 1 < n; ++i)
            if (spans(i))
                return at(i);
    } else {
        for (int i = n - 2; i >= 0; --i)
            if (spans(i))
                return at(i);
    }
    return 99999.0;
}

int TOrvODNGLData::AdjustPolyCount(int n) {
    n = std::max(n, 0);
    while (FPolyList.Count() < n)
        FPolyList.Add();
    while (FPolyList.Count() > n)
        FPolyList.Delete(FPolyList.Count() - 1);
    return FPolyList.Count();
}

void TOrvODNGLData::SaveToStream(TStream& S) const {
    WriteValue(S, std::uint8_t{0});
    WriteValue(S, FSta);
    WriteBoolean(S, FIsAuto);
    WriteValue(S, FHanare);
    WriteString(S, FName);
    WriteLines(S, FPolyList);
}

void TOrvODNGLData::LoadFromStream(TStream& S) {
    Clear();
    std::uint8_t v = 0;
    ReadValue(S, v);
    ReadValue(S, FSta);
    ReadValue(S, v);
    FIsAuto = v != 0;
    ReadValue(S, FHanare);
    ReadString(S, FName);
    ReadLines(S, FPolyList);
}

// --- station list ---

TOrvODNGLData& TOrvODNGLList::Items(int idx) const {
    if (idx < 0 || idx >= Count())
        ListIndexError(idx);
    return *FList[static_cast<std::size_t>(idx)];
}

int TOrvODNGLList::Add(std::unique_ptr<TOrvODNGLData> d) {
    FList.push_back(std::move(d));
    return Count() - 1;
}

void TOrvODNGLList::Insert(int idx, std::unique_ptr<TOrvODNGLData> d) {
    if (idx < 0 || idx > Count())
        ListIndexError(idx);
    FList.insert(FList.begin() + idx, std::move(d));
}

void TOrvODNGLList::Delete(int idx) {
    if (idx < 0 || idx >= Count())
        ListIndexError(idx);
    FList.erase(FList.begin() + idx);
}

bool TOrvODNGLList::IndexOf2(double ASta, double dEps, int& nIdx) const {
    nIdx = 0;
    const int n = Count();
    if (n == 0)
        return false;
    auto sta = [&](int i) { return FList[static_cast<std::size_t>(i)]->Sta(); };
    if (ASta < sta(0)) {
        nIdx = 0;
        return false;
    }
    if (ASta > sta(n - 1) + dEps) {
        nIdx = n;
        return false;
    }
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (std::fabs(ASta - sta(mid)) < dEps) {
            nIdx = mid;
            return true;
        }
        if (mid + 1 < n && sta(mid) < ASta && ASta < sta(mid + 1)) {
            nIdx = mid + 1;
            return std::fabs(ASta - sta(mid + 1)) < dEps;
        }
        if (ASta < sta(mid))
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    nIdx = -1;
    return false;
}

void TOrvODNGLList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (const auto& d : FList)
        WriteBlock(S, [&](TStream& B) { d->SaveToStream(B); });
}

void TOrvODNGLList::LoadFromStream(TStream& S) {
    FList.clear();
    const std::int32_t n = ReadCount(S, 4, "ground station");
    for (std::int32_t i = 0; i < n; ++i) {
        auto d = std::make_unique<TOrvODNGLData>();
        ReadBlock(S, [&](TStream& B) { d->LoadFromStream(B); });
        FList.push_back(std::move(d));
    }
}

void TOrvODNGLList::ReverseSta(double ssta, double esta) {
    std::reverse(FList.begin(), FList.end());
    for (auto& d : FList) {
        d->SetSta(ssta + esta - d->Sta());
        d->SetHanare(-d->Hanare());
        for (int i = 0; i < d->Count(); ++i) {
            d->GetPoly(i).Reverse();
            d->GetPoly(i).FlipX(0);
        }
    }
}

void TOrvODNGLList::ShiftSta(double OldSta, double NewSta) {
    for (auto& d : FList)
        d->SetSta(d->Sta() + NewSta - OldSta);
}

// --- ground data ---

TOrvODNGrdData::TOrvODNGrdData() {
    InitData();
}

void TOrvODNGrdData::InitData() {
    Clear();
    AddDoso(std::string(), 0);
}

void TOrvODNGrdData::Clear() {
    FDoso.Clear();
    FList.Clear();
}

int TOrvODNGrdData::AddDoso(const std::string& AName, double AFact) {
    const int i = FDoso.Add(AName, AFact);
    AdjustDoso();
    return i;
}

void TOrvODNGrdData::InsDoso(int nIdx, const std::string& AName, double AFact) {
    FDoso.Insert(nIdx, AName, AFact);
    for (int i = 0; i < FList.Count(); ++i) {
        TPolylineList& l = FList.Items(i).Polylist();
        if (nIdx <= l.Count())
            l.Insert(nIdx, TMakePolyline());
        FList.Items(i).AdjustPolyCount(DosoCount());
    }
}

void TOrvODNGrdData::DeleteDoso(int nIdx) {
    FDoso.Delete(nIdx);
    for (int i = 0; i < FList.Count(); ++i) {
        TPolylineList& l = FList.Items(i).Polylist();
        if (nIdx < l.Count())
            l.Delete(nIdx);
        FList.Items(i).AdjustPolyCount(DosoCount());
    }
}

void TOrvODNGrdData::AdjustDoso() {
    for (int i = 0; i < FList.Count(); ++i)
        FList.Items(i).AdjustPolyCount(DosoCount());
}

void TOrvODNGrdData::SetComDoso(const TOrvODNGLDosoList& ADoso) {
    for (int k = DosoCount() - 1; k >= 1; --k) {
        bool kept = false;
        for (int j = 0; j < ADoso.Count() && !kept; ++j)
            kept = ADoso.Items(j).DataIndex() == k;
        if (!kept)
            DeleteDoso(k);
    }
    for (int i = 1; i < ADoso.Count(); ++i)
        if (ADoso.Items(i).DataIndex() < 0) {
            if (DosoCount() > i)
                InsDoso(i, std::string(), 0);
            else
                AddDoso(std::string(), 0);
        }
    while (DosoCount() != ADoso.Count()) {
        if (DosoCount() > ADoso.Count())
            DeleteDoso(DosoCount() - 1);
        else
            AddDoso(std::string(), 0);
    }
    for (int i = 0; i < DosoCount(); ++i) {
        FDoso.Items(i).SetName(ADoso.Items(i).Name());
        FDoso.Items(i).SetFact(ADoso.Items(i).Fact());
    }
}

std::unique_ptr<TOrvODNGLData> TOrvODNGrdData::NewSta(double ASta) const {
    auto d = std::make_unique<TOrvODNGLData>();
    d->SetSta(ASta);
    d->AdjustPolyCount(DosoCount());
    return d;
}

int TOrvODNGrdData::AddSta(double ASta) {
    return FList.Add(NewSta(ASta));
}

void TOrvODNGrdData::InsertSta(int Idx, double ASta) {
    FList.Insert(Idx, NewSta(ASta));
}

bool TOrvODNGrdData::IndexOfStaSima(double ASta, int& nIdx) const {
    for (int i = 0; i < Count(); ++i)
        if (std::fabs(Items(i).Sta() - ASta) < 0.02) {
            nIdx = i;
            return true;
        }
    return IndexOfSta(ASta, nIdx);
}

void TOrvODNGrdData::MakeOldGenkyou(TGenkyou& AGen) const {
    AGen.SetCount(Count());
    for (int i = 0; i < Count(); ++i) {
        const TOrvODNGLData& e = Items(i);
        TGenKyou_Data& sec = AGen.Getdata(i);
        sec.Setsta(e.Sta());
        TGenkyou_Ore& line = sec.GetData(0);
        const TMakePolyline* p = e.Count() > 0 ? &e.GetPoly(0) : nullptr;
        line.SetNum(p ? p->Count() : 0);
        for (int j = 0; p && j < p->Count(); ++j) {
            line.GetData(j).Hanare = p->GetPoint(j).dX;
            line.GetData(j).Hyoukou = p->GetPoint(j).dY;
        }
    }
}

void TOrvODNGrdData::SaveToOldGenkyou(const std::string& aFileName) const {
    TGenkyou g;
    MakeOldGenkyou(g);
    (void)g.SaveToFile(aFileName);
}

void TOrvODNGrdData::SaveToStream(TStream& S) const {
    WriteValue(S, std::int32_t{0});
    WriteBlock(S, [&](TStream& B) { FDoso.SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FList.SaveToStream(B); });
}

void TOrvODNGrdData::LoadFromStream(TStream& S) {
    Clear();
    std::int32_t v = 0;
    ReadValue(S, v);
    ReadBlock(S, [&](TStream& B) { FDoso.LoadFromStream(B); });
    ReadBlock(S, [&](TStream& B) { FList.LoadFromStream(B); });
}

void TOrvODNGrdData::Assign(const TOrvODNGrdData& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

// --- earth volume of one station ---

TOrvODNDryouData::TOrvODNDryouData() {
    Clear();
}

double TOrvODNDryouData::GetMLLen(int lr) const {
    if (FOdnPoly.Count() == 0)
        return 0;
    if (lr == 0)
        return FOdnPoly.GetPoint(0).dX - FMatchLine[0].len;
    return FOdnPoly.GetPoint(FOdnPoly.Count() - 1).dX + FMatchLine[1].len;
}

TPolylineList& TOrvODNDryouData::CutArea(int doso) {
    if (doso < 0)
        ListIndexError(doso);
    while (static_cast<int>(FCutArea.size()) <= doso)
        FCutArea.push_back(std::make_unique<TPolylineList>());
    return *FCutArea[static_cast<std::size_t>(doso)];
}

TPolylineList& TOrvODNDryouData::CutLine(int lr, int doso) {
    if (doso < 0)
        ListIndexError(doso);
    auto& l = FCutLine[Side(lr)];
    while (static_cast<int>(l.size()) <= doso)
        l.push_back(std::make_unique<TPolylineList>());
    return *l[static_cast<std::size_t>(doso)];
}

double TOrvODNDryouData::GetFillMenseki() const {
    return SumLines(FFillArea, Area);
}
double TOrvODNDryouData::GetFillLen(int lr) const {
    return SumLines(*FFillLine[Side(lr)], Len);
}
double TOrvODNDryouData::GetCutMenseki(int doso) const {
    if (doso < 0 || doso >= static_cast<int>(FCutArea.size()))
        return 0.0;
    return SumLines(*FCutArea[static_cast<std::size_t>(doso)], Area);
}
double TOrvODNDryouData::GetCutLen(int lr, int doso) const {
    const auto& l = FCutLine[Side(lr)];
    if (doso < 0 || doso >= static_cast<int>(l.size()))
        return 0.0;
    return SumLines(*l[static_cast<std::size_t>(doso)], Len);
}
double TOrvODNDryouData::GetFillMensekiRnd() const {
    return SumLines(FFillArea, AreaRnd);
}
double TOrvODNDryouData::GetFillLenRnd(int lr) const {
    return SumLines(*FFillLine[Side(lr)], LenRnd);
}
double TOrvODNDryouData::GetCutMensekiRnd(int doso) const {
    if (doso < 0 || doso >= static_cast<int>(FCutArea.size()))
        return 0.0;
    return SumLines(*FCutArea[static_cast<std::size_t>(doso)], AreaRnd);
}
double TOrvODNDryouData::GetCutLenRnd(int lr, int doso) const {
    const auto& l = FCutLine[Side(lr)];
    if (doso < 0 || doso >= static_cast<int>(l.size()))
        return 0.0;
    return SumLines(*l[static_cast<std::size_t>(doso)], LenRnd);
}

bool TOrvODNDryouData::GetIsEnabled() const {
    for (std::size_t s = 0; s < 2; ++s)
        if (!FIsNone[s] || FMatchLine[s].IsEnabled != 0)
            return true;
    return false;
}

bool TOrvODNDryouData::IsModified(const TOrvODNDryouData& AData) const {
    TMemoryStream a, b;
    SaveToStream(a);
    AData.SaveToStream(b);
    return a.Bytes() != b.Bytes();
}

void TOrvODNDryouData::Clear() {
    for (auto& m : FMatchLine)
        m = TMatchLine_Rec{};
    ClearDryou();
    ClearPoly();
}

void TOrvODNDryouData::ClearDryou() {
    FFillArea.Clear();
    for (auto& l : FFillLine)
        l->Clear();
    FCutArea.clear();
    for (auto& l : FCutLine)
        l.clear();
}

void TOrvODNDryouData::ClearPoly() {
    FOdnPoly.Clear();
    ClearNrLine(-1);
}

void TOrvODNDryouData::ClearNrLine(int Alr) {
    for (int s = 0; s < 2; ++s)
        if (Alr < 0 || Alr == s) {
            FNrLine[static_cast<std::size_t>(s)].Clear();
            FNrPoly[static_cast<std::size_t>(s)].Clear();
            FIsNone[static_cast<std::size_t>(s)] = false;
        }
}

void TOrvODNDryouData::SaveToStream(TStream& S) const {
    WriteValue(S, std::int32_t{0});
    WriteValue(S, FSta);
    for (const auto& m : FMatchLine) {
        WriteValue(S, m.IsEnabled);
        WriteValue(S, double{m.len});
    }
    WriteLines(S, FFillArea);
    WriteLines(S, *FFillLine[0]);
    WriteLines(S, *FFillLine[1]);
    WriteLineLists(S, FCutArea);
    WriteLineLists(S, FCutLine[0]);
    WriteLineLists(S, FCutLine[1]);
}

void TOrvODNDryouData::LoadFromStream(TStream& S) {
    Clear();
    std::int32_t v = 0;
    ReadValue(S, v);
    ReadValue(S, FSta);
    for (auto& m : FMatchLine) {
        ReadValue(S, m.IsEnabled);
        double len = 0;
        ReadValue(S, len);
        m.len = len;
    }
    if (IsStreamEnd(S))
        return;
    ReadLines(S, FFillArea);
    ReadLines(S, *FFillLine[0]);
    ReadLines(S, *FFillLine[1]);
    ReadLineLists(S, FCutArea);
    ReadLineLists(S, FCutLine[0]);
    ReadLineLists(S, FCutLine[1]);
}

void TOrvODNDryouData::Assign(const TOrvODNDryouData& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

// --- earth-volume list ---

TOrvODNDryouData& TOrvODNDryouList::Items(int idx) const {
    if (idx < 0 || idx >= Count())
        ListIndexError(idx);
    return *FList[static_cast<std::size_t>(idx)];
}

int TOrvODNDryouList::Add(double ASta) {
    auto d = std::make_unique<TOrvODNDryouData>();
    d->SetSta(ASta);
    FList.push_back(std::move(d));
    return Count() - 1;
}

void TOrvODNDryouList::Insert(int idx, double ASta) {
    if (idx < 0 || idx > Count())
        ListIndexError(idx);
    auto d = std::make_unique<TOrvODNDryouData>();
    d->SetSta(ASta);
    FList.insert(FList.begin() + idx, std::move(d));
}

void TOrvODNDryouList::Delete(int idx) {
    if (idx < 0 || idx >= Count())
        ListIndexError(idx);
    FList.erase(FList.begin() + idx);
}

bool TOrvODNDryouList::IndexOf(double ASta, int& nIdx) const {
    nIdx = 0;
    const int n = Count();
    if (n == 0)
        return false;
    auto sta = [&](int i) { return FList[static_cast<std::size_t>(i)]->Sta(); };
    if (ASta < sta(0))
        return false;
    if (ASta > sta(n - 1)) {
        nIdx = n;
        return false;
    }
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (std::fabs(ASta - sta(mid)) < 1e-8) {
            nIdx = mid;
            return true;
        }
        if (mid + 1 < n && sta(mid) < ASta && ASta < sta(mid + 1)) {
            nIdx = mid + 1;
            return std::fabs(ASta - sta(mid + 1)) < 1e-8;
        }
        if (ASta < sta(mid))
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    nIdx = -1;
    return false;
}

bool TOrvODNDryouList::IndexOfDryo(double ASta, double AEps, int& nIdx) const {
    if (IndexOf(ASta, nIdx))
        return true;
    const int n = Count();
    if (n == 0)
        return false;
    auto within = [&](int i) { return std::fabs(FList[static_cast<std::size_t>(i)]->Sta() - ASta) < AEps; };
    if (nIdx <= 0) {
        if (within(0)) {
            nIdx = 0;
            return true;
        }
        return false;
    }
    if (nIdx >= n) {
        if (within(n - 1)) {
            nIdx = n - 1;
            return true;
        }
        return false;
    }
    // Between two entries: the nearer one when it lies within the tolerance.
    const int a = nIdx - 1, b = nIdx;
    const double da = std::fabs(FList[static_cast<std::size_t>(a)]->Sta() - ASta);
    const double db = std::fabs(FList[static_cast<std::size_t>(b)]->Sta() - ASta);
    const int best = da <= db ? a : b;
    if (within(best)) {
        nIdx = best;
        return true;
    }
    return false;
}

void TOrvODNDryouList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (const auto& d : FList)
        WriteBlock(S, [&](TStream& B) { d->SaveToStream(B); });
}

void TOrvODNDryouList::LoadFromStream(TStream& S) {
    FList.clear();
    const std::int32_t n = ReadCount(S, 4, "earth-volume station");
    for (std::int32_t i = 0; i < n; ++i) {
        auto d = std::make_unique<TOrvODNDryouData>();
        ReadBlock(S, [&](TStream& B) { d->LoadFromStream(B); });
        FList.push_back(std::move(d));
    }
}

void TOrvODNDryouList::ReverseSta(double ssta, double esta) {
    std::reverse(FList.begin(), FList.end());
    for (auto& d : FList) {
        d->FSta = ssta + esta - d->FSta;
        std::swap(d->FMatchLine[0], d->FMatchLine[1]);
        std::swap(d->FFillLine[0], d->FFillLine[1]);
        std::swap(d->FCutLine[0], d->FCutLine[1]);
    }
}

void TOrvODNDryouList::ShiftSta(double OldSta, double NewSta) {
    for (auto& d : FList)
        d->FSta += NewSta - OldSta;
}

} // namespace kel
