// The format registry, the format entries (filters, extensions, world
// files) and the BMP format's reader and writer.
#include "engine/raster/DibFormats.h"

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <fstream>

namespace kel {
namespace {

namespace fs = std::filesystem;

struct TTempDir {
    fs::path Path;
    TTempDir() {
        Path = fs::temp_directory_path() / ("kel_dibformats_" + std::to_string(::getpid()));
        fs::create_directories(Path);
    }
    ~TTempDir() {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    std::string File(const std::string& name, const std::string& content = "x") const {
        const fs::path p = Path / name;
        std::ofstream(p) << content;
        return p.string();
    }
};

TEST(DibFormats, RegistryOrderAndLookup) {
    std::vector<std::string> filters;
    GetDibFileFilters(filters);
    ASSERT_GE(filters.size(), 4u);
    EXPECT_EQ(filters[0], "BMP (*.bmp)|*.bmp");
    EXPECT_EQ(filters[1], "TIFF (*.tif;*.tiff)|*.tif;*.tiff");
    EXPECT_EQ(filters[2], "JPEG (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe");
    EXPECT_EQ(filters[3], "PNG (*.png)|*.png");
    struct Case {
        const char* name;
        const TKelDibFileformat* format;
    } cases[] = {
        {"C:\\A\\PHOTO.BMP", &LibBmpInfo()},
        {"/x/scan.TIFF", &LibTiffInfo()},
        {"a.JPE", &LibJpegInfo()},
        {"b.png", &LibPngInfo()},
        {"c.gif", nullptr},
        {"a.bmpw", nullptr},
        {"dir.bmp/noext", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindDibFileFormat(c.name), c.format) << c.name;
    EXPECT_EQ(LibBmpInfo().IndexOfExt("a.bmpw"), -1);
    EXPECT_EQ(LibJpegInfo().IndexOfExt("a.JPEG"), 1);
}

TEST(DibFormats, AllFilterJoinsEveryExtension) {
    const std::vector<std::string> list = {"BMP (*.bmp)|*.bmp", "TIFF (*.tif;*.tiff)|*.tif;*.tiff", "no bar"};
    EXPECT_EQ(MakeAllDibFilter(list, "すべてのラスタ図形ファイル"),
              "すべてのラスタ図形ファイル (*.bmp,*.tif,*.tiff)|*.bmp;*.tif;*.tiff");
}

TEST(DibFormats, WorldFileSearchOrder) {
    TTempDir dir;
    const std::string img = dir.File("site.bmp");
    EXPECT_EQ(LibBmpInfo().FindWorldFile(img), "");
    const std::string wld = dir.File("site.wld");
    EXPECT_EQ(LibBmpInfo().FindWorldFile(img), wld);
    const std::string bpw = dir.File("site.bpw");
    EXPECT_EQ(LibBmpInfo().FindWorldFile(img), bpw) << "the world-file extensions in their order";
    // TIFF: .tfw first, then the image extension followed by "w".
    const std::string tif = dir.File("map.tif");
    const std::string tifw = dir.File("map.tifw");
    EXPECT_EQ(LibTiffInfo().FindWorldFile(tif), tifw);
    const std::string tfw = dir.File("map.tfw");
    EXPECT_EQ(LibTiffInfo().FindWorldFile(tif), tfw);
}

TEST(DibFormats, DrawingEntriesNeedTheDrawingLayer) {
    TKelDib d(1, 1, 24);
    SetDibDrawingWriters(nullptr, nullptr);
    EXPECT_THROW(WriteDibDrawing(d, "x.dov", ""), ENotSupportedError);
    std::string seen;
    SetDibDrawingWriters(
        [&](const TKelDibFileformat& f, const std::string& in, const std::string&, const std::string&) {
            seen = f.GetExtCapton() + ":" + in;
            return true;
        },
        [&](const TKelDib& img, const std::string& out, const std::string&) {
            seen = std::to_string(img.Width()) + ":" + out;
        });
    EXPECT_TRUE(ConvertToDrawing(LibPngInfo(), "a.png", "a.dov", ""));
    EXPECT_EQ(seen, "PNG:a.png");
    WriteDibDrawing(d, "b.dov", "t");
    EXPECT_EQ(seen, "1:b.dov");
    SetDibDrawingWriters(nullptr, nullptr);
}

TEST(LibBmp, ReadsAtTheStreamPositionAndDescribes) {
    TKelDib d;
    CreateDIB(d, 5, 3, 4);
    SetPixels(d, 4, 2, 7);
    const std::vector<uint8_t> bmp = SaveDibToBytes(d);
    TMemoryStream m;
    m.WriteBuffer("junk", 4);
    m.WriteBuffer(bmp.data(), int64_t(bmp.size()));
    m.SetPosition(4);
    auto r = LibBmpInfo().MakeReader();
    r->BeginReaderStream(m);
    EXPECT_EQ(r->Width(), 5);
    EXPECT_EQ(r->Height(), 3);
    EXPECT_EQ(r->BitCount(), 4);
    EXPECT_EQ(r->DPI(), 96);
    EXPECT_EQ(r->PageCount(), 1);
    ASSERT_NE(r->ImageInfo(0), nullptr);
    EXPECT_EQ(r->ImageInfo(0)->ExtCaption, "BMP");
    TKelDib out;
    r->Decode(out);
    r->Decode(out); // each decode starts again at the image
    EXPECT_EQ(GetPixels(out, 4, 2), 7u);
    r->EndReader();
}

TEST(LibBmp, NegativeHeightDescribedThenRefused) {
    TKelDib d;
    CreateDIB(d, 2, 2, 24);
    std::vector<uint8_t> bmp = SaveDibToBytes(d);
    const int32_t h = -2;
    std::memcpy(&bmp[22], &h, 4);
    TMemoryStream m(bmp);
    auto r = LibBmpInfo().MakeReader();
    r->BeginReaderStream(m);
    EXPECT_EQ(r->Height(), 2);
    TKelDib out;
    try {
        r->Decode(out);
        ADD_FAILURE();
    } catch (const LibBmpException& e) {
        EXPECT_STREQ(e.what(), "BMPファイルが開けませんでした\r([CreateDIB] 画像サイズエラー)");
    }
}

TEST(LibBmp, WriterSavesThroughTheSafeSaver) {
    TTempDir dir;
    const std::string path = (dir.Path / "out.bmp").string();
    TKelDib d;
    CreateDIB(d, 3, 3, 8);
    auto w = LibBmpInfo().MakeWriter();
    w->SaveToFile(path, d);
    TKelDib back;
    LibBmpInfo().MakeReader()->LoadFromFile(path, back);
    EXPECT_EQ(back.Width(), 3);
    EXPECT_EQ(back.BitCount(), 8);
    // An empty image is refused and the file stays.
    TKelDib empty;
    EXPECT_THROW(w->SaveToFile(path, empty), LibBmpException);
    EXPECT_EQ(fs::file_size(path), 1078u + 12u);
    EXPECT_THROW(LibBmpInfo().MakeReader()->LoadFromFile((dir.Path / "missing.bmp").string(), back),
                 EKelError);
}

} // namespace
} // namespace kel
