// The DXF, DWG and SXF conversions through the export library's stand-in
// (built beside the test program), which records the options record, the
// file and switch 6 as its writers saw them.
#include "engine/editwin/DrawingConvert.h"

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditExchange.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

template <class F> F Fake(const char* name) {
    return reinterpret_cast<F>(ExportLibraryEntry(name));
}

class ConvertTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        ASSERT_TRUE(LoadExportLibrary());
        Dir = fs::temp_directory_path() / ("kel-convert-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, 0, 0}, {30, 100, 0}}), 1);
        Dov = (Dir / "page.dov").string();
        ASSERT_TRUE(brelMemToFile(Dov.c_str(), p_));
        Record = Fake<const void* (*)()>("fakeRecord");
        File = Fake<const char* (*)()>("fakeFile");
        Switch6 = Fake<int32_t (*)()>("fakeSwitch6AtCall");
        Calls = Fake<int32_t (*)()>("fakeWriterCalls");
        GetFlag = Fake<int32_t (*)(int32_t)>("dovGetFlag");
        ASSERT_TRUE(Record && File && Switch6 && Calls && GetFlag);
    }
    void TearDown() override {
        fs::remove_all(Dir);
        DrawingTestBase::TearDown();
    }
    int32_t Field(size_t offset) const {
        TDxfOutRecord r;
        std::memcpy(r.Bytes, Record(), sizeof r.Bytes);
        return r.Get(offset);
    }
    fs::path Dir;
    std::string Dov;
    const void* (*Record)() = nullptr;
    const char* (*File)() = nullptr;
    int32_t (*Switch6)() = nullptr;
    int32_t (*Calls)() = nullptr;
    int32_t (*GetFlag)(int32_t) = nullptr;
};

// Each flag word against the record fields it must set, worked out from
// the flag table by hand.
TEST_F(ConvertTest, DxfFlagWordsReachTheRecord) {
    struct Case {
        int32_t Flags;
        int32_t Clip, Angle, Arc, Unit, LW, Tin, Org, Switch6;
    } cases[] = {
        {0, 0, 1, 0, 0, 0, 0, 0, 0},
        {1 | 2 | 4, 1, 0, 1, 0, 0, 0, 0, 0},
        {8 | 16 | 128, 0, 1, 0, 1, -1, 1, 0, 0},
        {256, 0, 1, 0, 0, 0, 0, 0, 1},
        {65536 | 131072, 0, 1, 0, 0, 0, 0, 784, 0},
        {131072, 0, 1, 0, 0, 0, 0, 544, 0},
    };
    const std::string dxf = (Dir / "out.dxf").string();
    for (const Case& c : cases) {
        ASSERT_TRUE(brelDovToDxfFile(Dov.c_str(), dxf.c_str(), c.Flags)) << c.Flags;
        EXPECT_EQ(std::string(File()), dxf);
        EXPECT_EQ(Field(TDxfOutRecord::kBSurvey), 2);
        EXPECT_EQ(Field(TDxfOutRecord::kClipFlg), c.Clip) << c.Flags;
        EXPECT_EQ(Field(TDxfOutRecord::kAngleFlg), c.Angle) << c.Flags;
        EXPECT_EQ(Field(TDxfOutRecord::kArcFlg), c.Arc) << c.Flags;
        EXPECT_EQ(Field(TDxfOutRecord::kUnitFlg), c.Unit) << c.Flags;
        EXPECT_EQ(Field(TDxfOutRecord::kWriteLW), c.LW) << c.Flags;
        EXPECT_EQ(Field(TDxfOutRecord::kTinMode), c.Tin) << c.Flags;
        EXPECT_EQ(Field(TDxfOutRecord::kOrgFlg), c.Org) << c.Flags;
        EXPECT_EQ(Switch6(), c.Switch6) << c.Flags;
        // Switch 6 is back as it was.
        EXPECT_EQ(GetFlag(6), 0);
    }
    // The table clean-up: set 7 for 32, set 15 for 64 (which wins).
    auto kinds = Fake<int32_t (*)()>("fakeLastKinds");
    ASSERT_TRUE(kinds);
    EditExchangeServices().ClearUnusedTable = nullptr;
    ASSERT_TRUE(brelDovToDxfFile(Dov.c_str(), dxf.c_str(), 32));
    EXPECT_EQ(kinds(), 7);
    ASSERT_TRUE(brelDovToDxfFile(Dov.c_str(), dxf.c_str(), 64 | 32));
    EXPECT_EQ(kinds(), 15);
}

