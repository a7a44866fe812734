// The sub-editors as a host uses them: lists made by the library, a window
// opened through an export over a drawing file, edited by a timer through
// the window's own tool and panel while the modal run lasts, and closed with
// an answer to the window's question; what the host's data holds afterwards.
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/subeditors/SubEditorExports.h"
#include "engine/subeditors/ui/BoundaryEditor.h"
#include "engine/subeditors/ui/BpLineEditor.h"
#include "engine/subeditors/ui/CpEditor.h"
#include "engine/subeditors/ui/SubEditorWindowExports.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <QAction>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace kel;
using namespace kel::formtest;
namespace fs = std::filesystem;

// The host's drawing (HostDrawing.cpp).
bool WriteHostDrawing(const std::string& file);

namespace {

using ListRef = TKelRef<IRvPolylineList>;

class SubEditorHost : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        gdi::InstallQtDIBSections();
        // A sheet of 200 x 100 mm at 1:1000 centred on (1000, 2000), one
        // line from (960, 2000) to (1040, 2000).
        // Per process: tests run side by side and count the temporary files.
        Dir = fs::path(KEL_TEST_OUTPUT_DIR) / "subeditors" / std::to_string(::getpid());
        fs::create_directories(Dir / "tmp");
        ::setenv("TMPDIR", (Dir / "tmp").c_str(), 1);
        File = (Dir / "host.dov").string();
        ASSERT_TRUE(WriteHostDrawing(File));
        OldQuestion = TKelAD00Form::QuestionHook();
        OldMessage = MessageHook();
        MessageHook() = [this](QWidget*, const QString& text) { Messages.push_back(text.toStdString()); };
    }
    void TearDown() override {
        TKelAD00Form::QuestionHook() = OldQuestion;
        MessageHook() = OldMessage;
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    fs::path Dir;
    // Runs body on the open sub-editor once the modal run has started.
    template <class TForm, class F> void WhileOpen(F body) {
        QTimer::singleShot(0, [body] {
            auto* form = dynamic_cast<TForm*>(TKelAD00Form::LiveForms().back());
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
            // Clicks land where they are made: no snapping.
            form->Model().SetSnapData(EmptySnapRec());
            body(*form);
        });
    }
    void Answer(int32_t answer) {
        TKelAD00Form::QuestionHook() = [this, answer](QWidget*, const QString& text) {
            Questions.push_back(text.toStdString());
            return answer;
        };
    }
    static QPoint At(TKelAD00Form& f, double X, double Y) {
        double px = 0, py = 0;
        f.Model().ConvAxis1(X, Y, px, py);
        int32_t sx = 0, sy = 0;
        f.Model().View().ScrollOffset(sx, sy);
        return {int(std::lround(px - sx)), int(std::lround(py - sy))};
    }
    ListRef HostList(std::initializer_list<TPointX> pts) {
        ListRef l = ListRef::Adopt(brelCreatePolylineList());
        l->Add();
        for (const TPointX& p : pts)
            l->GetItems(0)->Add(p.dX, p.dY, p.dZ);
        l->SetModified(false);
        return l;
    }
    std::vector<uint8_t> Bytes(IRvPolylineList* l) {
        TMemoryStream m;
        l->SaveToStream(m);
        return m.Bytes();
    }

    std::string File;
    std::vector<std::string> Questions, Messages;
    std::function<int32_t(QWidget*, const QString&)> OldQuestion;
    std::function<void(QWidget*, const QString&)> OldMessage;
};

// Adds a point at (X, Y) to the first polyline through tool 162 and closes.
void AddPointAndClose(TDwaRV00FORM& f, double X, double Y, QPoint (*at)(TKelAD00Form&, double, double)) {
    f.sbnEditBoundary->click();
    auto* tool = dynamic_cast<TToolEditBoundary*>(f.Model().ToolMgr().CurTool());
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->Panel(), nullptr);
    tool->Panel()->SetEditMode(emAdd);
    QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, at(f, X, Y));
    f.close();
}

} // namespace

