#pragma once
// Messages and questions of the design-data logic. The logic never opens a
// window itself: the user interface installs handlers, and without them a
// notice goes to the debug output and a question is answered "no".
#include <functional>
#include <string>

namespace kel {

enum class TDataNoticeKind { Information, Warning, Error };

using TDataNoticeHandler = std::function<void(TDataNoticeKind Kind, const std::string& Text)>;
// Answers true for "yes"; anything else counts as a refusal.
using TDataConfirmHandler = std::function<bool(const std::string& Text)>;

// Both setters return the handler they replace; an empty one restores the default.
TDataNoticeHandler SetDataNoticeHandler(TDataNoticeHandler Handler);
TDataConfirmHandler SetDataConfirmHandler(TDataConfirmHandler Handler);

void DataNotice(TDataNoticeKind Kind, const std::string& Text);
bool DataConfirm(const std::string& Text);

} // namespace kel
