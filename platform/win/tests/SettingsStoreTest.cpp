#include "platform/win/SettingsStore.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kel::win;
namespace fs = std::filesystem;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(KEL_TEST_OUTPUT_DIR);
        std::string tmpl = std::string(KEL_TEST_OUTPUT_DIR) + "/settings-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        file_ = dir_ + "/sub/settings.txt";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string ReadAll() const {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string dir_, file_;
};

const char* kKey = "HKEY_CURRENT_USER\\Software\\Kel\\VISTREL.EXE\\SYSCONFIG";

} // namespace

TEST_F(SettingsStoreTest, EveryTypeRoundTripsThroughTheFile) {
    const double third = 1.0 / 3.0;
    struct Case {
        const char* name;
        RegValue value;
    } cases[] = {
        {"Text", RegValue::String("C:\\Masters\\ マスタ = 100%\r\n[x]")},
        {"Empty", RegValue::String("")},
        {"Expand", RegValue::String("%HOME%/x", true)},
        {"Int", RegValue::Integer(-2147483647 - 1)},
        {"IntMax", RegValue::Integer(2147483647)},
        {"Yes", RegValue::Boolean(true)},
        {"No", RegValue::Boolean(false)},
        {"Bytes", RegValue::Binary({0x00, 0xFF, 0x0A, 0x25, 0x3D})},
        {"NoBytes", RegValue::Binary({})},
        {"Third", RegValue::Double(third)},
        {"Tiny", RegValue::Double(std::numeric_limits<double>::denorm_min())},
        {"Neg", RegValue::Double(-1e300)},
        {"=odd name%", RegValue::Integer(7)},
        {"[lead", RegValue::Integer(8)},
        {";semi", RegValue::Integer(9)},
    };
    {
        SettingsStore s(file_);
        for (auto& c : cases)
            s.SetValue(kKey, c.name, c.value);
        ASSERT_TRUE(s.Flush());
    }
    SettingsStore t(file_);
    for (auto& c : cases) {
        auto v = t.GetValue(kKey, c.name);
        ASSERT_TRUE(v) << c.name;
        EXPECT_TRUE(*v == c.value) << c.name;
    }
    EXPECT_EQ(t.GetValue(kKey, "Third")->number, third);
}

TEST_F(SettingsStoreTest, NamesAndKeysMatchWithoutCaseAndKeepTheirSpelling) {
    SettingsStore s(file_);
    s.SetValue("HKEY_CURRENT_USER\\Software\\Kel\\Road.exe\\Tesk4", "LastLocation", RegValue::String("a"));
    s.SetValue("hkey_current_user\\SOFTWARE\\kel\\ROAD.EXE\\tesk4", "LASTLOCATION", RegValue::String("b"));
    auto v = s.GetValue("HKEY_CURRENT_USER/Software/Kel/road.EXE/TESK4/", "lastlocation");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text, "b");
    auto names = s.ValueNames("HKEY_CURRENT_USER\\Software\\Kel\\ROAD.EXE\\Tesk4");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "LastLocation");
    auto subs = s.SubKeyNames("HKEY_CURRENT_USER\\Software\\Kel");
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0], "Road.exe");
    EXPECT_TRUE(s.KeyExists("HKEY_CURRENT_USER\\software"));
}

TEST_F(SettingsStoreTest, DeleteKeyRemovesSubkeysButNotSiblingsWithALongerName) {
    SettingsStore s(file_);
    s.SetValue("R\\A\\B", "v", RegValue::Integer(1));
    s.SetValue("R\\AB", "v", RegValue::Integer(2));
    EXPECT_TRUE(s.DeleteKey("r\\a"));
    EXPECT_FALSE(s.KeyExists("R\\A"));
    EXPECT_FALSE(s.KeyExists("R\\A\\B"));
    EXPECT_TRUE(s.GetValue("R\\AB", "v"));
    EXPECT_FALSE(s.DeleteKey("R\\A"));
    EXPECT_TRUE(s.DeleteValue("R\\AB", "V"));
    EXPECT_FALSE(s.DeleteValue("R\\AB", "V"));
    ASSERT_TRUE(s.Flush());
    SettingsStore t(file_);
    EXPECT_TRUE(t.KeyExists("R\\AB"));
    EXPECT_FALSE(t.KeyExists("R\\A"));
}

