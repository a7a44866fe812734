#include "engine/drawing/PolylineList.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace kel {

namespace {
constexpr const char* kListIndexError = "リストのインデックスが範囲を超えています";

std::string FormatCsv(const char* fmt, int a, int b, const TPointX& p) {
    char buf[200];
    int n = b < 0 ? std::snprintf(buf, sizeof buf, fmt, p.dX, p.dY, p.dZ)
                  : std::snprintf(buf, sizeof buf, fmt, a, b, p.dX, p.dY, p.dZ);
    return n < 0 ? std::string() : std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}
} // namespace

TPolylineList::~TPolylineList() {
    Clear();
}

TMakePolyline& TPolylineList::Items(int idx) const {
    if (idx < 0 || idx >= Count())
        throw EListError(kListIndexError);
    return *FList[static_cast<size_t>(idx)];
}

void TPolylineList::Clear() {
    if (FOwns)
        for (auto* p : FList)
            delete p;
    FList.clear();
}

int TPolylineList::Add() {
    auto p = std::make_unique<TMakePolyline>();
    FList.push_back(p.get());
    p.release();
    return Count() - 1;
}

int TPolylineList::Add_NoCopy(TMakePolyline* poly) {
    FList.push_back(poly);
    return Count() - 1;
}

void TPolylineList::Insert(int idx, const TMakePolyline& poly) {
    if (idx < 0 || idx > Count())
        throw EListError(kListIndexError);
    auto p = std::make_unique<TMakePolyline>();
    p->Assign(poly);
    FList.insert(FList.begin() + idx, p.get());
    p.release();
}

void TPolylineList::Delete(int idx) {
    TMakePolyline* p = &Items(idx);
    FList.erase(FList.begin() + idx);
    if (FOwns)
        delete p;
}

void TPolylineList::DeleteFlagged(const std::vector<char>& flags) {
    size_t kept = 0;
    for (size_t i = 0; i < FList.size(); ++i) {
        if (i < flags.size() && flags[i]) {
            if (FOwns)
                delete FList[i];
            continue;
        }
        FList[kept++] = FList[i];
    }
    FList.resize(kept);
}

void TPolylineList::AddLines(const TPolylineList* lines) {
    if (!lines)
        return;
    const int n = lines->Count(); // lines may be this list
    FList.reserve(FList.size() + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        TMakePolyline& src = lines->Items(i);
        TMakePolyline& dst = Items(Add());
        dst.Assign(src);
        dst.AdjustCapacity();
    }
    FList.shrink_to_fit();
}

void TPolylineList::AddLines(TMakePolyLineDynArray& lines, bool freeMem) {
    FList.reserve(FList.size() + lines.size());
    for (auto& src : lines) {
        TMakePolyline& dst = Items(Add());
        if (src)
            dst.Assign(*src);
        if (freeMem) {
            delete src;
            src = nullptr;
        }
    }
    FList.shrink_to_fit();
}

TMakePolyLineDynArray TPolylineList::MakeDynArray(bool bShare) const {
    TMakePolyLineDynArray out;
    out.reserve(FList.size());
    try {
        for (auto* p : FList) {
            if (bShare) {
                out.push_back(p);
            } else {
                auto c = std::make_unique<TMakePolyline>();
                c->Assign(*p);
                out.push_back(c.release());
            }
        }
    } catch (...) {
        if (!bShare)
            for (auto* p : out)
                delete p;
        throw;
    }
    return out;
}

void TPolylineList::Assign(const TPolylineList& source) {
    if (this == &source)
        return;
    Clear();
    FList.reserve(source.FList.size());
    for (auto* p : source.FList)
        Items(Add()).Assign(*p);
}

void TPolylineList::AdjustCapacity() {
    FList.shrink_to_fit();
    for (auto* p : FList)
        p->AdjustCapacity();
}

void TPolylineList::ExchangeXY() {
    for (auto* p : FList)
        p->ExchangeXY();
}

