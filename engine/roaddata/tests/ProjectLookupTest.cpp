// Reading through the project-file library: listed files take the project's
// names and titles; an absent library means "not listed".
#include "RoadDataTestSupport.h"
#include "core/base/ProjectLib.h"
#include "core/values/TeskSyuExt.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/JbdData.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/sys/Codec.h"

namespace kel {
namespace {

// Ending that decides which file names FakeLookup treats as listed; an empty one would match every
// name. These are globals because the lookup is a plain function and cannot carry state of its
// own.
std::u16string gListedSuffix;
std::u16string gName = u"/project/本線.ARA";
std::u16string gText = u"案件の本線";
TDataFileCtl gCtl{};

TDataFileCtl* FakeLookup(const char16_t* FileName) {
    const std::u16string f = FileName ? FileName : u"";
    // The size test comes first because the unsigned subtraction below it would wrap for a name
    // shorter than the suffix.
    if (f.size() < gListedSuffix.size() ||
        f.compare(f.size() - gListedSuffix.size(), gListedSuffix.size(), gListedSuffix) != 0)
        return nullptr;
    // The answer points into gName and gText and is one shared object, so those strings must not
    // change while a caller still uses it.
    gCtl.lpName = gName.data();
    gCtl.lpText = gText.data();
    return &gCtl;
}

class FakeProjel : public TProjectModule {
public:
    // Only the lookup entry exists; any other name answers null. The address travels as void*, so
    // the caller must cast it back to the signature of FakeLookup.
    void* Entry(const char* Name) override {
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&FakeLookup) : nullptr;
    }
};

TProjectModule* Provider() {
    static FakeProjel m;
    return &m;
}

// An absent library shows itself by an exception from the provider, not by a null module.
TProjectModule* NoProjel() {
    throw EProjectLibError("Projel.DLLが見つかりません");
}

class ProjectLookup : public ::testing::Test {
protected:
    void SetUp() override { old_ = SetProjectLibProvider(&Provider); }
    // Tests switch to NoProjel midway, so the provider found at the start is put back here.
    void TearDown() override { SetProjectLibProvider(old_); }
    TProjectLibProvider old_ = nullptr;
    test::TempFolder dir_;
};

TEST_F(ProjectLookup, ListedAlignmentTakesTheProjectTitleAndOtherName) {
    TTeskSYU* r = TeskSYU_New();
    roaddata::SetFieldText(r->comment, 80, "file title");
    TTeskSYU_GetStartStaInfo(*r).FOtherAraFileName = "other.ARA";
    ASSERT_TRUE(TeskSYU_WriteFile(dir_.File("road.ARA"), *r));
    TeskSYU_Free(r);

    // Only the alignment file itself is listed, so its title is replaced and the other name stays.
    // The file is opened as "road" but must be looked up with its extension to match.
    gListedSuffix = u"road.ARA";
    ASSERT_TRUE(TeskSYU_ReadFile(dir_.File("road"), r));
    EXPECT_EQ("案件の本線", roaddata::FieldText(r->comment, 80));
    EXPECT_EQ("other.ARA", TTeskSYU_GetStartStaInfo(*r).FOtherAraFileName); // not listed
    TeskSYU_Free(r);

    // Now the reverse: the referenced file is listed, so its name is replaced and the title stays
    // as stored.
    gListedSuffix = u"other.ARA";
    ASSERT_TRUE(TeskSYU_ReadFile(dir_.File("road"), r));
    EXPECT_EQ("file title", roaddata::FieldText(r->comment, 80));
    EXPECT_EQ("/project/本線.ARA", TTeskSYU_GetStartStaInfo(*r).FOtherAraFileName);
    TeskSYU_Free(r);

    SetProjectLibProvider(&NoProjel);
    ASSERT_TRUE(TeskSYU_ReadFile(dir_.File("road"), r)); // an absent library lists nothing
    EXPECT_EQ("other.ARA", TTeskSYU_GetStartStaInfo(*r).FOtherAraFileName);
    TeskSYU_Free(r);
}

// The stored drawing of the last ground-line calculation in the main line,
// the bearing stratum and a soil line: the project's name when the project
// lists it, empty when it does not or there is no project library.
TEST_F(ProjectLookup, GroundProfileDrawingName) {
    // The main line and the soil line share one drawing name and the stratum has another, so a
    // single listed name shows that each place is looked up by its own name.
    TJBDData d;
    d.SetCount(1);
    d.PreDovFile = "ground.dov";
    d.BearingStratum().SetCount(1);
    d.BearingStratum().PreDovFile = "stratum.dov";
    d.SoilList().Items(d.SoilList().Add()).PreDovFile = "ground.dov";
    ASSERT_TRUE(d.SaveToFile(dir_.File("road")));
    struct TCase {
        const char* what;
        std::u16string listed;
        bool library;
        std::string main, stratum, soil;
    } cases[] = {
        {"listed", u"ground.dov", true, "/project/本線.ARA", "", "/project/本線.ARA"},
        {"other listed", u"stratum.dov", true, "", "/project/本線.ARA", ""},
        {"none listed", u"nothing.dov", true, "", "", ""},
        {"no library", u"ground.dov", false, "", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        gListedSuffix = c.listed;
        // The last case lists the same name as the first but has no library. All names then come
        // back empty, unlike the other alignment name in the test above, which is kept.
        SetProjectLibProvider(c.library ? &Provider : &NoProjel);
        TJBDData b;
        ASSERT_TRUE(b.LoadFromFile(dir_.File("road")));
        EXPECT_EQ(c.main, b.PreDovFile);
        EXPECT_EQ(c.stratum, b.BearingStratum().PreDovFile);
        ASSERT_EQ(1, b.SoilList().Count());
        EXPECT_EQ(c.soil, b.SoilList().Items(0).PreDovFile);
    }
}

} // namespace
} // namespace kel
