// The layer dialog and the make-layer form driven on the real window.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/drawing/BrelBuild.h"
#include "engine/editwin/ui/LayerForm.h"
#include "engine/glview/ui/LineSetUpDlg.h"
#include "platform/sys/Codec.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace kel;
using namespace kel::formtest;

namespace {

// Opens the layer dialog through the window's own itmSetLayer item, on a drawing with two extra
// layers, and replaces its question and error hooks so that the tests can read the texts and no
// box waits for an answer. The tests edit the dialog's list and then look into p_->lpLayer, which
// takes the changes when bbtnModified is clicked.
class LayerFormTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        brelAddLayer_mem(p_, 5, ToAnsi("道路").c_str(), 3, 0);
        brelAddLayer_mem(p_, 6, "water", 4, 0);
        // -1 is the shown state and 0 the hidden one, so both layers start out checked in the
        // list.
        for (int no : {5, 6})
            p_->lpLayer[no]->bVisible = -1;
        // The style has to be set before the item is triggered: the dialog's edit panel is
        // expected because of these functions.
        TBrelStyle s;
        s.set(size_t(csLuFunctions));
        Form->SetStyle(s);
        Form->Item("itmSetLayer")->trigger();
        // The dialog is a child of the window, which owns it; the pointer is dead once TearDown
        // resets Form.
        Dlg = Form->findChild<TKelAD01Form*>();
        ASSERT_NE(Dlg, nullptr);
        // Answers yes to every question; a test that needs a No puts its own hook in place.
        Dlg->Ask = [this](const QString& q) {
            Asked << q;
            return true;
        };
        Dlg->ShowError = [this](const QString& e) { Errors << e; };
    }
    // Finds a row by the layer number kept in its user data, as row order and layer number need
    // not agree. Gives null for a layer that is not listed, which is how the delete test sees that
    // the row has gone.
    QListWidgetItem* Item(int32_t no) {
        for (int i = 0; i < Dlg->LayerList->count(); ++i)
            if (Dlg->LayerList->item(i)->data(Qt::UserRole).toInt() == no)
                return Dlg->LayerList->item(i);
        return nullptr;
    }
    TKelAD01Form* Dlg = nullptr;
    QStringList Asked, Errors;
};

} // namespace

// Follows one change through its stages: pending in the list, applied to the drawing, and taken
// back by the main window's undo.
TEST_F(LayerFormTest, UncheckApplyAndUndo) {
    EXPECT_TRUE(Dlg->isVisible());
    EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("画層設定"));
    EXPECT_TRUE(Dlg->pnlEdit->isVisible()) << "edit mode with the height-tool functions";
    EXPECT_FALSE(Dlg->bbtnModified->isEnabled());
    QListWidgetItem* water = Item(6);
    ASSERT_NE(water, nullptr);
    water->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(Dlg->bbtnModified->isEnabled());
    EXPECT_EQ(+p_->lpLayer[6]->bVisible, -1) << "nothing changes before apply";
    QTest::mouseClick(Dlg->bbtnModified, Qt::LeftButton);
    EXPECT_EQ(+p_->lpLayer[6]->bVisible, 0);
    EXPECT_FALSE(Dlg->bbtnModified->isEnabled());
    EXPECT_TRUE(Dlg->isVisible()) << "apply keeps the dialog open";
    Form->Item("itmUndo")->trigger();
    EXPECT_EQ(+p_->lpLayer[6]->bVisible, -1);
    // The row is looked up again instead of using water, because a reload may have replaced the
    // list's items.
    EXPECT_EQ(Item(6)->checkState(), Qt::Checked) << "the open dialog reloaded after the undo";
}

TEST_F(LayerFormTest, SystemLayersCannotBeDeletedAndDeletingAsksFirst) {
    // The buttons follow the selection, so each check starts with just one row selected.
    Dlg->LayerList->clearSelection();
    if (QListWidgetItem* zero = Item(0)) {
        zero->setSelected(true);
        EXPECT_FALSE(Dlg->btnDelete->isEnabled());
        EXPECT_FALSE(Dlg->btnEdit->isEnabled());
        zero->setSelected(false);
    }
    Item(5)->setSelected(true);
    EXPECT_TRUE(Dlg->btnDelete->isEnabled());
    // Line puts its figure on layer 0; moving it to layer 5 gives the deletion a figure to take
    // along.
    THeader* on5 = Line(0, 0, 5, 5, kBlackNo);
    on5->nLayer = 5;
    QTest::mouseClick(Dlg->btnDelete, Qt::LeftButton);
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked[0], QStringLiteral("画層[道路]に属する図形も全て削除されます\r\n削除してよろしいですか"));
    EXPECT_EQ(Item(5), nullptr);
    QTest::mouseClick(Dlg->bbtnModified, Qt::LeftButton);
    // The deletion marks records instead of freeing them: the layer stays in its slot with nNo -1
    // and the figure stays with bPlot cleared, so both can still be read here.
    EXPECT_EQ(+p_->lpLayer[5]->nNo, -1);
    EXPECT_FALSE(on5->bPlot);
}

