#include "core/base/ProjectLib.h"

#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace kel;
namespace fs = std::filesystem;

namespace {

// A module offering the entries named in its table; counts its unloads.
class FakeModule : public TProjectModule {
public:
    explicit FakeModule(std::map<std::string, void*> entries, int* unloads = nullptr)
        : entries_(std::move(entries)), unloads_(unloads) {}
    ~FakeModule() override {
        if (unloads_)
            ++*unloads_;
    }
    void* Entry(const char* Name) override {
        auto it = entries_.find(Name);
        return it == entries_.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, void*> entries_;
    int* unloads_;
};

int gClosed = 0;
void FakeClose(TDataFileCtl*) {
    ++gClosed;
}
void FakeCancel(TDataFileCtl*) {}
void FakeInitialDir(char16_t* buf, int32_t cap) {
    const std::u16string s = u"/proj/初期";
    ASSERT_GT(cap, static_cast<int32_t>(s.size()));
    std::memcpy(buf, s.c_str(), (s.size() + 1) * sizeof(char16_t));
}
TProjectModule* NoProjel() {
    throw EProjectLibError("Projel.DLLが見つかりません");
}
TProjectModule* EmptyModule() {
    static FakeModule m({});
    return &m;
}
TProjectModule* StringModule() {
    static FakeModule m({{"tirpGetInitialDir", reinterpret_cast<void*>(&FakeInitialDir)},
                         {"tirpGetUrdFileName", reinterpret_cast<void*>(&FakeInitialDir)}});
    return &m;
}

class ProjectLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(KEL_TEST_OUTPUT_DIR);
        std::string tmpl = std::string(KEL_TEST_OUTPUT_DIR) + "/proj-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        old_ = SetProjectLibProvider(&NoProjel);
    }
    void TearDown() override {
        while (ProjectStubPermissions() > 0)
            DisallowProjectStub();
        SetProjectLibProvider(old_);
        ClearProjectStub();
        UnbindProjectLibEntries();
        SetProjectLibLoader(nullptr);
        fs::remove_all(dir_);
    }
    std::string dir_;
    TProjectLibProvider old_;
};

} // namespace

TEST_F(ProjectLibTest, WithoutProjelTheDefaultProviderRaises) {
    SetProjectLibProvider(nullptr); // the default provider
    // The test program's folder holds no project-file library.
    try {
        GetProjectFileDataCtl(dir_ + "/a.dat");
        ADD_FAILURE();
    } catch (const EProjectLibError& e) {
        EXPECT_STREQ(e.what(), "Projel.DLLが見つかりません");
    }
}

TEST_F(ProjectLibTest, AMissingEntryNamesTheEntry) {
    SetProjectLibProvider(&EmptyModule);
    try {
        GetProjectFileDataCtl("x");
        ADD_FAILURE();
    } catch (const EProjectLibError& e) {
        EXPECT_STREQ(e.what(), "tirpGetFileToDataCtlが見つかりません");
    }
    try {
        ProjDeleteUpdateProc(nullptr);
        ADD_FAILURE();
    } catch (const EProjectLibError& e) {
        EXPECT_STREQ(e.what(), "tirpDeleteUpdateProcが見つかりません");
    }
}

TEST_F(ProjectLibTest, StringEntriesFillTheirArgument) {
    SetProjectLibProvider(&StringModule);
    std::string d;
    ProjGetInitialDir(d);
    EXPECT_EQ(d, "/proj/初期");
    std::string u;
    ProjGetUrdFileName(u);
    EXPECT_EQ(u, "/proj/初期");
}

