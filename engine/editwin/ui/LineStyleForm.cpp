#include "engine/editwin/ui/LineStyleForm.h"

#include "engine/drawing/BrelColor.h"
#include "engine/tin/LuLineStyle.h"

#include <QComboBox>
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
    // The seven levels' elevations from two of them.
    connect(btnSetHeight, &QPushButton::clicked, this, [this] {
        SaveValues();
        TLuLineStyle levels[7];
        for (int i = 0; i < 7; ++i)
            levels[i] = FLineStyle[size_t(10 + i)];
        if (!ShowLevelHeightDialog(this, levels, 6))
            return;
        for (int i = 0; i < 7; ++i)
            FLineStyle[size_t(10 + i)] = levels[i];
        UpdateGrid();
        SaveValues();
        SetModified(true);
    });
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

TLuLSetupHeightForm::TLuLSetupHeightForm(QWidget* owner) : QDialog(owner) {
    setObjectName("LuLSetupHeightForm");
    setWindowTitle(QStringLiteral("標高計算"));
    grdFixlevel = new QTableWidget(2, 3, this);
    grdFixlevel->setObjectName("grdFixlevel");
    grdFixlevel->setHorizontalHeaderLabels(
        {QStringLiteral("番号"), QStringLiteral("固定するレベル"), QStringLiteral("標高(m)")});
    grdFixlevel->verticalHeader()->hide();
    for (int r = 0; r < 2; ++r) {
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        number->setFlags(Qt::ItemIsEnabled);
        grdFixlevel->setItem(r, 0, number);
        auto* combo = new QComboBox(grdFixlevel);
        combo->setObjectName(QStringLiteral("FixLevel%1").arg(r + 1));
        for (int l = 1; l <= 7; ++l)
            combo->addItem(QStringLiteral("レベル%1").arg(l));
        grdFixlevel->setCellWidget(r, 1, combo);
        FixLevel[r] = combo;
        grdFixlevel->setItem(r, 2, new QTableWidgetItem());
        connect(combo, &QComboBox::activated, this, [this, r](int index) { LevelSelected(r, index); });
    }
    grdFixlevel->resizeColumnsToContents();
    grdFixlevel->horizontalHeader()->setStretchLastSection(true);
    btnOK = Button(this, "btnOK", QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancel = Button(this, "btnCancel", QStringLiteral("ｷｬﾝｾﾙ"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(grdFixlevel);
    lay->addLayout(bottom);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 180);
}

void TLuLSetupHeightForm::InitForm(const TLuLineStyle* levels, int32_t n) {
    FValues.clear();
    for (int32_t i = 0; i <= n; ++i)
        FValues.push_back(levels[i].dValue);
    const int fixed[2] = {0, std::min(6, int(n))};
    for (int r = 0; r < 2; ++r) {
        FixLevel[r]->setCurrentIndex(fixed[r]);
        LevelSelected(r, fixed[r]);
    }
}

void TLuLSetupHeightForm::LevelSelected(int row, int index) {
    if (index >= 0 && size_t(index) < FValues.size())
        grdFixlevel->item(row, 2)->setText(QString::number(FValues[size_t(index)], 'f', 3));
}

void TLuLSetupHeightForm::GetData(TLuLineStyle* levels, int32_t n) const {
    double e[2] = {0, 0};
    for (int r = 0; r < 2; ++r) {
        bool ok = false;
        e[r] = grdFixlevel->item(r, 2)->text().toDouble(&ok);
        const int l = FixLevel[r]->currentIndex();
        if (!ok && l >= 0 && size_t(l) < FValues.size())
            e[r] = FValues[size_t(l)]; // an unreadable cell keeps the level's value
    }
    SpreadLevelHeights(levels, n, FixLevel[0]->currentIndex(), e[0], FixLevel[1]->currentIndex(), e[1]);
}

bool ShowLevelHeightDialog(QWidget* owner, TLuLineStyle* levels, int32_t n) {
    TLuLSetupHeightForm f(owner);
    f.InitForm(levels, n);
    if (f.exec() != QDialog::Accepted)
        return false;
    f.GetData(levels, n);
    return true;
}

} // namespace kel