TEST_F(SubEditorHost, BoundaryEditWrittenBackOnYesOnly) {
    for (const int32_t answer : {6, 7}) {
        ListRef a = HostList({{1000, 2000, 3}, {1010, 2000, 3}});
        ListRef b = HostList({});
        a->SetTabName("A");
        const std::vector<uint8_t> aBefore = Bytes(a.get()), bBefore = Bytes(b.get());
        Questions.clear();
        Answer(answer);
        WhileOpen<TDwaRV00FORM>([](TDwaRV00FORM& f) {
            EXPECT_EQ(f.PolyListCount(), 2);
            EXPECT_EQ(f.Model().GetPlotAxisMode(), 1);
            AddPointAndClose(f, 1020, 2010, &SubEditorHost::At);
        });
        IRvPolylineList* lists[] = {a.get(), b.get()};
        brelOpenEditPolyForm2(ToAnsi(File).c_str(), lists, 2, nullptr, "", 0);
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_EQ(Questions[0], "境界線データに変更があります。\r\n境界線データを更新しますか？");
        if (answer == 6) {
            IRvPolyline* p = a->GetItems(0);
            ASSERT_EQ(p->GetCount(), 3);
            EXPECT_NEAR(p->GetPoints(2).dX, 1020, 0.5);
            EXPECT_NEAR(p->GetPoints(2).dY, 2010, 0.5);
            EXPECT_EQ(p->GetPoints(2).dZ, 0) << "the editor writes Z = 0";
            EXPECT_EQ(p->GetPoints(0).dZ, 3) << "points it did not touch keep their Z";
            EXPECT_TRUE(a->GetModified());
            EXPECT_TRUE(b->GetModified()) << "every host list reports modified after Yes";
            EXPECT_EQ(Bytes(b.get()), bBefore);
        } else {
            EXPECT_EQ(Bytes(a.get()), aBefore);
            EXPECT_FALSE(a->GetModified());
            EXPECT_FALSE(b->GetModified());
        }
        EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
        EXPECT_EQ(SubFormInfoList().Count(), 0) << "the panel's place goes with its window";
    }
}

// The fit of the whole drawing takes in the host's boundary points and
// control points, however far from the drawing's own figures they lie.
TEST_F(SubEditorHost, WholeDrawingFitTakesInTheHostsPoints) {
    const auto inside = [](TKelAD00Form& f, double X, double Y) {
        return f.PaintBox->rect().contains(SubEditorHost::At(f, X, Y));
    };
    ListRef a = HostList({{1000, 2000, 0}, {1600, 2900, 0}});
    Answer(7);
    WhileOpen<TDwaRV00FORM>([&](TDwaRV00FORM& f) {
        f.Model().AutoScale();
        f.DovPlot();
        EXPECT_TRUE(inside(f, 1600, 2900));
        EXPECT_TRUE(inside(f, 960, 1960)) << "and the drawing still";
        f.close();
    });
    IRvPolylineList* lists[] = {a.get()};
    brelOpenEditPolyForm2(ToAnsi(File).c_str(), lists, 1, nullptr, "", 0);
    TCP cp;
    cp.Add("P1", 1000, 2000, 4, 0, 0);
    cp.Add("P2", -3000, 5000, 4, 0, 0);
    WhileOpen<TDwaCP01Form>([&](TDwaCP01Form& f) {
        EXPECT_TRUE(inside(f, -3000, 5000)) << "the opening's fit";
        EXPECT_TRUE(inside(f, 1040, 2000));
        f.close();
    });
    brelOpenCpGuiForm2(ToAnsi(File).c_str(), &cp, u"", 0);
}

TEST_F(SubEditorHost, UnchangedBoundariesCloseWithoutAQuestion) {
    ListRef a = HostList({{1000, 2000, 0}});
    Answer(6);
    WhileOpen<TDwaRV00FORM>([](TDwaRV00FORM& f) { f.close(); });
    brelOpenEditPolyForm(ToAnsi(File).c_str(), a.get(), "", 0, nullptr);
    EXPECT_TRUE(Questions.empty());
    EXPECT_FALSE(a->GetModified());
}

