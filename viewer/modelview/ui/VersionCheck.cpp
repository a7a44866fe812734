// The asynchronous new-version check and its notice.
#include "viewer/modelview/ui/VersionCheck.h"

#include "viewer/modelview/AppVersion.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace kel {

// The refusals come first, so a check that is not due costs one settings read. After get() the
// lambdas carry the work on the caller's event loop: readyRead collects the body, redirected
// watches the scheme, finished judges the result.
bool StartVersionCheck(QObject* Parent, const TVersionCheckConfig& Config,
                       std::function<void()> OnNewVersion) {
    TPrdAppRec rec;
    rec.ReadReg(Config.Store);
    if (!rec.IsDispAppVersion(TodayLocal()))
        return false;
    const QUrl url(QString::fromStdString(Config.ListUrl));
    if (Config.ListUrl.empty() || !url.isValid() || url.scheme() != "https")
        return false;
    // Parent owns the manager: if it is destroyed early, the request goes with it and OnNewVersion
    // does not run.
    auto* nam = new QNetworkAccessManager(Parent);
    QNetworkRequest req(url);
    // Redirects only to https; the default TLS configuration verifies peers.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(5);
    req.setTransferTimeout(Config.TimeoutMs);
    QNetworkReply* reply = nam->get(req);
    auto body = std::make_shared<QByteArray>();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
        // Reads one byte past the limit at most, which is enough to detect an oversized body. With
        // a limit of 65536 and 65000 bytes held, up to 537 more are taken.
        body->append(reply->read(qint64(kVersionListMaxBytes) + 1 - body->size()));
        if (size_t(body->size()) > kVersionListMaxBytes)
            reply->abort(); // oversized: no list
    });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& to) {
        if (to.scheme() != "https")
            reply->abort();
    });
    const std::string own = Config.OwnVersion;
    QObject::connect(reply, &QNetworkReply::finished, nam, [nam, reply, body, own, OnNewVersion] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Picks up bytes that arrived after the last readyRead, so the size is tested once more
        // below. An abort() above also ends here, with an error set.
        body->append(reply->readAll());
        const bool ok = reply->error() == QNetworkReply::NoError && status == 200 &&
                        size_t(body->size()) <= kVersionListMaxBytes;
        // Deferred, because this lambda still runs inside a signal of the reply.
        reply->deleteLater();
        nam->deleteLater();
        if (!ok)
            return; // every failure means: no newer version known
        const auto list = ParseVersionList(std::string_view(body->constData(), size_t(body->size())));
        if (IsNewVersionReleased(list, kViewerAppNumber, own, TodayLocal()) && OnNewVersion)
            OnNewVersion();
    });
    return true;
}

TAppVersionForm::TAppVersionForm(const TVersionCheckConfig& Config, QWidget* Parent)
    : QDialog(Parent), FConfig(Config) {
    setWindowTitle(QString::fromUtf8("情報"));
    setModal(false);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QString::fromUtf8("最新バージョンが"), this));
    lay->addWidget(new QLabel(QString::fromUtf8("リリースされています。"), this));
    cbSkipDisp = new QCheckBox(QString::fromUtf8("次からこのメッセージを表示しない"), this);
    cbSkipDisp->setObjectName("cbSkipDisp");
    TPrdAppRec rec;
    rec.ReadReg(FConfig.Store);
    cbSkipDisp->setChecked(rec.SkipDisp);
    lay->addWidget(cbSkipDisp);
    auto* row = new QHBoxLayout();
    auto* web = new QPushButton(QString::fromUtf8("DLページ表示"), this);
    web->setObjectName("btnwebpage");
    auto* close = new QPushButton(QString::fromUtf8("閉じる"), this);
    close->setObjectName("btnClose");
    row->addWidget(web);
    row->addWidget(close);
    lay->addLayout(row);
    // Only the compiled-in page is opened, never an address from the list.
    connect(web, &QPushButton::clicked, this, [this] {
        // Without an address the button does nothing and the form stays open.
        if (!FConfig.DownloadUrl.empty())
            QDesktopServices::openUrl(QUrl(QString::fromStdString(FConfig.DownloadUrl)));
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// accept() and reject() both end here, so the button and Esc alike store the check box. The record
// is read again and then written back, so the constructor's older copy is not reused. The base
// call closes the dialog last.
void TAppVersionForm::done(int r) {
    TPrdAppRec rec;
    rec.ReadReg(FConfig.Store);
    rec.CloseNotice(cbSkipDisp->isChecked(), TodayLocal());
    rec.WriteReg(FConfig.Store);
    QDialog::done(r);
}

} // namespace kel
