// Metafiles of a drawing without a window: the paper limits of each kind
// with their messages, the metafile resolution raised for the output only,
// the enhanced kind through the exchange table's writer, and the header
// operations.
#include "engine/editwin/DrawingOutput.h"

#include "engine/controls/MessageDlg.h"
#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditExchange.h"
#include "engine/render/DrawParam.h"
#include "engine/render/DrawingLoad.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

class RecordingMessages : public IMessageDialogs {
public:
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        Texts.push_back(r.Msg);
        return mrOk;
    }
    std::vector<std::string> Texts;
};

class OutputTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        Previous = SetMessageDialogs(&Messages);
        Dir = fs::temp_directory_path() / ("kel-output-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, 0, 0}, {30, 100, 0}}), 1);
    }
    void TearDown() override {
        SetMessageDialogs(Previous);
        EditExchangeServices().EmfOut = nullptr;
        fs::remove_all(Dir);
        DrawingTestBase::TearDown();
    }
    void Paper(double w, double h) {
        TDiskSetPaper p{};
        p.nWidth = w;
        p.nHeight = h;
        p_->lpViewAngle[0]->PaperSize = p;
    }
    std::string File(const char* name) const { return (Dir / name).string(); }
    RecordingMessages Messages;
    IMessageDialogs* Previous = nullptr;
    fs::path Dir;
};

// 3000 mm at three times 96 pixels per inch is 34016 pixels: too wide for a
// Windows metafile, taken as an enhanced one. The resolution is back after
// both; during the enhanced write the writer sees the raised one.
TEST_F(OutputTest, PaperLimitsPerKindAndResolutionRestored) {
    Paper(3000, 210);
    SetMetafileDpi(120);
    TBrelOutInfo info{};
    info.ColorMode = 64;
    info.WmfFine = true;
    const std::string wmf = File("wide.wmf"), emf = File("wide.emf");
    EXPECT_FALSE(brelDovToWmf(p_, nullptr, wmf.c_str(), &info, false));
    EXPECT_FALSE(fs::exists(wmf));
    ASSERT_EQ(Messages.Texts.size(), 1u);
    EXPECT_EQ(Messages.Texts[0], "用紙サイズが大きいため、WMF形式では保存できませんでした。\r\n"
                                 "低解像度とするか、EMF形式に変更して保存して下さい。");
    EXPECT_EQ(GetMetafileDpi(), 120);

    // No enhanced writer in this build: refused without a message.
    EXPECT_FALSE(brelDovToWmf(p_, nullptr, emf.c_str(), &info, true));
    int32_t seenDpi = 0;
    EditExchangeServices().EmfOut = [&](TPlotCtl*, const std::vector<TPlotCtl*>&, const std::string& out,
                                        const TBrelOutInfo&) {
        seenDpi = GetMetafileDpi();
        std::ofstream(out) << "EMF";
        return true;
    };
    EXPECT_TRUE(brelDovToWmf(p_, nullptr, emf.c_str(), &info, true));
    EXPECT_EQ(seenDpi, 288);
    EXPECT_TRUE(fs::exists(emf));
    EXPECT_EQ(GetMetafileDpi(), 120);
    EXPECT_EQ(Messages.Texts.size(), 1u);
    // Without fine output 3000 mm is 11339 pixels: a Windows metafile.
    info.WmfFine = false;
    EXPECT_TRUE(brelDovToWmf(p_, nullptr, wmf.c_str(), &info, false));
    EXPECT_EQ(GetMetafileDpi(), 120);
    SetMetafileDpi(96);
}

// A failing or throwing enhanced writer leaves the old file; a Windows
// metafile from a drawing file is placeable (its key first).
TEST_F(OutputTest, FailedWritesKeepTheOldFileAndFilesConvert) {
    Paper(297, 210);
    const std::string emf = File("keep.emf");
    std::ofstream(emf) << "old";
    TBrelOutInfo info{};
    EditExchangeServices().EmfOut = [](TPlotCtl*, const std::vector<TPlotCtl*>&, const std::string& out,
                                       const TBrelOutInfo&) {
        std::ofstream(out) << "half";
        return false;
    };
    EXPECT_FALSE(brelDovToWmf(p_, nullptr, emf.c_str(), &info, true));
    EditExchangeServices().EmfOut = [](TPlotCtl*, const std::vector<TPlotCtl*>&, const std::string& out,
                                       const TBrelOutInfo&) -> bool {
        std::ofstream(out) << "half";
        throw std::runtime_error("disk full");
    };
    EXPECT_FALSE(brelDovToWmf(p_, nullptr, emf.c_str(), &info, true));
    std::ifstream in(emf);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);

    // The file keeps the views from number 1.
    auto* view1 = dovtest::NewRecord<TSetViewAngle>();
    *view1 = *p_->lpViewAngle[0];
    view1->nNo = 1;
    p_->lpViewAngle[1] = view1;
    const std::string dov = File("page.dov"), wmf = File("page.wmf");
    ASSERT_TRUE(brelMemToFile(dov.c_str(), p_));
    ASSERT_TRUE(brelDovToMetaFile(dov.c_str(), wmf.c_str(), false, true, 0));
    std::ifstream w(wmf, std::ios::binary);
    uint32_t key = 0;
    w.read(reinterpret_cast<char*>(&key), 4);
    EXPECT_EQ(key, 0x9AC6CDD7u);
    EXPECT_FALSE(brelDovToMetaFile(File("none.dov").c_str(), wmf.c_str(), false, true, 0));
    EXPECT_EQ(GetMetafileDpi(), 96);
}

