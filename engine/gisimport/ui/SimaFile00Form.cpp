#include "engine/gisimport/ui/SimaFile00Form.h"

#include "core/values/StaText.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/KelGrid.h"
#include "engine/editwin/EditSettings.h"
#include "engine/formats/ExchangeFormats.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>

namespace kel {

// Placement and check-box states (KelSHP03Place.cpp, apart from the grid's names).
void LoadImportFormState(QWidget* Form, std::initializer_list<QObject*> Controls);
void SaveImportFormState(QWidget* Form, std::initializer_list<QObject*> Controls);

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

std::string Num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", v);
    return b;
}
// Distances, radii and angles: empty when zero.
std::string NumOrEmpty(double v, const char* fmt) {
    if (std::fabs(v) <= 1e-12)
        return {};
    char b[64];
    std::snprintf(b, sizeof b, fmt, v);
    return b;
}

// A value cell of the grid, in the format of its cell type; left empty when
// the value read is zero.
void SetValueOrEmpty(TKelGrid& G, int c, int r, double Read, double Value) {
    if (std::fabs(Read) <= 1e-12)
        G.SetCells(c, r, "");
    else
        G.SetValue(c, r, Value);
}

// A direction written as degrees.minutes seconds (123.4530 for 123°45'30")
// in radians.
double DmsNotationToRad(double v) {
    const double a = std::fabs(v);
    const double d = std::floor(a);
    const double m = std::floor((a - d) * 100 + 1e-9);
    const double s = std::max(((a - d) * 100 - m) * 100, 0.0);
    const double rad = DMSToRad(d, m, s);
    return v < 0 ? -rad : rad;
}

std::string ParcelKind(int f) {
    return f == 1 ? "1=閉合型" : f == 2 ? "2=開放型" : "エラー";
}
std::string RouteKind(int f) {
    static const char* k[7] = {
        "1=IP線(直線のみ)",     "2=主要線(曲線含み,構成点のみ)", "3=中心線(曲線含み,中間点含み)",
        "4=幅杭線左(直線のみ)", "5=幅杭線右(直線のみ)",          "6=連続線(直線のみ)",
        "7=連続線(直線のみ)"};
    return f >= 1 && f <= 7 ? k[f - 1] : "エラー";
}
std::string PointAttr(int f) {
    return f == 1 ? "1=構成点" : f == 2 ? "2=中間点" : "エラー";
}
std::string ProfileKind(int f) {
    return f == 1 ? "1=測点" : f == 2 ? "2=変化点" : "エラー";
}

TKelGrid* MakeGrid(QWidget* Parent, const char* Name, const std::vector<const char*>& Titles) {
    auto* g = new TKelGrid(Parent);
    g->setObjectName(Name);
    g->SetColCount(int32_t(Titles.size()));
    g->SetRowCount(2);
    g->SetFixedRows(1);
    g->SetFixedCols(0);
    for (size_t c = 0; c < Titles.size(); ++c)
        g->SetCells(int32_t(c), 0, Titles[c]);
    // A disabled grid shows "-" in its data cells.
    g->OnDrawCell = [g](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        if (r < 1 || g->isEnabled())
            return;
        P.fillRect(R, g->palette().base());
        P.drawText(R, Qt::AlignCenter, QStringLiteral("-"));
        (void)c;
    };
    return g;
}

// Rows of texts into the grid; none: one empty data row and disabled.
void Fill(TKelGrid* G, const std::vector<std::vector<std::string>>& Rows) {
    G->setUpdatesEnabled(false);
    G->SetRowCount(int32_t(std::max<size_t>(Rows.size(), 1)) + 1);
    if (Rows.empty())
        for (int c = 0; c < G->ColCount(); ++c)
            G->SetCells(c, 1, "");
    for (size_t r = 0; r < Rows.size(); ++r)
        for (size_t c = 0; c < Rows[r].size() && int(c) < G->ColCount(); ++c)
            G->SetCells(int32_t(c), int32_t(r) + 1, Rows[r][c]);
    G->setEnabled(!Rows.empty());
    G->AdjustColWidthAll(true, false);
    G->setUpdatesEnabled(true);
    G->viewport()->update();
}

int Round(double v) {
    return int(std::lround(v));
}

} // namespace

