#include "viewer/roadview/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kel {
namespace {

namespace fs = std::filesystem;

struct TmpDir {
    fs::path dir = fs::temp_directory_path() / ("s45mov_" + std::to_string(::getpid()));
    TmpDir() { fs::create_directories(dir); }
    ~TmpDir() { fs::remove_all(dir); }
    std::string operator()(const std::string& n) const { return (dir / n).string(); }
};

struct TProbe {
    int packets = 0, keys = 0;
    int width = 0, height = 0;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int format = -1;
    std::uint32_t tag = 0;
    std::int64_t lastPts = -1;
};

TProbe Probe(const std::string& name) {
    TProbe p;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, name.c_str(), nullptr, nullptr) < 0)
        return p;
    avformat_find_stream_info(ctx, nullptr);
    const AVCodecParameters* par = ctx->streams[0]->codecpar;
    p.width = par->width;
    p.height = par->height;
    p.codec = par->codec_id;
    p.format = par->format;
    p.tag = par->codec_tag;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(ctx, pkt) >= 0) {
        ++p.packets;
        if (pkt->flags & AV_PKT_FLAG_KEY)
            ++p.keys;
        p.lastPts = std::max(p.lastPts, pkt->pts);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return p;
}

// Frame i as a BMP image of w x h whose colour follows i.
TFrameEvent Frames(int w, int h, int* calls = nullptr, int stopAt = -1) {
    return [=](int i, std::vector<std::uint8_t>& s) {
        if (calls)
            ++*calls;
        if (i == stopAt)
            return false;
        gdi::TBitmap b(w, h, 24);
        b.Fill(static_cast<std::uint32_t>(0x102030 + i * 0x0A0A0A));
        s = b.SaveToBytes();
        return true;
    };
}

TEST(MovieWriter, Mp4RepeatsFirstAndLastFramesAndKeepsTheName) {
    TmpDir tmp;
    TAviSaveRec rec;
    rec.FrmCount = 3;
    rec.Width = 801;
    rec.Height = 601;
    rec.FPS = 30000;
    rec.BitRate = 801 * 601 * 40;
    rec.Event = Frames(801, 601);
    const std::string name = tmp("drive.MP4");
    ASSERT_EQ(SaveMovieFile(name, rec), 1);
    EXPECT_FALSE(fs::exists(tmp("drive.mp4")));
    const TProbe p = Probe(name);
    EXPECT_EQ(p.packets, 30 + 1 + 30);
    EXPECT_EQ(p.codec, AV_CODEC_ID_H264);
    EXPECT_EQ(p.format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(p.width, 802); // rounded up to even, each frame rescaled
    EXPECT_EQ(p.height, 602);
    // No stray temporaries beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.dir), fs::directory_iterator{}), 1);
}

TEST(MovieWriter, StoppedMp4LeavesNoFileAndKeepsTheOldOne) {
    TmpDir tmp;
    const std::string name = tmp("m.mp4");
    std::ofstream(name) << "old";
    TAviSaveRec rec;
    rec.FrmCount = 5;
    rec.Width = 64;
    rec.Height = 48;
    rec.FPS = 29970;
    rec.Event = Frames(64, 48, nullptr, 2);
    EXPECT_EQ(SaveMovieFile(name, rec), 0);
    EXPECT_EQ(fs::file_size(name), 3u);
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.dir), fs::directory_iterator{}), 1);
}

TEST(MovieWriter, AviIsUncompressedDibWithEveryFrameAKey) {
    TmpDir tmp;
    TAviSaveRec rec;
    rec.OPT = GetAviOpt(TVfwCodecList().Last());
    rec.FrmCount = 4;
    rec.Width = 64;
    rec.Height = 48;
    rec.FPS = 10000;
    rec.Event = Frames(60, 40);                // another size: rescaled
    const std::string name = tmp("drive.mov"); // any other extension is an AVI under that name
    ASSERT_EQ(SaveMovieFile(name, rec), 1);
    const TProbe p = Probe(name);
    EXPECT_EQ(p.packets, 4);
    EXPECT_EQ(p.keys, 4);
    EXPECT_EQ(p.codec, AV_CODEC_ID_RAWVIDEO);
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 48);
    std::ifstream f(name, std::ios::binary);
    std::string head(12, '\0');
    f.read(head.data(), 12);
    EXPECT_EQ(head.substr(0, 4), "RIFF");
    EXPECT_EQ(head.substr(8, 4), "AVI ");
    // The stream header: type "vids", handler "DIB ".
    std::ifstream all(name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(all)), {});
    const auto strh = bytes.find("strh");
    ASSERT_NE(strh, std::string::npos);
    EXPECT_EQ(bytes.substr(strh + 8, 4), "vids");
    EXPECT_EQ(bytes.substr(strh + 12, 4), "DIB ");
}

TEST(MovieWriter, OversizedAviIsRefusedBeforeAnyFrame) {
    TmpDir tmp;
    TAviSaveRec rec;
    rec.FrmCount = 4700; // 640 x 480 x 3 = 921,600 bytes a frame: over 4 GiB
    rec.Width = 640;
    rec.Height = 480;
    rec.FPS = 30000;
    int calls = 0;
    rec.Event = Frames(640, 480, &calls);
    EXPECT_GT(EstimateAviFileSize(rec), kMaxAviFileSize);
    rec.FrmCount = 4600;
    EXPECT_LT(EstimateAviFileSize(rec), kMaxAviFileSize);
    rec.FrmCount = 4700;
    EXPECT_EQ(SaveMovieFile(tmp("big.avi"), rec), 2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(fs::exists(tmp("big.avi")));
}

} // namespace
} // namespace kel
