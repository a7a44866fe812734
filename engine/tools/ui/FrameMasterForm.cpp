#include "engine/tools/ui/FrameMasterForm.h"

#include "engine/dov/DovFile.h"
#include "engine/editwin/EditExchange.h"
#include "engine/render/DrawParam.h"
#include "engine/render/qt/RenderOutput.h"
#include "engine/tools/FramePreview.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kel {

namespace {

std::string LowerExt(const std::string& f) {
    std::string e = win::ExtractFileExt(f);
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return e;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TLuFrameForm::TLuFrameForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("図枠登録"));
    setSizeGripEnabled(true);
    lstItemList = new QListWidget(this);
    lstItemList->setObjectName("lstItemList");
    btnAdd = Button(this, "btnAdd", QStringLiteral("追加(&A)"));
    btnInsert = Button(this, "btnInsert", QStringLiteral("挿入(&I)"));
    btnDelete = Button(this, "btnDelete", QStringLiteral("削除(&D)"));
    sbnExchangeU = Button(this, "sbnExchangeU", QStringLiteral("↑"));
    sbnExchangeD = Button(this, "sbnExchangeD", QStringLiteral("↓"));
    edtComment = new QLineEdit(this);
    edtFileName = new QLineEdit(this);
    sbnChangeFile = Button(this, "sbnChangeFile", QStringLiteral("変更..."));
    edtLineWidth = new QDoubleSpinBox(this);
    edtLineWidth->setDecimals(1);
    edtLineWidth->setRange(-9999, 9999);
    btnOK = Button(this, "btnOK", QStringLiteral("保存(&S)"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("閉じる(&C)"));
    auto* listButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnInsert, btnDelete, sbnExchangeU, sbnExchangeD})
        listButtons->addWidget(b);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFileName, 1);
    fileRow->addWidget(sbnChangeFile);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("図枠名称"), edtComment);
    form->addRow(QStringLiteral("図形ファイル名"), fileRow);
    form->addRow(QStringLiteral("図枠の線幅(mm)"), edtLineWidth);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(lstItemList, 1);
    top->addLayout(listButtons);
    top->addLayout(form);
    Image = new QLabel(this);
    Image->setObjectName("Image");
    Image->setFrameShape(QFrame::Panel);
    Image->setFrameShadow(QFrame::Sunken);
    Image->setMinimumSize(160, 120);
    Image->setAlignment(Qt::AlignCenter);
    top->addWidget(Image, 1);
    top->addLayout(buttons);

    AllowDwg = [] {
        const TExchangeFormat* dwg = FindFormat("DWG");
        return dwg && dwg->Read;
    };
    ChooseFile = [this]() -> std::pair<std::string, int> {
        QStringList filters;
        if (AllowDwg())
            filters << QStringLiteral("すべての図枠ファイル (*.dov *.dwg *.dxf)")
                    << QStringLiteral("AutoCAD DWGファイル (*.dwg)")
                    << QStringLiteral("AutoCAD DXFファイル (*.dxf)")
                    << QStringLiteral("KEL図面ファイル (*.dov)");
        else
            filters << QStringLiteral("すべての図枠ファイル (*.dov *.dxf)")
                    << QStringLiteral("AutoCAD DXFファイル (*.dxf)")
                    << QStringLiteral("KEL図面ファイル (*.dov)");
        QString chosen;
        const QString f = QFileDialog::getOpenFileName(
            this, QString(), QString::fromStdString(win::ExtractFilePath(win::ExecutablePath()) + "Frame/"),
            filters.join(QStringLiteral(";;")), &chosen);
        return {f.toStdString(), int(filters.indexOf(chosen)) + 1};
    };
    AskOverwrite = [this](const QString& m) {
        return QMessageBox::warning(this, windowTitle(), m, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    };
    Warn = [this](const QString& m) { QMessageBox::warning(this, windowTitle(), m); };
    AskDiscard = [this](const QString& m) {
        return QMessageBox::information(this, windowTitle(), m, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    };

    connect(lstItemList, &QListWidget::currentRowChanged, this, [this](int i) {
        if (i >= 0)
            ItemClicked(i);
    });
    connect(edtLineWidth, &QDoubleSpinBox::editingFinished, this, [this] {
        if (edtLineWidth->value() < 0)
            edtLineWidth->setValue(0);
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        const std::string f = ReferFrameFile();
        if (f.empty())
            return;
        if (FList.IndexOf(ToAnsi(f)) >= 0) {
            Warn(QStringLiteral("[%1]は既に登録されています").arg(QString::fromStdString(f)));
            return;
        }
        FList.Add();
        FList.SetFileName(FList.Count() - 1, ToAnsi(f));
        const std::string base = win::ExtractFileName(f);
        FList.SetComment(FList.Count() - 1,
                         ToAnsi(base.substr(0, base.size() - win::ExtractFileExt(f).size())));
        DispFrameList();
    });
    connect(btnInsert, &QPushButton::clicked, this, [this] {
        const std::string f = ReferFrameFile();
        if (f.empty())
            return;
        const int at = std::max(0, lstItemList->currentRow());
        FList.Insert(std::min(at, FList.Count()));
        FList.SetFileName(std::min(at, FList.Count() - 1), ToAnsi(f));
        DispFrameList();
    });
    connect(sbnChangeFile, &QPushButton::clicked, this, [this] {
        const std::string f = ReferFrameFile();
        if (f.empty())
            return;
        if (FList.IndexOf(ToAnsi(f)) >= 0) {
            Warn(QStringLiteral("[%1]は既に登録されています").arg(QString::fromStdString(f)));
            return;
        }
        FModified = true;
        edtFileName->setText(QString::fromStdString(f));
        LoadPreview();
    });
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        if (FList.Count() == 0)
            return;
        FList.Delete(std::max(0, lstItemList->currentRow()));
        DispFrameList();
    });
    connect(sbnExchangeU, &QPushButton::clicked, this, [this] { Exchange(-1); });
    connect(sbnExchangeD, &QPushButton::clicked, this, [this] { Exchange(+1); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (bkIdx >= 0 && bkIdx < FList.Count())
            WriteData(bkIdx);
        FList.SaveToFile();
        OrgList.Assign(FList);
        FModified = false;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FList.LoadFromFile();
    OrgList.Assign(FList);
    DispFrameList();
}

std::string TLuFrameForm::ReferFrameFile() {
    if (!ChooseFile)
        return {};
    const auto [file, filter] = ChooseFile();
    if (file.empty())
        return {};
    const bool dwgOk = AllowDwg && AllowDwg();
    const std::string ext = LowerExt(file);
    enum { Dov, Dxf, Dwg } kind = Dov;
    switch (filter) {
    case 1:
        kind = dwgOk && ext == ".dwg" ? Dwg : ext == ".dxf" ? Dxf : Dov;
        break;
    case 2:
        kind = dwgOk ? Dwg : Dxf;
        break;
    case 3:
        kind = dwgOk ? Dxf : Dov;
        break;
    default:
        kind = Dov;
        break;
    }
    std::string result = file;
    if (kind != Dov) {
        // The DWG reader, when there is one, reads DXF frames too.
        const TExchangeFormat* format = FindFormat(kind == Dwg || dwgOk ? "DWG" : "DXF");
        if (!format || !format->Read)
            format = FindFormat("DXF");
        if (!format || !format->Read)
            return {};
        const std::string folder = TLuFrameList::GetFrameFolder();
        const std::string base = win::ExtractFileName(file);
        const std::string out =
            folder + base.substr(0, base.size() - win::ExtractFileExt(file).size()) + ".dov";
        if (win::FileExists(out) &&
            !AskOverwrite(QStringLiteral("[%1]を上書きしますか？").arg(QString::fromStdString(out))))
            return {};
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        TFormatReadArgs args;
        args.Source = file;
        args.Dest = out;
        args.SpDivCount = 0;
        args.Tolerance = 0.01;
        if (ReadFormat(*format, args).Code != kReaderOk)
            return {};
        result = out;
    }
    return win::FileExists(result) ? result : std::string();
}

void TLuFrameForm::DispFrameList() {
    const bool any = FList.Count() > 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{lstItemList, btnInsert, btnDelete, sbnExchangeU, sbnExchangeD,
                                         edtComment, edtFileName, sbnChangeFile, edtLineWidth})
        w->setEnabled(any);
    const int old = lstItemList->currentRow();
    const QSignalBlocker block(lstItemList);
    lstItemList->clear();
    std::vector<AnsiString> names;
    FList.GetCommentsList(names);
    for (const AnsiString& n : names)
        lstItemList->addItem(QString::fromStdString(FromAnsi(n)));
    int sel = std::min(std::max(old, 0), FList.Count() - 1);
    bkIdx = sel;
    if (sel >= 0) {
        lstItemList->setCurrentRow(sel);
        bkIdx = -1;
        ItemClicked(sel);
    }
}