TEST_F(SubEditorHost, MissingOrOverlongFilesAreShownNotRaised) {
    ListRef a = HostList({});
    const std::string missing = File + ".none";
    // Two existing drawings: one whose path is 259 bytes long, and one whose
    // longer path begins with it. The longer name must not open the other.
    const fs::path dir = fs::path(File).parent_path();
    const std::string short259 = (dir / std::string(258 - dir.string().size(), 'h')).string();
    ASSERT_EQ(short259.size(), 259u);
    const std::string overlong = short259 + ".dov2";
    fs::copy_file(File, short259, fs::copy_options::overwrite_existing);
    fs::copy_file(File, overlong, fs::copy_options::overwrite_existing);
    // A window that opens anyway is closed again and counted.
    int opened = 0;
    QObject guard;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &guard, [&opened] {
        for (TKelAD00Form* f : TKelAD00Form::LiveForms()) {
            ++opened;
            f->close();
        }
    });
    closer.start(100);
    for (const std::string& name : {missing, overlong}) {
        Messages.clear();
        IRvPolylineList* lists[] = {a.get()};
        brelOpenEditPolyForm2(ToAnsi(name).c_str(), lists, 1, nullptr, "", 0);
        TBpLineData line{};
        EXPECT_FALSE(brelOpenBpInputlineForm(ToAnsi(name).c_str(), &line, nullptr, "", 0));
        TCP cp;
        cp.Add("P", 0, 0, 0, 0, 0);
        if (name == overlong) // a missing drawing is not checked by the control-point exports
            brelOpenCpGuiForm2(ToAnsi(name).c_str(), &cp, u"", 0);
        ASSERT_EQ(Messages.size(), name == overlong ? 3u : 2u);
        for (const std::string& m : Messages)
            EXPECT_EQ(m, name + "は存在しないファイルです");
        EXPECT_EQ(cp.cnn(), 1);
        EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
    }
    EXPECT_EQ(opened, 0);
    fs::remove(short259);
    fs::remove(overlong);
}

TEST_F(SubEditorHost, ViaductLineZOnlyChangeIsUnchanged) {
    TBpLineData line{};
    line.LType = bltLine;
    line.Line = TLine{960, 2000, 9, 1040, 2000, 9};
    Answer(6);
    // The picked figure has Z 0, the host's line Z 9: the same plan line.
    WhileOpen<TDwaRWBP2_00Form>([](TDwaRWBP2_00Form& f) {
        EXPECT_EQ(f.Model().ToolMgr().ToolFlg(), kToolEditBp2) << "the line tool is chosen on first show";
        auto* tool = dynamic_cast<TToolEditBp2*>(f.Model().ToolMgr().CurTool());
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(tool->Panel()->EditMode(), emHitLine);
        QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 1000, 2000));
        EXPECT_EQ(f.BpLineData().LType, bltLine);
        const TLine got = f.BpLineData().Line;
        EXPECT_EQ(got.dZ2, 0);
        f.close();
    });
    EXPECT_FALSE(brelOpenBpInputlineForm(ToAnsi(File).c_str(), &line, nullptr, "", 0));
    EXPECT_TRUE(Questions.empty());
    const TLine after = line.Line;
    EXPECT_EQ(after.dZ2, 0) << "the window's line goes back in every case";

    // A polyline picked on its third segment: index 2 and that segment's
    // end points with their heights; answered No, so the result is false.
    Questions.clear();
    Answer(7);
    WhileOpen<TDwaRWBP2_00Form>([](TDwaRWBP2_00Form& f) {
        QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 1010, 1960));
        f.close();
    });
    EXPECT_FALSE(brelOpenBpInputlineForm(ToAnsi(File).c_str(), &line, nullptr, "", 0));
    EXPECT_EQ(Questions.size(), 1u);
    EXPECT_EQ(line.LType, bltPolyLine);
    EXPECT_EQ(line.Index + 0, 2);
    const TLine seg = line.Line;
    EXPECT_EQ(seg.dX1, 1000);
    EXPECT_EQ(seg.dZ1, 3);
    EXPECT_EQ(seg.dX2, 1020);
    EXPECT_EQ(seg.dZ2, 4);

    // Two points clicked: a changed line, confirmed with Yes.
    Questions.clear();
    Answer(6);
    WhileOpen<TDwaRWBP2_00Form>([](TDwaRWBP2_00Form& f) {
        auto* tool = dynamic_cast<TToolEditBp2*>(f.Model().ToolMgr().CurTool());
        ASSERT_NE(tool, nullptr);
        tool->Panel()->SetEditMode(emHitPoint);
        QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 980, 2020));
        QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 1020, 2020));
        EXPECT_EQ(f.BpLineData().LType, bltPoint);
        f.close();
    });
    EXPECT_TRUE(brelOpenBpInputlineForm(ToAnsi(File).c_str(), &line, nullptr, "", 0));
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], "直線データに変更があります。\r\n変更を反映しますか？");
    EXPECT_EQ(line.LType, bltPoint);
    const TLine l = line.Line;
    EXPECT_NEAR(l.dY1, 2020, 0.5);
    EXPECT_NEAR(l.dX2, 1020, 0.5);
}

