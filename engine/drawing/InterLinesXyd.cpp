#include "engine/drawing/InterLinesXyd.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace kel {

namespace {

bool ParseInt(std::string_view s, int64_t& v) {
    if (s.empty())
        return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && ptr == end;
}

template <class T> T& At(std::vector<T>& v, int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(v.size()))
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return v[static_cast<size_t>(i)];
}

} // namespace

int32_t TInterLinesXyd::AddLayerGroup(std::string_view layers) {
    TLayerGroup g{};
    size_t start = 0;
    for (;;) {
        size_t comma = layers.find(',', start);
        std::string_view item =
            layers.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        int64_t lo = 0, hi = 0;
        bool ok;
        if (size_t minus = item.find('-'); minus != std::string_view::npos) {
            ok = ParseInt(item.substr(0, minus), lo) && ParseInt(item.substr(minus + 1), hi);
            if (ok && hi < lo)
                std::swap(lo, hi);
        } else {
            ok = ParseInt(item, lo);
            hi = lo;
        }
        if (ok)
            for (int64_t n = std::max<int64_t>(lo, 0); n <= std::min<int64_t>(hi, kLayerCount - 1); ++n)
                g[static_cast<size_t>(n)] = 1;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    FLayerGroup.push_back(g);
    return static_cast<int32_t>(FLayerGroup.size()) - 1;
}

void TInterLinesXyd::AddPolyline(int32_t n, const TPointX* points, const std::vector<int32_t>& exclude) {
    auto r = std::make_unique<TInterLinesRec>();
    if (n > 0 && points)
        r->PntList.assign(points, points + n);
    r->ExcludeID = exclude;
    FList.push_back(std::move(r));
}

void TInterLinesXyd::InitAnsBuf() {
    if (FLayerGroup.empty())
        AddLayerGroup(std::to_string(0) + "-" + std::to_string(kLayerCount - 1));
    for (auto& r : FList) {
        r->AnsBuf.assign(FLayerGroup.size(), TInterLinesAnsRec{});
        for (size_t k = 0; k < FLayerGroup.size(); ++k)
            r->AnsBuf[k].LayerGroup = FLayerGroup[k];
    }
}

void TInterLinesXyd::Clear() noexcept {
    for (auto& r : FList)
        for (TInterLinesAnsRec& a : r->AnsBuf) {
            BrelFreeMem(a.AnsXyd);
            a.AnsXyd = nullptr;
        }
    FList.clear();
}

PInterLinesRec TInterLinesXyd::GetItems(int32_t i) {
    return At(FList, i).get();
}

TPolyLine TInterLinesXyd::GetPolyLines(int32_t i) {
    TInterLinesRec& r = *GetItems(i);
    TPolyLine p;
    p.nN = static_cast<int32_t>(r.PntList.size());
    p.lpPoint = r.PntList.empty() ? nullptr : r.PntList.data();
    return p;
}

TInterLinesAnsRec& TInterLinesXyd::Ans(int32_t i, int32_t group) {
    return At(GetItems(i)->AnsBuf, group);
}

int32_t TInterLinesXyd::GetInterCount(int32_t i, int32_t group) {
    return Ans(i, group).AnsCount;
}

TInterXYD* TInterLinesXyd::GetInterXyd(int32_t i, int32_t group) {
    return Ans(i, group).AnsXyd;
}

const TLayerGroup& TInterLinesXyd::LayerGroup(int32_t k) const {
    if (k < 0 || k >= LayerGroupCount())
        throw EListError("List index out of bounds (" + std::to_string(k) + ")");
    return FLayerGroup[static_cast<size_t>(k)];
}

} // namespace kel
