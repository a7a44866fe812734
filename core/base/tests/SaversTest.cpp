// The module's savers all go through the one safe writer: a link planted
// beside the target, at a name a saver might use for its temporary, is
// never followed, and a failed save keeps the previous file.
#include "core/base/CacheStream.h"
#include "core/base/DMGeoInfo.h"
#include "core/base/Stream.h"
#include "core/base/XMLDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <unistd.h>

using namespace kel;
namespace fs = std::filesystem;

namespace {

std::string OutDir() {
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/savers";
    fs::create_directories(dir);
    return dir;
}

std::string Read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Write(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

struct SaverCase {
    const char* name;
    std::function<void(const std::string& target)> save;
};

const SaverCase kSavers[] = {
    {"memory stream",
     [](const std::string& t) {
         TMemoryStream m;
         WriteString(m, "memory");
         m.SaveToFile(t);
     }},
    {"XML document",
     [](const std::string& t) {
         auto doc = CreateEmptyXMLDocument("1.0");
         doc->AddChild("root");
         doc->SaveToFile(t);
     }},
    {"buffered stream",
     [](const std::string& t) { SaveStreamToFile(t, [](TCacheStream& s) { s.WriteString("buffered"); }); }},
    {"world file",
     [](const std::string& t) {
         TDMGeoInfo g;
         g.Analyze("09LD352.tfw");
         g.SaveWorldFile(t, 2000, 1500);
     }},
};

} // namespace

TEST(Savers, PlantedLinksBesideTheTargetAreNeverFollowed) {
    const std::string pid = std::to_string(::getpid());
    for (const SaverCase& c : kSavers) {
        SCOPED_TRACE(c.name);
        const std::string dir = OutDir() + "/links";
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string victim = dir + "/victim";
        Write(victim, "precious");
        const std::string target = dir + "/target.dat";
        // Names a temporary could be given from the target and the process.
        for (const std::string& n : {target + ".tmp" + pid, target + ".tmp~" + pid,
                                     target + ".~" + pid + ".tmp", target + ".tmp", target + "~"})
            ASSERT_EQ(::symlink(victim.c_str(), n.c_str()), 0);
        c.save(target);
        EXPECT_EQ(Read(victim), "precious");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_GT(fs::file_size(target), 0u);
        size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
            ++entries;
        EXPECT_EQ(entries, 7u); // victim, target and the five links: no temporary left
    }
}

TEST(Savers, AFailedSaveKeepsThePreviousFile) {
    const std::string target = OutDir() + "/keep.dat";
    Write(target, "previous");
    EXPECT_THROW(SaveStreamToFile(target,
                                  [](TCacheStream& s) {
                                      s.WriteString("half");
                                      throw EWriteError("stop");
                                  }),
                 EWriteError);
    EXPECT_EQ(Read(target), "previous");
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(OutDir()))
        entries += e.path().filename().string().find("keep.dat") != std::string::npos;
    EXPECT_EQ(entries, 1u);
}
