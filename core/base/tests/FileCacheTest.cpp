/*
 * Checks a cache that keeps network files in memory until their write time changes, and the lookup
 * of the master folder in the settings. Most cache tests run on a fake file system that supplies
 * times and contents and counts loads, so a hit shows as a count that does not grow. One test uses
 * real files below a temporary folder registered as a network mount, through the cache shared by
 * the process. The folder tests work on a settings store and a directory tree built for each test.
 * Mount prefixes, the process cache and the message handler are shared state and must be restored
 * or cleared afterwards.
 */
#include "core/base/FileCache.h"

#include "core/base/Registry.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

using namespace kel;
namespace fs = std::filesystem;

namespace {

// A fake file system: names with sizes and times; every load is counted.
struct FakeFiles {
    struct File {
        int64_t size;
        int64_t time;
        bool readable = true;
    };
    // Keys are compared with their case, unlike the cache's own names, so a test on case has to
    // enter both spellings.
    std::map<std::string, File> files;
    std::map<std::string, int> loads;

    // The returned callbacks hold a pointer to this object, so it must outlive the cache built
    // from them. Later changes to the files are seen by the next call.
    TFileCacheAccess Access() {
        TFileCacheAccess a;
        a.WriteTime = [this](const std::string& n) -> std::optional<int64_t> {
            auto it = files.find(n);
            if (it == files.end())
                return std::nullopt;
            return it->second.time;
        };
        a.Load = [this](const std::string& n, TMemoryStream& s) {
            // Counted before the checks, so a failed load counts as well; the retry tests rely on
            // this.
            ++loads[n];
            auto it = files.find(n);
            if (it == files.end() || !it->second.readable)
                throw EReadError("cannot read " + n);
            // The content is the file's size in bytes, each holding the length of the name.
            std::vector<uint8_t> bytes(static_cast<size_t>(it->second.size), static_cast<uint8_t>(n.size()));
            s.Clear();
            s.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
            s.SetPosition(0);
        };
        // Names that begin with two slashes count as network files; the others are local.
        a.IsNetwork = [](const std::string& n) { return n.rfind("//", 0) == 0; };
        return a;
    }
};

class FileCacheTest : public ::testing::Test {
protected:
    FakeFiles fake;
};

} // namespace

TEST_F(FileCacheTest, LocalFilesAreReadEveryTimeAndNeverCached) {
    fake.files["/home/u/a.mst"] = {10, 1};
    TLoadFromCache cache(fake.Access());
    TMemoryStream s;
    cache.LoadFromFile("/home/u/a.mst", s);
    cache.LoadFromFile("/home/u/a.mst", s);
    EXPECT_EQ(s.Size(), 10);
    EXPECT_EQ(fake.loads["/home/u/a.mst"], 2);
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.FileSize(), 0);
}

TEST_F(FileCacheTest, AnUnchangedNetworkFileIsReadOnceAndATouchReloadsIt) {
    fake.files["//srv/m/a.mst"] = {100, 1};
    TLoadFromCache cache(fake.Access());
    for (int i = 0; i < 3; ++i) {
        // A fresh stream on each pass proves that hits deliver the full data too, not just the
        // first load.
        TMemoryStream s;
        cache.LoadFromFile("//srv/m/a.mst", s);
        EXPECT_EQ(s.Size(), 100);
        EXPECT_EQ(s.Position(), 0);
    }
    EXPECT_EQ(fake.loads["//srv/m/a.mst"], 1);
    EXPECT_EQ(cache.FileSize(), 100);
    fake.files["//srv/m/a.mst"] = {40, 2};
    TMemoryStream s;
    cache.LoadFromFile("//srv/m/a.mst", s);
    EXPECT_EQ(fake.loads["//srv/m/a.mst"], 2);
    EXPECT_EQ(s.Size(), 40);
    // The size of the old content is taken off the total before the new one counts: 40, not 140.
    EXPECT_EQ(cache.FileSize(), 40);
}

