#include "engine/controls/ui/FolderDialog.h"

#include "engine/controls/FolderOps.h"
#include "engine/controls/MessageDlg.h"

#include <gtest/gtest.h>

#include "WidgetApp.h"

#include <QAction>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace kel;

namespace {
struct RecordingDialogs : IMessageDialogs {
    std::vector<TMessageRequest> shown;
    int answer = mrYes;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        shown.push_back(r);
        return answer;
    }
};

struct FolderTest : kel::testing::WidgetTest {
    fs::path root;
    RecordingDialogs dialogs;
    IMessageDialogs* previous = nullptr;
    std::vector<QString> answers; // what the name prompt answers, in turn
    void SetUp() override {
        WidgetTest::SetUp();
        root = fs::absolute(
            fs::path(KEL_TEST_OUTPUT_DIR) /
            (std::string("folderdlg-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "work" / "sub");
        fs::create_directories(root / "work" / "exists");
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        previous = SetMessageDialogs(&dialogs);
    }
    void TearDown() override { SetMessageDialogs(previous); }
    QString Work() { return QString::fromStdString((root / "work").string()); }
    std::unique_ptr<TSelectDirDlg> Dialog() {
        auto d = std::make_unique<TSelectDirDlg>();
        d->InputName = [this](QWidget*, const QString&, const QString&, QString& v) {
            if (answers.empty())
                return false;
            v = answers.front();
            answers.erase(answers.begin());
            return true;
        };
        return d;
    }
};
} // namespace

TEST_F(FolderTest, PathSelectsAndFiresOnce) {
    TSHTreeView tree;
    int changes = 0;
    tree.OnChangeFolder = [&](TSHTreeView*) { ++changes; };
    tree.SetPath(Work() + "/sub");
    EXPECT_EQ(tree.Path(), Work() + "/sub");
    EXPECT_EQ(changes, 1);
    tree.SetPath(Work() + "/sub");
    EXPECT_EQ(changes, 1);
    tree.SetPath(Work() + "/missing");
    EXPECT_EQ(tree.Path(), Work() + "/sub");
    EXPECT_TRUE(tree.isExpanded(tree.currentIndex().parent()));
}

TEST_F(FolderTest, FileExtensionFilter) {
    for (const char* f : {"a.dwg", "b.DXF", "c.txt"})
        std::ofstream(root / "work" / "sub" / f) << "x";
    TSHTreeView tree;
    tree.SetViewItem(viFile);
    tree.SetViewFileExt({"dwg", "dxf"});
    QModelIndex src = tree.FileModel()->index(Work() + "/sub");
    tree.FileModel()->fetchMore(src);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.FileModel()->rowCount(src) == 3; }, 5000));
    QModelIndex idx = tree.Proxy()->mapFromSource(src);
    QStringList shown;
    for (int r = 0; r < tree.Proxy()->rowCount(idx); ++r)
        shown << tree.Proxy()->index(r, 0, idx).data().toString();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"a.dwg", "b.DXF"}));
    tree.SetViewFileExt({});
    EXPECT_EQ(tree.Proxy()->rowCount(idx), 3);
    tree.SetViewItem(0);
    EXPECT_EQ(tree.Proxy()->rowCount(idx), 0);
}

TEST_F(FolderTest, NoSelectionDisablesOk) {
    auto d = Dialog();
    EXPECT_FALSE(d->btnOK->isEnabled());
    EXPECT_FALSE(d->btnMakeFolder->isEnabled());
    EXPECT_EQ(d->Label1->text(), "無効なパスです");
    d->SHTreeView1->SetPath(Work());
    EXPECT_TRUE(d->btnOK->isEnabled());
    EXPECT_EQ(d->Label1->text(), Work());
}

