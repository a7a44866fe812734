#pragma once
// The new-version check at start-up: asynchronous (never blocks the UI
// thread), HTTPS only (redirects too, certificates verified), an 8 s total
// deadline, a body of at most 64 KiB. The notice record is read first: no
// request is made when the notice is not due or the address is empty.
#include <QDialog>
#include <QUrl>

#include <functional>
#include <string>

class QCheckBox;

namespace kel {

namespace win {
class SettingsStore;
}

struct TVersionCheckConfig {
    std::string ListUrl;     // the version list; empty disables the check
    std::string DownloadUrl; // the page the notice's button opens
    std::string OwnVersion;  // "Ver.%d.%d.%d.%d"
    win::SettingsStore* Store = nullptr;
    int TimeoutMs = 8000;
};

// Starts the check; false when no request is made (not due, no address,
// not an https address). OnNewVersion runs on the UI thread when a newer
// release is known.
bool StartVersionCheck(QObject* Parent, const TVersionCheckConfig& Config,
                       std::function<void()> OnNewVersion);

// The notice form "情報".
class TAppVersionForm : public QDialog {
public:
    TAppVersionForm(const TVersionCheckConfig& Config, QWidget* Parent = nullptr);
    QCheckBox* cbSkipDisp = nullptr;

protected:
    void done(int r) override;

private:
    TVersionCheckConfig FConfig;
};

} // namespace kel