TEST_F(FileCacheTest, NamesDifferingInCaseShareOneEntry) {
    fake.files["//SRV/M/A.MST"] = {5, 1};
    fake.files["//srv/m/a.mst"] = {5, 1};
    TLoadFromCache cache(fake.Access());
    TMemoryStream s;
    cache.LoadFromFile("//SRV/M/A.MST", s);
    cache.LoadFromFile("//srv/m/a.mst", s);
    EXPECT_EQ(cache.Count(), 1u);
    // The sum is checked because only the first spelling asked for is loaded; the second is a hit.
    EXPECT_EQ(fake.loads["//SRV/M/A.MST"] + fake.loads["//srv/m/a.mst"], 1);
}

TEST_F(FileCacheTest, TheLimitKeepsExactly16777215BytesAndOneMoreEmptiesTheCache) {
    // 16777214 bytes here plus 1 from the next file give 16777215, the largest total that is kept.
    fake.files["//s/a"] = {0xFFFFFF - 1, 1};
    fake.files["//s/b"] = {1, 1};
    fake.files["//s/c"] = {1, 1};
    TLoadFromCache cache(fake.Access());
    TMemoryStream s;
    cache.LoadFromFile("//s/a", s);
    cache.LoadFromFile("//s/b", s);
    EXPECT_EQ(cache.FileSize(), 16777215);
    EXPECT_EQ(cache.Count(), 2u);
    // One byte more: the caller still gets its data, then the cache is empty.
    TMemoryStream t;
    cache.LoadFromFile("//s/c", t);
    EXPECT_EQ(t.Size(), 1);
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.FileSize(), 0);
    cache.LoadFromFile("//s/b", t);
    // The overflow dropped this entry as well, so it has to be read a second time.
    EXPECT_EQ(fake.loads["//s/b"], 2);
}

TEST_F(FileCacheTest, AMissingFileRaisesBeforeTheCacheIsTouched) {
    TLoadFromCache cache(fake.Access());
    TMemoryStream s;
    EXPECT_THROW(cache.LoadFromFile("//s/none", s), EFOpenError);
    EXPECT_EQ(cache.Count(), 0u);
    // count() is used because the index operator would insert the name.
    EXPECT_EQ(fake.loads.count("//s/none"), 0u);
}

TEST_F(FileCacheTest, AnUnreadableFileIsLoadedAgainNextTime) {
    fake.files["//s/a"] = {8, 1, false};
    TLoadFromCache cache(fake.Access());
    TMemoryStream s;
    EXPECT_THROW(cache.LoadFromFile("//s/a", s), EReadError);
    EXPECT_EQ(cache.FileSize(), 0);
    fake.files["//s/a"].readable = true;
    cache.LoadFromFile("//s/a", s);
    EXPECT_EQ(s.Size(), 8);
    EXPECT_EQ(fake.loads["//s/a"], 2);
    EXPECT_EQ(cache.FileSize(), 8);
    // A known name whose reload fails keeps nothing counted and retries.
    fake.files["//s/a"] = {8, 2, false};
    EXPECT_THROW(cache.LoadFromFile("//s/a", s), EReadError);
    EXPECT_EQ(cache.FileSize(), 0);
    fake.files["//s/a"].readable = true;
    cache.LoadFromFile("//s/a", s);
    EXPECT_EQ(cache.FileSize(), 8);
    // Two failures and two successes: a failed load leaves nothing behind that could pass for a
    // hit.
    EXPECT_EQ(fake.loads["//s/a"], 4);
}

TEST_F(FileCacheTest, TheCallersPositionIsKept) {
    fake.files["//s/a"] = {8, 1};
    TLoadFromCache cache(fake.Access());
    TMemoryStream s;
    cache.LoadFromFile("//s/a", s);
    // The second call is a hit on the same stream, and it must not rewind the position to 0.
    s.SetPosition(3);
    cache.LoadFromFile("//s/a", s);
    EXPECT_EQ(s.Position(), 3);
}

