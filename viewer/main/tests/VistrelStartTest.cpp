// The viewer program's start as the user meets it: with the model viewer's
// window up, the engine's questions and notices come as the toolkit's boxes
// in Japanese, which the user answers: the width-stake merge's question
// merges on Yes, a damaged width-stake file is told. Before the start the
// question went unseen and was answered no. The library's start list ran
// when the library was loaded: the engine library's list, then the
// viewer's hooks.
#include "viewer/main/ProgramMain.h"
#include "viewer/main/tests/ViewerTestApp.h"
#include "viewer/modelview/ui/KelVM00Form.h"
#include "viewer/util/HostVersion.h"

#include "engine/controls/tests/ui/UserTyping.h"
#include "engine/controls/ui/QtMessageDialogs.h"
#include "engine/editwin/MapSheetCommands.h"
#include "engine/gisimport/ui/KelSHP02Form.h"
#include "engine/roaddata/HabData.h"
#include "engine/roaddata/HostProduct.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

using viewertest::EnsureApp;

// Answers the next message box with the given button, keeping its text,
// its buttons' texts and the window it came over.
class TAnswer {
public:
    explicit TAnswer(TMsgDlgBtn button) : FButton(button) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* form = dynamic_cast<TMessageForm*>(QApplication::activeModalWidget());
            if (!form || !Text.empty())
                return;
            Text = form->Message().toStdString();
            Over = form->parentWidget() ? form->parentWidget()->window() : nullptr;
            for (QPushButton* b : form->findChildren<QPushButton*>())
                Buttons << b->text();
            if (QPushButton* b = form->Button(FButton))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        FTimer.start(50);
    }
    std::string Text;
    QStringList Buttons;
    QWidget* Over = nullptr;

private:
    TMsgDlgBtn FButton;
    QTimer FTimer;
};

// Width stakes whose order the merge cannot tell: it asks whether to go on.
size_t MergedRows(TMsgDlgBtn answer, TAnswer*& asked) {
    THabData d;
    d.SetBlockCount(1);
    auto row = [](double sta, double dl, double dr) {
        TINP r;
        r.sta = sta, r.dl = dl, r.dr = dr;
        return r;
    };
    d.Block()[0].data = {row(0, 1, 0), row(0, 2, 0), row(0, 0, 4), row(20, 0, 5)};
    asked = new TAnswer(answer);
    d.MergeSta2(0, 3);
    return d.Block()[0].data.size();
}

TEST(VistrelStart, TheLibrarysStartListRanWhenItWasLoaded) {
    EXPECT_TRUE(ShpPreviewWindow()) << "the engine library's list first";
    EXPECT_TRUE(WindowViewServices().OpenModelView) << "the model viewer as the edit windows' 3D view";
    const roaddata::THostProductCodeSource source = roaddata::SetHostProductCodeSource(nullptr);
    roaddata::SetHostProductCodeSource(source);
    EXPECT_EQ(source, &GetHostProductCode) << "the host's product number from its file name";
}

TEST(VistrelStart, TheEnginesQuestionsAndNoticesComeAsBoxesOverTheViewer) {
    EnsureApp();
    const std::string question = "左側の測点順の判定に失敗しました。";
    {
        TAnswer* a = nullptr;
        EXPECT_EQ(MergedRows(mbYes, a), 4u) << "answered no before the start";
        EXPECT_TRUE(a->Text.empty()) << a->Text;
        delete a;
    }
    StartVistrelProgram();
    if (!QOpenGLContext().create())
        GTEST_SKIP() << "no OpenGL context for the model viewer's panel";
    // The program without a file: the empty model viewer.
    TKelVM00Form model;
    model.FormCreate();
    model.Init3DBrowser(std::string());
    model.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&model));
    ASSERT_TRUE(kel::testing::ActivateWindowOf(&model));
    for (TMsgDlgBtn b : {mbNo, mbYes}) {
        TAnswer* a = nullptr;
        EXPECT_EQ(MergedRows(b, a), b == mbYes ? 3u : 4u);
        EXPECT_EQ(a->Text.rfind(question, 0), 0u) << a->Text;
        EXPECT_EQ(a->Over, &model);
        ASSERT_FALSE(a->Buttons.isEmpty());
        for (const QString& t : a->Buttons)
            EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() > 0x3000; }))
                << t.toStdString() << ": the buttons in Japanese";
        delete a;
    }
    const fs::path damaged =
        fs::temp_directory_path() / ("vistrel-start-" + std::to_string(::getpid()) + ".AWP");
    std::ofstream(damaged) << "not width stakes";
    {
        TAnswer ok(mbOK);
        THabData d;
        EXPECT_FALSE(d.LoadFromFile(damaged.string()));
        EXPECT_EQ(ok.Text, kHabReadFailed);
        EXPECT_EQ(ok.Over, &model);
    }
    fs::remove(damaged);
}

} // namespace
} // namespace kel