TEST(EmfHeader, ReferenceResolutionAndWidenedFrame) {
    gdi::TEmfHeaderFields h;
    h.szlDevice = {960, 480};
    h.rclFrame = {0, 0, 25400, 12700};
    SetEmfReferenceResolution(h, 96);
    EXPECT_EQ(h.szlMillimeters.cx, 254);
    EXPECT_EQ(h.szlMillimeters.cy, 127);
    EXPECT_EQ(h.szlMicrometers.cx, 254000);
    WidenEmfFrame(h, 3);
    EXPECT_EQ(h.rclFrame.left, -300);
    EXPECT_EQ(h.rclFrame.top, -300);
    EXPECT_EQ(h.rclFrame.right, 25700);
    EXPECT_EQ(h.rclFrame.bottom, 13000);
    SetEmfReferenceResolution(h, 0); // no resolution: nothing changes
    EXPECT_EQ(h.szlMillimeters.cx, 254);
}

// The enhanced metafile by handle: the paper at the metafile resolution,
// the figure recorded, the background colour restored, the handle taken
// back once; no drawing or a foreign pointer gives nothing.
TEST_F(OutputTest, EnhMetafileByHandle) {
    Paper(210, 297);
    p_->nBkColor = 5;
    TBrelOutInfo info{};
    info.ColorMode = 64;
    info.TextTransparent = true;
    void* h = brelGetDovEnhMetaFile(2, p_, nullptr, &info);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(p_->nBkColor, 5);
    std::unique_ptr<gdi::TMetafileDevice> emf = TakeEnhMetafile(h);
    ASSERT_TRUE(emf);
    EXPECT_EQ(emf->Header().szlDevice.cx, 794);
    EXPECT_EQ(emf->Header().szlDevice.cy, 1123);
    EXPECT_GT(emf->Header().rclBounds.right, emf->Header().rclBounds.left);
    EXPECT_EQ(TakeEnhMetafile(h), nullptr);
    int notOurs = 0;
    EXPECT_EQ(TakeEnhMetafile(&notOurs), nullptr);
    EXPECT_EQ(brelGetDovEnhMetaFile(2, nullptr, nullptr, &info), nullptr);
    EXPECT_EQ(brelGetDovEnhMetaFile(2, p_, nullptr, nullptr), nullptr);
}

// The list's drawings are drawn under the drawing: a copy of the drawing in
// the list doubles the figures' records; an empty or null list adds none.
TEST_F(OutputTest, ListDrawingsDrawnUnder) {
    Paper(210, 297);
    TBrelOutInfo info{};
    info.ColorMode = 64;
    info.TextTransparent = true;
    const std::string dov = File("copy.dov");
    ASSERT_TRUE(brelMemToFile(dov.c_str(), p_));
    TPlotCtl* copy = NewPlotCtl();
    ASSERT_TRUE(brelFileToMem(dov.c_str(), copy));
    copy->lpViewAngle[0] = copy->lpViewAngle[1];
    auto size = [&](const void* list) {
        const std::string out = File("list.wmf");
        fs::remove(out);
        EXPECT_TRUE(brelDovToWmf(p_, list, out.c_str(), &info, false));
        return fs::exists(out) ? fs::file_size(out) : 0;
    };
    TPlotCtl* items[] = {copy, nullptr};
    const TBrelDrawingList none{0, items}, one{2, items};
    const auto alone = size(nullptr);
    EXPECT_GT(alone, 0u);
    EXPECT_EQ(size(&none), alone);
    EXPECT_GT(size(&one), alone);
    // The enhanced recording by handle takes the list as well.
    std::unique_ptr<gdi::TMetafileDevice> a = TakeEnhMetafile(brelGetDovEnhMetaFile(2, p_, nullptr, &info));
    std::unique_ptr<gdi::TMetafileDevice> b = TakeEnhMetafile(brelGetDovEnhMetaFile(2, p_, &one, &info));
    ASSERT_TRUE(a && b);
    EXPECT_GT(b->WmfBytes().size(), a->WmfBytes().size());
    // The enhanced writer of the exchange table is handed the list's
    // drawings (null entries dropped) beside the drawing.
    std::vector<std::vector<TPlotCtl*>> seen;
    EditExchangeServices().EmfOut = [&](TPlotCtl* drawing, const std::vector<TPlotCtl*>& under,
                                        const std::string& out, const TBrelOutInfo&) {
        EXPECT_EQ(drawing, p_);
        seen.push_back(under);
        std::ofstream(out) << "EMF";
        return true;
    };
    const std::string emf = File("list.emf");
    EXPECT_TRUE(brelDovToWmf(p_, &one, emf.c_str(), &info, true));
    EXPECT_TRUE(brelDovToWmf(p_, nullptr, emf.c_str(), &info, true));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::vector<TPlotCtl*>{copy});
    EXPECT_TRUE(seen[1].empty());
    copy->lpViewAngle[0] = nullptr;
    DeletePlotCtl(copy);
}

} // namespace
} // namespace kel