TSimaFile00Form::TSimaFile00Form(QWidget* Owner, TSimaInSession& Session)
    : QDialog(Owner), FSession(Session) {
    setObjectName("SimaFile00Form");
    setProperty("KelClassName", QStringLiteral("TSimaFile00Form"));
    setWindowTitle(U("SIMA共通フォーマットファイル読み込み設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    resize(784, 562);
    setMinimumSize(784, 562);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(CreateFileRows());
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    outer->addWidget(PageControl, 1);
    CreateSimaPage();
    CreatePointPage();
    CreateParcelPage();
    CreateRoutePage();
    CreateProfilePage();
    CreateSectionPage();

    auto* lb = new QHBoxLayout;
    BtnOK = new QPushButton(U("変換"), this);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(U("ｷｬﾝｾﾙ"), this);
    BtnCancel->setObjectName("BtnCancel");
    lb->addStretch();
    lb->addWidget(BtnOK);
    lb->addSpacing(20);
    lb->addWidget(BtnCancel);
    lb->addStretch();
    outer->addLayout(lb);
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(BtnJBN, &QPushButton::clicked, this, [this] { TakeProfile(); });
    connect(BtnAGN, &QPushButton::clicked, this, [this] { TakeSections(); });

    KelGridD00->OnColRowChanged = [this](int32_t, int32_t) { SetGridD01E01(KelGridD00->Row() - 1); };
    KelGridF00->OnColRowChanged = [this](int32_t, int32_t) { SetGridF01(KelGridF00->Row() - 1); };
    KelGridH01->OnColRowChanged = [this](int32_t, int32_t) { DrawProfile(); };
    KelGridI01->OnColRowChanged = [this](int32_t, int32_t) {
        SetGridI02(KelGridI01->Row() - 1);
        DrawSection();
    };
    KelGridI02->OnColRowChanged = [this](int32_t, int32_t) { DrawSection(); };
    OpenDialog = [this](const std::string& Start) {
        return QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(Start),
                                            U("SIMA共通フォーマットファイル(*.SIM)(*.SIM *.sim)"))
            .toStdString();
    };
    LoadImportFormState(this, {});
    // The importers share whether the output file is asked for.
    cbxFolder->setChecked(ReadRegEqualFolder());
    EditFileName->setText(QString::fromStdString(FSession.SimaFile));
    cbxFolder->setVisible(bool(FSession.SaveDialog));
    PageControl->setCurrentWidget(TabSima);
    ShowSimaData();
}

// The file, the profile file and the section file.
QGridLayout* TSimaFile00Form::CreateFileRows() {
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(U("ファイル名"), this), 0, 0);
    EditFileName = new QLineEdit(this);
    EditFileName->setObjectName("EditFileName");
    EditFileName->setReadOnly(true);
    top->addWidget(EditFileName, 0, 1);
    cbxFolder = new QCheckBox(U("図面ファイルの出力先を指示する"), this);
    cbxFolder->setObjectName("cbxFolder");
    cbxFolder->setChecked(true);
    top->addWidget(cbxFolder, 0, 2);
    top->addWidget(new QLabel(U("縦断成果"), this), 1, 0);
    editJBN = new QLineEdit(this);
    editJBN->setObjectName("editJBN");
    editJBN->setReadOnly(true);
    top->addWidget(editJBN, 1, 1);
    BtnJBN = new QPushButton(U("参照..."), this);
    BtnJBN->setObjectName("BtnJBN");
    BtnJBN->setToolTip(U("縦断成果ファイル参照"));
    top->addWidget(BtnJBN, 1, 2);
    top->addWidget(new QLabel(U("横断成果"), this), 2, 0);
    editAGN = new QLineEdit(this);
    editAGN->setObjectName("editAGN");
    editAGN->setReadOnly(true);
    top->addWidget(editAGN, 2, 1);
    BtnAGN = new QPushButton(U("参照..."), this);
    BtnAGN->setObjectName("BtnAGN");
    BtnAGN->setToolTip(U("横断成果ファイル参照"));
    top->addWidget(BtnAGN, 2, 2);
    return top;
}

// A page of the notebook, named and captioned; its layout.
QVBoxLayout* TSimaFile00Form::AddPage(QWidget*& w, const char* name, const char* caption) {
    w = new QWidget;
    w->setObjectName(name);
    PageControl->addTab(w, U(caption));
    return new QVBoxLayout(w);
}

