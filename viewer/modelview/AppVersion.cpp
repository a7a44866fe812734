// The new-version check's list, version comparison and notice record.
#include "viewer/modelview/AppVersion.h"

#include "engine/controls/FormState.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>

namespace kel {

namespace {

// A number of whole value within 32 bits; the library's own conversion
// takes any number, a fraction or one out of range too (undefined for a
// floating-point one).
std::optional<int32_t> Int32Of(const nlohmann::json& v) {
    constexpr auto lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // Unsigned comes first because the library's is_number_integer is also true for unsigned
    // values; one above the int64 range read as int64 would wrap.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        return u <= std::uint64_t(hi) ? std::optional<int32_t>(int32_t(u)) : std::nullopt;
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        return i >= lo && i <= hi ? std::optional<int32_t>(int32_t(i)) : std::nullopt;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The range test stands before the cast, which is undefined for a value outside int32. NaN
        // fails the comparisons. 5.0 gives 5, while 5.5 differs from its floor and gives none.
        return d >= lo && d <= hi && d == std::floor(d) ? std::optional<int32_t>(int32_t(d)) : std::nullopt;
    }
    return std::nullopt;
}

bool ParseInt(std::string_view s, int32_t& v) {
    if (s.empty())
        return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // std::from_chars takes a minus sign but no leading plus, so the plus is stepped over here.
    if (*b == '+')
        ++b;
    auto r = std::from_chars(b, e, v);
    // The number has to reach the end of the text: "12a" stops at the "a" and fails, as does a
    // value beyond 32 bits.
    return r.ec == std::errc() && r.ptr == e;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lo = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lo(a[i]) != lo(b[i]))
            return false;
    }
    return true;
}

// The parts are views into Text, so the caller must keep its characters alive. Empty parts are
// kept: "1..2" gives three parts, and an empty Text gives one empty part.
std::vector<std::string_view> Split(std::string_view Text, char Sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The index runs one past the last character so that the end of the text closes the last part
    // as a separator would.
    for (size_t i = 0; i <= Text.size(); ++i)
        if (i == Text.size() || Text[i] == Sep) {
            parts.push_back(Text.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

} // namespace

std::optional<TDayNumber> ParseYmdDate(std::string_view Text) {
    const auto parts = Split(Text, '/');
    if (parts.size() != 3 || parts[0].size() != 4 || parts[1].empty() || parts[1].size() > 2 ||
        parts[2].empty() || parts[2].size() > 2)
        return std::nullopt;
    int32_t y = 0, m = 0, d = 0;
    // Digits are checked here because ParseInt would also let a sign through, so "+5" could pass
    // as a month.
    for (auto p : parts)
        for (char c : p)
            if (c < '0' || c > '9')
                return std::nullopt;
    if (!ParseInt(parts[0], y) || !ParseInt(parts[1], m) || !ParseInt(parts[2], d))
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(unsigned(m)),
                                          std::chrono::day(unsigned(d))};
    // Without this test the conversion to days would carry an impossible date over: 2023/02/29
    // would become 2023/03/01.
    if (!ymd.ok())
        return std::nullopt;
    return TDayNumber(std::chrono::sys_days(ymd).time_since_epoch().count());
}

std::string FormatYmdDate(TDayNumber Day) {
    const std::chrono::year_month_day ymd{std::chrono::sys_days(std::chrono::days(Day))};
    char buf[32];
    // Month and day are padded to two digits, so "2024/3/5" read and written again becomes
    // "2024/03/05".
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return buf;
}

TDayNumber TodayLocal() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    const std::chrono::year_month_day ymd{std::chrono::year(tm.tm_year + 1900),
                                          std::chrono::month(unsigned(tm.tm_mon + 1)),
                                          std::chrono::day(unsigned(tm.tm_mday))};
    return TDayNumber(std::chrono::sys_days(ymd).time_since_epoch().count());
}