TEST_F(LayerFormTest, MakeLayerRefusesCaseOnlyDuplicatesAndColons) {
    // Shown without a modal loop, so the test can type and click in sequence and look at the form
    // after each refusal.
    TMakeLayerForm f(Dlg, p_, true);
    QStringList errors;
    f.ShowErrorMsg = [&](const QString& s) { errors << s; };
    f.show();
    // Differs from layer 6's "water" in case alone, and still counts as the same name.
    QTest::keyClicks(f.edtLayerName, "WATER");
    QTest::mouseClick(f.sbnOK, Qt::LeftButton);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("[WATER]と同名の画層が存在します"));
    EXPECT_TRUE(f.isVisible());
    f.edtLayerName->setText(QStringLiteral("a:b"));
    QTest::mouseClick(f.sbnOK, Qt::LeftButton);
    EXPECT_TRUE(errors.back().startsWith(QStringLiteral("画層名に使用不可能な文字が存在します")));
    // This name is neither taken nor holds a colon, so the click on OK below can accept it, while
    // Return in the name field must not.
    f.edtLayerName->setText(QStringLiteral("側溝"));
    QTest::keyClick(f.edtLayerName, Qt::Key_Return);
    EXPECT_TRUE(f.isVisible()) << "Enter does not close the form";
    QTest::mouseClick(f.sbnOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// The name typed and Return pressed twice, as a user confirms: the first
// moves on to OK, the default button, the second presses it.
TEST_F(LayerFormTest, ReturnConfirmsTheNewLayersName) {
    TMakeLayerForm f(Dlg, p_, true);
    QStringList errors;
    f.ShowErrorMsg = [&](const QString& s) { errors << s; };
    f.show();
    // Qt reports a focus widget only for the active window, and the second Return depends on where
    // the first one moved the focus.
    f.activateWindow();
    f.edtLayerName->setFocus();
    EXPECT_TRUE(f.sbnOK->isDefault());
    QTest::keyClicks(f.edtLayerName, QStringLiteral("SOKKO"));
    QTest::keyClick(f.edtLayerName, Qt::Key_Return);
    EXPECT_TRUE(f.isVisible());
    QWidget* focus = QApplication::focusWidget();
    // If no widget of the form has the focus, the key goes to the form itself, where a QDialog
    // passes Return to its default button.
    QTest::keyClick(focus && f.isAncestorOf(focus) ? focus : static_cast<QWidget*>(&f), Qt::Key_Return);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(LayerFormTest, CreateAndCancelCloseQuestion) {
    // Takes the place of the make-layer form. The arguments work both ways: the colour comes in
    // preset to 7, the name goes back to the dialog, and true means the user accepted.
    Dlg->MakeLayer = [](QString& name, int32_t&, int32_t& color, bool check) {
        EXPECT_TRUE(check);
        EXPECT_EQ(color, 7);
        name = QStringLiteral("新規");
        return true;
    };
    QTest::mouseClick(Dlg->btnMake, Qt::LeftButton);
    EXPECT_TRUE(Dlg->bbtnModified->isEnabled());
    bool found = false;
    for (int i = 0; i < Dlg->LayerList->count(); ++i)
        found = found || Dlg->LayerList->item(i)->text() == QStringLiteral("新規");
    EXPECT_TRUE(found);
    // From here on the answer is No. The new layer has not been applied, so close() must ask, and
    // this answer keeps the dialog open.
    Dlg->Ask = [this](const QString& q) {
        Asked << q;
        return false;
    };
    Dlg->close();
    EXPECT_TRUE(Dlg->isVisible()) << "unapplied changes: No keeps the dialog";
    EXPECT_EQ(Asked.back(), QStringLiteral("変更せず閉じてもよろしいですか"));
}

// Another dialog of the window (made first) is not taken for the layer
// dialog, nor for the figure-table dialog.
TEST_F(FormFixture, LayerCommandFindsItsOwnDialogAmongOthers) {
    // Made before any layer dialog exists, which is why the test uses the plain fixture: a search
    // that took the window's first QDialog child would come upon this one.
    auto* other = new QDialog(Form.get());
    other->setObjectName("OtherDialog");
    Form->Item("itmSetLayer")->trigger();
    TKelAD01Form* layer = nullptr;
    for (QDialog* d : Form->findChildren<QDialog*>())
        if (auto* l = dynamic_cast<TKelAD01Form*>(d))
            layer = l;
    ASSERT_NE(layer, nullptr) << "a layer dialog was made beside the other one";
    EXPECT_TRUE(layer->isVisible());
    EXPECT_FALSE(other->isVisible());
    // A second trigger shows the same dialog again.
    layer->hide();
    Form->Item("itmSetLayer")->trigger();
    // Counts by real type, so a second layer dialog made by the repeated trigger would give 2.
    int count = 0;
    for (QDialog* d : Form->findChildren<QDialog*>())
        count += dynamic_cast<TKelAD01Form*>(d) != nullptr;
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(layer->isVisible());
}

// 作成 → the new layer's "..." opens the line-style and colour dialog; the
// style and colour chosen there show in the form's sample and, after the
// name and two Returns (the first moves on past "..." to OK), in the layer
// the dialog applies.
TEST_F(LayerFormTest, NewLayersLineStyleAndColourFromTheirDialog) {
    TLineStyle chosen{-1, -1};
    QImage sampleBefore, sampleAfter;
    bool styleDialog = false;
    // The click on btnMake below returns only when the modal form has closed, so the user's steps
    // are queued beforehand and run inside the form's event loop. The inner timer does the same
    // for the line-style dialog. Capturing by reference works because both loops end before the
    // test does.
    QTimer::singleShot(0, [&] {
        auto* f = dynamic_cast<TMakeLayerForm*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->sbnLineSetup->isEnabled());
        sampleBefore = f->Image1->pixmap().toImage();
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<TLineSetUpDlg*>(QApplication::activeModalWidget());
            if (!d)
                return;
            // Stays false if the line-style dialog never came up, and the check after the click on
            // btnMake then fails.
            styleDialog = true;
            // Clicks near the left edge, since a radio button wider than its label ignores a click
            // in the empty space beyond it, where the default centre point may fall.
            QTest::mouseClick(d->Line[2], Qt::LeftButton, {}, QPoint(6, d->Line[2]->height() / 2));
            QAbstractButton* colour = d->lpGrp()->button(3);
            ASSERT_NE(colour, nullptr);
            QTest::mouseClick(colour, Qt::LeftButton, {}, QPoint(6, colour->height() / 2));
            // Read before the dialog is closed; the applied layer is compared with these values,
            // not with fixed numbers.
            chosen = d->GetLineStyle();
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(f->sbnLineSetup, Qt::LeftButton);
        // The click above came back only after the style dialog closed, so the sample already
        // shows the choice.
        sampleAfter = f->Image1->pixmap().toImage();
        // Back in the form, as the window system gives it back.
        ASSERT_TRUE(kel::testing::ActivateWindowOf(f));
        f->edtLayerName->setFocus();
        QTest::keyClicks(f->edtLayerName, QStringLiteral("SOKKO"));
        QTest::keyClick(f->edtLayerName, Qt::Key_Return);
        ASSERT_TRUE(f->isVisible()) << "the first Return moves on";
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, f->sbnOK);
        QTest::keyClick(focus ? focus : f, Qt::Key_Return);
    });
    QTest::mouseClick(Dlg->btnMake, Qt::LeftButton);
    ASSERT_TRUE(styleDialog);
    // The choice must differ from style 0 and colour 7, or the final comparison could pass without
    // anything having been carried over.
    EXPECT_NE(chosen.nStyle, 0);
    EXPECT_NE(chosen.nColor, 7);
    EXPECT_NE(sampleBefore, sampleAfter) << "the sample shows the new style";
    // The dialog picks the new layer's number, so it is found through the name. The -1 lets the
    // assertion stop the test before it is used as an index.
    int32_t made = -1;
    for (int i = 0; i < Dlg->LayerList->count(); ++i)
        if (Dlg->LayerList->item(i)->text().contains(QStringLiteral("SOKKO")))
            made = Dlg->LayerList->item(i)->data(Qt::UserRole).toInt();
    ASSERT_GE(made, 0) << "the layer is listed";
    QTest::mouseClick(Dlg->bbtnModified, Qt::LeftButton);
    const TSetLayer* layer = p_->lpLayer[made];
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(+layer->nLineNo, chosen.nStyle);
    EXPECT_EQ(+layer->nColor, chosen.nColor);
}