// The page of the file's lines.
void TSimaFile00Form::CreateSimaPage() {
    auto* ls = AddPage(TabSima, "TabSima", "SIMA");
    ListView = new QListWidget(TabSima);
    ListView->setObjectName("ListView");
    ListView->setUniformItemSizes(true);
    ls->addWidget(ListView);
}

// The page of the points (A00).
void TSimaFile00Form::CreatePointPage() {
    auto* la = AddPage(TabA00, "TabA00", "座標(A00)");
    LabelA00 = new QLabel(TabA00);
    la->addWidget(LabelA00);
    KelGridA00 = MakeGrid(TabA00, "KelGridA00", {"番号", "点番号", "点名称", "Ｘ座標", "Ｙ座標", "Ｚ座標"});
    la->addWidget(KelGridA00, 1);
}

// The page of the parcels (D00) with their points and triangles.
void TSimaFile00Form::CreateParcelPage() {
    auto* ld = AddPage(TabD00, "TabD00", "画地(D00)");
    LabelD00 = new QLabel(TabD00);
    ld->addWidget(LabelD00);
    KelGridD00 =
        MakeGrid(TabD00, "KelGridD00", {"番号", "画地番号", "地番", "画地種別", "構成点数", "三斜データ数"});
    KelGridD01 = MakeGrid(
        TabD00, "KelGridD01",
        {"番号", "点番号", "点名称", "半径", "辺長", "方向角(DMS)", "[座標番号]", "[Ｘ座標]", "[Ｙ座標]"});
    KelGridE01 = MakeGrid(TabD00, "KelGridE01",
                          {"番号", "A点番号", "A点名称", "B点番号", "B点名称", "C点番号", "C点名称", "AB辺長",
                           "BC辺長", "CA辺長", "底辺", "高さ", "[A座標番号]", "[B座標番号]", "[C座標番号]"});
    ld->addWidget(KelGridD00, 1);
    ld->addWidget(KelGridD01, 1);
    ld->addWidget(KelGridE01, 1);
}

// The page of the routes (F00) with their points.
void TSimaFile00Form::CreateRoutePage() {
    auto* lf = AddPage(TabF00, "TabF00", "路線(F00)");
    LabelF00 = new QLabel(TabF00);
    lf->addWidget(LabelF00);
    KelGridF00 = MakeGrid(TabF00, "KelGridF00",
                          {"番号", "路線番号", "グループ", "路線名称", "路線種別", "追加距離", "構成点数"});
    KelGridF01 = MakeGrid(TabF00, "KelGridF01",
                          {"番号", "点番号", "点名称", "追加距離", "属性", "始点半径", "パラメータ",
                           "終点半径", "辺長", "方向角(DMS)", "[座標番号]", "[Ｘ座標]", "[Ｙ座標]"});
    // Intermediate points in blue.
    KelGridF01->OnDrawCell = [g = KelGridF01](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        if (r < 1)
            return;
        if (!g->isEnabled()) {
            P.fillRect(R, g->palette().base());
            P.drawText(R, Qt::AlignCenter, QStringLiteral("-"));
        } else if (c == 4 && g->GetCells(c, r) == "2=中間点") {
            P.fillRect(R, g->palette().base());
            P.setPen(Qt::blue);
            P.drawText(R.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, U("2=中間点"));
        }
    };
    lf->addWidget(KelGridF00, 1);
    lf->addWidget(KelGridF01, 1);
}

// The page of the profiles (H00) with their drawing.
void TSimaFile00Form::CreateProfilePage() {
    auto* lh = AddPage(TabH00, "TabH00", "縦断成果(H00)");
    KelGridH00 = MakeGrid(TabH00, "KelGridH00", {"路線番号", "路線名称", "縦断成果点数"});
    KelGridH01 =
        MakeGrid(TabH00, "KelGridH01", {"番号", "点名称", "追加距離", "地盤高", "杭頭高", "測点種別"});
    ImageH00 = new QLabel(TabH00);
    ImageH00->setObjectName("ImageH00");
    ImageH00->setMinimumHeight(120);
    lh->addWidget(KelGridH00);
    lh->addWidget(KelGridH01, 1);
    lh->addWidget(ImageH00, 1);
}

