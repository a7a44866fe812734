#pragma once
// Railway lines on disk for the platform tests: straight alignments (.ARA)
// with a flat profile (.AHR) at height 10 m in a temporary folder, each
// with its project data-file record, and a resolver that hands the records
// out by file name as the project library would.
#include "core/base/ProjectLib.h"
#include "core/records/TeskJsf.h"
#include "engine/rail/RailList.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/JsfData.h"
#include "platform/sys/Codec.h"

#include "alignment/tests/SorvanTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace kel::plattest {

namespace fs = std::filesystem;

struct TCtl {
    TCtl(const std::string& file, const std::string& text)
        : name(Utf8ToUtf16(file)), comment(Utf8ToUtf16(text)) {
        std::memset(&ctl, 0, sizeof ctl);
        ctl.lpName = name.data();
        ctl.lpText = comment.data();
        ctl.nType = -1;
    }
    std::u16string name, comment;
    TDataFileCtl ctl;
};

class LineFolder {
public:
    // Named after the running test (or ATag outside a test).
    explicit LineFolder(const std::string& ATag = "run") {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("plat-" + std::to_string(::getpid()) + "-" + (info ? std::string(info->name()) : ATag));
        fs::create_directories(dir);
    }
    ~LineFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A straight line from (x, y) in direction dir (radians from north
    // towards east), stations 0 .. len, profile flat at height z.
    std::string AddStraight(const std::string& name, double x, double y, double adir, double len,
                            double z = 10) {
        return AddLine(name, {x, y, adir}, {testing::Straight(len)}, len, z);
    }
    // A circular arc of signed radius r (positive turning right) from the
    // pose, stations 0 .. len, flat at height z.
    std::string AddArc(const std::string& name, testing::Pose start, double r, double len, double z = 10) {
        return AddLine(name, start, {testing::Arc(r, len)}, len, z);
    }
    std::string AddLine(const std::string& name, testing::Pose start, const std::vector<testing::Elem>& elems,
                        double len, double z) {
        const std::string file = (dir / (name + ".ARA")).string();
        auto a = std::make_unique<testing::TestAlignment>();
        a->Build(start, 0, elems);
        EXPECT_TRUE(TeskSYU_WriteFile(file, a->syu));
        TTeskJSF_DATA pts[2] = {};
        pts[0].sta = 0;
        pts[0].hyoko = z;
        pts[1].sta = len;
        pts[1].hyoko = z;
        TTeskJSF_BLOCK blk{};
        std::strcpy(blk.Title, "FH");
        blk.nn = 2;
        blk.Data = pts;
        TTeskJSF root{};
        root.bnn = 1;
        root.BLOCK = &blk;
        TJsfData jsf;
        jsf.Assign(&root);
        EXPECT_TRUE(jsf.SaveToFile(file));
        // One track with the default rail settings (.RWR).
        TRailList rails(false);
        rails.SetSYU(&a->syu);
        rails.Add(true);
        rails.ResetData();
        EXPECT_TRUE(rails.SaveToFile(file));
        ctls[file] = std::make_unique<TCtl>(file, name);
        aligns.push_back(std::move(a));
        return file;
    }
    TDataFileCtl* Ctl(const std::string& file) {
        auto it = ctls.find(file);
        return it == ctls.end() ? nullptr : &it->second->ctl;
    }
    std::function<TDataFileCtl*(const std::string&)> Resolver() {
        return [this](const std::string& f) { return Ctl(f); };
    }

    fs::path dir;
    std::map<std::string, std::unique_ptr<TCtl>> ctls;
    std::vector<std::unique_ptr<testing::TestAlignment>> aligns;
};

} // namespace kel::plattest