TEST(NetworkNames, DoubleSlashesAndConfiguredMountsAreNetworkFiles) {
    auto saved = NetworkMountPrefixes();
    // The trailing slash does not matter, and a prefix that is not absolute matches nothing. A
    // prefix covers whole path components, so /mnt/shared stays local, and /mnt/share/../x is
    // judged as /mnt/x.
    SetNetworkMountPrefixes({"/mnt/share/", "relative"});
    struct Case {
        const char* name;
        bool network;
    } cases[] = {
        {"//server/share/a.mst", true}, {"\\\\server\\share\\a.mst", true},
        {"/mnt/share/a.mst", true},     {"/mnt/share", true},
        {"/mnt/shared/a.mst", false},   {"/home/a.mst", false},
        {"/mnt/share/../x", false},     {"relative/x", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(IsNetworkFileName(c.name), c.network) << c.name;
    SetNetworkMountPrefixes({});
    EXPECT_FALSE(IsNetworkFileName("/mnt/share/a.mst"));
    SetNetworkMountPrefixes(saved);
}

TEST(FileCacheRealFiles, TheProcessCacheServesAMountedFileUntilItChanges) {
    fs::create_directories(KEL_TEST_OUTPUT_DIR);
    std::string tmpl = std::string(KEL_TEST_OUTPUT_DIR) + "/net-XXXXXX";
    // mkdtemp replaces the X characters in the string itself, so tmpl then holds the real folder
    // name.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    auto saved = NetworkMountPrefixes();
    SetNetworkMountPrefixes({tmpl});
    const std::string f = tmpl + "/a.mst";
    std::ofstream(f, std::ios::binary) << "first";
    // The temporary stream is closed at the end of its statement, so no later write can move the
    // time set here.
    ASSERT_TRUE(win::SetFileWriteTimeNs(f, 1000000000LL));
    ASSERT_TRUE(IsMainProgramModule());
    // Other tests in the process may have filled the shared cache.
    ProcessFileCache().Clear();
    TMemoryStream s;
    LoadFromCache(f, s);
    EXPECT_EQ(std::string(s.Bytes().begin(), s.Bytes().end()), "first");
    // Changed content under the same time is not seen: the cache trusts the time.
    std::ofstream(f, std::ios::binary) << "other";
    ASSERT_TRUE(win::SetFileWriteTimeNs(f, 1000000000LL));
    TMemoryStream t;
    LoadFromCache(f, t);
    EXPECT_EQ(std::string(t.Bytes().begin(), t.Bytes().end()), "first");
    ASSERT_TRUE(win::SetFileWriteTimeNs(f, 2000000000LL));
    TMemoryStream u;
    LoadFromCache(f, u);
    EXPECT_EQ(std::string(u.Bytes().begin(), u.Bytes().end()), "other");
    // The five bytes of the new content replace the five of the old one; a total of 10 would mean
    // both were counted.
    EXPECT_EQ(ProcessFileCache().FileSize(), 5);
    // The exported form reports a missing file by its result.
    TMemoryStream v;
    EXPECT_EQ(LoadFromCacheEntry((tmpl + "/none").c_str(), &v), lfcOpenError);
    EXPECT_EQ(LoadFromCacheEntry(nullptr, &v), lfcBadArgument);
    EXPECT_EQ(LoadFromCacheEntry(f.c_str(), &v), lfcOk);
    EXPECT_EQ(v.Size(), 5);
    ProcessFileCache().Clear();
    SetNetworkMountPrefixes(saved);
    fs::remove_all(tmpl);
}

// --- the master folder ---

namespace {

// Gives each test its own root folder, settings store and program folder, and collects the notices
// that would otherwise go to the installed handler. The ini object works on a plain pointer to the
// store.
class MasterFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(KEL_TEST_OUTPUT_DIR);
        std::string tmpl = std::string(KEL_TEST_OUTPUT_DIR) + "/master-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl + "/";
        store_ = std::make_unique<win::SettingsStore>(root_ + "settings.txt");
        ini_ = std::make_unique<TRegistryIniFile>("Software\\Kel\\TeskC.EXE", store_.get());
        oldHandler_ = SetMasterFolderMessageHandler([this](const std::string& s) { messages_.push_back(s); });
        fs::create_directories(root_ + "prog");
        program_ = root_ + "prog/TeskC.EXE";
    }
    void TearDown() override {
        SetMasterFolderMessageHandler(oldHandler_);
        // The ini object goes first because it points into the store, and the folder last because
        // the store's file lies in it.
        ini_.reset();
        store_.reset();
        fs::remove_all(root_);
    }
    std::string root_, program_;
    std::unique_ptr<win::SettingsStore> store_;
    std::unique_ptr<TRegistryIniFile> ini_;
    std::vector<std::string> messages_;
    TMasterFolderMessage oldHandler_;
};

} // namespace