// A failing or throwing writer gives False, never an exception, and switch
// 6 is restored; a file that does not load asks no writer.
TEST_F(ConvertTest, FailuresAreFalseAndRestoreTheSwitch) {
    const int32_t before = Calls();
    EXPECT_FALSE(brelDovToDxfFile(Dov.c_str(), (Dir / "fail.dxf").string().c_str(), 256));
    EXPECT_FALSE(brelDovToDxfFile(Dov.c_str(), (Dir / "throw.dxf").string().c_str(), 256));
    EXPECT_EQ(GetFlag(6), 0);
    EXPECT_EQ(Calls(), before + 2);
    EXPECT_FALSE(brelDovToDxfFile((Dir / "none.dov").string().c_str(), (Dir / "x.dxf").string().c_str(), 0));
    EXPECT_FALSE(brelDovToDxfFile(nullptr, nullptr, 0));
    EXPECT_EQ(Calls(), before + 2);
}

TEST_F(ConvertTest, DwgVersionModeAndTheCallersDrawing) {
    auto mode = Fake<int32_t (*)()>("fakeDwgMode");
    auto ver = Fake<int32_t (*)()>("fakeDwgVer");
    ASSERT_TRUE(mode && ver);
    struct Case {
        int32_t Flags, Mode, Version;
    } cases[] = {
        {0, 255, 32766},
        {int32_t(1u << 28) | 512, 1, 23},
        {int32_t(6u << 28) | 1024 | 512, 0, 33},
        {int32_t(3u << 28) | 2048, 2, 27},
        {int32_t(7u << 28), 255, 32766},
    };
    const std::u16string dwg = (Dir / "out.dwg").u16string();
    for (const Case& c : cases) {
        EXPECT_EQ(DwgVersionOfFlags(c.Flags), c.Version);
        ASSERT_TRUE(brelDovToDwgFile_mem(p_, dwg.c_str(), c.Flags)) << c.Flags;
        EXPECT_EQ(mode(), c.Mode) << c.Flags;
        EXPECT_EQ(ver(), c.Version) << c.Flags;
    }
    // The paper-line flag switches the caller's own lines off.
    p_->PaperLine.OutPaperLine.nFlg = 1;
    p_->PaperLine.InPaperLine.nFlg = 1;
    ASSERT_TRUE(brelDovToDwgFile_mem(p_, dwg.c_str(), 4096));
    EXPECT_EQ(p_->PaperLine.OutPaperLine.nFlg, 0);
    EXPECT_EQ(p_->PaperLine.InPaperLine.nFlg, 0);
    EXPECT_FALSE(brelDovToDwgFile_mem(nullptr, dwg.c_str(), 0));
    const std::u16string dov = fs::path(Dov).u16string();
    EXPECT_TRUE(brelDovToDwgFile(dov.c_str(), dwg.c_str(), int32_t(2u << 28)));
    EXPECT_EQ(ver(), 25);
    EXPECT_FALSE(brelDovToDwgFile((Dir / "none.dov").u16string().c_str(), dwg.c_str(), 0));
}