std::vector<TJsonAppFileRec> ParseVersionList(std::string_view Body) {
    std::vector<TJsonAppFileRec> list;
    if (Body.size() > kVersionListMaxBytes)
        return list;
    // With exceptions turned off, broken JSON comes back as a discarded value, tested next.
    const nlohmann::json doc = nlohmann::json::parse(Body.begin(), Body.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_array())
        return list;
    try {
        for (const auto& e : doc) {
            TJsonAppFileRec r;
            const std::optional<int32_t> id = Int32Of(e.at("ID"));
            // One unusable ID empties the whole list, including the entries already read.
            if (!id) {
                list.clear();
                return list;
            }
            r.ID = *id;
            // A missing Name becomes empty text, but a missing ID, ver or Date throws and ends in
            // the catch below.
            r.Name = e.value("Name", std::string());
            r.ver = e.at("ver").get<std::string>();
            r.Date = e.at("Date").get<std::string>();
            list.push_back(std::move(r));
        }
    } catch (const nlohmann::json::exception&) {
        list.clear(); // a list with an element of the wrong shape is no list
    }
    return list;
}

std::string VersionListText(const std::vector<TJsonAppFileRec>& List) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& r : List)
        a.push_back({{"ID", r.ID}, {"Name", r.Name}, {"ver", r.ver}, {"Date", r.Date}});
    // Texts that are not UTF-8 are written with replacement characters.
    return a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Out may be partly overwritten when a later part fails, so it is meaningful after a true result
// alone.
bool ParseVersion4(std::string_view Text, std::array<int32_t, 4>& Out) {
    const auto parts = Split(Text, '.');
    size_t first = 0;
    if (parts.size() == 5) {
        if (!SameTextAscii(parts[0], "ver"))
            return false;
        first = 1;
    } else if (parts.size() != 4) {
        return false;
    }
    for (size_t i = 0; i < 4; ++i)
        if (!ParseInt(parts[first + i], Out[i]))
            return false;
    return true;
}

int32_t PublicNumberOf(int32_t AppNumber) {
    // 64 bits keep the multiplication below from overflowing for a large AppNumber.
    const int64_t n = AppNumber == 214 ? 215 : AppNumber;
    const int64_t d = n * 10 + 7;
    // Integer division drops the remainder: 700 gives 7007, and 10000000 / 7007 gives 1427.
    return d == 0 ? 0 : int32_t(10000000 / d);
}

std::string OwnVersionText(const std::array<int32_t, 4>& V) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Ver.%d.%d.%d.%d", V[0], V[1], V[2], V[3]);
    return buf;
}

bool IsNewVersionReleased(const std::vector<TJsonAppFileRec>& List, int32_t AppNumber,
                          std::string_view OwnVersion, TDayNumber Today) {
    const int32_t id = PublicNumberOf(AppNumber);
    const TJsonAppFileRec* e = nullptr;
    for (const auto& r : List)
        if (r.ID == id) {
            e = &r;
            break;
        }
    if (!e)
        return false;
    const auto date = ParseYmdDate(e->Date);
    // An unreadable date counts as not released. A release dated 2024/01/01 first counts on
    // 2024/01/11.
    if (!date || *date > Today - kReleaseAgeDays)
        return false;
    std::array<int32_t, 4> own{}, rel{};
    if (!ParseVersion4(OwnVersion, own) || !ParseVersion4(e->ver, rel))
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (own[i] != rel[i])
            return own[i] < rel[i];
    return false;
}

void TPrdAppRec::ReadReg(win::SettingsStore* Store) {
    TFormStateSection sec("AppVersion", Store);
    SkipDisp = sec.ReadBool("SkipDisp", false);
    // A missing or unreadable date becomes day 0, so the notice is due at once unless SkipDisp is
    // set.
    NextDate = ParseYmdDate(sec.ReadText("NextDate", std::string())).value_or(0);
}

void TPrdAppRec::WriteReg(win::SettingsStore* Store) const {
    TFormStateSection sec("AppVersion", Store);
    sec.WriteBool("SkipDisp", SkipDisp);
    sec.WriteText("NextDate", FormatYmdDate(NextDate));
    sec.Flush();
}

void TPrdAppRec::CloseNotice(bool SkipTicked, TDayNumber Today) {
    SkipDisp = SkipTicked;
    // The date moves on even when the box is ticked; SkipDisp alone then keeps the notice away.
    NextDate = Today + kNoticeDelayDays;
}

} // namespace kel