TEST_F(SubEditorHost, ControlPointsRefuseAnEmptySetAndNoLeavesTheHostsSet) {
    TCP cp;
    cp.Add("P1", 1000, 2000, 4, 0, 0);
    cp.head.mode = 1;
    // Delete the only point, answer Yes (refused: no point), then No.
    int round = 0;
    TKelAD00Form::QuestionHook() = [&](QWidget*, const QString& text) {
        Questions.push_back(text.toStdString());
        return ++round == 1 ? 6 : 7;
    };
    WhileOpen<TDwaCP01Form>([](TDwaCP01Form& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("CP座標入力"));
        f.sbnDelCP->click();
        QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 1000.3, 2000.2));
        EXPECT_EQ(f.WorkData().cnn(), 0);
        f.close();
        EXPECT_TRUE(f.isVisible()) << "a confirmed close without points stays open";
        f.close();
    });
    brelOpenCpGuiForm2(ToAnsi(File).c_str(), &cp, u"", 0);
    ASSERT_EQ(Questions.size(), 2u);
    EXPECT_EQ(Questions[0], "CPデータを更新しますか？");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "CP座標を一点以上指示して下さい");
    ASSERT_EQ(cp.cnn(), 1) << "No leaves the host's set";
    EXPECT_EQ(cp.DataAry[0].Name, "P1");

    // The self-handled window: a click adds a point; Yes writes it back and
    // keeps the host's mode.
    Questions.clear();
    Answer(6);
    WhileOpen<TKelAD00Form1>([](TKelAD00Form1& f) {
        f.sbnAddCP->click();
        QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 1010, 2010));
        f.close();
    });
    brelOpenCpGuiForm(ToAnsi(File).c_str(), &cp, "", 0);
    ASSERT_EQ(cp.cnn(), 2);
    EXPECT_NEAR(cp.DataAry[1].xx, 1010, 0.5);
    EXPECT_EQ(int32_t(cp.head.mode), 1);
}

// While the delete tool is down, or the move tool before its first pick,
// the cross-hair sits on the control point under the mouse; elsewhere and
// after the move's first pick it follows the mouse.
TEST_F(SubEditorHost, ControlPointCrossHairSnapsToThePointUnderTheMouse) {
    TCP cp;
    cp.Add("P1", 1000, 2000, 4, 0, 0);
    cp.Add("P2", 1020, 2020, 4, 0, 0);
    Answer(7);
    WhileOpen<TDwaCP01Form>([](TDwaCP01Form& f) {
        struct TCloseAfter {
            TDwaCP01Form& f;
            ~TCloseAfter() { f.close(); }
        } closeAfter{f};
        const double perUnit = std::fabs(f.Model().GetGrCtl()->dvpFact[0]);
        ASSERT_GT(perUnit, 0);
        // The cursor's drawing position, in pixels from P1.
        const auto offPixels = [&] {
            const THitXYD& h = f.CursorHit();
            return std::hypot(h.dX - 1000, h.dY - 2000) * perUnit;
        };
        const QPoint p1 = SubEditorHost::At(f, 1000, 2000);
        struct TCase {
            QToolButton* button;
            QPoint offset;
            bool picked; // the move's first pick made
            bool snapped;
        };
        const TCase cases[] = {
            {f.sbnDelCP, {3, 2}, false, true},   {f.sbnDelCP, {9, 0}, false, false},
            {f.sbnMoveCP, {-2, 3}, false, true}, {f.sbnMoveCP, {-2, 3}, true, false},
            {f.sbnAddCP, {3, 2}, false, false},
        };
        for (const TCase& c : cases) {
            if (!c.button->isChecked())
                c.button->click();
            ASSERT_TRUE(c.button->isChecked()) << (&c - cases);
            if (c.picked)
                QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 1020, 2020));
            QTest::mouseMove(f.PaintBox, p1 + c.offset);
            const double off = offPixels();
            if (c.snapped)
                EXPECT_LT(off, 1.0) << c.button->toolTip().toStdString();
            else
                EXPECT_GT(off, 2.0) << c.button->toolTip().toStdString() << " picked " << c.picked;
        }
    });
    brelOpenCpGuiForm2(ToAnsi(File).c_str(), &cp, u"", 0);
}