// The page of the cross sections (I00) with their drawing.
void TSimaFile00Form::CreateSectionPage() {
    auto* li = AddPage(TabI00, "TabI00", "横断成果(I00)");
    KelGridI00 = MakeGrid(TabI00, "KelGridI00", {"路線番号", "路線名称", "断面数"});
    KelGridI01 =
        MakeGrid(TabI00, "KelGridI01", {"番号", "断面名", "追加距離", "地盤高", "杭頭高", "構成点数"});
    KelGridI02 = MakeGrid(TabI00, "KelGridI02", {"番号", "点名称", "距離", "地盤高"});
    ImageI00 = new QLabel(TabI00);
    ImageI00->setObjectName("ImageI00");
    ImageI00->setMinimumHeight(140);
    li->addWidget(KelGridI00);
    auto* row = new QHBoxLayout;
    row->addWidget(KelGridI01, 1);
    row->addWidget(KelGridI02, 1);
    li->addLayout(row, 1);
    li->addWidget(ImageI00, 1);
}

TSimaFile00Form::~TSimaFile00Form() = default;

void TSimaFile00Form::ShowSimaData() {
    const TSimaData& S = FSession.Sima;
    const auto& lines = S.DATAList();
    FKETA = int(std::to_string(std::max<size_t>(lines.size(), 1)).size());
    ListView->clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        char b[32];
        std::snprintf(b, sizeof b, "%*d:", FKETA, int(i + 1));
        ListView->addItem(QString::fromStdString(b + lines[i]));
    }
    // Points.
    std::vector<std::vector<std::string>> rows;
    const auto& pts = S.DATA_A00();
    for (size_t i = 0; i < pts.size(); ++i)
        rows.push_back({std::to_string(i + 1), std::to_string(pts[i].no), pts[i].Name, Num(pts[i].xx),
                        Num(pts[i].yy), Num(pts[i].zz)});
    LabelA00->setText(U("座標数") + " " + QString::number(pts.size()));
    Fill(KelGridA00, rows);
    // Parcels.
    rows.clear();
    const auto& parcels = S.DATA_D00();
    for (size_t i = 0; i < parcels.size(); ++i)
        rows.push_back({std::to_string(i + 1), std::to_string(parcels[i].no), parcels[i].Name,
                        ParcelKind(parcels[i].flg), std::to_string(parcels[i].DataD01.size()),
                        std::to_string(parcels[i].DataE01.size())});
    LabelD00->setText(U("画地数") + " " + QString::number(parcels.size()));
    Fill(KelGridD00, rows);
    SetGridD01E01(0);
    // Routes.
    rows.clear();
    const auto& routes = S.DATA_F00();
    for (size_t i = 0; i < routes.size(); ++i)
        rows.push_back({std::to_string(i + 1), std::to_string(routes[i].no), std::to_string(routes[i].gno),
                        routes[i].Name, RouteKind(routes[i].flg), NumOrEmpty(routes[i].sta, "%.3f"),
                        std::to_string(routes[i].Data.size())});
    LabelF00->setText(U("路線数") + " " + QString::number(routes.size()));
    Fill(KelGridF00, rows);
    SetGridF01(0);
    FillH00();
    FillI00();
    const bool hasA = !pts.empty();
    PageControl->setTabVisible(PageControl->indexOf(TabA00), hasA);
    PageControl->setTabVisible(PageControl->indexOf(TabD00), !parcels.empty());
    PageControl->setTabVisible(PageControl->indexOf(TabF00), !routes.empty());
    const bool hasH = PageControl->isTabVisible(PageControl->indexOf(TabH00));
    const bool hasI = PageControl->isTabVisible(PageControl->indexOf(TabI00));
    editJBN->setEnabled(hasA && !hasH);
    BtnJBN->setEnabled(hasA && !hasH);
    editAGN->setEnabled(hasA && !hasI);
    BtnAGN->setEnabled(hasA && !hasI);
    BtnOK->setEnabled(hasA);
}

void TSimaFile00Form::FillH00() {
    const TSIMA_DATA_H00& H = FSession.Sima.DATA_H00();
    Fill(KelGridH00, H.Data.empty() ? std::vector<std::vector<std::string>>{}
                                    : std::vector<std::vector<std::string>>{
                                          {std::to_string(H.no), H.Name, std::to_string(H.Data.size())}});
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < H.Data.size(); ++i)
        rows.push_back({std::to_string(i + 1), H.Data[i].Name, Num(H.Data[i].sta), Num(H.Data[i].h1),
                        Num(H.Data[i].h2), ProfileKind(H.Data[i].Flg)});
    Fill(KelGridH01, rows);
    PageControl->setTabVisible(PageControl->indexOf(TabH00), !H.Data.empty());
    DrawProfile();
}

