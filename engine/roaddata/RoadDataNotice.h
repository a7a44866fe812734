#pragma once
// Notices of the road design data units (a changed master version, a
// replaced pattern number, a reset list, an inconsistent table). The user
// interface installs a handler that shows them in a message box; without one
// they go to stderr.
#include <functional>
#include <string>

namespace kel {

using TRoadDataNoticeHandler = std::function<void(const std::string& Text)>;
// Installs the handler and returns the previous one (empty: stderr).
TRoadDataNoticeHandler SetRoadDataNoticeHandler(TRoadDataNoticeHandler Handler);
void RoadDataNotice(const std::string& Text);

} // namespace kel