void TLuFrameForm::ItemClicked(int i) {
    if (bkIdx >= 0 && bkIdx < FList.Count() && bkIdx != i)
        WriteData(bkIdx);
    if (i < 0 || i >= FList.Count())
        return;
    edtComment->setText(QString::fromStdString(FromAnsi(FList.GetComment(i))));
    edtFileName->setText(QString::fromStdString(FromAnsi(FList.GetFileName(i))));
    edtLineWidth->setValue(FList.GetLineWidth(i));
    bkIdx = i;
    LoadPreview();
}

void TLuFrameForm::LoadPreview() {
    FPlotCtl.reset();
    FPaperFitted = false;
    const std::string name = edtFileName->text().toStdString();
    if (!name.empty()) {
        std::shared_ptr<TPlotCtl> plot(NewPlotCtl(), &DeletePlotCtl);
        try {
            if (plot && LoadDrawingFromFile(name, plot.get()) && plot->lpTopBlock)
                FPlotCtl = plot;
        } catch (const std::exception&) {
            // an unreadable frame drawing shows no preview
        }
    }
    DispPreview();
}

// The drawing's paper reset to its extent (with a thin border, so that a
// frame's own outline on the extent's edge is drawn whole), rendered at
// the resolution that fits the image (thin lines stay one pixel wide; at
// most 4096 pixels a side) and scaled into the image, centred, keeping its
// shape.
void TLuFrameForm::DispPreview() {
    if (!FPlotCtl) {
        Image->clear();
        return;
    }
    Image->clear();
    if (!FPaperFitted) {
        // Once per loaded drawing: the fit changes the drawing's view.
        if (!FitPaperToDrawingExtent(FPlotCtl.get(), 0.01))
            return;
        FPaperFitted = true;
    }
    double w = 0, h = 0;
    View0Paper(FPlotCtl.get(), w, h);
    const QSize room0 = Image->contentsRect().size();
    const double fit = std::min(room0.width() * 25.4 / w, room0.height() * 25.4 / h);
    const double dpi = std::min(std::max(fit, 1.0), 4096 * 25.4 / std::max(w, h));
    const QImage paper = RenderToImage(FPlotCtl.get(), dpi);
    if (paper.isNull())
        return;
    const QSize room = Image->contentsRect().size();
    QPixmap shown(room);
    shown.fill(Qt::white);
    const double scale = std::min(paper.width() > 0 ? double(room.width()) / paper.width() : 1.0,
                                  paper.height() > 0 ? double(room.height()) / paper.height() : 1.0);
    const QSize size(int(paper.width() * scale), int(paper.height() * scale));
    QPainter p(&shown);
    p.drawImage(QRect(QPoint((room.width() - size.width()) / 2, (room.height() - size.height()) / 2), size),
                paper);
    p.end();
    Image->setPixmap(shown);
}