// A damaged store file keeps every line that reads; the lines that do not
// are told to the user once, and the save that repairs the file first keeps
// its whole text as "<file>.damaged". A value of a type a later version
// writes is no damage: it is kept and written back as it was.
TEST_F(SettingsStoreTest, ADamagedFileKeepsEveryLineThatReads) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<const char*, int>> kept; // K\<name> = integer
        std::vector<const char*> lost;                 // names read nowhere
        std::vector<std::size_t> damagedLines;
        const char* writtenBack = nullptr; // a line the save writes again as it was
    } cases[] = {
        {"one value that is not a number",
         "[K]\nA=i:1\nX=i:notanumber\nB=i:2\n",
         {{"A", 1}, {"B", 2}},
         {"X"},
         {3}},
        {"a value of a later version",
         "[K]\nA=i:1\nNew=q:%5Bx%5D 2\nB=i:2\n",
         {{"A", 1}, {"B", 2}},
         {},
         {},
         "New=q:%5Bx%5D 2"},
        {"a key that does not read: its values go nowhere",
         "[K]\nA=i:1\n[L%zz]\nX=i:5\n[K]\nB=i:2\n",
         {{"A", 1}, {"B", 2}},
         {"X"},
         {3, 4}},
        {"a key without its bracket",
         "[K]\nA=i:1\n[L\nX=i:5\n[K]\nB=i:2\n",
         {{"A", 1}, {"B", 2}},
         {"X"},
         {3, 4}},
        {"a value before any key", "X=i:5\n[K]\nA=i:1\nB=i:2\n", {{"A", 1}, {"B", 2}}, {"X"}, {1}},
        {"a line without a value", "[K]\nA=i:1\ngarbage\nB=i:2\n", {{"A", 1}, {"B", 2}}, {}, {3}},
        {"a text with a broken escape, bytes of odd length",
         "[K]\nA=i:1\nS=s:50%g1\nX=x:abc\nB=i:2\n",
         {{"A", 1}, {"B", 2}},
         {"S", "X"},
         {3, 4}},
        {"bytes that are no text, CRLF lines",
         "[K]\r\nA=i:1\r\n\x01\xff\x80=\r\nB=i:2\r\n",
         {{"A", 1}, {"B", 2}},
         {},
         {3}},
        {"the last line cut short", "[K]\nA=i:1\nB=i:2\nX=i:", {{"A", 1}, {"B", 2}}, {"X"}, {4}},
    };
    std::vector<std::string> told;
    SettingsStore::SetNoticeHandler([&](const std::string& text) { told.push_back(text); });
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file_ = dir_ + "/case" + std::to_string(n++) + "/settings.txt";
        fs::create_directories(fs::path(file_).parent_path());
        std::ofstream(file_, std::ios::binary) << c.text;
        EXPECT_EQ(SettingsStore::Parse(c.text).damagedLines, c.damagedLines);
        told.clear();
        {
            SettingsStore s(file_);
            for (const auto& [name, value] : c.kept) {
                auto v = s.GetValue("K", name);
                ASSERT_TRUE(v) << name;
                EXPECT_EQ(v->integer, value) << name;
            }
            for (const char* name : c.lost)
                EXPECT_FALSE(s.GetValue("K", name)) << name;
            // Told once, naming the file and where its text is kept.
            ASSERT_EQ(told.size(), c.damagedLines.empty() ? 0u : 1u);
            if (!told.empty()) {
                EXPECT_NE(told[0].find(file_), std::string::npos) << told[0];
                EXPECT_NE(told[0].find(file_ + ".damaged"), std::string::npos) << told[0];
                EXPECT_NE(told[0].find("読み取れません"), std::string::npos) << told[0];
            }
            s.Reload();
            EXPECT_EQ(told.size(), c.damagedLines.empty() ? 0u : 1u) << "told once";
            s.SetValue("K", "C", RegValue::Integer(3));
            ASSERT_TRUE(s.Flush());
        }
        SettingsStore t(file_);
        for (const auto& [name, value] : c.kept)
            EXPECT_EQ(t.GetValue("K", name)->integer, value) << name;
        EXPECT_EQ(t.GetValue("K", "C")->integer, 3);
        const std::string saved = ReadAll();
        EXPECT_TRUE(SettingsStore::Parse(saved).damagedLines.empty()) << saved;
        if (c.writtenBack) {
            EXPECT_NE(saved.find(std::string(c.writtenBack) + "\n"), std::string::npos) << saved;
        }
        // The replaced text is kept beside the store, byte for byte, only
        // when lines of it were left out.
        std::ifstream in(file_ + ".damaged", std::ios::binary);
        EXPECT_EQ(bool(in), !c.damagedLines.empty());
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            EXPECT_EQ(ss.str(), c.text);
        }
    }
    SettingsStore::SetNoticeHandler(nullptr);
}

