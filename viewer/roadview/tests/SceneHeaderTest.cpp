#include "viewer/roadview/SceneHeader.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace kel {
namespace {

namespace fs = std::filesystem;

std::string WriteFile(const std::string& name, const std::string& bytes) {
    fs::create_directories(KEL_TEST_OUTPUT_DIR);
    const std::string p = std::string(KEL_TEST_OUTPUT_DIR) + "/sceneheader-" + name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

const std::string kValid = std::string("RERU3VA\0", 8) + std::string("\x02\x01\0\0\x05\0\0\0", 8) + "rest";

TEST(SceneHeader, MagicAndMajorVersion) {
    const TSceneFileHeader h = ReadSceneFileHeader(WriteFile("valid", kValid));
    EXPECT_TRUE(h.IsScene());
    EXPECT_EQ(h.Major, 0x0102u) << "little-endian UInt32 at byte 8";
    EXPECT_THROW(ReadSceneFileHeader(std::string(KEL_TEST_OUTPUT_DIR) + "/sceneheader-none"), EFOpenError);
}

TEST(SceneHeader, TruncationAtEveryOffsetIsAReadError) {
    for (std::size_t n = 0; n < kSceneHeaderSize; ++n)
        EXPECT_THROW(ReadSceneFileHeader(WriteFile("cut", kValid.substr(0, n))), EReadError) << n;
    EXPECT_NO_THROW(ReadSceneFileHeader(WriteFile("cut", kValid.substr(0, kSceneHeaderSize))));
}

TEST(SceneHeader, SeededMutationsNeverCrashAndOnlyTheMagicDecides) {
    std::mt19937 rng(24);
    for (int round = 0; round < 300; ++round) {
        std::string b = kValid;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i)
            b[rng() % b.size()] = static_cast<char>(rng() & 0xFF);
        const TSceneFileHeader h = ReadSceneFileHeader(WriteFile("mut", b));
        const std::string magic(b.data(), std::find(b.data(), b.data() + 8, '\0') - b.data());
        EXPECT_EQ(h.IsScene(), magic == "RERU3VA") << round;
        EXPECT_LE(h.Magic.size(), 8u);
    }
}

} // namespace
} // namespace kel