void TLuFrameForm::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    DispPreview();
}

void TLuFrameForm::WriteData(int i) {
    FList.SetComment(i, ToAnsi(edtComment->text().toStdString()));
    FList.SetFileName(i, ToAnsi(edtFileName->text().toStdString()));
    FList.SetLineWidth(i, edtLineWidth->value());
    if (auto* it = lstItemList->item(i); it && it->text() != edtComment->text())
        it->setText(edtComment->text());
}

void TLuFrameForm::Exchange(int delta) {
    const int i = lstItemList->currentRow(), j = i + delta;
    if (i < 0 || j < 0 || j >= FList.Count())
        return;
    WriteData(i);
    FList.Exchange(i, j);
    const QSignalBlocker block(lstItemList);
    QListWidgetItem* it = lstItemList->takeItem(i);
    lstItemList->insertItem(j, it);
    lstItemList->setCurrentRow(j);
    bkIdx = j;
}

void TLuFrameForm::done(int r) {
    if (r != QDialog::Accepted && (FModified || !FList.Equal(OrgList)) &&
        !AskDiscard(QStringLiteral("設定が変更されています\r\n保存せずに終了してよろしいですか？")))
        return;
    QDialog::done(r);
}

bool ShowLuFrameForm(QWidget* Owner, const std::function<void(TLuFrameForm&)>& beforeShow) {
    TLuFrameForm f(Owner);
    if (beforeShow)
        beforeShow(f);
    return f.exec() == QDialog::Accepted;
}

} // namespace kel