void TSimaFile00Form::FillI00() {
    const TSIMA_DATA_I00& I = FSession.Sima.DATA_I00();
    Fill(KelGridI00, I.Data.empty() ? std::vector<std::vector<std::string>>{}
                                    : std::vector<std::vector<std::string>>{
                                          {std::to_string(I.no), I.Name, std::to_string(I.Data.size())}});
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < I.Data.size(); ++i)
        rows.push_back({std::to_string(i + 1), I.Data[i].Name, Num(I.Data[i].sta), Num(I.Data[i].h1),
                        Num(I.Data[i].h2), std::to_string(I.Data[i].Data.size())});
    Fill(KelGridI01, rows);
    SetGridI02(0);
    PageControl->setTabVisible(PageControl->indexOf(TabI00), !I.Data.empty());
    DrawSection();
}

void TSimaFile00Form::SetGridD01E01(int Parcel) {
    const TSimaData& S = FSession.Sima;
    std::vector<std::vector<std::string>> pts, tri;
    if (Parcel >= 0 && Parcel < int(S.DATA_D00().size())) {
        const TSIMA_DATA_D00& d = S.DATA_D00()[size_t(Parcel)];
        for (size_t i = 0; i < d.DataD01.size(); ++i) {
            const TSIMA_DATA_D01& p = d.DataD01[i];
            const bool ok = p.Ano >= 0 && p.Ano < int(S.DATA_A00().size());
            const double x = ok ? S.DATA_A00()[size_t(p.Ano)].xx : 0,
                         y = ok ? S.DATA_A00()[size_t(p.Ano)].yy : 0;
            pts.push_back({std::to_string(i + 1), std::to_string(p.no), p.Name, NumOrEmpty(p.rr, "%.3f"),
                           NumOrEmpty(p.LL, "%.3f"), NumOrEmpty(p.DMS, "%.4f"), std::to_string(p.Ano + 1),
                           Num(x), Num(y)});
        }
        for (size_t i = 0; i < d.DataE01.size(); ++i) {
            const TSIMA_DATA_E01& e = d.DataE01[i];
            std::vector<std::string> r{std::to_string(i + 1)};
            for (int k = 0; k < 3; ++k) {
                r.push_back(std::to_string(e.no[k]));
                r.push_back(e.Name[k]);
            }
            for (double l : e.LL)
                r.push_back(Num(l));
            for (int a : e.Ano)
                r.push_back(std::to_string(a + 1));
            tri.push_back(r);
        }
    }
    Fill(KelGridD01, pts);
    Fill(KelGridE01, tri);
}

void TSimaFile00Form::SetGridF01(int Route) {
    const TSimaData& S = FSession.Sima;
    std::vector<std::vector<std::string>> rows;
    const std::vector<TSIMA_DATA_F01>* pts = nullptr;
    if (Route >= 0 && Route < int(S.DATA_F00().size()))
        pts = &S.DATA_F00()[size_t(Route)].Data;
    if (pts)
        for (size_t i = 0; i < pts->size(); ++i) {
            const TSIMA_DATA_F01& p = (*pts)[i];
            const bool ok = p.Ano >= 0 && p.Ano < int(S.DATA_A00().size());
            // The six value cells are written in the grid's formats below.
            rows.push_back({std::to_string(i + 1), std::to_string(p.no), p.Name, "", PointAttr(p.Flg), "", "",
                            "", "", "", std::to_string(ok ? p.Ano + 1 : p.Ano),
                            Num(ok ? S.DATA_A00()[size_t(p.Ano)].xx : 0),
                            Num(ok ? S.DATA_A00()[size_t(p.Ano)].yy : 0)});
        }
    Fill(KelGridF01, rows);
    if (!pts || pts->empty())
        return;
    TKelGrid& G = *KelGridF01;
    G.setUpdatesEnabled(false);
    G.CanSpaceOnly = true; // zero values stay empty
    for (int r = 1; r < G.RowCount(); ++r) {
        G.SetCellType(3, r, ckLength);
        G.SetCellType(8, r, ckLength);
        for (int c : {5, 6, 7})
            G.SetCellType(c, r, ckParam);
        G.SetCellType(9, r, ckDeg);
    }
    for (size_t i = 0; i < pts->size(); ++i) {
        const TSIMA_DATA_F01& p = (*pts)[i];
        const int r = int(i) + 1;
        SetValueOrEmpty(G, 3, r, p.sta, p.sta);
        SetValueOrEmpty(G, 5, r, p.r1, p.r1);
        SetValueOrEmpty(G, 6, r, p.aa, p.aa);
        SetValueOrEmpty(G, 7, r, p.r2, p.r2);
        SetValueOrEmpty(G, 8, r, p.LL, p.LL);
        SetValueOrEmpty(G, 9, r, p.DMS, DmsNotationToRad(p.DMS));
    }
    G.AdjustColWidthAll(true, false);
    G.setUpdatesEnabled(true);
    G.viewport()->update();
}

