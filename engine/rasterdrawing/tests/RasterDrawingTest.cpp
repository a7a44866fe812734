// Raster drawings: an image file or an image written as a drawing with one
// placed raster, placed by its world file or its map-sheet name, read back
// through the drawing file reader.
#include "engine/rasterdrawing/RasterDrawing.h"
#include "core/base/DMGeoInfo.h"
#include "engine/dov/DovFile.h"
#include "engine/rasterdrawing/AerialPhoto.h"
#include "engine/render/RasterFigure.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace kel {
namespace {

namespace fs = std::filesystem;

struct TDir {
    fs::path P = fs::temp_directory_path() / ("kel_rasterdrawing_" + std::to_string(::getpid()));
    TDir() { fs::create_directories(P); }
    ~TDir() {
        std::error_code ec;
        fs::remove_all(P, ec);
    }
    std::string operator/(const std::string& n) const { return (P / n).string(); }
};

TKelDib Image(int w, int h) {
    TKelDib d;
    CreateDIB(d, w, h, 24);
    d.SetPixel(w - 1, 0, 0x123456);
    return d;
}

void WriteBmp(const std::string& path, const TKelDib& d) {
    LibBmpInfo().MakeWriter()->SaveToFile(path, d);
}

struct TLoaded {
    TPlotCtl* Plot = NewPlotCtl();
    ~TLoaded() { DeletePlotCtl(Plot); }
    std::vector<const THeader*> Rasters() const {
        std::vector<const THeader*> r;
        for (TBlock* b = Plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (h->nType == BREL_DIBDATA)
                    r.push_back(h);
        return r;
    }
};

TEST(RasterDrawing, ImageInMemoryOnAnA0Sheet) {
    TDir dir;
    const std::string dov = dir / "a.dov";
    const TKelDib img = Image(7, 5);
    WriteImageDrawing(img, dov, "題");
    TLoaded l;
    ASSERT_TRUE(LoadDrawingFileChecked(dov, l.Plot, nullptr, TBrelReadSkipRec()));
    const auto rasters = l.Rasters();
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_EQ(rasters[0]->nLayer, 1);
    TSetViewAngle* view = nullptr; // the record is packed: copy the pointer out
    std::memcpy(&view, reinterpret_cast<const char*>(l.Plot) + offsetof(TPlotCtl, lpViewAngle) + sizeof(view),
                sizeof(view));
    ASSERT_NE(view, nullptr);
    int32_t scale = 0;
    std::memcpy(&scale, reinterpret_cast<const char*>(view) + offsetof(TSetViewAngle, nScale), sizeof(scale));
    EXPECT_EQ(scale, 1000);
    // The raster body is the raster's block form, byte for byte.
    TKelDibz expected;
    expected.OrgDib() = img;
    TMemoryStream m;
    expected.SaveDibzData(m);
    const THeldBody* held = FigureHeldBody(*rasters[0]);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->Size, uint32_t(m.Size()));
    EXPECT_EQ(std::memcmp(held->Data(), m.Bytes().data(), held->Size), 0);
    const auto back = FigureDibz(rasters[0]);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->PosFlg());
    EXPECT_EQ(back->OrgDib().Pixel(6, 0), 0x123456u);
}

