// The scene's platforms: their block of the scene file, the move to the
// scene origin and the origin a platform suggests.
#include "viewer/railmodel/PFormList.h"

#include "platform/sys/KelError.h"

#include "viewer/railmodel/tests/PlatTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kel {
namespace {

std::vector<uint8_t> Block(const TRDPFormList& l) {
    TMemoryStream m;
    l.Road3DSaveToStream(m);
    return m.Bytes();
}

TEST(PFormList, SceneBlockRoundTripAndDamage) {
    TRDPFormList empty;
    EXPECT_EQ(Block(empty), (std::vector<uint8_t>{0, 0, 0, 0})); // an empty list is Int32 0
    TPointX org{1000, 2000, 30};
    TRDPFormList l(&org);
    for (int k = 0; k < 2; ++k) {
        TPFromData& p = l.GetItems(l.Add());
        p.Model().AddCylinder(2000 + k, 1000, 31, 0.5, 1.0, 1);
        p.EdgeModel().SetModelType(TModelType::mtPolyline);
        const TPolyHandle h = p.EdgeModel().AddPolyline(0, 0, 1);
        p.EdgeModel().AddPolyPoint(h, M3DPoint(2000 + k, 1000, 31));
        p.EdgeModel().AddPolyPoint(h, M3DPoint(2010 + k, 1000, 31));
    }
    const auto bytes = Block(l);
    TRDPFormList back(&org);
    TMemoryStream in(bytes);
    back.Road3DLoadFromStream(in);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_TRUE(back.Names(0).empty());
    EXPECT_EQ(Block(back), bytes);
    // To the scene origin and back by whole metres: the same models.
    back.OffsetModelAll(-1);
    EXPECT_NE(Block(back), bytes);
    back.OffsetModelAll(1);
    EXPECT_EQ(Block(back), bytes);
    // Cut short: refused whole or read, never half taken. Every offset of
    // the heads at both ends, and about 300 cuts through the models between.
    const size_t ends = 256, stride = std::max<size_t>(1, bytes.size() / 300);
    for (size_t n = 0; n < bytes.size(); n += (n < ends || n + ends >= bytes.size()) ? 1 : stride) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(n));
        TRDPFormList t;
        t.Add();
        TMemoryStream s(part);
        try {
            t.Road3DLoadFromStream(s);
        } catch (const EKelError&) {
            EXPECT_EQ(t.Count(), 1) << n;
        }
    }
    // A count beyond the bytes left is refused before anything is made.
    std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x0F};
    TMemoryStream h(huge);
    EXPECT_THROW(back.Road3DLoadFromStream(h), EReadError);
    EXPECT_EQ(back.Count(), 2);
}

// A one-edge platform document on line A from 10 to 60, saved as .JFM.
std::string SavePlatform(plattest::LineFolder& folder, const std::string& line, const std::string& name) {
    TJpmData d;
    d.SetResolver(folder.Resolver());
    d.init();
    EXPECT_TRUE(d.ALine().LoadFromDataFileCtl(folder.Ctl(line)));
    d.ALine().SetSSta(10);
    d.ALine().SetESta(60);
    d.ALine().SetdPit(10);
    const std::string file = (folder.dir / (name + ".JFM")).string();
    EXPECT_TRUE(d.SaveToFile(file));
    folder.ctls[file] = std::make_unique<plattest::TCtl>(file, name);
    return file;
}

TEST(PFormList, SuggestedOriginRoundsHalvesToEven) {
    plattest::LineFolder folder("origin");
    const std::string f = folder.AddStraight("A", 123.5, 122.5, 0, 100, 10.5);
    TRDPFormList l;
    TPointX p{1, 2, 3};
    EXPECT_FALSE(l.GetOrgPoint(p));
    EXPECT_EQ(p, (TPointX{0, 0, 0}));
    // A platform that fails its check suggests nothing.
    l.Add();
    EXPECT_FALSE(l.GetOrgPoint(p));
    l.Clear();
    TJpmData& d = l.GetItems(l.Add()).PForm();
    d.SetResolver(folder.Resolver());
    d.init();
    ASSERT_TRUE(d.ALine().LoadFromDataFileCtl(folder.Ctl(f)));
    d.ALine().SetSSta(0);
    d.ALine().SetESta(50);
    ASSERT_TRUE(l.GetOrgPoint(p)) << d.ERRMes();
    EXPECT_EQ(p.dX, 124);
    EXPECT_EQ(p.dY, 122);
    EXPECT_EQ(p.dZ, 10); // 10.5 to the even 10
}

