#include "engine/gis/ui/DMGridForm.h"

#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/GroupBox.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kel {

namespace {

std::mutex gHostMutex;
std::string gFgdHost;

std::string FgdHost() {
    std::lock_guard<std::mutex> lock(gHostMutex);
    return gFgdHost;
}

QString U(const char* s) {
    return QString::fromUtf8(s);
}

QPlainTextEdit* Memo(QWidget* parent, const char* name, std::initializer_list<const char*> lines) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    QStringList l;
    for (const char* s : lines)
        l << U(s);
    m->setPlainText(l.join('\n'));
    // Room for every line unbroken, measured with the fonts that draw it
    // (the Japanese glyphs come from a fallback font with its own line
    // height); the scroll bar stays for what a larger font pushes beyond.
    int widest = 0, high = 0;
    for (const QString& line : l) {
        QTextLayout layout(line, m->font());
        layout.beginLayout();
        QTextLine row = layout.createLine();
        row.setLineWidth(1e6);
        layout.endLayout();
        widest = std::max(widest, int(std::ceil(row.naturalTextWidth())));
        high += int(std::ceil(row.height()));
    }
    const int frame = 2 * (m->frameWidth() + int(std::ceil(m->document()->documentMargin()))) + 4;
    m->setMinimumWidth(widest + frame + m->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    m->setMinimumHeight(high + frame);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return m;
}

} // namespace

std::function<bool(QWidget*, TLuCSInfo&)>& CoordSystemDialogHook() {
    static std::function<bool(QWidget*, TLuCSInfo&)> h;
    return h;
}

std::function<void(const QUrl&)>& OpenUrlHook() {
    static std::function<void(const QUrl&)> h = [](const QUrl& u) { QDesktopServices::openUrl(u); };
    return h;
}

void SetFgdDownloadHost(const std::string& host) {
    std::lock_guard<std::mutex> lock(gHostMutex);
    gFgdHost = host.find_first_of("/?#@\\ \t\r\n") == std::string::npos ? host : std::string();
}

TKelDMZ01Form::TKelDMZ01Form(QWidget* owner) : QDialog(owner) {
    setObjectName("KelDMZ01Form");
    setWindowTitle(U("図郭表示設定"));
    auto* outer = new QVBoxLayout(this);
    MemoCaution = Memo(this, "MemoCaution",
                       {"国土基本図図郭、および地域メッシュは、Orv-Luの画面において表示可",
                        "能で、現況図データとして保存することはできません。"});
    MemoCaution->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    MemoCaution->setFixedHeight(MemoCaution->minimumHeight());
    outer->addWidget(MemoCaution);

    auto* groups = new QHBoxLayout();
    GBAreaMesh = new QGroupBox(U("地域メッシュ"), this);
    GBAreaMesh->setObjectName("GBAreaMesh");
    auto* ga = new QVBoxLayout(GBAreaMesh);
    BtnFgdGsiGo = new QToolButton(GBAreaMesh);
    BtnFgdGsiGo->setObjectName("BtnFgdGsiGo");
    BtnFgdGsiGo->setText(U("基盤地図情報 ダウンロードサービス"));
    BtnFgdGsiGo->setEnabled(!FgdHost().empty());
    ga->addWidget(BtnFgdGsiGo);
    rgpAreaMesh = new TKelRadioGroup(GBAreaMesh);
    rgpAreaMesh->setObjectName("rgpAreaMesh");
    rgpAreaMesh->SetCaption(U("地域メッシュ区画"));
    rgpAreaMesh->SetItems({U("第1次地域区画(約80×80Km)"), U("第2次地域区画(約10×10Km)"),
                           U("第3次地域区画(約1×1Km)"), U("5倍地域メッシュ(約5×5Km)")});
    rgpAreaMesh->AskRoomForItems();
    ga->addWidget(rgpAreaMesh);
    CheckAreaMesh = new QCheckBox(U("表示する"), GBAreaMesh);
    CheckAreaMesh->setObjectName("CheckAreaMesh");
    CheckAreaMesh->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ga->addWidget(CheckAreaMesh);
    Memo1 = Memo(GBAreaMesh, "Memo1",
                 {"「基礎地図情報ダウンロード", "サービス」に使用する地域", "メッシュは、「第2次地域区",
                  "画」を選択してください。"});
    ga->addWidget(Memo1);
    groups->addWidget(GBAreaMesh);

    GBZukaku = new QGroupBox(U("国土基本図図郭"), this);
    GBZukaku->setObjectName("GBZukaku");
    auto* gz = new QVBoxLayout(GBZukaku);
    rgpDMLevel = new TKelRadioGroup(GBZukaku);
    rgpDMLevel->setObjectName("rgpDMLevel");
    rgpDMLevel->SetCaption(U("地図情報レベル"));
    rgpDMLevel->SetItems({U("50000 (30×40Km)"), U("5000 (3×4Km)"), U("2500 (1.5×2Km)"), U("1250 (750×1000m)"),
                          U("1000 (600×800m)"), U("500 (300×400m)")});
    rgpDMLevel->AskRoomForItems();
    gz->addWidget(rgpDMLevel);
    CheckZukaku = new QCheckBox(U("表示する"), GBZukaku);
    CheckZukaku->setObjectName("CheckZukaku");
    CheckZukaku->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    gz->addWidget(CheckZukaku);
    groups->addWidget(GBZukaku);
    outer->addLayout(groups);

    grpDov = new QGroupBox(U("図面の座標系"), this);
    grpDov->setObjectName("grpDov");
    auto* gd = new QHBoxLayout(grpDov);
    edtStateText = new QLineEdit(grpDov);
    edtStateText->setObjectName("edtStateText");
    edtStateText->setReadOnly(true);
    btnCSInfo = new QPushButton(U("変更..."), grpDov);
    btnCSInfo->setObjectName("btnCSInfo");
    gd->addWidget(edtStateText, 1);
    gd->addWidget(btnCSInfo);
    outer->addWidget(grpDov);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(U("キャンセル"), this);
    BtnCancel->setObjectName("BtnCancel");
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    outer->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckZukaku, &QCheckBox::toggled, this, [this] { ApplyEnabling(); });
    connect(CheckAreaMesh, &QCheckBox::toggled, this, [this] { ApplyEnabling(); });
    connect(btnCSInfo, &QPushButton::clicked, this, [this] {
        auto& dlg = CoordSystemDialogHook();
        TLuCSInfo copy = CSInfo;
        if (dlg && dlg(this, copy))
            SetCSInfo(copy);
    });
    connect(BtnFgdGsiGo, &QToolButton::clicked, this, [] {
        const std::string host = FgdHost();
        if (!host.empty() && OpenUrlHook())
            OpenUrlHook()(QUrl(QString::fromStdString("https://" + host + "/kiban/")));
    });
    MemoCaution->viewport()->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);
    adjustSize();
    setMinimumSize(size());
    ApplyEnabling();
}

