#include "viewer/roadview/MovieOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace kel {
namespace {

// A path driven at constant speed.
struct TLine : IMovieDrive {
    double length, speed;
    int stopsLeft = 0;
    double stopAt = -1;
    TLine(double l, double v) : length(l), speed(v) {}
    double TotalTime() const override { return length / speed; }
    double PathLength() const override { return length; }
    double LengthAtTime(double t) const override { return t * speed; }
    std::optional<std::string> InterferenceStop(double pos) override {
        if (stopsLeft > 0 && pos >= stopAt) {
            --stopsLeft;
            return "干渉";
        }
        return std::nullopt;
    }
};

TEST(MovieOutput, FrameListEndsAtTheLeadingPathAndInsertsStills) {
    EXPECT_EQ(StillFramesPerStop(29970), 60);
    EXPECT_EQ(StillFramesPerStop(10000), 20);
    TLine own(10.0, 10.0); // 1 s
    auto list = BuildFrameList(own, nullptr, 10000, {0, 0, 64, 48}, {});
    // Frames at 0, 0.1 .. 1.0 s: the one reaching the end is the last.
    ASSERT_EQ(list.size(), 11u);
    EXPECT_DOUBLE_EQ(list.front().CurTime, 0.0);
    EXPECT_DOUBLE_EQ(list.back().CurPos1, 10.0);
    TLine stop(10.0, 10.0);
    stop.stopsLeft = 1;
    stop.stopAt = 5.0;
    list = BuildFrameList(stop, nullptr, 10000, {0, 0, 64, 48}, {});
    ASSERT_EQ(list.size(), 31u); // 20 still frames of 2 s
    int stills = 0;
    for (const auto& f : list)
        stills += f.Mes == "干渉";
    EXPECT_EQ(stills, 20);
    // The drive time goes on after the stills where it stopped.
    EXPECT_DOUBLE_EQ(list.back().CurTime, 1.0);
    // A longer partner leads.
    TLine a(10.0, 10.0), b(20.0, 10.0);
    list = BuildFrameList(a, &b, 10000, {}, {});
    EXPECT_EQ(list.size(), 21u);
    EXPECT_DOUBLE_EQ(list.back().CurPos1, 10.0);
}

TEST(MovieOutput, RecordSizesAndBitRates) {
    const TVfwCodec codec{};
    auto r = MakeMovieRecord(59940, 640, 480, 80, 0, 0, codec);
    EXPECT_EQ(r.BitRate, 29481369u); // 24,576,000 x 1.1996
    r = MakeMovieRecord(29970, -1, -1, 40, 801, 601, codec);
    EXPECT_EQ(r.Width, 804);
    EXPECT_EQ(r.Height, 604);
    EXPECT_EQ(r.BitRate, 40u * 801 * 601);
}

struct TScreen : IMovieScreen {
    gdi::TColorRef colour;
    bool plan;
    explicit TScreen(gdi::TColorRef c, bool p = false) : colour(c), plan(p) {}
    void RenderFrame(const TSaveAviSupRec&, bool, gdi::TBitmap& into) override { into.Fill(colour); }
    bool DrawPlan(gdi::TBitmap& inset) override {
        if (!plan)
            return false;
        inset.SetPixel(0, 0, 0x0000FF); // one red pixel, the rest white
        return true;
    }
    std::vector<std::string> CaptionLines() override {
        return plan ? std::vector<std::string>{"線形:A"} : std::vector<std::string>{};
    }
};

TEST(MovieOutput, InsetLightensWhiteAndCaptionsStartBelowIt) {
    TScreen s(0x000000, true);
    std::vector<std::uint8_t> bmp;
    TSaveAviSupRec rec;
    RenderMovieFrame(s, nullptr, rec, 640, 480, bmp);
    gdi::TBitmap f;
    f.LoadFromBytes(bmp.data(), bmp.size());
    EXPECT_EQ(f.Pixel(0, 0), 0x0000FFu);     // inset pixel replaces
    EXPECT_EQ(f.Pixel(212, 159), 0x7F7F7Fu); // white inset over black: mean 127
    EXPECT_EQ(f.Pixel(213, 100), 0u);        // right of the 213-pixel inset
    EXPECT_EQ(f.Pixel(300, 100), 0u);
    // The caption band starts at row 160 and is at least as wide as the inset.
    EXPECT_EQ(f.Pixel(212, 161), 0x7F7F7Fu);
    EXPECT_EQ(f.Pixel(10, 400), 0u);
}

TEST(MovieOutput, TwoScreensAreLaidIntoTheirBounds) {
    TScreen a(0x0000FF), b(0x00FF00);
    TSaveAviSupRec rec;
    rec.HasPartner = true;
    GetDivBounds(3, 64, 48, rec.B1, rec.B2);
    std::vector<std::uint8_t> bmp;
    RenderMovieFrame(a, &b, rec, 64, 48, bmp);
    gdi::TBitmap f;
    f.LoadFromBytes(bmp.data(), bmp.size());
    EXPECT_EQ(f.Pixel(10, 10), 0x0000FFu);
    EXPECT_EQ(f.Pixel(10, 40), 0x00FF00u);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST(MovieOutput, RecordingWritesEveryFrameAndStopsOnRequest) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("s45rec_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    TLine own(10.0, 10.0);
    TScreen screen(0x336699);
    TAviSaveRec rec = MakeMovieRecord(10000, 64, 48, 40, 0, 0, TVfwCodec{});
    int progress = 0;
    TMovieCallbacks cb;
    cb.Progress = [&](int, int n) {
        ++progress;
        EXPECT_EQ(n, 11);
    };
    EXPECT_EQ(SaveMovie((dir / "a.avi").string(), rec, own, nullptr, screen, nullptr, 0, cb), 1);
    EXPECT_EQ(progress, 11);
    cb.StopRequested = [&] { return progress >= 13; };
    EXPECT_EQ(SaveMovie((dir / "b.mp4").string(), rec, own, nullptr, screen, nullptr, 0, cb), 0);
    EXPECT_FALSE(fs::exists(dir / "b.mp4"));
    EXPECT_STREQ(MovieResultMessage(0), "動画保存に失敗しました。");
    fs::remove_all(dir);
}

TEST(MovieOutput, TheScreensAreRepaintedOnEveryTenthFrame) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("s45rep_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct TCounting : TScreen {
        std::vector<int> at;
        int frames = 0;
        using TScreen::TScreen;
        void RenderFrame(const TSaveAviSupRec& r, bool second, gdi::TBitmap& into) override {
            ++frames;
            TScreen::RenderFrame(r, second, into);
        }
        void Repaint() override { at.push_back(frames - 1); }
    };
    // 21 m at 1 m/s and 1 fps: frames 0 .. 21, repainted on 0, 10 and 20.
    TLine own(21.0, 1.0), other(5.0, 1.0);
    TCounting a(0x336699), b(0x996633);
    TAviSaveRec rec = MakeMovieRecord(1000, 64, 48, 40, 0, 0, TVfwCodec{});
    EXPECT_EQ(SaveMovie((dir / "r.avi").string(), rec, own, &other, a, &b, 3), 1);
    EXPECT_EQ(a.frames, 22);
    EXPECT_EQ(a.at, (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(b.at, (std::vector<int>{0, 10, 20})) << "the partner too";
    fs::remove_all(dir);
}

} // namespace
} // namespace kel
