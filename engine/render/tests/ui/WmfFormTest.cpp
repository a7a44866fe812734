// The block dialog of the metafile output: its list of blocks, the ticks as
// the blocks' Visible flags, cancelling, and the output of the ticked blocks
// read back through wmf2svg with the drawing's state as before afterwards.
#include "engine/render/ui/WmfForm.h"

#include <gtest/gtest.h>

#include "engine/controls/tests/ui/WidgetApp.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/raster/tests/RunCommand.h"
#include "engine/render/DrawParam.h"
#include "engine/render/tests/RenderFixture.h"
#include "platform/sys/Codec.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kel::rtest {
namespace {

namespace fs = std::filesystem;

using test::RunCommand;

std::vector<uint8_t> ReadBytes(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

int16_t S16At(const std::vector<uint8_t>& b, size_t at) {
    return int16_t(b[at] | (b[at + 1] << 8));
}

struct TLineXY {
    double x1, y1, x2, y2;
};

std::vector<TLineXY> SvgLines(const std::string& body) {
    std::vector<TLineXY> lines;
    for (size_t at = body.find("<line"); at != std::string::npos; at = body.find("<line", at + 1)) {
        TLineXY l{};
        if (std::sscanf(body.c_str() + at, "<line x1=\"%lf\" y1=\"%lf\" x2=\"%lf\" y2=\"%lf\"", &l.x1, &l.y1,
                        &l.x2, &l.y2) == 4)
            lines.push_back(l);
    }
    return lines;
}

// The block dialog being shown modally (a visible one when none is active).
TWmfForm* ShownForm() {
    if (auto* f = dynamic_cast<TWmfForm*>(QApplication::activeModalWidget()))
        return f;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TWmfForm*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// Blocks 0, 1, 2 of the defaults and blocks 7 and 4 appended in that order,
// each of 0, 2, 4 and 7 with one line at its own place; block 2 hidden.
class WmfFormTest : public RenderFixture {
protected:
    void SetUp() override {
        kel::testing::EnsureWidgetApp();
        RenderFixture::SetUp();
        SetLineWeight(0);
        AddBlock(7, "道路");
        AddBlock(4, "橋梁");
        // Block 7: 80 mm up the paper at 200 mm right (1:500, 2 mm per unit).
        AddLine(40, 100, 80, 100, 7);
        // Block 4: 40 mm to the right from the middle of block 7's line.
        AddLine(60, 100, 60, 120, 4);
        AddLine(10, 10, 30, 30, 0);
        AddLine(90, 10, 90, 50, 2);
        brelSetBlockVisible(p_, Block(2), false);
        dir_ = std::string(KEL_TEST_OUTPUT_DIR) + "/render_ui/" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        askFile_ = TWmfForm::AskFileName;
        TWmfForm::AskFileName = [this](QWidget*, QString& name) {
            ++asked_;
            name = QString::fromStdString(answer_);
            return !answer_.empty();
        };
        oldErrors_ = SetErrorMessageHandler([this](const std::string& m) { errors_.push_back(m); });
        oldDpi_ = GetMetafileDpi();
    }
    void TearDown() override {
        TWmfForm::AskFileName = askFile_;
        SetErrorMessageHandler(oldErrors_);
        SetMetafileDpi(oldDpi_);
        SetWmfNumberMode(false);
        RenderFixture::TearDown();
    }

    void AddBlock(int32_t no, const char* utf8) {
        TBlock* b = NewBlock();
        b->nBlock = no;
        const AnsiString name = ToAnsi(utf8);
        std::memcpy(b->szName, name.view().data(), std::min(name.view().size(), sizeof b->szName - 1));
        p_->lpLastBlock->lpNext = b;
        p_->lpLastBlock = b;
    }
    std::vector<bool> Visibility() {
        std::vector<bool> v;
        for (TBlock* b = p_->lpTopBlock; b; b = b->lpNext)
            v.push_back(brelBlockVisible(p_, b));
        return v;
    }
    QTreeWidgetItem* ItemOf(TWmfForm& f, int32_t no) {
        for (int i = 0; i < f.ListView1->topLevelItemCount(); ++i)
            if (f.ListView1->topLevelItem(i)->text(1) == QString::number(no))
                return f.ListView1->topLevelItem(i);
        return nullptr;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        return names;
    }

    std::string dir_, answer_;
    int asked_ = 0;
    std::vector<std::string> errors_;
    std::function<bool(QWidget*, QString&)> askFile_;
    TErrorMessageHandler oldErrors_;
    int32_t oldDpi_ = 0;
};

TEST_F(WmfFormTest, ListsEveryBlockByNumberWithItsNameAndNoTick) {
    TWmfForm form(nullptr);
    form.FDov = p_;
    form.InitForm();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("指定ブロックをwmf出力"));
    EXPECT_EQ(form.Button1->text(), QString::fromUtf8("出力"));
    EXPECT_EQ(form.Button2->text(), QString::fromUtf8("キャンセル"));
    EXPECT_EQ(form.minimumSize(), form.size());
    const struct {
        int32_t no;
        const char* name;
    } expected[] = {{0, "SYSTEM"}, {1, "SYSTEM_MM"}, {2, "Lu"}, {4, "橋梁"}, {7, "道路"}};
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const QTreeWidgetItem* item = form.ListView1->topLevelItem(i);
        EXPECT_EQ(item->text(0), QString()) << i;
        EXPECT_EQ(item->text(1), QString::number(expected[i].no)) << i;
        EXPECT_EQ(item->text(2), QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(item->checkState(0), Qt::Unchecked) << i;
        EXPECT_FALSE(form.BlockList()->BlockList().GetVisible(expected[i].no)) << i;
    }
}

TEST_F(WmfFormTest, TicksBecomeTheBlocksVisibleFlagsOnly) {
    const std::vector<bool> before = Visibility();
    TWmfForm form(nullptr);
    form.FDov = p_;
    form.InitForm();
    const TBlockList& list = form.BlockList()->BlockList();
    ItemOf(form, 7)->setCheckState(0, Qt::Checked);
    ItemOf(form, 2)->setCheckState(0, Qt::Checked);
    for (int32_t no : {0, 1, 4})
        EXPECT_FALSE(list.GetVisible(no)) << no;
    EXPECT_TRUE(list.GetVisible(7));
    EXPECT_TRUE(list.GetVisible(2));
    ItemOf(form, 7)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(list.GetVisible(7));
    EXPECT_TRUE(list.GetVisible(2));
    // Ticking alone leaves the drawing's own visibility alone.
    EXPECT_EQ(Visibility(), before);
}

TEST_F(WmfFormTest, CancelClosesWithResultTwoAndWritesNothing) {
    QWidget owner;
    const std::vector<bool> before = Visibility();
    for (bool escape : {false, true}) {
        TWmfForm* seen = nullptr;
        QTimer::singleShot(0, [&] {
            seen = ShownForm();
            if (!seen)
                return;
            ItemOf(*seen, 7)->setCheckState(0, Qt::Checked);
            if (escape)
                seen->reject();
            else
                seen->Button2->click();
        });
        EXPECT_EQ(ShowWmfBlockDialog(p_, &owner), 2) << escape;
        ASSERT_NE(seen, nullptr);
    }
    EXPECT_EQ(asked_, 0);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(Visibility(), before);
}

TEST_F(WmfFormTest, ModalDialogHasItsOwnerAndWritesTheTickedBlocks) {
    QWidget owner;
    answer_ = dir_ + "/modal.wmf";
    QWidget* parent = nullptr;
    QTimer::singleShot(0, [&] {
        TWmfForm* f = ShownForm();
        if (!f)
            return;
        parent = f->parentWidget();
        ItemOf(*f, 4)->setCheckState(0, Qt::Checked);
        f->Button1->click();
        f->Button2->click();
    });
    EXPECT_EQ(ShowWmfBlockDialog(p_, &owner), 2);
    EXPECT_EQ(parent, &owner);
    EXPECT_EQ(asked_, 1);
    EXPECT_TRUE(fs::exists(answer_));
}

TEST_F(WmfFormTest, OutputWritesTheTickedBlocksAndRestoresTheDrawing) {
    SetMetafileDpi(123);
    brelSetBlockVisible(p_, Block(4), false); // ticked though hidden: written, hidden again after
    const std::vector<bool> before = Visibility();
    TWmfForm form(nullptr);
    form.FDov = p_;
    form.InitForm();
    form.show();
    ItemOf(form, 7)->setCheckState(0, Qt::Checked);
    ItemOf(form, 4)->setCheckState(0, Qt::Checked);
    answer_ = dir_ + "/blocks"; // the extension is added
    form.Button1->click();
    EXPECT_EQ(asked_, 1);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    const std::string wmf = dir_ + "/blocks.wmf";
    ASSERT_TRUE(fs::exists(wmf));
    EXPECT_EQ(Files(), std::vector<std::string>{"blocks.wmf"}); // no temporary left
    EXPECT_TRUE(form.isVisible());                              // the dialog stays
    EXPECT_EQ(Visibility(), before);
    EXPECT_FALSE(WmfNumberMode());
    EXPECT_EQ(GetMetafileDpi(), 123);

    // The placeable header: units per inch of the screen, and a box of twice
    // the screen's units over the two lines (80 mm high, 40 mm wide) and the
    // margin of 100 units on every side.
    const std::vector<uint8_t> bytes = ReadBytes(wmf);
    ASSERT_GE(bytes.size(), 22u);
    const double units = 2.0 * ScreenPixelsPerInch() / 25.4;
    EXPECT_NEAR(uint16_t(S16At(bytes, 14)), ScreenPixelsPerInch(), 1);
    EXPECT_NEAR(S16At(bytes, 12) - S16At(bytes, 8), 80 * units + 200, 4);
    EXPECT_NEAR(S16At(bytes, 10) - S16At(bytes, 6), 40 * units + 200, 4);

    int rc = 0;
    const std::string svg = dir_ + "/blocks.svg";
    const std::string out = RunCommand("wmf2svg -o " + svg + " " + wmf, rc);
    ASSERT_EQ(rc, 0) << out;
    std::ifstream f(svg);
    const std::string body((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::vector<TLineXY> lines = SvgLines(body);
    // Only blocks 7 and 4: one line up the paper and one across, leaving the
    // first at its middle (the reader stretches the drawn lines over its
    // canvas axis by axis, so lengths across the axes do not compare).
    ASSERT_EQ(lines.size(), 2u) << body.substr(0, 800);
    const int across = std::fabs(lines[0].y1 - lines[0].y2) < 1e-6 ? 0 : 1;
    const TLineXY& h = lines[size_t(across)];
    const TLineXY& v = lines[size_t(1 - across)];
    ASSERT_NEAR(v.x1, v.x2, 1e-6);
    const double len = std::fabs(v.y2 - v.y1);
    EXPECT_GT(len, 10);
    EXPECT_NEAR(std::min(h.x1, h.x2), v.x1, len * 0.01);
    EXPECT_NEAR(h.y1, (v.y1 + v.y2) / 2, len * 0.01);
}

TEST_F(WmfFormTest, CancelledFileChoiceWritesNothingAndKeepsTheDialog) {
    TWmfForm form(nullptr);
    form.FDov = p_;
    form.InitForm();
    form.show();
    ItemOf(form, 7)->setCheckState(0, Qt::Checked);
    answer_.clear();
    form.Button1->click();
    EXPECT_EQ(asked_, 1);
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), 0);
}

TEST_F(WmfFormTest, FailedWriteReportsAndRestoresTheDrawing) {
    // The figure mask and the resolution come back as they were, whichever.
    for (bool mask : {false, true}) {
        SetMetafileDpi(77);
        SetWmfNumberMode(mask);
        const std::vector<bool> before = Visibility();
        errors_.clear();
        TWmfForm form(nullptr);
        form.FDov = p_;
        form.InitForm();
        ItemOf(form, 7)->setCheckState(0, Qt::Checked);
        answer_ = dir_ + "/missing/out.wmf";
        form.Button1->click();
        ASSERT_EQ(errors_.size(), 1u) << mask;
        EXPECT_NE(errors_[0].find("を作成できません。"), std::string::npos) << errors_[0];
        EXPECT_NE(errors_[0].find("missing/out.wmf"), std::string::npos) << errors_[0];
        EXPECT_TRUE(Files().empty());
        EXPECT_EQ(Visibility(), before) << mask;
        EXPECT_EQ(WmfNumberMode(), mask);
        EXPECT_EQ(GetMetafileDpi(), 77);
    }
}

} // namespace
} // namespace kel::rtest

// Fontconfig keeps its caches to the end of the process.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