TEST_F(ProjectLibTest, InsideAnAllowedBracketTheSubstituteAnswers) {
    const std::string file = dir_ + "/B.dat";
    ASSERT_TRUE(win::CreateFileExclusive(file));
    AllowProjectStub();
    EnterProjectStub();
    TDataFileCtl* ctl = GetProjectFileDataCtl(file);
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(Utf16ToUtf8(ctl->lpName), file);
    EXPECT_EQ(Utf16ToUtf8(ctl->lpText), "B");
    EXPECT_EQ(ctl->nType, -1);
    EXPECT_EQ(ctl->nSee, 2);
    EXPECT_EQ(ctl->lpTemp, nullptr);
    EXPECT_EQ(ctl->nNode, nullptr);
    LeaveProjectStub();
    EXPECT_EQ(CurrentProjectLibProvider(), &NoProjel);
    EXPECT_THROW(GetProjectFileDataCtl(file), EProjectLibError);
}

TEST_F(ProjectLibTest, NestedBracketsSwitchOnceAndRestoreAtTheOutermost) {
    AllowProjectStub();
    EnterProjectStub();
    TProjectLibProvider inner = CurrentProjectLibProvider();
    EXPECT_NE(inner, &NoProjel);
    EnterProjectStub();
    EXPECT_EQ(CurrentProjectLibProvider(), inner);
    LeaveProjectStub();
    EXPECT_EQ(CurrentProjectLibProvider(), inner);
    LeaveProjectStub();
    EXPECT_EQ(CurrentProjectLibProvider(), &NoProjel);
    // A surplus Leave changes nothing.
    LeaveProjectStub();
    EXPECT_EQ(CurrentProjectLibProvider(), &NoProjel);
}

TEST_F(ProjectLibTest, WithoutPermissionTheRealProviderStays) {
    EnterProjectStub();
    EXPECT_EQ(CurrentProjectLibProvider(), &NoProjel);
    LeaveProjectStub();
    DisallowProjectStub(); // never below zero
    EXPECT_EQ(ProjectStubPermissions(), 0);
    AllowProjectStub();
    EXPECT_EQ(ProjectStubPermissions(), 1);
}

TEST_F(ProjectLibTest, TheSubstituteKeepsOneRecordPerNameWithoutCase) {
    const std::string file = dir_ + "/B.dat";
    ASSERT_TRUE(win::CreateFileExclusive(file));
    const std::u16string a = Utf8ToUtf16(file);
    std::u16string b = a;
    for (auto& c : b)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
    TDataFileCtl* first = ProjectStubGetFileToDataCtl(a.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ProjectStubGetFileToDataCtl(b.c_str()), first);
    EXPECT_EQ(ProjectStubCount(), 1u);
    // A record stays valid after its file is gone.
    fs::remove(file);
    EXPECT_EQ(ProjectStubGetFileToDataCtl(a.c_str()), first);
    EXPECT_EQ(ProjectStubGetFileToDataCtl(nullptr), nullptr);
    EXPECT_EQ(ProjectStubGetFileToDataCtl(u""), nullptr);
    EXPECT_EQ(ProjectStubGetFileToDataCtl(u"/no/such/file.dat"), nullptr);
    ClearProjectStub();
    EXPECT_EQ(ProjectStubCount(), 0u);
}

// Project files name their data files upper-cased: such a name finds the
// file of another letter case, and the record names the file as it is.
TEST_F(ProjectLibTest, TheSubstituteFindsAFileWhoseNameDiffersInLetterCase) {
    const fs::path folder = fs::path(dir_) / "Sub Dir";
    fs::create_directories(folder);
    const fs::path file = folder / "Route.Ara";
    std::ofstream(file) << "x";
    std::string upper = file.string();
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    ASSERT_FALSE(fs::exists(upper));
    TDataFileCtl* ctl = ProjectStubGetFileToDataCtl(Utf8ToUtf16(upper).c_str());
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(Utf16ToUtf8(ctl->lpName), file.string());
    EXPECT_EQ(Utf16ToUtf8(ctl->lpText), "Route");
    // Two entries that differ only in case make the name ambiguous.
    const fs::path twin = fs::path(dir_) / "twin";
    fs::create_directories(twin);
    std::ofstream(twin / "a.ara") << "1";
    std::ofstream(twin / "A.ara") << "2";
    EXPECT_EQ(ProjectStubGetFileToDataCtl(Utf8ToUtf16((twin / "A.ARA").string()).c_str()), nullptr);
    // A name that matches nothing stays missing.
    EXPECT_EQ(ProjectStubGetFileToDataCtl(Utf8ToUtf16((folder / "OTHER.ARA").string()).c_str()), nullptr);
    ClearProjectStub();
}

