/*
 * Checks a list of earthwork slope styles in memory, as a stream and as a master file. InitData
 * fills the list with seven built-in styles, and a failed load falls back to seven as well, so
 * style names tell the two apart. A saved list is a count followed by length-prefixed styles,
 * which lets a test walk to one style and cut the file inside it. Tests that touch files share a
 * fixture that makes and removes their directory.
 */
#include "viewer/earthwork/AONoriMst.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

class AONoriMstFiles : public ::testing::Test {
protected:
    void SetUp() override {
        FDir = fs::temp_directory_path() / ("aonorimst_" + std::to_string(::getpid()));
        fs::create_directories(FDir);
    }
    void TearDown() override { fs::remove_all(FDir); }
    std::string Path(const char* n) const { return (FDir / n).string(); }
    static std::string Bytes(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    // Binary mode and the string's own length let zero bytes through, and the stream closes on
    // return, so a following load sees the whole file.
    static void Put(const std::string& p, const std::string& b) {
        std::ofstream f(p, std::ios::binary);
        f << b;
    }
    fs::path FDir;
};

TEST(AONoriMst, BuiltInStylesAndTheirNames) {
    TAONoriMstList l;
    l.InitData();
    ASSERT_EQ(l.Count(), 7);
    struct Case {
        double fs, fh, cs, ch;
    };
    const Case want[7] = {{1.5, 5, 1.0, 7}, {1.5, 5, 1.2, 7}, {1.8, 5, 1.0, 7}, {1.8, 5, 1.2, 7},
                          {0.7, 5, 0.7, 5}, {0.5, 5, 0.5, 5}, {0.3, 5, 0.3, 5}};
    for (int i = 0; i < 7; ++i) {
        const auto* f = l.GetItems(i).GetEarth(mkMori).ERSlpList()[0].Data();
        const auto* c = l.GetItems(i).GetEarth(mkKiri).ERSlpList()[0].Data();
        // Unary plus passes a copy: EXPECT_EQ takes references, which cannot bind to a packed
        // field.
        EXPECT_EQ(+f->nSlp, want[i].fs) << i;
        EXPECT_EQ(+f->nHeight, want[i].fh) << i;
        EXPECT_EQ(+c->nSlp, want[i].cs) << i;
        EXPECT_EQ(+c->nHeight, want[i].ch) << i;
        EXPECT_EQ(l.GetItems(i).GetEarth(mkFlat).Data()->TypeOfEarth, mkFlat);
    }
    std::vector<std::string> names;
    l.GetNameList(names);
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[0], "01:盛1:1.50／切1:1.00");
    EXPECT_EQ(names[3], "04:盛1:1.80／切1:1.20");
    l.GetItems(1).SetName("標準");
    l.GetNameList(names);
    EXPECT_EQ(names[1], "02:標準");
    EXPECT_EQ(l.MstFileName().substr(l.MstFileName().size() - 12), "ODNSTYLE.MST");
    TOrvODNNorimenMstList n;
    EXPECT_EQ(n.MstFileName().substr(n.MstFileName().size() - 16), "NORIMENSTYLE.MST");
}

TEST(AONoriMst, LookupsByIndexAndData) {
    TAONoriMstList l;
    EXPECT_THROW(l.IndexOfData(0), EListError);
    l.InitData();
    // IndexOfData clamps, -5 to 0 and 99 to 6, while GetItems throws; an empty list has nothing to
    // clamp to.
    EXPECT_EQ(&l.IndexOfData(-5), &l.GetItems(0));
    EXPECT_EQ(&l.IndexOfData(99), &l.GetItems(6));
    EXPECT_THROW(l.GetItems(7), EListError);
    // Entries 1 and 3 made equal to a probe: the first is found.
    TAONoriMstData probe;
    probe.InitData();
    // No built-in style has this slope, so only entries 1 and 3 can match.
    probe.GetEarth(mkMori).ERSlpList()[0].Data()->nSlp = 2.5;
    for (int i : {1, 3}) {
        l.GetItems(i).Assign(probe);
        l.GetItems(i).SetName("x" + std::to_string(i)); // names are not compared
    }
    EXPECT_EQ(l.SearchData(probe), 1);
    probe.GetEarth(mkFlat).ERSlpList()[0].Data()->hWidth = 9; // the flat tier compares its berm
    EXPECT_EQ(l.SearchData(probe), -1);
    l.Exchange(0, 3);
    EXPECT_EQ(l.GetItems(0).DataName(), "x3");
    l.Delete(0);
    EXPECT_EQ(l.Count(), 6);
}