void TPolylineList::OffesetPoints(double mx, double my, double mz) {
    for (auto* p : FList)
        p->OffesetPoints(mx, my, mz);
}

void TPolylineList::SortList(const TCompare& compare) {
    std::stable_sort(FList.begin(), FList.end(),
                     [&](const TMakePolyline* a, const TMakePolyline* b) { return compare(*a, *b) < 0; });
}

void TPolylineList::SortMenseki(bool bRev) {
    std::vector<std::pair<double, TMakePolyline*>> keyed;
    keyed.reserve(FList.size());
    for (auto* p : FList)
        keyed.emplace_back(p->Menseki(), p);
    std::stable_sort(keyed.begin(), keyed.end(), [bRev](const auto& a, const auto& b) {
        return bRev ? a.first > b.first : a.first < b.first;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        FList[i] = keyed[i].second;
}

void TPolylineList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(Count()));
    for (auto* p : FList)
        p->SaveToStream(S);
}

void TPolylineList::LoadFromStream(TStream& S) {
    int32_t m = 0;
    ReadValue(S, m);
    // Every polyline record takes at least its 4-byte count.
    if (m < 0)
        throw EReadError("ポリライン数が不正です");
    NeedBytes(S, static_cast<int64_t>(m) * 4);
    TPolylineList fresh(true);
    fresh.FList.reserve(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i)
        fresh.Items(fresh.Add()).LoadFromStream(S);
    Clear();
    FList.swap(fresh.FList);
}

void TPolylineList::SaveToCSV(const std::string& fileName, bool bTypeCP) const {
    std::string text;
    for (int i = 0; i < Count(); ++i) {
        const TMakePolyline& p = Items(i);
        for (int j = 0; j < p.Count(); ++j) {
            text += bTypeCP ? FormatCsv("%d-%d, %.6f, %.6f, 0, %.6f", i + 1, j + 1, p.Points()[j])
                            : FormatCsv("%.6f, %.6f, %.6f", 0, -1, p.Points()[j]);
            text += "\r\n";
        }
    }
    TMemoryStream(text.data(), text.size()).SaveToFile(fileName);
}

std::string TPolylineList::DebugList() const {
    std::string s;
    for (auto* p : FList)
        s += p->DebugList();
    return s;
}

std::string FormatScriptNumber(double v) {
    if (!std::isfinite(v))
        return std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
    double a = std::fabs(v);
    int k = a < 1 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
    int dec = std::max(0, 15 - k);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%16.*f", dec, v);
    std::string s(buf);
    s.erase(0, s.find_first_not_of(' '));
    size_t dot = s.find('.');
    if (dot == std::string::npos)
        return s + ".0";
    size_t last = s.find_last_not_of('0');
    if (last == dot)
        last = dot + 1;
    s.erase(last + 1);
    return s;
}

void SavePolylineListText(const std::string& fileName, const std::string& colorName,
                          const TPolylineList& list, bool closed, bool swapXY, bool labels) {
    std::string text;
    auto line = [&](const std::string& l) { text += l + "\r\n"; };
    line("-color");
    line(colorName);
    for (int i = 0; i < list.Count(); ++i) {
        const TMakePolyline& p = list.Items(i);
        if (p.Count() < 1)
            continue;
        line("3dpoly");
        double sx = 0, sy = 0;
        for (const TPointX& q : p.Points()) {
            const double a = swapXY ? q.dY : q.dX, b = swapXY ? q.dX : q.dY;
            line(FormatScriptNumber(a) + "," + FormatScriptNumber(b) + "," + FormatScriptNumber(q.dZ));
            sx += a;
            sy += b;
        }
        line(closed ? "C" : "");
        if (labels) {
            line("-text");
            line("j");
            line("mc");
            line(FormatScriptNumber(sx / p.Count()) + "," + FormatScriptNumber(sy / p.Count()));
            line("0.5");
            line("0");
            line(std::to_string(i));
        }
    }
    TMemoryStream(text.data(), text.size()).SaveToFile(fileName);
}

} // namespace kel