// A page rendered at a resolution keeps its paper size on the 1:1000
// sheet (metres of the drawing = millimetres of paper), centred on the
// sheet's centre, north up; whatever the resolution.
TEST(RasterDrawing, APageKeepsItsPaperSizeOnTheSheet) {
    struct TCase {
        int W, H;
        double Dpi, WideMm, HighMm;
    } const cases[] = {
        {1240, 1754, 150, 1240 * 25.4 / 150, 1754 * 25.4 / 150}, // A4 portrait
        {595, 842, 72, 595 * 25.4 / 72, 842 * 25.4 / 72},
        {300, 100, 300, 25.4, 25.4 / 3},
    };
    TDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H << " @" << c.Dpi);
        const std::string dov = dir / "page.dov";
        WritePageDrawing(Image(c.W, c.H), c.Dpi, dov, "");
        TLoaded l;
        ASSERT_TRUE(LoadDrawingFileChecked(dov, l.Plot, nullptr, TBrelReadSkipRec()));
        auto r = FigureDibz(l.Rasters().at(0));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->PosFlg());
        // The centres of the corner pixels, one pixel inside the page's edges.
        double n0 = 0, e0 = 0, n1 = 0, e1 = 0;
        r->OrgPixToXy(0, 0, n0, e0);
        r->OrgPixToXy(c.W - 1, c.H - 1, n1, e1);
        const double pitch = 25.4 / c.Dpi;
        EXPECT_NEAR(e1 - e0 + pitch, c.WideMm, 2 * pitch);
        EXPECT_NEAR(n0 - n1 + pitch, c.HighMm, 2 * pitch);
        EXPECT_NEAR((e0 + e1) / 2, 0, pitch) << "centred east-west";
        EXPECT_NEAR((n0 + n1) / 2, 0, pitch) << "centred north-south";
        EXPECT_GT(n0, n1) << "row 0 at the top";
    }
    // Without a resolution the page is written unplaced, as an image.
    WritePageDrawing(Image(4, 4), 0, dir / "flat.dov", "");
    TLoaded l;
    ASSERT_TRUE(LoadDrawingFileChecked(dir / "flat.dov", l.Plot, nullptr, TBrelReadSkipRec()));
    auto r = FigureDibz(l.Rasters().at(0));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->PosFlg());
}

TEST(RasterDrawing, PlacedByTheWorldFile) {
    TDir dir;
    const std::string bmp = dir / "site.bmp";
    WriteBmp(bmp, Image(10, 8));
    // A, D, B, E, C, F: 0.5 m pixels, north-up, pixel (0, 0) at east 1000, north 2000.
    std::ofstream(dir / "site.bpw") << "0.5\n0\n0\n-0.5\n1000\n2000\n";
    InstallDibDrawingWriters();
    EXPECT_TRUE(ConvertToDrawing(LibBmpInfo(), bmp, dir / "site.dov", ""));
    TLoaded l;
    ASSERT_TRUE(LoadDrawingFileChecked(dir / "site.dov", l.Plot, nullptr, TBrelReadSkipRec()));
    const auto rasters = l.Rasters();
    ASSERT_EQ(rasters.size(), 1u);
    auto r = FigureDibz(rasters[0]);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->PosFlg());
    EXPECT_DOUBLE_EQ(r->Data().RealPos[0][0], 2000);   // north
    EXPECT_DOUBLE_EQ(r->Data().RealPos[0][1], 1000);   // east
    EXPECT_DOUBLE_EQ(r->Data().RealPos[1][1], 1000.5); // one column east
    // 0.5 m a pixel: 2 pixels a metre, 50.8 pixels an inch of ground at 1:1 000.
    EXPECT_NEAR(r->Data().BmpDpi, 1 * 25.4 / (0.5 * 1000), 1e-12);
    SetDibDrawingWriters(nullptr, nullptr);
}

TEST(RasterDrawing, MapSheetNameOrUnplaced) {
    TDir dir;
    const std::string sheet = dir / "09LD352.bmp";
    WriteBmp(sheet, Image(20, 15));
    EXPECT_TRUE(ConvertImageToDrawing(LibBmpInfo(), sheet, dir / "s.dov", ""));
    TLoaded l;
    ASSERT_TRUE(LoadDrawingFileChecked(dir / "s.dov", l.Plot, nullptr, TBrelReadSkipRec()));
    auto r = FigureDibz(l.Rasters().at(0));
    ASSERT_TRUE(r);
    TDMGeoInfo g;
    g.Analyze("09LD352.bmp");
    ASSERT_TRUE(g.Succeeded);
    EXPECT_TRUE(r->PosFlg());
    // The centre of pixel (0, 0) lies half a pixel inside the north-west corner.
    EXPECT_NEAR(r->Data().RealPos[0][0], g.x - g.h / 15 / 2, 1e-6);
    EXPECT_NEAR(r->Data().RealPos[0][1], g.y + g.w / 20 / 2, 1e-6);
    const std::string plain = dir / "photo.bmp";
    WriteBmp(plain, Image(3, 3));
    EXPECT_FALSE(ConvertImageToDrawing(LibBmpInfo(), plain, dir / "p.dov", ""));
    EXPECT_TRUE(fs::exists(dir / "p.dov"));
}