TEST(AONoriMst, StyleStreamLayout) {
    TAONoriMstData d;
    d.InitData();
    d.SetName("ab");
    d.Data()->HWidth = 1.25;
    TMemoryStream m;
    d.SaveToStream(m);
    const auto& b = m.Bytes();
    ASSERT_GT(b.size(), 37u);
    // After the lead byte the count fills bytes 1 to 4 and two characters of two bytes fill 5 to
    // 8, so the record length stands at 9 and the record starts at 13.
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 2); // character count
    EXPECT_EQ(b[5], 'a');
    EXPECT_EQ(b[9], 16); // record length
    double w = 0;
    std::memcpy(&w, b.data() + 13, 8);
    EXPECT_EQ(w, 1.25);
    m.SetPosition(0);
    TAONoriMstData back;
    back.LoadFromStream(m);
    EXPECT_EQ(m.Position(), m.Size());
    EXPECT_TRUE(back.SameData(d));
    EXPECT_EQ(back.DataName(), "ab");
    EXPECT_EQ(back.Data()->HWidth, 1.25);
    // A longer record: its first 16 bytes are used, the rest skipped.
    TMemoryStream l;
    WriteValue(l, std::uint8_t{0});
    WriteUString(l, std::string());
    // 20 is the two doubles (16) plus the int after them; a loader that ignored this length would
    // take the -1 for the start of the first block.
    WriteValue(l, std::int32_t{20});
    const double v[2] = {3, 4};
    l.WriteBuffer(v, 16);
    WriteValue(l, std::int32_t{-1});
    for (int k = 0; k < 3; ++k)
        WriteBlock(l, [&](TStream& S) { d.GetEarth(k).SaveToStream(S); });
    l.SetPosition(0);
    back.LoadFromStream(l);
    EXPECT_EQ(back.Data()->HSlope, 4);
    // Holds although HWidth is 3 here and 1.25 in d, and the names differ: SameData looks at
    // neither.
    EXPECT_TRUE(back.SameData(d));
    EXPECT_EQ(back.Name(), "盛1:1.80／切1:1.00"); // the default definitions' names, none of its own
}

TEST_F(AONoriMstFiles, LoadFromFileCases) {
    TAONoriMstList l;
    // Missing: the built-in styles and false.
    EXPECT_FALSE(l.LoadFromFile(Path("none.MST")));
    EXPECT_EQ(l.Count(), 7);
    // Zero styles.
    Put(Path("empty.MST"), std::string(4, '\0'));
    EXPECT_TRUE(l.LoadFromFile(Path("empty.MST")));
    EXPECT_EQ(l.Count(), 0);
    // Written and read back.
    TAONoriMstList src;
    src.InitData();
    src.GetItems(2).SetName("三");
    src.SaveToFile(Path("full.MST"));
    TMemoryStream img;
    src.SaveToStream(img);
    const std::string full = Bytes(Path("full.MST"));
    EXPECT_EQ(full, std::string(img.Bytes().begin(), img.Bytes().end())); // no header
    EXPECT_TRUE(l.LoadFromFile(Path("full.MST")));
    EXPECT_EQ(l.Count(), 7);
    EXPECT_EQ(l.GetItems(2).DataName(), "三");
    // Cut off inside the third style.
    std::size_t pos = 4;
    // Each step passes a 4-byte length and the n bytes it counts, so two steps end at the third
    // style's length. The 30 bytes kept from there are that length and 26 bytes of the style, its
    // name included.
    for (int i = 0; i < 2; ++i) {
        std::uint32_t n = 0;
        std::memcpy(&n, full.data() + pos, 4);
        pos += 4 + n;
    }
    Put(Path("cut.MST"), full.substr(0, pos + 30));
    // Emptied first, so that the seven styles below can only come from the fallback.
    l.Clear();
    EXPECT_FALSE(l.LoadFromFile(Path("cut.MST")));
    ASSERT_EQ(l.Count(), 7);
    EXPECT_EQ(l.GetItems(2).DataName(), "");
    // Every prefix: loads or falls back, nothing else.
    for (std::size_t n = 0; n < full.size(); n += 29) {
        Put(Path("p.MST"), full.substr(0, n));
        TAONoriMstList p;
        const bool ok = p.LoadFromFile(Path("p.MST"));
        if (!ok)
            EXPECT_EQ(p.Count(), 7);
    }
}

// A save that fails part-way keeps the previous master file whole.
TEST_F(AONoriMstFiles, AFailedSaveKeepsTheOldMaster) {
    const std::string target = Path("ODNSTYLE.MST");
    const std::string old(4, '\0');
    Put(target, old);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The default action of SIGXFSZ would kill the child; ignored, the write past 64 bytes
        // fails with an error that SaveToFile can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        TAONoriMstList l;
        l.InitData();
        try {
            // Runs in the child, so the size limit never reaches the test process. _exit skips
            // TearDown, which would delete the directory the parent still has to inspect.
            l.SaveToFile(target);
        } catch (const EKelError&) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3); // the failure is reported
    EXPECT_EQ(Bytes(target), old);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(FDir))
        ++files;
    EXPECT_EQ(files, 1u); // no temporary left behind
}

} // namespace
} // namespace kel