// The debug panel of the control-point window: hidden with the export's
// style, shown with csDebug; the tree follows the working set (names, the
// placeholder for an empty one), a point node fills the grid and a root
// disables it, names are edited in place, a reordered tree reorders the
// set, the popup's delete and the "CP結線" check change it, and Yes writes
// the result back.
TEST_F(SubEditorHost, ControlPointDebugPanel) {
    TCP cp;
    cp.Add("P1", 1000, 2000, 4, 0, 0);
    cp.Add("", 1020, 2020, 5, 0, 0);
    cp.Add("P3", 990, 2010, 6, 0, 0);
    Answer(6);
    WhileOpen<TDwaCP01Form>([](TDwaCP01Form& f) {
        struct TCloseAfter {
            TDwaCP01Form& f;
            ~TCloseAfter() { f.close(); }
        } closeAfter{f};
        ASSERT_NE(f.pnlCP1, nullptr);
        EXPECT_FALSE(f.pnlCP1->isVisible());
        TBrelStyle s = f.Style();
        s.set(size_t(csDebug));
        f.SetStyle(s);
        ASSERT_TRUE(f.pnlCP1->isVisible());
        QTreeWidgetItem* root = f.tvCpTree1->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->text(0), QStringLiteral("[CPデータ]"));
        ASSERT_EQ(root->childCount(), 3);
        EXPECT_EQ(root->child(1)->text(0), QStringLiteral("(名称未設定)"));
        // A point node fills the grid; the root empties it.
        QTest::mouseClick(f.tvCpTree1->viewport(), Qt::LeftButton, {},
                          f.tvCpTree1->visualItemRect(root->child(2)).center());
        EXPECT_EQ(f.tvCpTree1->currentItem(), root->child(2));
        EXPECT_TRUE(f.mgCPData1->isEnabled());
        EXPECT_EQ(f.mgCPData1->item(0, 1)->text(), QStringLiteral("P3"));
        EXPECT_EQ(f.mgCPData1->item(1, 1)->text(), QStringLiteral("990.000"));
        EXPECT_EQ(f.mgCPData1->item(3, 1)->text(), QStringLiteral("6.000"));
        QTest::mouseClick(f.tvCpTree1->viewport(), Qt::LeftButton, {},
                          f.tvCpTree1->visualItemRect(root).center());
        EXPECT_FALSE(f.mgCPData1->isEnabled());
        // A name typed in place.
        root->child(1)->setText(0, QStringLiteral("Q2"));
        EXPECT_EQ(f.WorkData().DataAry[1].Name, "Q2");
        EXPECT_TRUE(f.CpModified);
        // The first point dragged to the end.
        root->addChild(root->takeChild(0));
        f.ReorderFromTree();
        ASSERT_EQ(f.WorkData().cnn(), 3);
        EXPECT_EQ(f.WorkData().DataAry[0].Name, "Q2");
        EXPECT_EQ(f.WorkData().DataAry[2].Name, "P1");
        EXPECT_EQ(root->child(2)->text(0), QStringLiteral("P1"));
        // The popup's delete on the selected point ("P3", now second).
        f.tvCpTree1->setCurrentItem(root->child(1));
        f.miCPDel1->trigger();
        ASSERT_EQ(f.WorkData().cnn(), 2);
        EXPECT_EQ(root->childCount(), 2);
        EXPECT_EQ(f.WorkData().DataAry[1].Name, "P1");
        EXPECT_EQ(f.tvCpTree1->currentItem(), root->child(1)) << "the next point, or the new last";
        // A point deleted by the tool in the drawing: the tree follows.
        f.sbnDelCP->click();
        QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 1020, 2020));
        EXPECT_EQ(f.WorkData().cnn(), 1);
        EXPECT_EQ(root->childCount(), 1);
        // "CP結線" sets the working mode.
        const bool joined = f.cbCPLine1->isChecked();
        f.cbCPLine1->click();
        const int32_t mode = f.WorkData().head.mode; // a packed field, read by value
        EXPECT_EQ(mode, joined ? 0 : 1);
    });
    brelOpenCpGuiForm2(ToAnsi(File).c_str(), &cp, u"", 0);
    ASSERT_EQ(cp.cnn(), 1) << "Yes wrote the edited set back";
    EXPECT_EQ(cp.DataAry[0].Name, "P1");
}

namespace {

// A translation file with the format's magic and no messages.
void WriteEmptyTranslation(const fs::path& file) {
    static const unsigned char kMagic[16] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95,
                                             0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD};
    FILE* f = std::fopen(file.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(kMagic, 1, sizeof kMagic, f);
    std::fclose(f);
}

} // namespace