// A value of a later version's type gives way to the value this version
// writes under its name, and goes with its key or when it is deleted.
TEST_F(SettingsStoreTest, ALaterVersionsValueGivesWayToAWrittenOne) {
    fs::create_directories(fs::path(file_).parent_path());
    std::ofstream(file_, std::ios::binary) << "[K]\nNew=q:1\nOld=q:2\nKeep=q:3\n";
    {
        SettingsStore s(file_);
        s.SetValue("K", "new", RegValue::Integer(7));
        EXPECT_FALSE(s.DeleteValue("K", "Old")) << "not a value this version reads";
        ASSERT_TRUE(s.Flush());
    }
    const std::string saved = ReadAll();
    EXPECT_NE(saved.find("New=i:7\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("q:1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Keep=q:3\n"), std::string::npos) << saved;
}

// Notices given before the program sets its handler wait for it.
TEST_F(SettingsStoreTest, ANoticeWaitsForTheHandler) {
    fs::create_directories(fs::path(file_).parent_path());
    std::ofstream(file_, std::ios::binary) << "[K]\nA=i:1\nB=i:x\n";
    SettingsStore s(file_);
    EXPECT_TRUE(s.GetValue("K", "A"));
    std::vector<std::string> told;
    SettingsStore::SetNoticeHandler([&](const std::string& text) { told.push_back(text); });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(file_), std::string::npos);
    EXPECT_NE(told[0].find("3 行目"), std::string::npos) << told[0];
    SettingsStore::SetNoticeHandler(nullptr);
}

// Values written in a batch reach the file once, when the outermost batch
// ends; without a batch each flush writes.
TEST_F(SettingsStoreTest, ABatchWritesTheFileOnce) {
    SettingsStore s(file_);
    const auto writeNine = [&](int base) {
        for (int i = 0; i < 9; ++i) {
            s.SetValue("K", "V" + std::to_string(i), RegValue::Integer(base + i));
            EXPECT_TRUE(s.FlushSoon());
        }
    };
    writeNine(0);
    EXPECT_EQ(s.FileWrites(), 9u);
    {
        SettingsStore::Batch outer(s);
        writeNine(10);
        {
            SettingsStore::Batch inner(s);
            writeNine(20);
        }
        EXPECT_EQ(s.FileWrites(), 9u) << "nothing written before the outermost batch ends";
        EXPECT_TRUE(outer.End());
        EXPECT_EQ(s.FileWrites(), 10u);
    }
    EXPECT_EQ(s.FileWrites(), 10u) << "an ended batch ends once";
    { SettingsStore::Batch quiet(s); }
    EXPECT_EQ(s.FileWrites(), 10u) << "a batch without values writes nothing";
    SettingsStore t(file_);
    EXPECT_EQ(t.GetValue("K", "V8")->integer, 28);
}

// A batch whose write fails says so, and its values stay to be written.
TEST_F(SettingsStoreTest, AFailedBatchKeepsItsValues) {
    fs::create_directories(file_ + "/blocker");
    SettingsStore s(file_);
    SettingsStore::Batch b(s);
    s.SetValue("K", "A", RegValue::Integer(2));
    EXPECT_TRUE(s.FlushSoon());
    EXPECT_FALSE(b.End());
    fs::remove_all(file_);
    EXPECT_TRUE(s.Flush());
    SettingsStore t(file_);
    EXPECT_EQ(t.GetValue("K", "A")->integer, 2);
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNeverReplaced) {
    fs::create_directories(fs::path(file_).parent_path());
    const std::string original = "[K]\nA=i:1\n";
    std::ofstream(file_, std::ios::binary) << original;
    ::chmod(file_.c_str(), 0);
    // The folder stays writable for whoever saves, so only the unreadable
    // file stands in the way.
    ::chmod(dir_.c_str(), 0711);
    ::chmod(fs::path(file_).parent_path().c_str(), 0777);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Root reads every file: save as an ordinary user instead.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        int code = 0;
        {
            SettingsStore s(file_);
            s.SetValue("K", "B", RegValue::Integer(2));
            if (s.Flush())
                code = 1;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "no ordinary user to save as";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save claimed success";
    ::chmod(file_.c_str(), 0600);
    EXPECT_EQ(ReadAll(), original);
}

TEST_F(SettingsStoreTest, SaveReplacesTheFileWholeAndLeavesNoTemporaryBehind) {
    SettingsStore s(file_);
    s.SetValue("K", "A", RegValue::String(std::string(10000, 'x')));
    ASSERT_TRUE(s.Flush());
    auto ino1 = fs::status(file_).type();
    (void)ino1;
    s.SetValue("K", "A", RegValue::String("short"));
    ASSERT_TRUE(s.Flush());
    // Only the store and its lock file remain in the folder.
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(fs::path(file_).parent_path()))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"settings.txt", "settings.txt.lock"}));
    EXPECT_EQ(ReadAll().find("xxxx"), std::string::npos);
}

