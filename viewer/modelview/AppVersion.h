#pragma once
// The new-version check: the maker's list of released program versions, the
// comparison with the running program and the notice record that says when
// the notice is shown again. The list is fetched by the caller (off the UI
// thread, see ui/VersionCheck.h); everything here works on text and dates.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

namespace win {
class SettingsStore;
}

// A day as the number of days since 1970-01-01 (civil calendar).
using TDayNumber = int32_t;
// "yyyy/mm/dd" (one or two digits for month and day); none for any other
// text or an impossible date. Independent of the process locale.
std::optional<TDayNumber> ParseYmdDate(std::string_view Text);
std::string FormatYmdDate(TDayNumber Day);
// Today in local time.
TDayNumber TodayLocal();

struct TJsonAppFileRec {
    int32_t ID = 0;
    std::string Name;
    std::string ver;
    std::string Date;
};
// Largest list body that is read; a longer one counts as no list.
inline constexpr size_t kVersionListMaxBytes = 64 * 1024;
// The elements of a JSON array of {"ID", "Name", "ver", "Date"}; empty for
// text that is not such an array, an oversized body, or an element of the
// wrong shape.
std::vector<TJsonAppFileRec> ParseVersionList(std::string_view Body);
// The JSON text of a list (the form the maker's server gives).
std::string VersionListText(const std::vector<TJsonAppFileRec>& List);

// Four numbers split at "."; with five parts the first must be "ver"
// (letter case ignored). Any other count or a part that is not an integer
// fails.
bool ParseVersion4(std::string_view Text, std::array<int32_t, 4>& Out);
// The running program's number 700 and its number in the list.
inline constexpr int32_t kViewerAppNumber = 700;
int32_t PublicNumberOf(int32_t AppNumber);
// "Ver.%d.%d.%d.%d".
std::string OwnVersionText(const std::array<int32_t, 4>& V);
// The release must be at least this many days old.
inline constexpr int kReleaseAgeDays = 10;
// True when the list's first entry of the public number is a version newer
// than OwnVersion released at least ten days before Today.
bool IsNewVersionReleased(const std::vector<TJsonAppFileRec>& List, int32_t AppNumber,
                          std::string_view OwnVersion, TDayNumber Today);

// The notice record, section "AppVersion" of the program's settings key.
struct TPrdAppRec {
    bool SkipDisp = false;
    TDayNumber NextDate = 0; // 0 (1970-01-01) is always in the past
    // Below the program's settings key (Store null: the default store).
    void ReadReg(win::SettingsStore* Store = nullptr);
    void WriteReg(win::SettingsStore* Store = nullptr) const;
    // Due when the notice is not turned off and today has reached NextDate.
    bool IsDispAppVersion(TDayNumber Today) const { return !SkipDisp && Today >= NextDate; }
    // Closing the notice: a ticked box turns it off for good; otherwise it
    // is put off for five days.
    void CloseNotice(bool SkipTicked, TDayNumber Today);
};
inline constexpr int kNoticeDelayDays = 5;

} // namespace kel