TEST_F(ProjectLibTest, BindingFailsAndUnloadsWhenAnEntryIsMissing) {
    int unloads = 0;
    SetProjectLibLoader([&] {
        return std::make_unique<FakeModule>(
            std::map<std::string, void*>{{"tirpCloseDataFile", reinterpret_cast<void*>(&FakeClose)},
                                         {"tirpGetInitialDir", reinterpret_cast<void*>(&FakeInitialDir)}},
            &unloads);
    });
    EXPECT_FALSE(BindProjectLibEntries());
    EXPECT_EQ(unloads, 1);
    gClosed = 0;
    ProjectLibCloseDataFile(nullptr); // nothing bound: no call
    EXPECT_EQ(gClosed, 0);
}

TEST_F(ProjectLibTest, BindingSucceedsOnceAndStaysBound) {
    int loads = 0, unloads = 0;
    SetProjectLibLoader([&] {
        ++loads;
        return std::make_unique<FakeModule>(
            std::map<std::string, void*>{{"tirpCloseDataFile", reinterpret_cast<void*>(&FakeClose)},
                                         {"tirpCancelDataFile", reinterpret_cast<void*>(&FakeCancel)},
                                         {"tirpGetInitialDir", reinterpret_cast<void*>(&FakeInitialDir)}},
            &unloads);
    });
    EXPECT_TRUE(BindProjectLibEntries());
    EXPECT_TRUE(BindProjectLibEntries());
    EXPECT_EQ(loads, 1);
    gClosed = 0;
    ProjectLibCloseDataFile(nullptr);
    ProjectLibCancelDataFile(nullptr);
    EXPECT_EQ(gClosed, 1);
    UnbindProjectLibEntries();
    EXPECT_EQ(unloads, 1);
}

// The node caption entry is optional: without it the binding holds and
// renaming does nothing; with it the record and text reach the library.
TEST_F(ProjectLibTest, NodeCaptionEntryIsOptional) {
    static std::vector<std::pair<TDataFileCtl*, std::u16string>> renamed;
    renamed.clear();
    auto rename = +[](TDataFileCtl* c, const char16_t* t) { renamed.push_back({c, t}); };
    for (const bool with : {false, true}) {
        SCOPED_TRACE(with);
        std::map<std::string, void*> entries{{"tirpCloseDataFile", reinterpret_cast<void*>(&FakeClose)},
                                             {"tirpCancelDataFile", reinterpret_cast<void*>(&FakeCancel)},
                                             {"tirpGetInitialDir", reinterpret_cast<void*>(&FakeInitialDir)}};
        if (with)
            entries["tirpSetNodeText"] = reinterpret_cast<void*>(rename);
        int unloads = 0;
        SetProjectLibLoader([&] { return std::make_unique<FakeModule>(entries, &unloads); });
        ASSERT_TRUE(BindProjectLibEntries());
        TDataFileCtl d{};
        ProjectLibSetNodeText(&d, u"平面図");
        using TNodeText = std::pair<TDataFileCtl*, std::u16string>;
        EXPECT_EQ(renamed,
                  with ? std::vector<TNodeText>{TNodeText(&d, u"平面図")} : std::vector<TNodeText>{});
        UnbindProjectLibEntries();
        ProjectLibSetNodeText(&d, u"後");
        EXPECT_EQ(renamed.size(), with ? 1u : 0u) << "nothing once unbound";
    }
}

TEST_F(ProjectLibTest, WithoutALibraryBindingFails) {
    SetProjectLibLoader([] { return std::unique_ptr<TProjectModule>(); });
    EXPECT_FALSE(BindProjectLibEntries());
}