TEST(ResourceModule, ThreeThenTwoLetterTranslationBesideTheLibrary) {
    App();
    // This program holds the library's code: its own file names the
    // translations.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path enu = fs::path(self).replace_extension(".ENU"),
                   en = fs::path(self).replace_extension(".EN");
    fs::remove(enu);
    fs::remove(en);
    EXPECT_EQ(kelLoadNewResourceModule(0x0409), 0u) << "neither file: nothing loaded";
    WriteEmptyTranslation(en);
    EXPECT_EQ(TranslationFileFor(0x0409, self.string()), en.string());
    const uintptr_t first = kelLoadNewResourceModule(0x0409);
    ASSERT_NE(first, 0u) << "the two-letter file";
    QPointer<QTranslator> firstLoaded(reinterpret_cast<QTranslator*>(first));
    WriteEmptyTranslation(enu);
    EXPECT_EQ(TranslationFileFor(0x0409, self.string()), enu.string()) << "the three-letter file first";
    const uintptr_t second = kelLoadNewResourceModule(0x0409);
    EXPECT_NE(second, 0u);
    EXPECT_TRUE(firstLoaded.isNull()) << "the second call frees the first";
    EXPECT_EQ(kelLoadNewResourceModule(0x7FFF), 0u) << "a locale this build does not know";
    fs::remove(enu);
    fs::remove(en);
    EXPECT_EQ(LocaleAbbrevLangName(0x0411), "JPN");
    EXPECT_EQ(LocaleAbbrevLangName(0x0804), "CHS");
}

TEST_F(SubEditorHost, BoundaryPanelButtonsAndGrid) {
    ListRef a = HostList({{0, 0, 0}, {10, 0, 0}, {20, 10, 0}});
    Answer(6);
    WhileOpen<TDwaRV00FORM>([](TDwaRV00FORM& f) {
        f.sbnEditBoundary->click();
        auto* tool = dynamic_cast<TToolEditBoundary*>(f.Model().ToolMgr().CurTool());
        ASSERT_NE(tool, nullptr);
        TDwaRV01FORM* panel = tool->Panel();
        IRvPolyline* p = f.GetPolyList(0)->GetItems(0);
        EXPECT_FALSE(panel->TabCtl->isVisible()) << "one list: no tabs";
        ASSERT_EQ(panel->mgPoints->rowCount(), 3);
        // A typed value within 1e-8 of the stored X changes nothing.
        panel->mgPoints->item(1, 0)->setText("10.000000001");
        EXPECT_FALSE(p->GetModified());
        panel->mgPoints->item(1, 0)->setText("12.5");
        EXPECT_EQ(p->GetPoints(1).dX, 12.5);
        // Insert on the first point: a copy of it in front.
        panel->mgPoints->setCurrentCell(0, 0);
        panel->btnInsPnt->click();
        ASSERT_EQ(p->GetCount(), 4);
        EXPECT_EQ(p->GetPoints(0).dX, 0);
        EXPECT_EQ(p->GetPoints(1).dX, 0);
        // Insert on point 3 (counted from 0): the midpoint of points 2 and 3.
        panel->mgPoints->setCurrentCell(3, 0);
        panel->btnInsPnt->click();
        ASSERT_EQ(p->GetCount(), 5);
        EXPECT_EQ(p->GetPoints(3).dX, 16.25);
        EXPECT_EQ(p->GetPoints(3).dY, 5);
        // Lowering the count and raising it again brings the points back.
        panel->edtPointCount->setValue(2);
        EXPECT_EQ(p->GetCount(), 2);
        panel->edtPointCount->setValue(5);
        EXPECT_EQ(p->GetPoints(4).dX, 20);
        // Escape-like cancels: a mode first falls back to none, then the tool ends.
        panel->SetEditMode(emEdit);
        EXPECT_FALSE(tool->CanCancel());
        EXPECT_EQ(panel->EditMode(), emNone);
        EXPECT_TRUE(tool->CanCancel());
        // Closing the tool keeps the panel's place for this window.
        const QRect place(40, 50, panel->width(), panel->height());
        panel->setGeometry(place);
        f.Model().ToolMgr().AllCancel();
        ASSERT_EQ(SubFormInfoList().Count(), 1);
        f.sbnEditBoundary->click();
        auto* again = dynamic_cast<TToolEditBoundary*>(f.Model().ToolMgr().CurTool());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->Panel()->geometry().topLeft(), place.topLeft());
        f.close();
    });
    brelOpenEditPolyForm(ToAnsi(File).c_str(), a.get(), "", 0, nullptr);
    EXPECT_EQ(a->GetItems(0)->GetCount(), 5);
    EXPECT_EQ(SubFormInfoList().Count(), 0);
}

TEST(BoundaryColours, ShadeKeepsRedAndHalvesGreenAndBlue) {
    EXPECT_EQ(BoundaryShade(0x0000FFFF), 0x000080FFu); // yellow to orange
    EXPECT_EQ(BoundaryShade(0x0000FF00), 0x00008000u); // green to half green
    EXPECT_EQ(BoundaryShade(0x00FF0000), 0x00800000u); // blue halved
    EXPECT_EQ(BoundaryShade(0x00010101), 0x00010101u); // 0.5 rounds up
    EXPECT_EQ(BoundaryBlockNo(5, 7), 134217728 + 5 * 65536 + 7);
    EXPECT_EQ(BoundaryBlockNo(256 + 3, 65536 + 2), BoundaryBlockNo(3, 2));
}