TEST_F(ConvertTest, SxfTakesLevelUserAndCompany) {
    auto level = Fake<int32_t (*)()>("fakeSxfLevel");
    auto user = Fake<const char* (*)()>("fakeSxfUser");
    ASSERT_TRUE(level && user);
    const std::string sfc = (Dir / "out.sfc").string();
    const std::string longName(300, 'u');
    ASSERT_TRUE(brelDovToSxfFile(Dov.c_str(), sfc.c_str(), 1 | 2 | 4 | 8 | 128, 2, longName.c_str(), "co"));
    EXPECT_EQ(level(), 1);
    EXPECT_EQ(std::string(user()).size(), 257u);
    EXPECT_EQ(Field(TDxfOutRecord::kOrgFlg), 0);
    EXPECT_EQ(Field(TDxfOutRecord::kClipFlg), 1);
    EXPECT_EQ(Field(TDxfOutRecord::kAngleFlg), 0);
    EXPECT_EQ(Field(TDxfOutRecord::kArcFlg), 1);
    EXPECT_EQ(Field(TDxfOutRecord::kUnitFlg), 0);
    EXPECT_EQ(Field(TDxfOutRecord::kWriteLW), -1);
    EXPECT_EQ(Field(TDxfOutRecord::kTinMode), 1);
    ASSERT_TRUE(brelDovToSxfFile(Dov.c_str(), sfc.c_str(), 0, 0, nullptr, nullptr));
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(Field(TDxfOutRecord::kTinMode), 0);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// An options object that records the order of the options set on it.
class TRecordingOpt final : public IDxfOpt {
public:
#define KEL_DXF_OPTION(Type, Name)                                                                           \
    Type Name() const override {                                                                             \
        return F##Name;                                                                                      \
    }                                                                                                        \
    void Set##Name(Type value) override {                                                                    \
        F##Name = value;                                                                                     \
        Order.push_back(#Name);                                                                              \
    }                                                                                                        \
    Type F##Name{};
    KEL_DXF_OPTION(int32_t, UnitIndex)
    KEL_DXF_OPTION(int32_t, AxisIndex)
    KEL_DXF_OPTION(int32_t, RotateIndex)
    KEL_DXF_OPTION(int32_t, TinMode)
    KEL_DXF_OPTION(int32_t, ContourMode)
    KEL_DXF_OPTION(int32_t, NShapeMode)
    KEL_DXF_OPTION(bool, WriteHVLine)
    KEL_DXF_OPTION(bool, NoPlotFrame)
    KEL_DXF_OPTION(bool, WmfFine)
    KEL_DXF_OPTION(bool, DivArc)
    KEL_DXF_OPTION(bool, AdjustFont)
    KEL_DXF_OPTION(bool, ExtFont2)
    KEL_DXF_OPTION(bool, DisconnectARA)
    KEL_DXF_OPTION(bool, HatchSolid)
    KEL_DXF_OPTION(bool, Conv3DFace)
    KEL_DXF_OPTION(bool, Union3DFace)
    KEL_DXF_OPTION(TDwaAdjustFontSizeTypes, AdjustFontSizeTypes)
#undef KEL_DXF_OPTION
    std::vector<std::string> Order;
};

TEST(CopyDxfOpt, EveryOptionInOrder) {
    TDxfOption src;
    src.SetUnitIndex(1);
    src.SetAxisIndex(2);
    src.SetRotateIndex(1);
    src.SetNShapeMode(5);
    src.SetWmfFine(false);
    src.SetDivArc(true);
    src.SetUnion3DFace(true);
    TDwaAdjustFontSizeTypes types;
    types.set(atSxf);
    src.SetAdjustFontSizeTypes(types);
    TRecordingOpt dest;
    brelCopyDxfOpt(&dest, &src);
    EXPECT_EQ(dest.Order,
              (std::vector<std::string>{"UnitIndex", "AxisIndex", "RotateIndex", "WriteHVLine", "NoPlotFrame",
                                        "WmfFine", "TinMode", "ContourMode", "NShapeMode", "DivArc",
                                        "AdjustFont", "ExtFont2", "DisconnectARA", "HatchSolid", "Conv3DFace",
                                        "Union3DFace", "AdjustFontSizeTypes"}));
    EXPECT_EQ(dest.FUnitIndex, 1);
    EXPECT_EQ(dest.FAxisIndex, 2);
    EXPECT_EQ(dest.FNShapeMode, 5);
    EXPECT_FALSE(dest.FWmfFine);
    EXPECT_TRUE(dest.FDisconnectARA);
    EXPECT_TRUE(dest.FUnion3DFace);
    EXPECT_EQ(dest.FAdjustFontSizeTypes, types);
    brelCopyDxfOpt(nullptr, &src); // nothing happens
    brelCopyDxfOpt(&dest, nullptr);
    EXPECT_EQ(dest.Order.size(), 17u);
}

} // namespace
} // namespace kel