TEST(RasterDrawing, ReaderErrorsWriteNoFile) {
    TDir dir;
    const std::string fake = dir / "x.png";
    std::ofstream(fake) << "not a png at all";
    EXPECT_THROW(ConvertImageToDrawing(LibPngInfo(), fake, dir / "x.dov", ""), EKelError);
    EXPECT_FALSE(fs::exists(dir / "x.dov"));
}

// An empty image file is refused before a drawing is begun, and an image
// that cannot be written as a raster leaves no drawing: no new file, an
// earlier drawing of that name as it was, no temporary beside it.
TEST(RasterDrawing, RefusedImagesLeaveNoDrawing) {
    TDir dir;
    const std::string empty = dir / "empty.bmp";
    std::ofstream(empty, std::ios::binary).flush();
    const std::function<void(const std::string&)> writers[] = {
        [&](const std::string& dov) { ConvertImageToDrawing(LibBmpInfo(), empty, dov, ""); },
        [&](const std::string& dov) { WriteImageDrawing(TKelDib(), dov, ""); },
    };
    for (int w = 0; w < 2; ++w)
        for (const bool before : {false, true}) {
            SCOPED_TRACE(testing::Message() << "writer " << w << (before ? ", over a drawing" : ""));
            const std::string dov = dir / "out.dov";
            fs::remove(dov);
            if (before)
                std::ofstream(dov, std::ios::binary) << "earlier";
            EXPECT_THROW(writers[w](dov), EKelError);
            EXPECT_EQ(fs::exists(dov), before);
            if (before) {
                std::ifstream in(dov, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
            }
            size_t files = 0;
            for (const auto& e : fs::directory_iterator(dir.P))
                files += e.path().filename() != "empty.bmp" ? 1 : 0;
            EXPECT_EQ(files, before ? 1u : 0u) << "nothing else beside it";
        }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TKelDib Palette8(int w, int h) {
    TKelDib d;
    CreateDIB(d, w, h, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetPixels(d, x, y, uint32_t(x * 5 + y));
    return d;
}

// Raster bodies of every coding, as a drawing holds them, read into the
// raster and saved again: the same bytes while unchanged.
TEST(RasterBody, ReadAndSavedByteForByte) {
    for (const int coding : {0, 1, 2, -1}) {
        TKelDibz src;
        src.OrgDib() = Palette8(9, 7);
        src.SetZOrder(4);
        src.SetBkColor(0); // a display state the reader resets
        TMemoryStream block;
        if (coding < 0)
            src.SaveDibzData_V100(block);
        else
            src.SaveDibzDataCoded(block, coding);
        block.SetPosition(0);
        TKelDibz read;
        ASSERT_TRUE(read.LoadDibzData(block));
        EXPECT_TRUE(read.HoldsLoadedBytes());
        TMemoryStream again;
        read.SaveDibzData(again);
        EXPECT_EQ(again.Bytes(), block.Bytes()) << coding;
        // A copy keeps them; a change writes the current form instead.
        TKelDibz copy;
        copy.CopyDibz(&read);
        EXPECT_TRUE(copy.HoldsLoadedBytes());
        copy.SetBrightIdx(5);
        TMemoryStream changed;
        copy.SaveDibzData(changed);
        changed.SetPosition(0);
        TKelDibz back;
        back.LoadDibzData(changed);
        EXPECT_EQ(GetPixels(back.OrgDib(), 8, 6), GetPixels(src.OrgDib(), 8, 6));
    }
}

// A drawing's raster read into the raster and plotted again gives the
// drawing the same body.
TEST(RasterBody, PlottedAgainUnchanged) {
    TDir dir;
    TKelDibz src;
    src.OrgDib() = Palette8(5, 4);
    TMemoryStream lzss;
    src.SaveDibzDataCoded(lzss, 1);
    lzss.SetPosition(0);
    TKelDibz read;
    read.LoadDibzData(lzss);
    TDovCanvas canvas;
    canvas.BeginWriteData(Utf8ToUtf16(dir / "b.dov"), u"");
    canvas.SetLayerNo(1);
    PlotDibz(canvas, read);
    canvas.EndWriteData();
    TLoaded l;
    ASSERT_TRUE(LoadDrawingFileChecked(dir / "b.dov", l.Plot, nullptr, TBrelReadSkipRec()));
    const auto rasters = l.Rasters();
    ASSERT_EQ(rasters.size(), 1u);
    const THeldBody* held = FigureHeldBody(*rasters[0]);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->Size, uint32_t(lzss.Size()));
    EXPECT_EQ(std::memcmp(held->Data(), lzss.Bytes().data(), held->Size), 0);
}

TEST(RasterDrawing, WorldFileWithoutSixNumbers) {
    TDir dir;
    const std::string bmp = dir / "w.bmp";
    WriteBmp(bmp, Image(4, 4));
    std::ofstream(dir / "w.bpw") << "0.5\n0\n0\nx\n";
    // Found, so reported as placed; the raster itself stays unplaced.
    EXPECT_TRUE(ConvertImageToDrawing(LibBmpInfo(), bmp, dir / "w.dov", ""));
    TLoaded l;
    ASSERT_TRUE(LoadDrawingFileChecked(dir / "w.dov", l.Plot, nullptr, TBrelReadSkipRec()));
    auto r = FigureDibz(l.Rasters().at(0));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->PosFlg());
}

// 64-bit FNV-1a of a byte sequence.
std::uint64_t Fnv(const std::vector<std::uint8_t>& b) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t c : b) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A 9 x 7 raster of a fixed pattern (24-bit rows end in a padding byte),
// placed by two reference pairs, with a Z order.
TKelDibz PatternRaster(int bits) {
    TKelDibz d;
    TKelDib img;
    CreateDIB(img, 9, 7, bits);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            if (bits == 24)
                img.SetPixel(x, y, std::uint32_t(x * 0x10203 + y * 0x30201));
            else
                SetPixels(img, x, y, std::uint32_t(x * 5 + y));
    d.OrgDib() = img;
    *d.GetPixPos(0) = TDibzPixPoint{0, 0};
    *d.GetRealPos(0) = TPointXY{1000, 2000};
    *d.GetPixPos(1) = TDibzPixPoint{8, 0};
    *d.GetRealPos(1) = TPointXY{1000, 2004};
    d.SetPosFlg(true);
    d.CalcParam();
    d.SetZOrder(3);
    return d;
}

