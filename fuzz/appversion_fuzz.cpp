// The version list of the new-version check (viewer/modelview AppVersion.h):
// any body either gives no list or a list whose text reads back to the same
// records; versions and dates parsed from it format and parse to
// themselves; the comparison answers for every list.
#include "fuzz/FuzzSupport.h"
#include "viewer/modelview/AppVersion.h"

#include <array>

namespace {

bool SameList(const std::vector<kel::TJsonAppFileRec>& a, const std::vector<kel::TJsonAppFileRec>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].ID != b[i].ID || a[i].Name != b[i].Name || a[i].ver != b[i].ver || a[i].Date != b[i].Date)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto list = kel::ParseVersionList(body);
    KEL_FUZZ_CHECK(size <= kel::kVersionListMaxBytes || list.empty());
    if (!list.empty()) {
        const std::string text = kel::VersionListText(list);
        const auto again = kel::ParseVersionList(text);
        // Texts with bytes that are not UTF-8 come back replaced; the rest is equal.
        if (text.find("\xEF\xBF\xBD") == std::string::npos && text.size() <= kel::kVersionListMaxBytes)
            KEL_FUZZ_CHECK(SameList(list, again));
    }
    for (const auto& r : list) {
        std::array<int32_t, 4> v{};
        if (kel::ParseVersion4(r.ver, v)) {
            std::array<int32_t, 4> w{};
            KEL_FUZZ_CHECK(kel::ParseVersion4(kel::OwnVersionText(v), w) && w == v);
        }
        if (auto d = kel::ParseYmdDate(r.Date))
            KEL_FUZZ_CHECK(kel::ParseYmdDate(kel::FormatYmdDate(*d)) == d);
    }
    (void)kel::IsNewVersionReleased(list, kel::kViewerAppNumber, "Ver.1.3.0.0", 20000);
    std::array<int32_t, 4> own{};
    (void)kel::ParseVersion4(body.substr(0, 64), own);
    (void)kel::ParseYmdDate(body.substr(0, 32));
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    out.push_back(VersionListText({{1427, "Vistrel", "1.3.0.1", "2026/01/02"}}));
    out.push_back(VersionListText(
        {{1111, "他製品", "ver.2.0.0.0", "2025/12/31"}, {1427, "Vistrel", "Ver.1.3.1.0", "2024/2/29"}}));
    out.push_back(VersionListText({}));
    out.push_back(R"([{"ID":1427,"ver":"1.3","Date":"2026/13/40"}])");
    out.push_back("<html>404</html>");
}

} // namespace kel::fuzz
