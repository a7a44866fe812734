/*
 * Exercises the print settings record kept under a registry key and the list of named print styles
 * stored below it. The tests fill a TTeskMP00Set, write and re-read it, convert it to and from
 * TTeskMPPrintData, and pass a TTeskMPPrintList through streams and the "PrintStyle" registry
 * value. The registry key and the host product code source outlive a test, so the fixture deletes
 * the key before and after each one and puts the previous source back. The record answered by
 * LocateSharedPrintSet also outlives a test, so the tests that read from or save through it call
 * InitPrintParam first.
 */
#include "engine/roaddata/PrintSet.h"

#include "core/base/Registry.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "engine/roaddata/tests/MasterFolderFixture.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

class PrintSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        (void)test::kPrivateConfigHome;
        TRegistry reg;
        reg.DeleteKey("\\" + PrintSetKey());
        // Setting the source answers the previous one. It is kept for TearDown because a test may
        // install RailwayHost, which would change the defaults seen by later tests.
        oldHost_ = roaddata::SetHostProductCodeSource(nullptr);
    }
    void TearDown() override {
        TRegistry reg;
        reg.DeleteKey("\\" + PrintSetKey());
        roaddata::SetHostProductCodeSource(oldHost_);
    }
    roaddata::THostProductCodeSource oldHost_ = nullptr;
};

int32_t RailwayHost() {
    return 214;
}

TEST_F(PrintSetTest, WithoutSettingsKeyTheDefaultsAndThePitchOfTheHost) {
    TTeskMP00Set s;
    s.IniFileRead();
    EXPECT_EQ(s.Sstation.Pitch, 20);
    EXPECT_EQ(s.Sstation.Ketasuu, 6);
    EXPECT_EQ(s.Sstation.FontName, "ＭＳ 明朝");
    EXPECT_EQ(s.DDeg.Ketasuu, 3);
    EXPECT_EQ(s.DDeg.PKetasuu, 3);
    EXPECT_EQ(s.Slope.PKetasuu, 6);
    EXPECT_EQ(s.MaxLine, 50);
    EXPECT_TRUE(s.DXFEXTFONT2);
    EXPECT_TRUE(s.DXFDonut);
    EXPECT_EQ(s.DwgVer, 27);
    EXPECT_FALSE(s.DwgConvTriCir);
    EXPECT_EQ(s.BrakeInfoType, 1);
    // The key is still missing here, so only the host code differs: with 214 the default pitch
    // becomes 1000 instead of 20. A fresh record is read because the defaults are chosen during
    // IniFileRead.
    roaddata::SetHostProductCodeSource(&RailwayHost);
    TTeskMP00Set r;
    r.IniFileRead();
    EXPECT_EQ(r.Sstation.Pitch, 1000);
    EXPECT_EQ(r.Sstation.Henkan, 2);
}

TEST_F(PrintSetTest, StoredValuesAreTextsAndBadNumbersReadAsDefaults) {
    TTeskMP00Set s;
    s.InitPrintParam();
    s.Sstation.KPFLG = true;
    s.Llength.Kamma = 1;
    s.DwgVer = 31;
    s.IniFileWrite();
    TRegistryIniFile ini(PrintSetKey());
    EXPECT_EQ(ini.ReadString("Station", "KPFLG", ""), "1");
    EXPECT_EQ(ini.ReadString("DWG", "ConvTriCir", ""), "0");
    EXPECT_EQ(ini.ReadString("DWG", "FileVer", ""), "31");
    // "abc" is no number, so Ketasuu must come back as its default 6, while the "0" for EXTFONT2
    // must win over a default of true.
    ini.WriteString("Station", "Ketasuu", "abc");
    ini.WriteString("DXF", "DXFDonut", "5");
    ini.WriteString("DXF", "EXTFONT2", "0");
    ini.UpdateFile();
    TTeskMP00Set r;
    r.IniFileRead();
    EXPECT_EQ(r.Sstation.Ketasuu, 6);
    EXPECT_TRUE(r.Sstation.KPFLG);
    EXPECT_TRUE(r.DXFDonut);
    EXPECT_FALSE(r.DXFEXTFONT2);
    EXPECT_EQ(r.Llength.Kamma, 1);
    EXPECT_EQ(r.DwgVer, 31);
}