TEST_F(SubEditorHost, BoundariesAreDrawnInTheirListsColours) {
    // Two lists, each one horizontal polyline: list 0 at y = 2010, list 1 at
    // y = 2030; colour entries 0 and 1 (colour numbers 3 and 5).
    ListRef a = HostList({{980, 2010, 0}, {1020, 2010, 0}});
    ListRef b = HostList({{980, 2030, 0}, {1020, 2030, 0}});
    WhileOpen<TDwaRV00FORM>([](TDwaRV00FORM& f) {
        const QImage img = f.PaintBox->grab().toImage();
        auto colourAt = [&](double X, double Y) {
            const QPoint p = SubEditorHost::At(f, X, Y);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb c = img.pixel(p.x() + dx, p.y() + dy);
                    if (c != qRgb(255, 255, 255))
                        return c;
                }
            return qRgb(255, 255, 255);
        };
        auto expect = [](uint32_t ref) {
            return qRgb(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
        };
        EXPECT_EQ(colourAt(1000, 2010), expect(f.RvColorTable(0).ActiveColor));
        EXPECT_EQ(colourAt(1000, 2030), expect(f.RvColorTable(1).ActiveColor));
        EXPECT_NE(f.RvColorTable(0).ActiveColor, f.RvColorTable(1).ActiveColor);
        // With the tool current only the selected polyline of the selected
        // tab keeps its active colour.
        f.sbnEditBoundary->click();
        const QImage tool = f.PaintBox->grab().toImage();
        const QPoint q = SubEditorHost::At(f, 1000, 2030);
        bool shaded = false;
        for (int dy = -1; dy <= 1; ++dy)
            shaded = shaded || tool.pixel(q.x(), q.y() + dy) == expect(f.RvColorTable(1).InactiveColor);
        EXPECT_TRUE(shaded);
        f.close();
    });
    IRvPolylineList* lists[] = {a.get(), b.get()};
    brelOpenEditPolyForm2(ToAnsi(File).c_str(), lists, 2, nullptr, "", 0);
}

// The boundaries are an overlay drawing: one block per polyline (bit 27,
// list and polyline index), its points as one polyline figure in the
// "Boundary" line style, rebuilt when a list changes; its temporary file
// is gone once it is read.
TEST_F(SubEditorHost, BoundariesAreAnOverlayDrawing) {
    ListRef a = HostList({{980, 2010, 0}, {1020, 2010, 0}, {1020, 2050, 0}});
    ListRef b = HostList({{980, 2030, 0}, {1020, 2030, 0}});
    const auto temps = [] {
        int n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(win::AppTempFolder(), ec))
            n += e.path().filename().string().rfind("RVB", 0) == 0;
        return n;
    };
    const int before = temps();
    WhileOpen<TDwaRV00FORM>([&](TDwaRV00FORM& f) {
        struct TCloseAfter {
            TDwaRV00FORM& f;
            ~TCloseAfter() { f.close(); }
        } closeAfter{f};
        TPlotCtl* o = f.OverlayDrawing();
        ASSERT_NE(o, nullptr);
        const auto polyOf = [&](int32_t no) -> const TPolyLine* {
            for (TBlock* blk = o->lpTopBlock; blk; blk = blk->lpNext)
                if (blk->nBlock == no && blk->lpTop && blk->lpTop->nType == BREL_POLYLINE)
                    return static_cast<const TPolyLine*>(blk->lpTop->lpData);
            return nullptr;
        };
        const TPolyLine* p0 = polyOf(BoundaryBlockNo(0, 0));
        const TPolyLine* p1 = polyOf(BoundaryBlockNo(1, 0));
        ASSERT_NE(p0, nullptr);
        ASSERT_NE(p1, nullptr);
        EXPECT_EQ(p0->nN, 3);
        EXPECT_EQ(p0->lpPoint[2].dY, 2050);
        EXPECT_EQ(p1->lpPoint[0].dY, 2030);
        bool style = false;
        // The drawing record is packed: its table pointers are copied out.
        for (size_t k = 0; k < kStyleCount; ++k) {
            const TSetLine* l = nullptr;
            std::memcpy(&l, reinterpret_cast<const char*>(o) + offsetof(TPlotCtl, lpLine) + k * sizeof l,
                        sizeof l);
            style = style || (IsTableRecord(l) && l->nNo == 10 && std::string(l->szName) == "Boundary");
        }
        EXPECT_TRUE(style);
        EXPECT_EQ(temps(), before) << "the temporary drawing is removed";
        // A point added by the tool: the overlay follows at the next plot.
        f.sbnEditBoundary->click();
        auto* tool = dynamic_cast<TToolEditBoundary*>(f.Model().ToolMgr().CurTool());
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(tool->Panel(), nullptr);
        tool->Panel()->SetEditMode(emAdd);
        QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 1000, 2070));
        f.DovPlot();
        o = f.OverlayDrawing();
        ASSERT_NE(o, nullptr);
        p0 = polyOf(BoundaryBlockNo(0, 0));
        ASSERT_NE(p0, nullptr);
        EXPECT_EQ(p0->nN, 4);
        EXPECT_EQ(temps(), before);
    });
    IRvPolylineList* lists[] = {a.get(), b.get()};
    Answer(7);
    brelOpenEditPolyForm2(ToAnsi(File).c_str(), lists, 2, nullptr, "", 0);
    EXPECT_EQ(temps(), before);
}

