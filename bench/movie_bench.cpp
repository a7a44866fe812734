// Movies of the 10 km drive scene at 1280 x 720, 29.97 frames/s:
//  - encoding alone: 60 frames of the drive, rendered off-screen once
//    beforehand, written through the movie writer as H.264 (libx264, the
//    writer's preset "veryfast", yuv420p, 1280 x 720 x 40 bit/s, MP4) and
//    as an uncompressed AVI (24-bit "DIB " samples, the frames handed over
//    as BMP images as the recording does). Each iteration runs the
//    reference in turn with ours: the same frames through libavcodec,
//    libswscale and libavformat directly with the same settings (bicubic
//    BGR24 -> yuv420p, libx264 veryfast at the same bit rate into MP4; raw
//    bottom-up BGR24 packets into AVI). Counters: frames/s of both and
//    ours against the reference;
//    (the Time column covers ours and the reference together);
//  - a recorded drive: 2 s of drive at 60 km/h (60 frames) rendered
//    off-screen through EGL (llvmpipe here), the plan inset and caption
//    lines laid on, encoded as H.264; the counter scales it to 20 s.
#include "DriveScene.h"

#include "viewer/roadmodel/DriveRoute.h"
#include "viewer/roadview/DriveMovie.h"
#include "viewer/roadview/MovieOutput.h"
#include "viewer/roadview/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

using namespace kel;
using namespace kel::bench;

constexpr int kFrames = 60;
constexpr int kFps1000 = 29970;
constexpr std::uint32_t kBitRate = static_cast<std::uint32_t>(kWidth) * kHeight * 40u;