TEST_F(PrintSetTest, SignFormsConvertBothWays) {
    struct Case {
        int32_t fugou, nSign, back;
    };
    // Fugou 1 and 0 swap with nSign 0 and 1. The value 2 also becomes nSign 1 and so returns as 0:
    // the conversion does not keep it. Kamma 3 is likewise reduced to 1.
    for (const Case c : {Case{1, 0, 1}, Case{0, 1, 0}, Case{2, 1, 0}}) {
        TTeskMP00Set s;
        s.InitPrintParam();
        s.Height.Fugou = c.fugou;
        s.DDeg.Henkan = 4;
        s.Ppoint.Kamma = 3;
        TTeskMPPrintData d;
        d.Mp00ToData(s);
        EXPECT_EQ(d.Hei.nSign, c.nSign) << c.fugou;
        EXPECT_EQ(d.Deg.nType, 4);
        EXPECT_EQ(d.Pnt.nComma, 1);
        TTeskMP00Set back;
        back.InitPrintParam();
        d.DataToMp00(back);
        EXPECT_EQ(back.Height.Fugou, c.back) << c.fugou;
        EXPECT_EQ(back.Ppoint.Kamma, 1);
        EXPECT_EQ(back.DDeg.Henkan, 4);
    }
    TTeskMP00Set s;
    s.InitPrintParam();
    // The flag is stored inverted: DispFameFLG 1 gives IsFileName 0, and InterIsFileName turns it
    // back to 1.
    s.DispFameFLG = 1;
    TTeskMPPrintData d;
    d.Mp00ToData(s);
    EXPECT_EQ(d.IsFileName, 0);
    EXPECT_EQ(d.InterIsFileName(), 1);
}

TEST_F(PrintSetTest, ListNamesCopiesAndExchange) {
    TTeskMPPrintList l;
    // Repeated names get a running number, so four calls give the plain name and then (1), (2) and
    // (3).
    for (int i = 0; i < 4; ++i)
        l.Add();
    EXPECT_EQ(l.GetItems(0).Name, "新規");
    EXPECT_EQ(l.GetItems(1).Name, "新規(1)");
    EXPECT_EQ(l.GetItems(3).Name, "新規(3)");
    l.GetItems(0).Name = "A";
    l.GetItems(0).IsShrinkToFit = 1;
    // A copy gets a suffix on its name and does not take over IsShrinkToFit, which was set to 1
    // just above.
    const int32_t c = l.Copy(0);
    EXPECT_EQ(l.GetItems(c).Name, "A - コピー");
    EXPECT_EQ(l.GetItems(c).IsShrinkToFit, 0);
    l.CurIndex = 1;
    // The selection follows its item: the selected item moves from 1 to 3 and CurIndex goes with
    // it.
    l.Exchange(1, 3);
    EXPECT_EQ(l.CurIndex, 3);
    EXPECT_EQ(l.GetItems(3).Name, "新規(1)");
    EXPECT_THROW(l.GetItems(9), ERangeError);
    // Four added items and one copy make five, so index 4 is the last. Deleting it while selected
    // moves the selection to the new last item, 3.
    l.CurIndex = 4;
    l.Del(4);
    EXPECT_EQ(l.CurIndex, 3);
}

TEST_F(PrintSetTest, PrintStyleValueRoundTripsAndCurIndexIsKeptInside) {
    TTeskMPPrintList l;
    l.Add();
    l.Add();
    l.GetItems(1).Sta.FontName = "明朝";
    // Index 5 lies outside the two items. Loading must bring it back to the last valid index, 1.
    l.CurIndex = 5;
    TMemoryStream s;
    l.SaveToStream(s);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\" + PrintSetKey() + "\\TeskMP00", true));
        reg.WriteBinaryData("PrintStyle", s.Bytes());
    }
    TTeskMPPrintList r;
    r.LoadFromReg();
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.CurIndex, 1);
    EXPECT_EQ(r.GetItems(1).Sta.FontName, "明朝");
    // With the same out-of-range index set again, r equals l in every stored field, so both images
    // must match byte for byte.
    r.CurIndex = 5;
    TMemoryStream again;
    r.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), s.Bytes());
    EXPECT_TRUE(r.IsNeedSave()) << "the stored list loads with CurIndex 1";
    r.CurIndex = 1;
    EXPECT_FALSE(r.IsNeedSave());
    r.GetItems(0).PageCount = 7;
    EXPECT_TRUE(r.IsNeedSave());
}