TEST_F(MasterFolderTest, ARelativeSettingIsTakenFromTheLastLocation) {
    fs::create_directories(root_ + "Work");
    fs::create_directories(root_ + "Masters");
    ini_->WriteString("SYSCONFIG", "MstPath", "..\\Masters");
    ini_->WriteString("Tesk4", "LastLocation105", root_ + "Work\\");
    EXPECT_EQ(ResolveMasterFolder(program_, *ini_), root_ + "Masters/");
    EXPECT_EQ(ini_->ReadString("SYSCONFIG", "MstPath11", ""), root_ + "Masters/");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(MasterFolderTest, AStoredFolderThatStillExistsIsUsedAsItIs) {
    fs::create_directories(root_ + "M");
    ini_->WriteString("SYSCONFIG", "MstPath11", root_ + "M/");
    // This folder does not exist; using it would end in the program folder, so the result shows
    // that the stored one wins.
    ini_->WriteString("SYSCONFIG", "MstPath", "/elsewhere");
    EXPECT_EQ(ResolveMasterFolder(program_, *ini_), root_ + "M/");
}

TEST_F(MasterFolderTest, ADeletedFolderIsResolvedAgainAndRewritten) {
    fs::create_directories(root_ + "Old");
    fs::create_directories(root_ + "New");
    ini_->WriteString("SYSCONFIG", "MstPath11", root_ + "Old/");
    ini_->WriteString("SYSCONFIG", "MstPath", root_ + "New");
    // The stored setting now names a folder that is gone, so it is resolved again from MstPath.
    fs::remove(root_ + "Old");
    EXPECT_EQ(ResolveMasterFolder(program_, *ini_), root_ + "New/");
    EXPECT_EQ(ini_->ReadString("SYSCONFIG", "MstPath11", ""), root_ + "New/");
}

TEST_F(MasterFolderTest, AMissingFolderFallsBackToTheProgramFolderWithANotice) {
    ini_->WriteString("SYSCONFIG", "MstPath", root_ + "gone");
    EXPECT_EQ(ResolveMasterFolder(program_, *ini_), root_ + "prog/");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0],
              "マスタ保存先フォルダが見つからないので\r標準設定に(" + root_ + "prog/)に変更しました。");
}

TEST_F(MasterFolderTest, TheRoadProgramLooksForTheMakerFolderAbove) {
    fs::create_directories(root_ + "KEL/Tesk/bin");
    // The folder lies two levels above the program's own: from KEL/Tesk/bin up to KEL, then down
    // into NewTeskC.
    fs::create_directories(root_ + "KEL/NewTeskC");
    const std::string program = root_ + "KEL/Tesk/bin/teskc.exe";
    EXPECT_EQ(ResolveMasterFolder(program, *ini_), root_ + "KEL/NewTeskC/");
    // Another program uses its own folder.
    TRegistryIniFile other("Software\\Kel\\Other", store_.get());
    // NewTeskC still exists here, but with another program name and settings key it is not
    // considered.
    EXPECT_EQ(ResolveMasterFolder(root_ + "KEL/Tesk/bin/Other", other), root_ + "KEL/Tesk/bin/");
}