TEST_F(SubEditorHost, SimpleControlPointWindowSnapsAddedPoints) {
    TCP cp;
    Answer(6);
    WhileOpen<TKelAD00Form1>([](TKelAD00Form1& f) {
        TSnapRec s = EmptySnapRec();
        s.bSnap = s.bSnapOnly = s.bTanten = true;
        f.Model().SetSnapData(s);
        f.sbnAddCP->click();
        // Nothing to snap to: with snap-only the click adds nothing.
        QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 1000, 2040));
        EXPECT_EQ(f.WorkData().cnn(), 0);
        // Beside the line's end: the point goes onto the end.
        QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 960.4, 2000.3));
        ASSERT_EQ(f.WorkData().cnn(), 1);
        EXPECT_EQ(f.WorkData().DataAry[0].xx, 960);
        EXPECT_EQ(f.WorkData().DataAry[0].yy, 2000);
        f.close();
    });
    brelOpenCpGuiForm(ToAnsi(File).c_str(), &cp, "", 0);
    ASSERT_EQ(cp.cnn(), 1);
    EXPECT_EQ(cp.DataAry[0].xx, 960);
}

TEST_F(SubEditorHost, EscapeDropsTheHeldPointThenTheModeThenTheTool) {
    ListRef a = HostList({{990, 2010, 0}, {1010, 2010, 0}});
    WhileOpen<TDwaRV00FORM>([](TDwaRV00FORM& f) {
        f.sbnEditBoundary->click();
        auto* tool = dynamic_cast<TToolEditBoundary*>(f.Model().ToolMgr().CurTool());
        ASSERT_NE(tool, nullptr);
        tool->Panel()->SetEditMode(emEdit);
        QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 990, 2010));
        EXPECT_EQ(tool->GetHintMessage(), "境界線の入力/編集(座標移動) - 各座標をクリックで座標移動");
        QTest::keyClick(&f, Qt::Key_Escape); // the held point
        ASSERT_EQ(f.Model().ToolMgr().CurTool(), tool);
        EXPECT_EQ(tool->Panel()->EditMode(), emEdit);
        // A click now picks again instead of moving the point.
        QTest::mouseClick(f.PaintBox, Qt::LeftButton, {}, SubEditorHost::At(f, 1000, 2030));
        EXPECT_EQ(f.GetPolyList(0)->GetItems(0)->GetPoints(0).dX, 990);
        QTest::keyClick(&f, Qt::Key_Escape); // the mode
        ASSERT_EQ(f.Model().ToolMgr().CurTool(), tool);
        EXPECT_EQ(tool->Panel()->EditMode(), emNone);
        QTest::keyClick(&f, Qt::Key_Escape); // the tool
        EXPECT_EQ(f.Model().ToolMgr().CurTool(), nullptr);
        // The panel's close box ends the tool too, after its own event.
        f.sbnEditBoundary->click();
        auto* again = dynamic_cast<TToolEditBoundary*>(f.Model().ToolMgr().CurTool());
        ASSERT_NE(again, nullptr);
        again->Panel()->close();
        QApplication::processEvents();
        EXPECT_EQ(f.Model().ToolMgr().CurTool(), nullptr);
        f.close();
    });
    brelOpenEditPolyForm(ToAnsi(File).c_str(), a.get(), "", 0, nullptr);
    EXPECT_FALSE(a->GetModified());
}