TEST_F(PrintSetTest, MissingOrEmptyPrintStyleGivesOneItemOfTheSharedRecord) {
    TTeskMP00Set& shared = *LocateSharedPrintSet();
    EXPECT_EQ(&shared, mpGetTeskMP00Set()) << "the test program exports no record of its own";
    shared.InitPrintParam();
    shared.MaxLine = 33;
    // The order matters: the first pass needs the value to be missing, and the second pass leaves
    // an empty one behind in the registry.
    for (bool emptyValue : {false, true}) {
        if (emptyValue) {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("\\" + PrintSetKey() + "\\TeskMP00", true));
            reg.WriteBinaryData("PrintStyle", {});
        }
        TTeskMPPrintList l;
        // Two items are added beforehand to show that loading replaces the list instead of adding
        // to it.
        l.Add();
        l.Add();
        l.LoadFromReg();
        ASSERT_EQ(l.Count(), 1);
        EXPECT_EQ(l.GetItems(0).Name, "印刷設定");
        EXPECT_EQ(l.GetItems(0).PageCount, 33);
    }
}

TEST_F(PrintSetTest, SaveToRegStoresTheCurrentItemAndToleratesNone) {
    TTeskMP00Set& shared = *LocateSharedPrintSet();
    shared.InitPrintParam();
    TTeskMPPrintList l;
    l.Add();
    // With no item selected there is nothing to copy, and saving must still return normally.
    l.CurIndex = -1;
    EXPECT_NO_THROW(l.SaveToReg());
    l.GetItems(0).PageCount = 77;
    l.GetItems(0).Slp.nKeta = 2;
    l.CurIndex = 0;
    // PageCount 77 goes to MaxLine and nKeta 2 to PKetasuu of the shared record. The fresh record
    // read below shows that the values also reached the registry.
    l.SaveToReg();
    EXPECT_EQ(shared.MaxLine, 77) << "the copied values survive the re-read";
    EXPECT_EQ(shared.Slope.PKetasuu, 2);
    TTeskMP00Set fresh;
    fresh.IniFileRead();
    EXPECT_EQ(fresh.MaxLine, 77);
}

TEST_F(PrintSetTest, ValueListAndStreamForms) {
    TTeskMPPrintData d;
    d.Name = "N";
    d.Par.FontSize = 12;
    d.IsShrinkToFit = 1;
    std::vector<std::string> list;
    d.SaveToValueList(list);
    EXPECT_EQ(list.front(), "Name=N");
    EXPECT_EQ(list[2], "FPageCount=50");
    TTeskMPPrintData r;
    // An unreadable number at the end must not disturb the fields loaded from the lines before it.
    list.push_back("Par.nKeta=x");
    r.LoadFromValueList(list);
    EXPECT_EQ(r.Name, "N");
    EXPECT_EQ(r.Par.FontSize, 12);
    // Texts and numbers differ when their line is absent: a text becomes empty, a number stays as
    // it was.
    r.LoadFromValueList({"Sta.nKeta=4"});
    EXPECT_EQ(r.Name, "");
    EXPECT_EQ(r.Sta.nKeta, 4);
    EXPECT_EQ(r.Par.FontSize, 12) << "absent numbers keep their values";
    EXPECT_EQ(r.Par.FontName, "");
    TTeskMPPrintData a;
    a.Assign(d);
    EXPECT_EQ(a.IsShrinkToFit, 0);
    EXPECT_EQ(a.Name, "N");

    TTeskMPPrintList l;
    l.Add();
    l.Add();
    l.CurIndex = 1;
    TMemoryStream s;
    l.SaveToStream(s);
    // This reader accepts damaged input without raising, so the callback always answers true and
    // each rewritten image must reload unchanged. The max lets an empty list have CurIndex 0.
    test::TruncateAndMutate(s.Bytes(), [](const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
        TMemoryStream in(bytes);
        TTeskMPPrintList r;
        r.LoadFromStream(in);
        EXPECT_LT(r.CurIndex, std::max(r.Count(), 1));
        TMemoryStream o;
        r.SaveToStream(o);
        out = o.Bytes();
        return true;
    });
}

} // namespace
} // namespace kel
