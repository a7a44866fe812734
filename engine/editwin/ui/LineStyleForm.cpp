#include "engine/editwin/ui/LineStyleForm.h"

#include "engine/drawing/BrelColor.h"
#include "engine/tin/LuLineStyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kel {

namespace {

// The rows' labels in grid order.
const char* const kRowLabels[kLuStyleCount] = {
    "ラウンド",         "抑制図形",       "標高未設定図形", "処理対象外図形", "面データ",
    "面データ作成境界", "等高線　計曲線", "等高線　主曲線", "透過面データ",   "レベル1未満",
    "レベル1",          "レベル2",        "レベル3",        "レベル4",        "レベル5",
    "レベル6",          "レベル7",        "同標高",         "異標高"};

bool ValueRow(int g) {
    return g == 0 || (g >= 10 && g <= 16);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TLuLSetupForm::TLuLSetupForm(QWidget* owner) : QDialog(owner) {
    setObjectName("LuLSetupForm");
    setWindowTitle(QStringLiteral("線種・色設定"));
    SetupGrid = new QTableWidget(kLuStyleCount, 4, this);
    SetupGrid->setObjectName("SetupGrid");
    SetupGrid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("ラウンドピッチ / 標高"), QString(), QStringLiteral("線種・色")});
    for (int g = 0; g < kLuStyleCount; ++g) {
        auto* label = new QTableWidgetItem(QString::fromUtf8(kRowLabels[g]));
        label->setFlags(Qt::ItemIsEnabled);
        SetupGrid->setItem(g, 0, label);
        auto* value = new QTableWidgetItem();
        value->setFlags(ValueRow(g) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                    : Qt::ItemIsEnabled);
        SetupGrid->setItem(g, 1, value);
        auto* unit = new QTableWidgetItem(g >= 10 && g <= 16 ? QStringLiteral("[m]以上") : QString());
        unit->setFlags(Qt::ItemIsEnabled);
        SetupGrid->setItem(g, 2, unit);
        auto* style = new QTableWidgetItem();
        style->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        SetupGrid->setItem(g, 3, style);
    }
    btnSave = Button(this, "btnSave", QStringLiteral("標準値として記録"));
    btnLoad = Button(this, "btnLoad", QStringLiteral("標準値に戻す"));
    btnInit = Button(this, "btnInit", QStringLiteral("初期値に戻す"));
    btnSort = Button(this, "btnSort", QStringLiteral("標高のソート"));
    btnSetHeight = Button(this, "btnSetHeight", QStringLiteral("標高計算"));
    btnSetHeight->setEnabled(false); // the level dialog comes with the height tools
    btnOK = Button(this, "btnOK", QStringLiteral("OK"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("ｷｬﾝｾﾙ"));
    btnApply = Button(this, "btnApply", QStringLiteral("適用"));
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {btnSave, btnLoad, btnInit, btnSort, btnSetHeight})
        side->addWidget(b);
    side->addStretch();
    auto* mid = new QHBoxLayout;
    mid->addWidget(SetupGrid);
    mid->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton* b : {btnOK, btnCancel, btnApply})
        bottom->addWidget(b);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(mid);
    lay->addLayout(bottom);
    Ask = [this](const QString& q) {
        return QMessageBox::question(this, windowTitle(), q, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    };
    connect(SetupGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (!FChk && i->column() == 1)
            SaveValues();
    });
    connect(btnSort, &QPushButton::clicked, this, [this] { SortClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        ApplyValues();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, [this] {
        ApplyValues();
        SetModified(false);
    });
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (Ask(QStringLiteral("現在の設定を標準値として保存します")))
            SaveStandardFile(FLineStyle);
    });
    connect(btnLoad, &QPushButton::clicked, this, [this] {
        if (!Ask(QStringLiteral("標準値を読込みます")))
            return;
        FLineStyle = LoadStandardFile();
        SetModified(true);
        UpdateGrid();
    });
    connect(btnInit, &QPushButton::clicked, this, [this] {
        if (!Ask(QStringLiteral("初期値を読込みます")))
            return;
        FLineStyle = ToGridOrder(LuStyleDefaults());
        UpdateGrid();
        SetModified(true);
    });
    LoadFromSettings();
    SetModified(false);
}

void TLuLSetupForm::SetModified(bool on) {
    FModified = on;
    btnApply->setEnabled(on);
}

void TLuLSetupForm::LoadFromSettings() {
    TLuLineStyleList stored;
    stored.GetRegLuLStyle();
    TLuStyleTable s{};
    for (int i = 0; i < kLuStyleCount; ++i)
        s[size_t(i)] = stored.GetItems(i);
    FLineStyle = ToGridOrder(s);
    UpdateGrid();
}

void TLuLSetupForm::UpdateGrid() {
    FChk = true;
    for (int g = 0; g < kLuStyleCount; ++g) {
        const TLuLineStyle& e = FLineStyle[size_t(g)];
        SetupGrid->item(g, 1)->setText(ValueRow(g) ? QString::number(e.dValue, 'f', 3) : QString());
        SetupGrid->item(g, 3)->setText(QStringLiteral("%1 / %2").arg(e.LStyle.nStyle).arg(e.LStyle.nColor));
    }
    FChk = false;
}

void TLuLSetupForm::SaveValues() {
    if (FChk)
        return;
    FChk = true;
    for (int g = 0; g < kLuStyleCount; ++g) {
        if (!ValueRow(g))
            continue;
        bool ok = false;
        double v = SetupGrid->item(g, 1)->text().toDouble(&ok);
        if (!ok)
            v = FLineStyle[size_t(g)].dValue; // an unreadable cell keeps its value
        if (g == 0)
            v = ClampRoundPitch(v);
        if (v != FLineStyle[size_t(g)].dValue) {
            FLineStyle[size_t(g)].dValue = v;
            FModified = true;
        }
        SetupGrid->item(g, 1)->setText(QString::number(FLineStyle[size_t(g)].dValue, 'f', 3));
    }
    FChk = false;
    SetModified(FModified);
}

void TLuLSetupForm::SortClick() {
    if (SortLevelValues(FLineStyle)) {
        UpdateGrid();
        SetModified(true);
    }
}

void TLuLSetupForm::ApplyValues() {
    SaveValues();
    SortClick();
    const TLuStyleTable stored = ToStoredOrder(FLineStyle);
    THeightColorEntry table[kHeightColorCount];
    TLuLineStyleList list;
    for (int i = 0; i < kLuStyleCount; ++i) {
        const TLuLineStyle& e = stored[size_t(i)];
        table[i] = {e.dValue, e.LStyle.nStyle, e.LStyle.nColor};
        list.SetItems(i, e);
    }
    SetHeightColorTable(table);
    list.SetRegLuLStyle();
    if (OnApply)
        OnApply();
}

} // namespace kel
