#include "viewer/dialogs/ui/ImageCheckForm.h"

#include "viewer/dialogs/ui/FormHelpers.h"
#include "viewer/scene3d/RDIMGList.h"

#include "platform/gdi/Bitmap.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace kel {

TTeskRDIMGForm::TTeskRDIMGForm(QWidget* Owner) : QDialog(Owner) {
    setObjectName("TTeskRDIMGForm");
    setWindowTitle(Q("画像ファイル確認"));
    auto* lay = new QVBoxLayout(this);
    Panel = new QLabel(Q("画像ファイルを選択して下さい"), this);
    Panel->setAlignment(Qt::AlignCenter);
    Panel->setMinimumSize(200, 150);
    auto* pl = new QVBoxLayout(Panel);
    pl->setContentsMargins(0, 0, 0, 0);
    Image = new QLabel(Panel);
    Image->setAlignment(Qt::AlignCenter);
    Image->setScaledContents(false);
    Image->hide();
    pl->addWidget(Image);
    lay->addWidget(Panel, 1);
    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    Edit2 = new QLineEdit(this);
    Edit2->setReadOnly(true);
    lay->addWidget(Edit1);
    lay->addWidget(Edit2);
    adjustSize();
    FMin = size();
    setMinimumSize(FMin);
    RestorePlacement(this);
    resize(FMin);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QSize a = s->size();
        setMaximumSize(a.width() / 4 * 3, a.height() / 4 * 3);
    }
}

void TTeskRDIMGForm::Draw(const std::string& Path, const gdi::TBitmap* Bmp) {
    setWindowTitle(Q("画像ファイル確認"));
    Edit1->setText(Q(Path));
    if (!Bmp || Bmp->Empty()) {
        Image->hide();
        Image->clear();
        resize(FMin);
        Panel->setText(Q("画像ファイルを選択して下さい"));
        Edit2->clear();
        return;
    }
    const auto bytes = Bmp->SaveToBytes();
    QImage img;
    img.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
    const int dw = Bmp->Width() - Panel->width(), dh = Bmp->Height() - Panel->height();
    const QSize max = maximumSize();
    resize(std::clamp(width() + dw, FMin.width(), max.width()),
           std::clamp(height() + dh, FMin.height(), max.height()));
    Image->clear();
    const QPixmap pm = QPixmap::fromImage(img);
    Image->setPixmap(pm.width() > Panel->width() || pm.height() > Panel->height()
                         ? pm.scaled(Panel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : pm);
    Image->show();
    Panel->setText(QString());
    Edit2->setText(QString("%1 x %2 [pf%3bit]").arg(Bmp->Width()).arg(Bmp->Height()).arg(Bmp->BitCount()));
}

void TTeskRDIMGForm::DrawFile(const std::string& Path) {
    gdi::TBitmap bmp;
    try {
        if (!Path.empty())
            LoadBitmapFile(bmp, Path);
    } catch (...) {
        bmp = gdi::TBitmap();
    }
    Draw(Path, bmp.Empty() ? nullptr : &bmp);
}

void TTeskRDIMGForm::closeEvent(QCloseEvent* e) {
    e->ignore();
    hide();
    SavePlacement(this);
    if (SelfHideOb)
        SelfHideOb();
}

} // namespace kel