void TSimaFile00Form::SetGridI02(int Section) {
    const TSIMA_DATA_I00& I = FSession.Sima.DATA_I00();
    std::vector<std::vector<std::string>> rows;
    if (Section >= 0 && Section < int(I.Data.size())) {
        const auto& pts = I.Data[size_t(Section)].Data;
        for (size_t i = 0; i < pts.size(); ++i)
            rows.push_back({std::to_string(i + 1), pts[i].Name, Num(pts[i].LL), Num(pts[i].HH)});
    }
    Fill(KelGridI02, rows);
}

void TSimaFile00Form::DrawProfile() {
    const TSIMA_DATA_H00& H = FSession.Sima.DATA_H00();
    const int w = std::max(ImageH00->width(), 16), h = std::max(ImageH00->height(), 16);
    QPixmap pm(w, h);
    pm.fill(Qt::white);
    QPainter P(&pm);
    P.setPen(Qt::gray);
    P.drawRect(0, 0, w - 1, h - 1);
    if (!H.Data.empty()) {
        double s0 = H.Data[0].sta, s1 = s0, z0 = H.Data[0].h1, z1 = z0;
        for (const auto& p : H.Data) {
            s0 = std::min(s0, p.sta);
            s1 = std::max(s1, p.sta);
            for (double z : {p.h1, p.h2})
                if (z != 0 || &z == &p.h1) {
                    z0 = std::min(z0, z);
                    z1 = std::max(z1, z);
                }
        }
        const double sx = s1 > s0 ? (w - 8) / (s1 - s0) : 0, sy = z1 > z0 ? (h - 8) / (z1 - z0) : 0;
        if (sx > 0 && sy > 0) {
            auto X = [&](double s) { return Round((s - s0) * sx) + 4; };
            auto Y = [&](double z) { return h - Round((z - z0) * sy) - 4; };
            const int cur = KelGridH01->Row() - 1;
            if (cur >= 0 && cur < int(H.Data.size())) {
                P.setPen(Qt::green);
                P.drawLine(X(H.Data[size_t(cur)].sta), 0, X(H.Data[size_t(cur)].sta), h);
            }
            P.setPen(Qt::black);
            for (size_t i = 1; i < H.Data.size(); ++i)
                P.drawLine(X(H.Data[i - 1].sta), Y(H.Data[i - 1].h1), X(H.Data[i].sta), Y(H.Data[i].h1));
            P.setPen(QPen(Qt::red, 2));
            for (const auto& p : H.Data)
                if (p.h2 != 0)
                    P.drawLine(X(p.sta), Y(p.h1), X(p.sta), Y(p.h2));
        }
    }
    P.end();
    ImageH00->setPixmap(pm);
}