// Every written form of a raster keeps the bytes drawings already hold
// (checksums of the forms as drawings have them); a figure holds exactly
// what SaveDibzData writes, and reads back into the same pixels whether or
// not the block is kept.
TEST(RasterBody, WrittenFormsKeepTheirBytes) {
    const struct {
        int Bits, Form; // form -1: SaveDibzData, 0..2: coded, 3: headerless
        std::int64_t Size;
        std::uint64_t Hash;
    } forms[] = {
        {24, -1, 644, 0x0a023c21750179cbull}, {24, 0, 644, 0x0a023c21750179cbull},
        {24, 1, 653, 0x282550c263f003f1ull},  {24, 2, 586, 0xb1b6997eaca68acaull},
        {24, 3, 637, 0x6b79494a5779eaf7ull},  {8, -1, 699, 0x346e40a518777d48ull},
        {8, 0, 1556, 0x1c29fdec522c3d40ull},  {8, 1, 529, 0xf3b4188e74f399e2ull},
        {8, 2, 699, 0x346e40a518777d48ull},   {8, 3, 513, 0x8153f6d5836bfd44ull},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(std::to_string(f.Bits) + " bits, form " + std::to_string(f.Form));
        const TKelDibz d = PatternRaster(f.Bits);
        TMemoryStream s;
        if (f.Form < 0)
            d.SaveDibzData(s);
        else if (f.Form == 3)
            d.SaveDibzData_V100(s);
        else
            d.SaveDibzDataCoded(s, f.Form);
        EXPECT_EQ(s.Size(), f.Size);
        EXPECT_EQ(Fnv(s.Bytes()), f.Hash);
        if (f.Form != -1)
            continue;
        // The size known before writing is the size written.
        EXPECT_EQ(d.DibzDataSize(), f.Bits == 24 ? f.Size : -1);
        THeader h{};
        h.nType = BREL_DIBDATA;
        SetFigureDibz(&h, d);
        const THeldBody* held = FigureHeldBody(h);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(std::vector<std::uint8_t>(held->Data(), held->Data() + held->Size), s.Bytes());
        for (const bool keep : {true, false}) {
            const std::unique_ptr<TKelDibz> back = FigureDibz(&h, keep);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->HoldsLoadedBytes(), keep);
            EXPECT_EQ(back->DibzDataSize(), keep ? f.Size : f.Bits == 24 ? f.Size : -1);
            const TKelDibz& read = *back;
            EXPECT_EQ(read.OrgDib().SaveToBytes(), d.OrgDib().SaveToBytes());
            // Set again (the kept block, or coded anew), the figure holds the same block.
            THeader g{};
            g.nType = BREL_DIBDATA;
            SetFigureDibz(&g, *back);
            EXPECT_EQ(back->HoldsLoadedBytes(), keep);
            const THeldBody* again = FigureHeldBody(g);
            EXPECT_EQ(std::vector<std::uint8_t>(again->Data(), again->Data() + again->Size), s.Bytes());
            FreeHeaderContent(g);
        }
        FreeHeaderContent(h);
    }
}

