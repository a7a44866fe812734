#include "viewer/dialogs/ui/TexturePickerForm.h"

#include "UiTestSupport.h"
#include "viewer/dialogs/TextureList.h"
#include "viewer/util/RoadHelp.h"

#include "platform/gdi/Bitmap.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace kel;
using namespace kel::test;

namespace {

struct PickerTest : ::testing::Test {
    TRecordedMessages msgs;
    std::string root;
    void SetUp() override {
        EnsureApp();
        root = std::string(KEL_TEST_OUTPUT_DIR) + "/picker-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(root);
    }
    void TearDown() override {
        if (!std::filesystem::exists(root))
            return;
        for (auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.is_directory())
                ::chmod(e.path().c_str(), 0755);
        ::chmod(root.c_str(), 0755);
        std::filesystem::remove_all(root);
    }
    std::string Folder(const std::string& name, std::initializer_list<const char*> files) {
        const std::string d = root + "/" + name;
        std::filesystem::create_directories(d);
        for (const char* f : files)
            Bitmap(d + "/" + f);
        return d;
    }
    static void Bitmap(const std::string& path) {
        gdi::TBitmap b(4, 4, 24);
        const auto bytes = b.SaveToBytes();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static TTextureLines List(const std::string& folder) {
        TTextureLines l;
        EXPECT_TRUE(LoadTextureList(folder, l)) << folder;
        return l;
    }
};

} // namespace

TEST_F(PickerTest, BaseListsAreResources) {
    for (int c = 0; c < 7; ++c) {
        const auto l = TextureBaseList(c);
        ASSERT_FALSE(l.empty()) << c;
        EXPECT_EQ(l[0], kTextureListHeader) << c;
    }
    EXPECT_GE(FindTextureLine(TextureBaseList(2), "301.BMP"), 1);
}

TEST_F(PickerTest, KeywordFolderTakesItsBaseListAfterAsking) {
    const std::string d = Folder("TEXTURE/規制標識", {"301.bmp", "extra.bmp"});
    msgs.Answer = mrOk;
    TTeskRDIA01FORM f(nullptr, d + "/301.bmp", true);
    ASSERT_EQ(f.CurrentFolder(), d);
    ASSERT_EQ(msgs.Shown.size(), 1u);
    EXPECT_NE(msgs.Shown[0].Msg.find("Texturelist.csvを新規作成してもよろしいですか？"), std::string::npos);
    EXPECT_EQ(List(d), (TTextureLines{kTextureListHeader, "301.bmp,0.6,0.6", "extra.bmp,0,0"}));
    EXPECT_EQ(f.DblEdit1->text(), "0.6");
    EXPECT_EQ(f.ListView1->count(), 2);
    // Editing a size writes that line only.
    f.DblEdit2->setText("1.25");
    f.WriteSizes(f.ChosenPath());
    EXPECT_EQ(List(d)[1], "301.bmp,0.6,1.25");
}

TEST_F(PickerTest, DecliningWritesNothingAndIsAskedOnce) {
    const std::string d = Folder("trees", {"a.bmp"});
    msgs.Answer = mrCancel;
    TTeskRDIA01FORM f(nullptr, d + "/a.bmp", true);
    EXPECT_FALSE(std::filesystem::exists(TextureListPath(d)));
    EXPECT_EQ(f.DblEdit1->text(), "0.0");
    f.Reload();
    f.ShowSizes(f.ChosenPath());
    EXPECT_EQ(msgs.Shown.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(TextureListPath(d)));
}

TEST_F(PickerTest, F5AddsNewBitmapsAndDropsVanishedOnes) {
    const std::string d = Folder("trees", {"a.bmp", "b.bmp"});
    msgs.Answer = mrOk;
    TTeskRDIA01FORM f(nullptr, d + "/a.bmp", true);
    ASSERT_EQ(List(d).size(), 3u);
    TTextureLines l = List(d);
    SetTextureSize(l, "b.bmp", 2, 3);
    ASSERT_EQ(SaveTextureList(d, l), TTextureListWrite::Written);
    Bitmap(d + "/C.bmp");
    std::filesystem::remove(d + "/a.bmp");
    std::ofstream(d + "/broken.bmp") << "not a bitmap";
    f.Reload();
    EXPECT_EQ(List(d), (TTextureLines{kTextureListHeader, "b.bmp,2,3", "C.bmp,0,0"}));
    EXPECT_EQ(f.ListView1->count(), 3); // the unreadable file is listed with the placeholder
}

TEST_F(PickerTest, CompletionOffersNamesStartingWithTheText) {
    const std::string d = Folder("trees", {"ab1.bmp", "AB2.bmp", "b.bmp"});
    msgs.Answer = mrCancel;
    TTeskRDIA01FORM f(nullptr, d + "/b.bmp", true);
    f.ComboBox1->setEditText("ab");
    f.Complete();
    QStringList items;
    for (int i = 0; i < f.ComboBox1->count(); ++i)
        items << f.ComboBox1->itemText(i);
    EXPECT_EQ(items, (QStringList{"ab", "ab1.bmp", "AB2.bmp"}));
    EXPECT_EQ(f.ComboBox1->currentText(), "ab");
    // With a folder in the text, full paths are offered.
    f.ComboBox1->setEditText(QString::fromStdString(d + "/A"));
    f.Complete();
    ASSERT_EQ(f.ComboBox1->count(), 3);
    EXPECT_EQ(f.ComboBox1->itemText(1).toStdString(), d + "/ab1.bmp");
}

TEST_F(PickerTest, ReadOnlyFolderIsNeverWritten) {
    const std::string d = Folder("TEXTURE/案内標識", {"101.bmp"});
    ::chmod(d.c_str(), 0555);
    msgs.Answer = mrOk;
    {
        TTeskRDIA01FORM f(nullptr, d + "/101.bmp", true);
        f.DblEdit1->setText("5");
        f.WriteSizes(f.ChosenPath());
        f.Reload();
        f.BulkEdit();
    }
    EXPECT_FALSE(std::filesystem::exists(TextureListPath(d)));
    for (const auto& m : msgs.Shown)
        EXPECT_EQ(m.Msg.find("新規作成"), std::string::npos) << m.Msg;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d), {}), 1);
}

