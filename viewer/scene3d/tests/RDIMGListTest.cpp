// Texture images held in a scene and the textures made from them.
#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/Kel3DModel.h"

#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace kel {
namespace {

namespace fs = std::filesystem;

// Writes a 24-bit bitmap in one colour except for the top-left pixel. The corner is set after
// Fill, which would overwrite it, and the temporary stream closes at the end of the statement, so
// the file is complete on return.
void WriteBmp(const fs::path& p, int w, int h, std::uint32_t color, std::uint32_t corner) {
    gdi::TBitmap b(w, h, 24);
    b.Fill(color);
    b.SetPixel(0, 0, corner);
    const auto bytes = b.SaveToBytes();
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test its own directory with two folders: scene, which the list searches, and outside,
// which it does not. Tests place files there and read the results through the list or through a
// second list filled from saved bytes.
class ImageList : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(KEL_TEST_OUTPUT_DIR) /
              ("rdimg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left files here, which would change which
        // images are found.
        fs::remove_all(dir);
        fs::create_directories(dir / "scene");
        fs::create_directories(dir / "outside");
        list.SetSearchFolders({(dir / "scene").string() + "/"});
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::uint8_t> Save() const {
        TMemoryStream m;
        list.SaveToStream(m);
        return m.Bytes();
    }
    // Static, so it can fill any list and not just the fixture's. Writing leaves the position at
    // the end, hence the reset before reading; an empty vector skips the write because its data
    // pointer may be null.
    static void Load(TRDIMGList& l, const std::vector<std::uint8_t>& b) {
        TMemoryStream m;
        if (!b.empty())
            m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
        m.SetPosition(0);
        l.LoadFromStream(m);
    }
    fs::path dir;
    TRDIMGList list;
};

TEST_F(ImageList, NamesIgnoreCaseAndUnlistedNamesAnswerTheirMarkers) {
    EXPECT_EQ(list.Add("Sign.bmp", false), 0);
    EXPECT_EQ(list.Add("SIGN.BMP", false), 0);
    EXPECT_EQ(list.Count(), 1);
    // -2 means that the name is not in the list at all, unlike -1 for a listed name without a
    // picture.
    EXPECT_EQ(list.TexModeOf("other.bmp"), -2);
    EXPECT_EQ(list.Equal_IMG("other.bmp"), -1);
    // An index out of range answers -1 here, while GetName throws for one.
    EXPECT_EQ(list.Equal_IMG(5), -1);
    EXPECT_THROW(list.GetName(1), EListError);
    // The output string must keep its value when the call answers -1.
    std::string t = "unchanged";
    EXPECT_EQ(list.GetTmpFilePact("", t), -1);
    EXPECT_EQ(list.GetTmpFilePact("other.bmp", t), -1);
    EXPECT_EQ(t, "unchanged");
}

TEST_F(ImageList, WidthIsRaisedToFourWithTheTopLeftColour) {
    WriteBmp(dir / "scene" / "w30.bmp", 30, 5, 0x112233, 0x00FF00);
    const int i = list.Add("w30.bmp", true);
    ASSERT_EQ(list.TexModeOf("w30.bmp"), 0);
    const gdi::TBitmap& b = *list.GetItemIMG(i);
    // 30 is raised to 32, the next multiple of four; the height stays 5.
    EXPECT_EQ(b.Width(), 32);
    EXPECT_EQ(b.Height(), 5);
    // Pixel (0, 0) is the top-left pixel of the image.
    EXPECT_EQ(b.Pixel(30, 3), b.Pixel(0, 0));
    // Columns 30 and 31 are padding in the corner colour, while column 29 still belongs to the
    // picture.
    EXPECT_EQ(b.Pixel(31, 0), b.Pixel(0, 0));
    EXPECT_EQ(b.Pixel(29, 3), 0x112233u);
    EXPECT_NE(list.GetItem(i)->STime.wYear, 0);
}

TEST_F(ImageList, HeldImagesSurviveMissingAndChangedFiles) {
    WriteBmp(dir / "scene" / "a.bmp", 8, 8, 0x0000FF, 0x0000FF);
    list.Add("a.bmp", true);
    list.Add("gone.bmp", true); // no file: mode -1, no picture stored
    ASSERT_EQ(list.TexModeOf("gone.bmp"), -1);
    // The saved bytes contain the picture itself, so the lists below can show it without the file.
    const auto saved = Save();

    // File missing on the opening machine: the held image with mode 1.
    fs::rename(dir / "scene" / "a.bmp", dir / "a.bak");
    TRDIMGList other;
    other.SetSearchFolders(list.SearchFolders());
    Load(other, saved);
    ASSERT_EQ(other.Count(), 2);
    EXPECT_EQ(other.TexModeOf("a.bmp"), 1);
    EXPECT_EQ(other.GetItemIMG(0)->Pixel(3, 3), 0x0000FFu);
    EXPECT_EQ(other.TexModeOf("gone.bmp"), -1);
    // The file reappears unchanged: equal again.
    fs::rename(dir / "a.bak", dir / "scene" / "a.bmp");
    // A rename keeps the modification time and the bytes, so the returned file still matches the
    // held image.
    EXPECT_EQ(other.Equal_IMG("a.bmp"), 0);

    // A changed file never replaces the held image while the scene is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    WriteBmp(dir / "scene" / "a.bmp", 8, 8, 0x00FF00, 0x00FF00);
    TRDIMGList third;
    third.SetSearchFolders(list.SearchFolders());
    Load(third, saved);
    // Mode 2 tells that a file exists but differs; the held red picture stays in use until
    // UpDateImg is called.
    EXPECT_EQ(third.TexModeOf("a.bmp"), 2);
    EXPECT_EQ(third.GetItemIMG(0)->Pixel(3, 3), 0x0000FFu);
    // Asked for, the newer file is taken.
    EXPECT_TRUE(third.UpDateImg());
    EXPECT_EQ(third.TexModeOf("a.bmp"), 0);
    EXPECT_EQ(third.GetItemIMG(0)->Pixel(3, 3), 0x00FF00u);
}

TEST_F(ImageList, NamesNeverReachFilesOutsideTheFolders) {
    // The file really exists, so a refusal below comes from its place and not from a missing file.
    WriteBmp(dir / "outside" / "secret.bmp", 4, 4, 0xFFFFFF, 0xFFFFFF);
    const std::string rel = "../outside/secret.bmp";
    const std::string abs = (dir / "outside" / "secret.bmp").string();
    for (const std::string& n : {rel, abs}) {
        // The name is still listed and gets an index; it just has no image file behind it.
        const int i = list.Add(n, true);
        EXPECT_EQ(list.TexModeOf(n), -1) << n;
        EXPECT_EQ(list.ImageFileOf(i), "") << n;
    }
    // A Windows path of the design program is found by its file name here.
    WriteBmp(dir / "scene" / "sign1.bmp", 4, 4, 0x123456, 0x123456);
    const int k = list.Add("C:\\Kel\\TEXTURE\\sign1.bmp", true);
    EXPECT_EQ(list.TexModeOf("C:\\Kel\\TEXTURE\\sign1.bmp"), 0);
    EXPECT_EQ(list.GetItemIMG(k)->Pixel(1, 1), 0x123456u);
}

TEST_F(ImageList, StreamRoundTripAndEquality) {
    WriteBmp(dir / "scene" / "a.bmp", 6, 3, 0x010203, 0x040506);
    list.Add("a.bmp", true);
    list.Add("b.bmp", true); // no file: held without picture
    TRDIMGList copy;
    copy.SetSearchFolders(list.SearchFolders());
    // Copies from list into copy, including the entry that has no picture.
    list.AssignTo(copy);
    EXPECT_TRUE(list.Equal_RDIMGList(copy));
    EXPECT_EQ(copy.GetName(1), "b.bmp");
    // Compares the encoded bitmaps, so size and every pixel have to agree.
    EXPECT_EQ(copy.GetItemIMG(0)->SaveToBytes(), list.GetItemIMG(0)->SaveToBytes());
    copy.Delete(1);
    EXPECT_FALSE(list.Equal_RDIMGList(copy));
}

TEST_F(ImageList, TruncatedAndMutatedBlocksFailCleanly) {
    WriteBmp(dir / "scene" / "a.bmp", 5, 4, 0x0A0B0C, 0x0A0B0C);
    list.Add("a.bmp", true);
    list.Add("b.bmp", false);
    const auto b = Save();
    TRDIMGList target;
    target.Add("keep.bmp", false);
    // Tries every shorter length, from no bytes to one less than the whole.
    for (std::size_t n = 0; n < b.size(); ++n) {
        std::vector<std::uint8_t> cut(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(Load(target, cut), EReadError) << n;
        // The entry held before must survive each failed load, so a partly read block may not
        // reach the target.
        ASSERT_EQ(target.Count(), 1);
        ASSERT_EQ(target.GetName(0), "keep.bmp");
    }
    // The fixed seed repeats the same 300 changes on every run.
    std::mt19937 rng(77);
    for (int round = 0; round < 300; ++round) {
        auto x = b;
        x[rng() % x.size()] = static_cast<std::uint8_t>(rng());
        TRDIMGList t;
        try {
            // A changed byte may fall in picture data and load without error, so both outcomes
            // pass. Only EKelError and types derived from it are caught; another exception fails
            // the test.
            Load(t, x);
        } catch (const EKelError&) {
        }
    }
}

TEST_F(ImageList, SceneTexturesRegisterOnceAndMissingImagesRegisterNothing) {
    list.Add("tex.bmp", false);
    // Refers to the bitmap inside the list, so the assignment below fills the list's entry without
    // a file.
    gdi::TBitmap& b = *list.GetItemIMG(0);
    b = gdi::TBitmap(4, 4, 24);
    b.Fill(0x00FF00);
    // Marks the entry as a held image whose file is missing; that is enough for a texture to be
    // made from it.
    list.GetItem(0)->nTexMode = 1;
    TKel3DModel m;
    m.SetOutputMode(TOutputMode::omModel); // no OpenGL texture needed
    EXPECT_EQ(m._AddTexture("missing.bmp", &list), -1);
    EXPECT_EQ(m.TextureCount(), 0);
    EXPECT_EQ(m._AddTexture("", &list), -1);
    // The name matches without regard to case, as it does in the list.
    const int i = m._AddTexture("TEX.BMP", &list);
    ASSERT_EQ(i, 0);
    ASSERT_NE(m.Texture(i), nullptr);
    // Registered before: its index without asking the list.
    EXPECT_EQ(m._AddTexture("tex.bmp", nullptr), 0);
    const int back = m._AddBackTexture("tex.bmp", 0, &list);
    // The answer is index 0 with kBackTextureBit set, so it is not a plain index to hand to
    // Texture.
    EXPECT_EQ(back, 0 | TKel3DModel::kBackTextureBit);
    EXPECT_EQ(m._AddBackTexture("missing.bmp", 0, &list), -1);
    // Repeated names, the back texture and the missing images added no further entry.
    EXPECT_EQ(m.TextureCount(), 1);
}

} // namespace
} // namespace kel