// A drawing with a changed raster, written, read and written again, is
// the same file; so is one whose raster was only read.
TEST(RasterBody, DrawingWrittenReadAndWrittenAgainIsTheSame) {
    TDir dir;
    const std::string dov = dir / "p.dov";
    WriteImageDrawing(PatternRaster(24).OrgDib(), dov, "");
    auto bytesOf = [](TPlotCtl* plot) {
        TMemoryStream s;
        EXPECT_TRUE(brelSaveToStream(s, plot, nullptr));
        return s.Bytes();
    };
    for (const double ratio : {1.0, 0.5, 0.3}) {
        SCOPED_TRACE(ratio);
        TLoaded a;
        ASSERT_TRUE(LoadDrawingFileChecked(dov, a.Plot, nullptr, TBrelReadSkipRec()));
        THeader* h = const_cast<THeader*>(a.Rasters().at(0));
        SetFigureDibz(h, PatternRaster(24));
        ChangeSizePhoto(a.Plot, ratio);
        const std::vector<std::uint8_t> first = bytesOf(a.Plot);
        TLoaded b;
        TMemoryStream in(first);
        ASSERT_TRUE(brelLoadFromStream(b.Plot, nullptr, in));
        EXPECT_EQ(bytesOf(b.Plot), first);
        const std::unique_ptr<TKelDibz> r = FigureDibz(b.Rasters().at(0));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->OrgWidth(), ratio == 1 ? 9 : ratio == 0.5 ? 5 : 3);
    }
}

} // namespace
} // namespace kel