TEST_F(PickerTest, ThumbnailsLoadWhenInView) {
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i)
        names.push_back("t" + std::to_string(100 + i) + ".bmp");
    const std::string d = root + "/many";
    std::filesystem::create_directories(d);
    for (const auto& n : names)
        Bitmap(d + "/" + n);
    msgs.Answer = mrCancel;
    TTeskRDIA01FORM f(nullptr, d + "/t100.bmp", true);
    f.ComboBox3->setCurrentIndex(2);
    f.resize(500, 400);
    f.show();
    QApplication::processEvents();
    const int first = f.LoadVisibleThumbnails();
    EXPECT_EQ(f.ListView1->count(), 60);
    EXPECT_GE(first, 0);
    int loaded = 0;
    for (int i = 0; i < f.ListView1->count(); ++i)
        loaded += f.ListView1->item(i)->data(Qt::UserRole + 1).toBool();
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 60); // those out of view wait
}

TEST_F(PickerTest, BulkEditOpensTheListWithTheDesktop) {
    const std::string d = Folder("trees", {"a.bmp"});
    msgs.Answer = mrOk;
    TTeskRDIA01FORM f(nullptr, d + "/a.bmp", true);
    std::string opened;
    bool busy = false;
    f.OpenWithDesktop = [&](const std::string& p) {
        opened = p;
        busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    f.BulkEdit();
    EXPECT_EQ(opened, TextureListPath(d));
    EXPECT_TRUE(busy); // the busy cursor while the program starts
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// F1 asks for the picker's topic of the help set in use.
TEST_F(PickerTest, F1ShowsThePickersHelpTopic) {
    struct Restore {
        bool was = IsRoadHelp();
        ~Restore() { SetRoadHelp(was); }
    } restore;
    const std::string d = Folder("help", {"a.bmp"});
    for (bool road : {true, false}) {
        SetRoadHelp(road);
        TTeskRDIA01FORM f(nullptr, d + "/a.bmp", true);
        std::vector<std::int32_t> topics;
        f.ShowHelp = [&](std::int32_t t) { topics.push_back(t); };
        QTest::keyClick(&f, Qt::Key_F1);
        EXPECT_EQ(topics, (std::vector<std::int32_t>{road ? 3510 : ConvRoadToRW(3510)})) << road;
    }
    EXPECT_NE(ConvRoadToRW(3510), 3510);
}
