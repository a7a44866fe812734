#include "viewer/dialogs/ui/SxfLineMasterForms.h"

#include "viewer/dialogs/ViewDialogs.h"
#include "viewer/dialogs/ui/FormHelpers.h"

#include <QMenu>

#include "engine/controls/ui/KelGrid.h"
#include "platform/sys/Codec.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>

namespace kel {

namespace {

const char* const kCircled[16] = {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧",
                                  "⑨", "⑩", "⑪", "⑫", "⑬", "⑭", "⑮", "⑯"};

std::string Shortest(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

double CellValue(const TKelGrid& g, int c, int r) {
    double v = 0;
    return ParseCellNumber(g.GetCells(c, r), v) ? v : 0.0;
}

constexpr int kPreviewHeight = 40;

} // namespace

TSXFLineStyleForm::TSXFLineStyleForm(QWidget* Owner, TSXFLineStyles& Styles, int FixCount)
    : QDialog(Owner), FSXFData(Styles), FFixCount(FixCount) {
    setWindowTitle(Q("線種設定"));
    auto* lay = new QVBoxLayout(this);
    KelGrid1 = new TKelGrid(this);
    KelGrid1->SetColCount(3);
    KelGrid1->SetRowCount(kSxfUserStyleCount + 1);
    KelGrid1->SetFixedCols(1);
    KelGrid1->SetFixedRows(1);
    KelGrid1->SetCells(0, 0, "番号");
    KelGrid1->SetCells(1, 0, "名称");
    KelGrid1->SetCells(2, 0, "ピッチ");
    for (int r = 1; r <= kSxfUserStyleCount; ++r) {
        KelGrid1->SetCells(0, r, std::string("ユーザ定義") + kCircled[r - 1]);
        KelGrid1->SetCellType(1, r, FFixCount >= 0 && r <= FFixCount ? 0 : ckInput);
    }
    KelGrid2 = new TKelGrid(this);
    KelGrid2->SetColCount(3);
    KelGrid2->SetRowCount(5);
    KelGrid2->SetFixedCols(1);
    KelGrid2->SetFixedRows(1);
    KelGrid2->SetCells(0, 0, "番号");
    KelGrid2->SetCells(1, 0, "線分");
    KelGrid2->SetCells(2, 0, "空白");
    for (int r = 1; r <= 4; ++r)
        KelGrid2->SetCells(0, r, std::to_string(r));
    Image1 = new QLabel(this);
    Image1->setFixedHeight(kPreviewHeight);
    Image1->setMinimumWidth(300);
    lay->addWidget(KelGrid1, 2);
    lay->addWidget(KelGrid2, 1);
    lay->addWidget(Image1);
    AddOkCancel(this, lay, BitBtn1, BitBtn2, "OK", "キャンセル", false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        StoreCurrent();
        accept();
    });
    KelGrid1->OnColRowChanged = [this](int32_t, int32_t OldRow) {
        // The old row keeps its name and pattern; the new row's pattern is shown.
        if (OldRow >= 1 && OldRow <= kSxfUserStyleCount) {
            ReadName(OldRow);
            ReadPattern(OldRow);
            KelGrid1->SetCells(2, OldRow, SxfPatternText(Entry(OldRow)));
        }
        const int r = KelGrid1->Row();
        if (r >= 1 && r <= kSxfUserStyleCount) {
            FRow = r;
            ShowPattern(r);
        }
    };
    KelGrid2->OnColRowChanged = [this](int32_t, int32_t) {
        ReadPattern(FRow);
        KelGrid1->SetCells(2, FRow, SxfPatternText(Entry(FRow)));
        DrawPreview(FRow);
    };
    ShowList();
    ShowPattern(1);
    UseDesignSizeAsMinimum(this);
}

void TSXFLineStyleForm::ShowList() {
    for (int r = 1; r <= kSxfUserStyleCount; ++r) {
        KelGrid1->SetCells(1, r, FromAnsi(Entry(r).Name));
        KelGrid1->SetCells(2, r, SxfPatternText(Entry(r)));
    }
}

void TSXFLineStyleForm::ShowPattern(int Row) {
    const TSXFLineStyle& s = Entry(Row);
    // Fixed user types are shown but not edited.
    const bool fixed = FFixCount >= 0 && kSxfUserStyleFirst + Row - 1 < FFixCount + kSxfUserStyleFirst;
    for (int r = 1; r <= 4; ++r) {
        KelGrid2->SetCells(1, r, Shortest(s.Style[static_cast<std::size_t>(2 * (r - 1))]));
        KelGrid2->SetCells(2, r, Shortest(s.Style[static_cast<std::size_t>(2 * (r - 1) + 1)]));
        if (FFixCount >= 0) {
            KelGrid2->SetCellType(1, r, fixed ? 0 : ckInput);
            KelGrid2->SetCellType(2, r, fixed ? 0 : ckInput);
        } else {
            KelGrid2->SetCellType(1, r, ckInput);
            KelGrid2->SetCellType(2, r, ckInput);
        }
    }
    DrawPreview(Row);
}

void TSXFLineStyleForm::ReadPattern(int Row) {
    double rows[4][2];
    for (int r = 1; r <= 4; ++r) {
        rows[r - 1][0] = CellValue(*KelGrid2, 1, r);
        rows[r - 1][1] = CellValue(*KelGrid2, 2, r);
    }
    SxfReadPattern(Entry(Row), rows);
}

void TSXFLineStyleForm::ReadName(int Row) {
    Entry(Row).Name = ToAnsi(KelGrid1->GetCells(1, Row));
}

void TSXFLineStyleForm::StoreCurrent() {
    ReadName(FRow);
    ReadPattern(FRow);
    for (int r = 1; r <= kSxfUserStyleCount; ++r)
        ReadName(r);
}

void TSXFLineStyleForm::CopyStandard() {
    SxfUserStylesFromStandard(FSXFData);
    ShowList();
    ShowPattern(FRow);
}

void TSXFLineStyleForm::mouseDoubleClickEvent(QMouseEvent* e) {
    CopyStandard();
    QDialog::mouseDoubleClickEvent(e);
}

void TSXFLineStyleForm::DrawPreview(int Row) {
    const int w = std::max(Image1->width(), 1);
    QPixmap pm(w, kPreviewHeight);
    pm.fill(palette().color(QPalette::Window));
    QPainter p(&pm);
    p.setPen(QPen(Qt::red));
    const int y = kPreviewHeight / 2;
    for (const TSxfPreviewStroke& s : SxfPreviewStrokes(Entry(Row), w))
        p.drawLine(s.x1, y, s.x2, y);
    p.end();
    Image1->setPixmap(pm);
}

TSXFLineWidthForm::TSXFLineWidthForm(QWidget* Owner, const double (&UserMm)[kSxfUserWidthCount], int FixCount)
    : QDialog(Owner) {
    setWindowTitle(Q("線幅設定"));
    auto* lay = new QVBoxLayout(this);
    KelGrid1 = new TKelGrid(this);
    KelGrid1->SetColCount(2);
    KelGrid1->SetRowCount(kSxfUserWidthCount + 1);
    KelGrid1->SetFixedCols(1);
    KelGrid1->SetFixedRows(1);
    KelGrid1->SetCells(1, 0, "線幅(mm)");
    for (int r = 1; r <= kSxfUserWidthCount; ++r) {
        KelGrid1->SetCells(0, r, std::string("ユーザ定義") + kCircled[r - 1]);
        KelGrid1->SetCells(1, r, Shortest(UserMm[r - 1]));
        KelGrid1->SetCellType(1, r, FixCount > 0 && r <= FixCount ? 0 : ckInput);
    }
    lay->addWidget(KelGrid1);
    AddOkCancel(this, lay, BitBtn1, BitBtn2, "OK", "キャンセル", true);
    UseDesignSizeAsMinimum(this);
}

void TSXFLineWidthForm::Read(double (&UserMm)[kSxfUserWidthCount]) const {
    for (int r = 1; r <= kSxfUserWidthCount; ++r)
        UserMm[r - 1] = CellValue(*KelGrid1, 1, r);
}

bool EditSxfLineStyles(QWidget* Owner, TSXFLineStyles& Styles, int HelpContext, int FixCount,
                       const std::function<void(TSXFLineStyleForm&)>& Prepare) {
    (void)HelpContext;
    TSxfStyleEdit session(Styles);
    bool ok = false;
    {
        TSXFLineStyleForm f(Owner, session.Edited(), FixCount);
        if (Prepare)
            QTimer::singleShot(0, &f, [&] { Prepare(f); });
        ok = f.exec() == QDialog::Accepted;
    }
    return session.End(ok);
}

bool EditSxfLineWidths(QWidget* Owner, TSXFLineWidths& Widths, int HelpContext, int FixCount,
                       const std::function<void(TSXFLineWidthForm&)>& Prepare) {
    (void)HelpContext;
    TSxfWidthEdit session(Widths);
    double mm[kSxfUserWidthCount];
    for (int r = 0; r < kSxfUserWidthCount; ++r)
        mm[r] = session.UserMm(r);
    bool ok = false;
    {
        TSXFLineWidthForm f(Owner, mm, FixCount);
        if (Prepare)
            QTimer::singleShot(0, &f, [&] { Prepare(f); });
        ok = f.exec() == QDialog::Accepted;
        if (ok)
            f.Read(mm);
    }
    return session.End(ok, mm);
}

} // namespace kel
