#include "engine/drawing/EditRecords.h"

#include "core/base/TextHelpers.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

std::string Fixed5(double v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5);
    return std::string(buf, r.ptr);
}

std::string Item(const std::vector<std::string>& items, size_t i) {
    if (i >= items.size())
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return TrimCtl(items[i]);
}

double ToDouble(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size())
        throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

std::int32_t ToInt(const std::string& s) {
    std::int32_t v = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (b != e && *b == '+')
        ++b;
    const auto r = std::from_chars(b, e, v);
    if (b == e || r.ec != std::errc{} || r.ptr != e)
        throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

} // namespace

std::string LineStyleToText(const TLuLineStyle& S) {
    return "\"" + Fixed5(S.dValue) + "\", \"" + std::to_string(S.LStyle.nColor) + "\", \"" +
           std::to_string(S.LStyle.nStyle) + "\"";
}

void ParseLineStyleText(const std::string& Text, TLuLineStyle& S) {
    std::vector<std::string> items;
    SplitToArray(items, Text, ",", '"');
    TLuLineStyle r{};
    r.dValue = ToDouble(Item(items, 0));
    r.LStyle.nColor = ToInt(Item(items, 1));
    r.LStyle.nStyle = ToInt(Item(items, 2));
    S = r;
}

TDivRects::TDivRects() : FDivRect(size_t(kDiv) * kDiv), FDivRectPos(size_t(kDiv) * kDiv) {}

void TDivRects::AddPoint(TConnInfo* Pnt) {
    if (!Pnt)
        return;
    for (int k = 0; k < 2; ++k) {
        const TPointX p = Pnt->TanPnt[k];
        if (FList.empty() && k == 0) {
            FMin = FMax = p;
            continue;
        }
        FMin.dX = std::min(FMin.dX, p.dX);
        FMin.dY = std::min(FMin.dY, p.dY);
        FMax.dX = std::max(FMax.dX, p.dX);
        FMax.dY = std::max(FMax.dY, p.dY);
    }
    FList.push_back(Pnt);
}

bool TDivRects::DivisionArea() {
    if (FList.empty())
        return false;
    const double px = std::fabs(FMax.dX - FMin.dX) / kDiv, py = std::fabs(FMax.dY - FMin.dY) / kDiv;
    if (px < 1e-8 && py < 1e-8)
        return false;
    FPitchX = px;
    FPitchY = py;
    for (int y = 0; y < kDiv; ++y)
        for (int x = 0; x < kDiv; ++x) {
            TRectX& r = FDivRectPos[Cell(x, y)];
            r.dX1 = FMin.dX + x * px;
            r.dX2 = FMin.dX + (x + 1) * px;
            r.dY1 = FMin.dY + y * py;
            r.dY2 = FMin.dY + (y + 1) * py;
        }
    for (TConnInfo* c : FList)
        for (int k = 0; k < 2; ++k) {
            const TPointX p = c->TanPnt[k];
            int x = 0, y = 0;
            GetPos(p.dX, p.dY, x, y);
            FDivRect[Cell(x, y)].push_back(TEntry{k, c});
        }
    return true;
}

void TDivRects::GetPos(double dX, double dY, int& x, int& y) const {
    auto index = [](double d, double pitch) {
        if (!(std::fabs(pitch) >= 1e-8))
            return 0;
        const double v = std::trunc(d / pitch);
        if (!(v > 0))
            return 0;
        return v >= kDiv - 1 ? kDiv - 1 : int(v);
    };
    x = index(dX - FMin.dX, FPitchX);
    y = index(dY - FMin.dY, FPitchY);
}

} // namespace kel