void TSimaFile00Form::DrawSection() {
    const TSIMA_DATA_I00& I = FSession.Sima.DATA_I00();
    const int w = std::max(ImageI00->width(), 16), h = std::max(ImageI00->height(), 16);
    QPixmap pm(w, h);
    pm.fill(Qt::white);
    QPainter P(&pm);
    P.setPen(Qt::gray);
    P.drawRect(0, 0, w - 1, h - 1);
    P.drawLine(w / 2, 0, w / 2, h);
    const int cur = KelGridI01->Row() - 1;
    if (cur >= 0 && cur < int(I.Data.size())) {
        const TSIMA_DATA_I01& s = I.Data[size_t(cur)];
        double z0 = s.h1, z1 = s.h1, ext = 0;
        if (s.h2 != 0) {
            z0 = std::min(z0, s.h2);
            z1 = std::max(z1, s.h2);
        }
        for (const auto& p : s.Data) {
            z0 = std::min(z0, p.HH);
            z1 = std::max(z1, p.HH);
            ext = std::max(ext, std::fabs(p.LL));
        }
        const double sx = ext > 0 ? (w - 8) / 2.0 / ext : 0, sy = z1 > z0 ? (h - 8) / (z1 - z0) : 0;
        if (sx > 0 && sy > 0) {
            auto X = [&](double l) { return w / 2 + Round(l * sx); };
            auto Y = [&](double z) { return h - Round((z - z0) * sy) - 4; };
            P.drawLine(0, Y(s.h1), w, Y(s.h1));
            if (s.h2 != 0)
                P.drawLine(0, Y(s.h2), w, Y(s.h2));
            const int pt = KelGridI02->Row() - 1;
            if (pt >= 0 && pt < int(s.Data.size())) {
                P.setPen(Qt::green);
                P.drawLine(X(s.Data[size_t(pt)].LL), 0, X(s.Data[size_t(pt)].LL), h);
            }
            P.setPen(Qt::black);
            for (size_t i = 1; i < s.Data.size(); ++i)
                P.drawLine(X(s.Data[i - 1].LL), Y(s.Data[i - 1].HH), X(s.Data[i].LL), Y(s.Data[i].HH));
        }
    }
    P.end();
    ImageI00->setPixmap(pm);
}

void TSimaFile00Form::TakeFrom(bool Profile) {
    TSimaData& S = FSession.Sima;
    if (S.RosenGRP().empty()) {
        dwaMessageDlg("路線情報が含まれていません。", mtWarning, {mbOK}, 0);
        return;
    }
    QLineEdit* edit = Profile ? editJBN : editAGN;
    const std::string start = edit->text().isEmpty()
                                  ? std::filesystem::path(FSession.SimaFile).parent_path().string()
                                  : edit->text().toStdString();
    const std::string file = OpenDialog ? OpenDialog(start) : std::string();
    if (file.empty())
        return;
    edit->setText(QString::fromStdString(file));
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return;
    TSimaData other;
    if (!other.LoadFromFile(file))
        return;
    if (Profile) {
        S.CopyH00(other.DATA_H00());
        if (!S.DATA_H00().Data.empty())
            S.RosenGRPRef()[0].JBDIdx = 1;
        else
            dwaMessageDlg("縦断成果情報が含まれていません。", mtWarning, {mbOK}, 0);
        FillH00();
    } else {
        S.CopyI00(other.DATA_I00());
        if (!S.DATA_I00().Data.empty())
            S.RosenGRPRef()[0].AgnIdx = 1;
        else
            dwaMessageDlg("横断成果情報が含まれていません。", mtWarning, {mbOK}, 0);
        FillI00();
    }
}

void TSimaFile00Form::TakeProfile() {
    TakeFrom(true);
}
void TSimaFile00Form::TakeSections() {
    TakeFrom(false);
}

bool TSimaFile00Form::SimaToDovFile() {
    if (FSession.SaveDialog) {
        if (cbxFolder->isChecked()) {
            std::string name = FSession.DovFile;
            if (!FSession.SaveDialog(name))
                return false;
            FSession.DovFile = name;
        } else {
            const std::string name =
                std::filesystem::path(FSession.SimaFile).replace_extension(".dov").string();
            if (!MayOverwrite(name)) {
                FSession.DovFile.clear();
                return false;
            }
            FSession.DovFile = name;
        }
    }
    const bool ok = FSession.Convert();
    WriteRegEqualFolder(cbxFolder->isChecked());
    return ok;
}

void TSimaFile00Form::done(int r) {
    SaveImportFormState(this, {});
    QDialog::done(r);
}

void TSimaFile00Form::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape)
        BtnCancel->click();
    else
        QDialog::keyReleaseEvent(e);
}

void TSimaFile00Form::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    DrawProfile();
    DrawSection();
}

void InstallSimaInForm() {
    SetSimaInForm([](TSimaInSession& s) {
        TSimaFile00Form f(QApplication::activeWindow(), s);
        // The form closes first; the drawing is written after it.
        return f.exec() == QDialog::Accepted && f.SimaToDovFile();
    });
}

} // namespace kel