double Seconds(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

std::string TempFile(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// 60 frames of the drive, one surface point of the drive line apart (the
// line's lengths run ahead of the road where its point order jumps), drawn
// in the panel's own context and captured as 24-bit bitmaps.
struct TFrames {
    std::vector<gdi::TBitmap> Bmp;
    std::vector<std::vector<std::uint8_t>> Stream;
    explicit TFrames(TDriveScene& s) {
        double at = 0;
        s.Panel.OnPaint = [&](TGLPanelBase&, bool) {
            glViewport(0, 0, kWidth, kHeight);
            s.PaintAt(at, static_cast<double>(kWidth) / kHeight);
        };
        for (int i = 0; i < kFrames; ++i) {
            at = s.Geo.Line.L[static_cast<std::size_t>(200 + i)];
            s.Panel.PaintOpenGL();
            gdi::TBitmap b;
            s.Panel.Capture(b);
            if (b.BitCount() != 24)
                b.SetPixelFormat(24);
            Stream.push_back(b.SaveToBytes());
            Bmp.push_back(std::move(b));
        }
        s.Panel.OnPaint = nullptr;
    }
};

void Check(int r, const char* what) {
    if (r < 0)
        throw std::runtime_error(what);
}

// The reference H.264 file: libavcodec and libavformat directly.
void ReferenceMp4(const std::string& file, const TFrames& frames) {
    AVFormatContext* fmt = nullptr;
    Check(avformat_alloc_output_context2(&fmt, nullptr, "mp4", file.c_str()), "mp4 context");
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        throw std::runtime_error("no libx264");
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = kWidth;
    enc->height = kHeight;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1000, kFps1000};
    enc->framerate = AVRational{kFps1000, 1000};
    enc->bit_rate = kBitRate;
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(enc->priv_data, "preset", "veryfast", 0);
    Check(avcodec_open2(enc, codec, nullptr), "open");
    Check(avcodec_parameters_from_context(st->codecpar, enc), "parameters");
    st->time_base = enc->time_base;
    Check(avio_open(&fmt->pb, file.c_str(), AVIO_FLAG_WRITE), "avio");
    Check(avformat_write_header(fmt, nullptr), "header");
    AVFrame* f = av_frame_alloc();
    f->width = kWidth;
    f->height = kHeight;
    f->format = AV_PIX_FMT_YUV420P;
    Check(av_frame_get_buffer(f, 0), "frame");
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGR24, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    AVPacket* pkt = av_packet_alloc();
    auto drain = [&](bool flush) {
        for (;;) {
            const int r = avcodec_receive_packet(enc, pkt);
            if (r == AVERROR(EAGAIN) || (flush && r == AVERROR_EOF))
                return;
            Check(r, "receive");
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            Check(av_interleaved_write_frame(fmt, pkt), "write");
        }
    };
    for (int i = 0; i < kFrames; ++i) {
        Check(av_frame_make_writable(f), "writable");
        const std::uint8_t* src[1] = {frames.Bmp[i].ScanLine(0)};
        const int stride[1] = {frames.Bmp[i].Stride()};
        sws_scale(sws, src, stride, 0, kHeight, f->data, f->linesize);
        f->pts = i;
        Check(avcodec_send_frame(enc, f), "send");
        drain(false);
    }
    avcodec_send_frame(enc, nullptr);
    drain(true);
    Check(av_write_trailer(fmt), "trailer");
    av_packet_free(&pkt);
    sws_freeContext(sws);
    av_frame_free(&f);
    avcodec_free_context(&enc);
    avio_closep(&fmt->pb);
    avformat_free_context(fmt);
}

// The reference AVI: raw bottom-up BGR24 samples through libavformat.
void ReferenceAvi(const std::string& file, const TFrames& frames) {
    AVFormatContext* fmt = nullptr;
    Check(avformat_alloc_output_context2(&fmt, nullptr, "avi", file.c_str()), "avi context");
    AVStream* st = avformat_new_stream(fmt, nullptr);
    st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    st->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    st->codecpar->codec_tag = MKTAG('D', 'I', 'B', ' ');
    st->codecpar->format = AV_PIX_FMT_BGR24;
    st->codecpar->bits_per_coded_sample = 24;
    st->codecpar->width = kWidth;
    st->codecpar->height = kHeight;
    st->time_base = AVRational{1000, kFps1000};
    Check(avio_open(&fmt->pb, file.c_str(), AVIO_FLAG_WRITE), "avio");
    Check(avformat_write_header(fmt, nullptr), "header");
    const int stride = gdi::TBitmap::StrideOf(kWidth, 24);
    std::vector<std::uint8_t> sample(static_cast<std::size_t>(stride) * kHeight);
    AVPacket* pkt = av_packet_alloc();
    for (int i = 0; i < kFrames; ++i) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(sample.data() + static_cast<std::size_t>(kHeight - 1 - y) * stride,
                        frames.Bmp[i].ScanLine(y), static_cast<std::size_t>(stride));
        av_packet_unref(pkt);
        pkt->data = sample.data();
        pkt->size = static_cast<int>(sample.size());
        pkt->pts = pkt->dts = i;
        pkt->duration = 1;
        pkt->flags |= AV_PKT_FLAG_KEY;
        av_packet_rescale_ts(pkt, AVRational{1000, kFps1000}, st->time_base);
        Check(av_interleaved_write_frame(fmt, pkt), "write");
    }
    Check(av_write_trailer(fmt), "trailer");
    av_packet_free(&pkt);
    avio_closep(&fmt->pb);
    avformat_free_context(fmt);
}

void OursMp4(const std::string& file, const TFrames& frames) {
    TMMFSaveMovie m;
    m.BeginWrite(file, kWidth, kHeight, kFps1000, kBitRate);
    for (const auto& b : frames.Bmp)
        m.AddFrame(b);
    if (!m.EndWrite())
        throw std::runtime_error("movie not finished");
}

void OursAvi(const std::string& file, const TFrames& frames) {
    TAviSaveRec rec;
    rec.FrmCount = kFrames;
    rec.Width = kWidth;
    rec.Height = kHeight;
    rec.FPS = kFps1000;
    rec.Event = [&](int i, std::vector<std::uint8_t>& stream) {
        stream = frames.Stream[static_cast<std::size_t>(i)];
        return true;
    };
    if (!WriteAviFile(file, rec))
        throw std::runtime_error("AVI not written");
}

using TWriter = void (*)(const std::string&, const TFrames&);