TEST_F(FolderTest, CreateChecksNamesAndExistingFolders) {
    auto d = Dialog();
    d->SHTreeView1->SetPath(Work());
    answers = {"a:b", "exists", "新しい"};
    d->btnMakeFolderClick();
    d->btnMakeFolderClick();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].Msg, kFolderNameCharsMessage);
    EXPECT_EQ(dialogs.shown[0].DlgType, mtError);
    EXPECT_EQ(dialogs.shown[0].Caption, "エラー");
    EXPECT_EQ(dialogs.shown[1].Msg, "[exists]は既に存在します");
    d->btnMakeFolderClick();
    EXPECT_TRUE(fs::is_directory(root / "work" / fs::u8path("新しい")));
    EXPECT_EQ(d->SHTreeView1->Path(), Work() + "/新しい");
    d->btnMakeFolderClick(); // the prompt cancelled: nothing
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(FolderTest, RenameToTheSameNameInOtherCaseDoesNothing) {
    auto d = Dialog();
    d->SHTreeView1->SetPath(Work() + "/sub");
    answers = {"SUB"};
    d->itmRenameClick();
    EXPECT_TRUE(fs::is_directory(root / "work" / "sub"));
    EXPECT_TRUE(dialogs.shown.empty());
    answers = {"renamed"};
    d->itmRenameClick();
    EXPECT_TRUE(fs::is_directory(root / "work" / "renamed"));
    EXPECT_EQ(d->SHTreeView1->Path(), Work() + "/renamed");
}

TEST_F(FolderTest, DeleteAsksFirstAndMovesToTheTrash) {
    auto d = Dialog();
    d->SHTreeView1->SetPath(Work() + "/sub");
    dialogs.answer = mrNo;
    d->itmDeleteClick();
    EXPECT_TRUE(fs::is_directory(root / "work" / "sub"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].DlgType, mtConfirmation);
    dialogs.answer = mrYes;
    d->itmDeleteClick();
    EXPECT_FALSE(fs::exists(root / "work" / "sub"));
    EXPECT_TRUE(fs::is_directory(root / "data" / "Trash" / "files" / "sub"));
    EXPECT_EQ(d->SHTreeView1->Path(), Work());
}

TEST_F(FolderTest, RootHidesDeleteAndRenameShowMakeFolderHidesAll) {
    auto d = Dialog();
    d->SHTreeView1->SetPath("/");
    EXPECT_EQ(d->SHTreeView1->Path(), "/");
    EXPECT_TRUE(d->btnMakeFolder->isEnabled());
    d->UpdateMenuState();
    EXPECT_FALSE(d->itmDelete->isVisible());
    EXPECT_FALSE(d->itmRename->isVisible());
    EXPECT_TRUE(d->itmMakeFolder->isVisible());
    d->btnMakeFolder->setVisible(false);
    d->SHTreeView1->SetPath(Work());
    d->UpdateMenuState();
    EXPECT_FALSE(d->itmMakeFolder->isVisible());
    EXPECT_FALSE(d->itmDelete->isVisible());
}

TEST_F(FolderTest, ExecuteOkCancelAndCanClose) {
    TSHSelectDirDlg sel;
    sel.Path = Work().toStdString() + "/exists";
    sel.OnCreateForm = [](TSelectDirDlg* f) { QTimer::singleShot(0, f->btnOK, &QPushButton::click); };
    EXPECT_TRUE(sel.Execute());
    EXPECT_EQ(sel.Path, Work().toStdString() + "/exists");
    sel.OnCreateForm = [](TSelectDirDlg* f) { QTimer::singleShot(0, f->btnCancel, &QPushButton::click); };
    EXPECT_FALSE(sel.Execute());
    EXPECT_EQ(sel.Path, "");
    int asked = 0;
    sel.Path = Work().toStdString();
    sel.OnCanClose = [&](TSHSelectDirDlg*, bool& can) {
        ++asked;
        can = false;
    };
    sel.OnCreateForm = [](TSelectDirDlg* f) {
        QTimer::singleShot(0, f->btnOK, &QPushButton::click);
        QTimer::singleShot(10, [f] {
            EXPECT_TRUE(f->isVisible()); // OK refused by the handler
            f->btnCancel->click();
        });
    };
    EXPECT_FALSE(sel.Execute());
    EXPECT_EQ(asked, 1);
}