void TKelDMZ01Form::ApplyEnabling() {
    rgpDMLevel->setEnabled(CheckZukaku->isChecked());
    rgpAreaMesh->setEnabled(CheckAreaMesh->isChecked());
}

void TKelDMZ01Form::SetCSInfo(const TLuCSInfo& cs) {
    CSInfo = cs;
    edtStateText->setText(QString::fromStdString(cs.GetCaption()));
}

bool TKelDMZ01Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == MemoCaution->viewport() || watched == Memo1->viewport())) {
        // The third double-click removes the caution text.
        if (FCautionClicks > 1)
            MemoCaution->clear();
        else
            ++FCautionClicks;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TKelDMZ01Form::done(int r) {
    if (r == QDialog::Accepted && (CheckZukaku->isChecked() || CheckAreaMesh->isChecked()) &&
        CSInfo.GetCSType() != csJGD2011 && CSInfo.GetCSType() != csJGD2024) {
        dwaMessageDlgOwned(
            this,
            "現設定では図郭を表示できません\r\n※図面の座標系を「JGD2024」又は「JGD2011」に設定してください",
            mtError, {mbOK}, 0);
        return;
    }
    QDialog::done(r);
}

bool ExecuteDMGridDialog(QWidget* owner, TDMCalc_Rec& rec, TLuCSInfo& cs) {
    TKelDMZ01Form form(owner);
    form.SetCSInfo(cs);
    form.rgpDMLevel->SetItemIndex(rec.DMLv <= DM500 ? static_cast<int>(rec.DMLv) : 2);
    form.rgpAreaMesh->SetItemIndex(rec.ArMesh >= 0 && rec.ArMesh <= 3 ? rec.ArMesh : 1);
    form.CheckZukaku->setChecked(rec.DMFlg);
    form.CheckAreaMesh->setChecked(rec.ArFlg);
    if (rec.bSaveDMZ)
        form.MemoCaution->clear();
    if (form.exec() != QDialog::Accepted)
        return false;
    cs = form.CSInfo;
    const int lv = form.rgpDMLevel->ItemIndex();
    rec.DMLv = lv >= 0 && lv <= 5 ? static_cast<TDMLv>(lv) : DM2500;
    const int am = form.rgpAreaMesh->ItemIndex();
    rec.ArMesh = am >= 0 ? am : rec.ArMesh;
    rec.DMFlg = form.CheckZukaku->isChecked();
    rec.ArFlg = form.CheckAreaMesh->isChecked();
    rec.bSaveDMZ = form.MemoCaution->toPlainText().isEmpty();
    return true;
}

} // namespace kel