void Encode(benchmark::State& state, TWriter ours, TWriter reference, const char* name) {
    if (Skip(state))
        return;
    TDriveScene s;
    s.Open(SettingsFile());
    const TFrames frames(s);
    const std::string a = TempFile((std::string("kel_movie_bench_ours.") + name).c_str());
    const std::string b = TempFile((std::string("kel_movie_bench_ref.") + name).c_str());
    double tOurs = 0, tRef = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        ours(a, frames);
        tOurs += Seconds(t);
        t = std::chrono::steady_clock::now();
        reference(b, frames);
        tRef += Seconds(t);
    }
    const double n = static_cast<double>(state.iterations()) * kFrames;
    state.counters["fps"] = n / tOurs;
    state.counters["ref_fps"] = n / tRef;
    state.counters["ours_vs_ref_time"] = tOurs / tRef;
    state.counters["file_MB"] = static_cast<double>(GetMovieFileSize(a)) / 1e6;
    state.counters["ref_file_MB"] = static_cast<double>(GetMovieFileSize(b)) / 1e6;
    std::remove(a.c_str());
    std::remove(b.c_str());
}

void BM_EncodeH264(benchmark::State& state) {
    state.SetLabel(std::string("libx264 preset ") + TMMFSaveMovie::Preset());
    Encode(state, OursMp4, ReferenceMp4, "mp4");
}
BENCHMARK(BM_EncodeH264)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_EncodeAvi(benchmark::State& state) {
    Encode(state, OursAvi, ReferenceAvi, "avi");
}
BENCHMARK(BM_EncodeAvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The window as the recording reaches it: off-screen frames at the drive's
// position, a plain plan inset and the two caption lines.
class TBenchScreen : public IMovieScreen {
public:
    explicit TBenchScreen(TDriveScene& s) : S(s) {
        S.HookOffscreen(&At, static_cast<double>(kWidth) / kHeight);
    }
    void BeginRecording(int w, int h) override {
        W = w;
        H = h;
        S.Panel.ReleaseContext();
        S.Panel.BeginOffscreenRendering(w, h);
    }
    void EndRecording() override { S.Panel.EndOffscreenRendering(); }
    void RenderFrame(const TSaveAviSupRec& rec, bool, gdi::TBitmap& into) override {
        // One surface point further each frame, so that every frame
        // differs as a real drive's do (see TFrames).
        (void)rec;
        At = S.Geo.Line.L[200 + Frame++ % 1000];
        S.Panel.OffscreenRenderingEx(W, H, 0, 0, W, H, into);
    }
    bool DrawPlan(gdi::TBitmap& inset) override {
        inset.Fill(0x00FFFFFF);
        for (int x = 0; x < inset.Width(); ++x)
            inset.SetPixel(x, inset.Height() / 2, 0x00404040);
        return true;
    }
    std::vector<std::string> CaptionLines() override {
        return {"線形:sample", "測点:" + std::to_string(static_cast<int>(At))};
    }
    TDriveScene& S;
    double At = 0;
    std::size_t Frame = 0;
    int W = 0, H = 0;
};

void BM_RecordDrive2s(benchmark::State& state) {
    if (Skip(state))
        return;
    TDriveScene s;
    s.Open(SettingsFile());
    auto path = std::make_unique<TDriveRouteList>(&s.Geo);
    TDriveInfo d;
    d.Kmh = 60;
    d.RSSta = 1000;
    d.RESta = 1000 + 60 / 3.6 * 2.0;
    d.EyeHeight = 1.2;
    d.SightDistance = 100;
    path->MakeDriveData(s.Route, d, d);
    TDrivePathMovie drive(*path);
    TBenchScreen screen(s);
    const std::string file = TempFile("kel_movie_bench_drive.mp4");
    TAviSaveRec rec;
    rec.Width = kWidth;
    rec.Height = kHeight;
    rec.FPS = kFps1000;
    rec.BitRate = kBitRate;
    int frames = 0;
    double total = 0;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        TMovieCallbacks cb;
        cb.Progress = [&](int, int n) { frames = n; };
        if (SaveMovie(file, rec, drive, nullptr, screen, nullptr, 0, cb) != 1)
            state.SkipWithError("movie not written");
        total += Seconds(t);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames"] = frames;
    state.counters["fps"] = frames * n / total;
    state.counters["s_per_20s_drive"] = total / n * (20.0 * kFps1000 / 1000.0) / std::max(frames, 1);
    state.counters["drive_s"] = drive.TotalTime();
    std::remove(file.c_str());
}
BENCHMARK(BM_RecordDrive2s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