TEST_F(SettingsStoreTest, AFailedSaveReportsFailureAndKeepsTheChanges) {
    // A non-empty folder in place of the file: the rename cannot replace it,
    // not even for root.
    fs::create_directories(file_ + "/blocker");
    SettingsStore s(file_);
    s.SetValue("K", "A", RegValue::Integer(2));
    EXPECT_FALSE(s.Flush());
    EXPECT_TRUE(fs::exists(file_ + "/blocker"));
    // No temporary file is left beside it.
    int entries = 0;
    for (auto& e : fs::directory_iterator(fs::path(file_).parent_path()))
        entries += e.path().extension() != ".lock";
    EXPECT_EQ(entries, 1);
    fs::remove_all(file_);
    EXPECT_TRUE(s.Flush());
    SettingsStore t(file_);
    EXPECT_EQ(t.GetValue("K", "A")->integer, 2);
}

TEST_F(SettingsStoreTest, TwoStoresOnOneFileKeepEachOthersValues) {
    SettingsStore a(file_), b(file_);
    a.SetValue("K", "FromA", RegValue::Integer(1));
    b.SetValue("K", "FromB", RegValue::Integer(2));
    ASSERT_TRUE(a.Flush());
    ASSERT_TRUE(b.Flush());
    SettingsStore c(file_);
    EXPECT_TRUE(c.GetValue("K", "FromA"));
    EXPECT_TRUE(c.GetValue("K", "FromB"));
}

TEST_F(SettingsStoreTest, DefaultFolderFollowsTheEnvironment) {
    // kel_tests sets KEL_CONFIG_HOME for every test.
    const char* k = std::getenv("KEL_CONFIG_HOME");
    if (!k)
        GTEST_SKIP();
    EXPECT_EQ(SettingsStore::DefaultFolder(), std::string(k) + "/");
    EXPECT_EQ(SettingsStore::Default().FileName(), std::string(k) + "/settings.txt");
}

TEST_F(SettingsStoreTest, NumbersDoNotDependOnTheLocale) {
    for (const char* loc : {"de_DE.UTF-8", "ja_JP.UTF-8"}) {
        if (!std::setlocale(LC_ALL, loc))
            continue;
        SettingsStore::Tree tree;
        tree["K"].name = "K";
        tree["K"].values["D"] = RegValue::Double(1.5);
        std::string text = SettingsStore::Serialise(tree);
        EXPECT_NE(text.find("D=d:1.5\n"), std::string::npos) << loc;
        auto back = SettingsStore::Parse(text);
        ASSERT_TRUE(back.damagedLines.empty());
        EXPECT_EQ(back.tree.at("K").values.at("D").number, 1.5);
    }
    std::setlocale(LC_ALL, "C");
}

TEST(SettingsStoreParse, TruncatedAndMutatedTextsNeverCrash) {
    SettingsStore::Tree tree;
    tree["A\\B"].name = "A\\B";
    tree["A\\B"].values["s"] = RegValue::String("x%y");
    tree["A\\B"].values["i"] = RegValue::Integer(-5);
    tree["A\\B"].values["x"] = RegValue::Binary({1, 2, 3});
    tree["A\\B"].values["d"] = RegValue::Double(2.25);
    const std::string text = SettingsStore::Serialise(tree);
    ASSERT_TRUE(SettingsStore::Parse(text).damagedLines.empty());
    // Whatever reads of a damaged text is written so that it reads again whole.
    const auto rewritesWhole = [](const std::string& t) {
        const auto r = SettingsStore::Parse(t);
        const std::string once = SettingsStore::Serialise(r.tree);
        const auto again = SettingsStore::Parse(once);
        return again.damagedLines.empty() && SettingsStore::Serialise(again.tree) == once;
    };
    for (std::size_t n = 0; n <= text.size(); ++n)
        EXPECT_TRUE(rewritesWhole(text.substr(0, n))) << n;
    std::mt19937 rng(42);
    for (int round = 0; round < 2000; ++round) {
        std::string m = text;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e)
            m[rng() % m.size()] = static_cast<char>(rng() & 0xFF);
        EXPECT_TRUE(rewritesWhole(m)) << round;
    }
}