TEST(PFormList, DataFilesAndTheSettingsForm) {
    plattest::LineFolder folder("settings");
    const std::string a = folder.AddStraight("A", 0, 0, 0, 100);
    const std::string f1 = SavePlatform(folder, a, "P1"), f2 = SavePlatform(folder, a, "P2");
    folder.ctls["bad.JFM"] = std::make_unique<plattest::TCtl>("bad.JFM", "bad");
    TRDPFormList l;
    l.Resolver = folder.Resolver();
    // Only loadable, checked platforms are kept; the failure leaves nothing.
    EXPECT_EQ(l.AddDataFileCtl(folder.Ctl("bad.JFM")), -1);
    EXPECT_EQ(l.Count(), 0);
    ASSERT_EQ(l.AddDataFileCtl(folder.Ctl(f1)), 0);
    ASSERT_EQ(l.AddDataFileCtl(folder.Ctl(f2)), 1);
    EXPECT_EQ(l.Names(0), "P1");
    EXPECT_EQ(l.GetItems(1).FileName(), f2);
    EXPECT_EQ(l.IndexOf(folder.Ctl(f2)), 1);
    EXPECT_DOUBLE_EQ(l.GetItems(0).PForm().ALine().ESta(), 60);
    // The settings form: the file names; read back, the names are the
    // display texts and the documents are loaded again.
    TMemoryStream m;
    l.SaveToStream(m);
    m.SetPosition(0);
    int32_t count = 0;
    ReadValue(m, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ReadString(m), f1);
    TRDPFormList back;
    back.Resolver = folder.Resolver();
    l.AssignTo(back);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.NameStrings(), (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(back.IndexOf(folder.Ctl(f1)), 0);
    EXPECT_TRUE(back.GetItems(1).PForm().ChkData());
    back.Exchange(0, 1);
    EXPECT_EQ(back.NameStrings(), (std::vector<std::string>{"P2", "P1"}));
    EXPECT_EQ(back.IndexOf(folder.Ctl(f1)), 1);
}

TEST(PFormList, SettingsFormKeepsOneNamePerPlatform) {
    plattest::LineFolder folder("names");
    TRDPFormList l;
    l.Resolver = folder.Resolver();
    // Platforms without controls (read from a scene) write empty names.
    l.Add();
    l.Add();
    TMemoryStream m;
    l.SaveToStream(m);
    EXPECT_EQ(m.Bytes(), (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Names the project does not know load as platforms without a file.
    TMemoryStream n;
    WriteValue(n, int32_t(2));
    WriteString(n, std::string("missing.JFM"));
    WriteString(n, std::string(""));
    n.SetPosition(0);
    TRDPFormList back;
    back.Resolver = folder.Resolver();
    back.LoadFromStream(n);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetItems(0).DataFileCtl(), nullptr);
    EXPECT_TRUE(back.Names(0).empty());
    EXPECT_EQ(back.IndexOf(nullptr), 0);
    // A count beyond the bytes, or a cut name, keeps the list as it was.
    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>{9, 0, 0, 0, 0, 0, 0, 0}, std::vector<uint8_t>{1, 0, 0, 0, 5, 0, 0, 0, 'a'}}) {
        TMemoryStream s(bad);
        EXPECT_THROW(back.LoadFromStream(s), EReadError);
        EXPECT_EQ(back.Count(), 2);
    }
    // A copy through the settings form.
    TRDPFormList copy;
    back.AssignTo(copy);
    EXPECT_EQ(copy.Count(), 2);
}

TEST(PFormList, ExchangeIndexOfAndViewerModeRecreate) {
    plattest::TCtl c1("one.JFM", "one"), c2("two.JFM", "two");
    TPointX org{1000, 2000, 30};
    TRDPFormList l(&org);
    // Platforms keep their controls as loaded (the load fails here, the
    // control stays with the document's platform reference).
    for (auto* c : {&c1.ctl, &c2.ctl}) {
        TPFromData& p = l.GetItems(l.Add());
        EXPECT_FALSE(p.LoadFormDataFileCtl(c));
        EXPECT_FALSE(p.PForm().ERRMes().empty());
        p.Model().AddPoint(1000.25, 2000.5, 31, 0); // north, east, height; kept east first
        p.EdgeModel().AddPoint(1001, 2001, 32, 0);
    }
    EXPECT_EQ(l.IndexOf(&c1.ctl), 0);
    EXPECT_EQ(l.IndexOf(&c2.ctl), 1);
    plattest::TCtl same("one.JFM", "one"); // equal content, another control
    EXPECT_EQ(l.IndexOf(&same.ctl), -1);
    EXPECT_EQ(l.GetItems(1).Text(), "two");
    l.Exchange(0, 1);
    EXPECT_EQ(l.IndexOf(&c1.ctl), 1);
    EXPECT_EQ(l.GetItems(0).FileName(), "two.JFM");
    EXPECT_THROW(l.Exchange(0, 2), ERangeError);
    // Viewer mode: the models move by minus the origin once and are not
    // rebuilt; a second rebuild and a list-only pass leave them there.
    l.IsViewerMode = true;
    const auto before = Block(l);
    l.RecreateObj(true, false, TDrawType::dtFace);
    const auto moved = Block(l);
    EXPECT_NE(moved, before);
    EXPECT_TRUE(l.ModelsShifted());
    EXPECT_EQ(*l.GetItems(0).Model().GetVertex(0), (TPointX{0.5, 0.25, 1}));
    EXPECT_EQ(*l.GetItems(1).EdgeModel().GetVertex(0), (TPointX{1, 1, 2}));
    l.RecreateObj(true, false, TDrawType::dtFace);
    l.RecreateObj(false, false, TDrawType::dtWire);
    EXPECT_EQ(Block(l), moved);
    // Without a panel no display lists are made.
    EXPECT_EQ(l.GetItems(0).GLList_PFORM(), 0);
    l.OffsetModelAll(1);
    EXPECT_EQ(Block(l), before);
}

} // namespace
} // namespace kel
