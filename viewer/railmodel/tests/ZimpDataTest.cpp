// The railway drawing settings base, the grid settings and interference
// ranges, and the railway drawing project file.
#include "viewer/railmodel/ZimpData.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace kel {
namespace {

std::vector<uint8_t> Bytes(TMemoryStream& m) {
    return m.Bytes();
}

// --- chunks -----------------------------------------------------------------

TEST(MultiBlock, SequenceEndsAndTruncation) {
    TMemoryStream out;
    TMemoryStream c;
    c.WriteBuffer("abc", 3);
    WriteMultiBlock(out, 7, 0, 0, c);
    TMemoryStream empty;
    WriteMultiBlock(out, 8, 1, 2, empty);
    const auto whole = Bytes(out);
    ASSERT_EQ(whole.size(), 12u + 3 + 12);
    for (size_t stray = 0; stray < 12; ++stray) {
        auto b = whole;
        b.insert(b.end(), stray, 0xAB);
        TMemoryStream in(b);
        TMultiBlockHead h;
        TMemoryStream m;
        ASSERT_TRUE(ReadMultiBlock(in, h, m));
        EXPECT_EQ(h.KIND, 7u);
        EXPECT_EQ(m.Size(), 3);
        ASSERT_TRUE(ReadMultiBlock(in, h, m));
        EXPECT_EQ(h.MAJOR, 1);
        EXPECT_EQ(m.Size(), 0);
        EXPECT_FALSE(ReadMultiBlock(in, h, m)) << stray;
    }
    // Ending inside a content, or a size beyond the bytes left: refused
    // before anything is allocated.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 14);
    TMemoryStream in(cut);
    TMultiBlockHead h;
    TMemoryStream m;
    EXPECT_THROW(ReadMultiBlock(in, h, m), EReadError);
    auto huge = whole;
    const int32_t big = 0x7FFFFFF0;
    std::memcpy(huge.data() + 8, &big, 4);
    TMemoryStream in2(huge);
    EXPECT_THROW(ReadMultiBlock(in2, h, m), EReadError);
    const int32_t neg = -5;
    std::memcpy(huge.data() + 8, &neg, 4);
    TMemoryStream in3(huge);
    EXPECT_THROW(ReadMultiBlock(in3, h, m), EReadError);
}

// --- the list protocol, on the grid master ------------------------------------

TEST(PlotInfoList, SelectUpkeepNamesAndCopies) {
    TZimGridData g;
    EXPECT_EQ(g.Add(), 0);
    EXPECT_EQ(g.GetItems(0).Name, "新規1"); // numbered from 1
    g.Add();
    g.Add();
    EXPECT_EQ(g.GetItems(2).Name, "新規3");
    EXPECT_EQ(g.Select, 0);
    struct Case {
        int sel, a, b, want;
    } ex[] = {{0, 0, 2, 2}, {2, 0, 2, 0}, {1, 0, 2, 1}};
    for (const Case& c : ex) {
        g.Select = c.sel;
        g.Exchange(c.a, c.b);
        EXPECT_EQ(g.Select, c.want);
        g.Exchange(c.a, c.b);
    }
    TZimGridData other;
    other.Assign(g);
    EXPECT_TRUE(other.Equal(g));
    other.Exchange(0, 1);
    other.Select = g.Select;
    EXPECT_FALSE(other.Equal(g)); // order counts
    g.Group(1).Add();
    g.Group(1).GetItems(0).EdPnt.WL = 7.5;
    const int k = g.AddAndCopy(1);
    EXPECT_EQ(g.GetItems(k).Name, "コピー～新規2");
    ASSERT_EQ(g.Group(k).Count(), 1);
    EXPECT_EQ(g.Group(k).GetItems(0).EdPnt.WL, 7.5);
    EXPECT_EQ(g.IndexOf("コピー～新規2", false), k);
    g.GetItems(0).Name = "Grid";
    EXPECT_EQ(g.IndexOf("GRID", true), 0);
    EXPECT_EQ(g.IndexOf("GRID", false), -1);
    // Deleting the selected last entry selects the new last; the only one gives -1.
    g.Select = g.Count() - 1;
    g.Delete(g.Count() - 1);
    EXPECT_EQ(g.Select, g.Count() - 1);
    TZimGridData one;
    one.Add();
    one.Delete(0);
    EXPECT_EQ(one.Select, -1);
    EXPECT_THROW(one.GetItems(0), ERangeError);
    // A stored Select of -1 with entries loads as 0.
    TZimGridData neg;
    neg.Assign(g);
    neg.Select = -1;
    TMemoryStream m;
    neg.SaveToStream(m);
    m.SetPosition(0);
    TZimGridData back;
    back.LoadFromStream(m);
    EXPECT_EQ(back.Select, 0);
}

TEST(ZimGrid, DefaultsAndNewerPoints) {
    TZimGridGroup grp;
    grp.Add();
    const TZimGridPoint& p = grp.GetItems(0).StPnt;
    EXPECT_DOUBLE_EQ(p.IA, 1.5707963267948966);
    EXPECT_DOUBLE_EQ(p.WL, 6.0);
    EXPECT_DOUBLE_EQ(p.WR, 6.0);
    EXPECT_DOUBLE_EQ(p.H, -0.5);
    // A point of a newer writer: a seventh Double inside its block.
    TMemoryStream m;
    WriteString(m, std::string("P"));
    WriteBlock(m, [](TStream& s) {
        for (double v : {10.0, 1.0, 2.0, 3.0, 4.0, 5.0, 99.0})
            WriteValue(s, v);
    });
    WriteValue(m, int32_t(1234));
    m.SetPosition(0);
    TZimGridPoint q;
    q.LoadFromStream(m);
    EXPECT_EQ(q.Name, "P");
    EXPECT_DOUBLE_EQ(q.Sta, 10);
    EXPECT_DOUBLE_EQ(q.H, 5);
    int32_t after = 0;
    ReadValue(m, after);
    EXPECT_EQ(after, 1234);
}

// --- interference ranges ------------------------------------------------------

TEST(Interfere, TolerancesOfTheSearches) {
    TInterfereInfo e;
    e.SSta = 100;
    e.ESta = 200;
    struct Case {
        double sta;
        bool in;
    } inside[] = {{200.0, true}, {200.000001, false}, {99.9999996, true}, {99.999999, false}, {150, true}};
    for (const Case& c : inside)
        EXPECT_EQ(e.InSide(c.sta), c.in) << c.sta;
    EXPECT_TRUE(e.InRange(250, 150));
    EXPECT_TRUE(e.InRange(200.0000004, 300));
    EXPECT_FALSE(e.InRange(200.000001, 300));
}

TEST(Interfere, ListSearchesSortedOrNot) {
    TInterfereInfoList l;
    l.Add("橋", 500, 600);
    l.Add("駅", 100, 200);
    l.Add("橋", 100, 200);
    l.Add("橋", 150, 900); // long, starts early
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted);
        if (sorted)
            l.Sort();
        const int a = l.InSide("橋", 120);
        ASSERT_GE(a, 0);
        EXPECT_EQ(l.GetItems(a).SSta, 100);
        const int b = l.InSide("駅", 120);
        ASSERT_GE(b, 0);
        EXPECT_EQ(l.GetItems(b).GenName, "駅");
        EXPECT_EQ(l.InSide("橋", 950), -1);
        const int c = l.InSide("橋", 800); // only the long one
        ASSERT_GE(c, 0);
        EXPECT_EQ(l.GetItems(c).ESta, 900);
        std::vector<int> idx;
        EXPECT_TRUE(l.InRange("橋", 210, 520, idx));
        EXPECT_EQ(idx.size(), 2u);
        EXPECT_FALSE(l.InRange("駅", 300, 400, idx));
        EXPECT_TRUE(idx.empty());
    }
    EXPECT_EQ(l.GetItems(0).SSta, 100);
    EXPECT_EQ(l.GetItems(3).SSta, 500);
    // Brute force against a seeded list.
    std::mt19937 rng(118);
    TInterfereInfoList r;
    for (int i = 0; i < 300; ++i) {
        const double s = rng() % 10000, len = rng() % 300;
        r.Add(i % 3 ? "A" : "B", s, s + len);
    }
    TInterfereInfoList plain;
    for (int i = 0; i < r.Count(); ++i)
        plain.Add(r.GetItems(i).GenName, r.GetItems(i).SSta, r.GetItems(i).ESta);
    r.Sort();
    for (int k = 0; k < 500; ++k) {
        const double s = (rng() % 1020000) / 100.0;
        const int got = r.InSide("A", s);
        // The sorted list's first hit starts no later than any other hit.
        bool any = false;
        double firstStart = 1e300;
        for (int i = 0; i < plain.Count(); ++i)
            if (plain.GetItems(i).GenName == "A" && plain.GetItems(i).InSide(s)) {
                any = true;
                firstStart = std::min(firstStart, plain.GetItems(i).SSta);
            }
        ASSERT_EQ(got >= 0, any) << s;
        if (any)
            EXPECT_EQ(r.GetItems(got).SSta, firstStart);
    }
}

TEST(Interfere, StreamFormAndDamage) {
    TInterfereInfoList l;
    l.Add("ab", 1, 2);
    l.Add("橋", 3, 4);
    l.Add("", 5, 6);
    l.GetItems(0).Stoped = true;
    TMemoryStream m;
    l.SaveToStream(m);
    // 4 + 3 x (4 + name bytes + 16 + 1024) + 1024 ("橋" is 2 bytes in CP932).
    EXPECT_EQ(m.Size(), 4 + (4 + 2 + 16 + 1024) + (4 + 2 + 16 + 1024) + (4 + 0 + 16 + 1024) + 1024);
    m.SetPosition(0);
    TInterfereInfoList back;
    back.LoadFromStream(m);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.GetItems(1).GenName, "橋");
    EXPECT_FALSE(back.GetItems(0).Stoped);
    auto cut = m.Bytes();
    cut.resize(cut.size() - 1);
    TMemoryStream c(cut);
    EXPECT_THROW(back.LoadFromStream(c), EReadError);
    EXPECT_EQ(back.Count(), 3); // unchanged
}

// --- the project file -----------------------------------------------------------

std::vector<uint8_t> Chunk(uint32_t kind, uint16_t major, const std::vector<uint8_t>& content) {
    TMemoryStream c(content), out;
    WriteMultiBlock(out, kind, major, 0, c);
    return out.Bytes();
}

std::vector<uint8_t> LineStyles(int32_t count) {
    TMemoryStream m;
    WriteString(m, std::string("線種"));
    WriteValue(m, uint8_t(0));
    WriteValue(m, count);
    for (int i = 0; i < count; ++i)
        WriteValue(m, int32_t(100 + i)); // entries: carried as bytes
    return m.Bytes();
}

class RwpFile : public ::testing::Test {
protected:
    void Sample(TZimpData& z) {
        z.Init("/x/LINE.ARA");
        z.SetDataIndex(2, {true, false, true}, 1, 0);
        z.PitArc = 2.5;
        z.InitPlotRange = true;
        z.PlotStSta = 10;
        z.PlotEdSta = 990;
        z.Interfere().Add("橋", 100, 200);
        z.GridData().Add();
        z.GridData().Group(0).Add();
        z.SetOutputDanmen("sec1.dat", true);
        z.SetOutputDanmen("SEC1.DAT", true);
        z.SetOutputDanmen("b.dat", true);
        z.HeimenInfo().SyuR = 0.75;
        z.DanmenInfo().Fields()[5] = 200; // Scale
        z.IpFigInfo().DispM = true;
        TAZimSectionGroup& g = z.SectList().GetItems(0);
        g.GetItems(g.Add()).Sta = 150;
    }
    std::vector<uint8_t> WithCarried(TZimpData& z) {
        TMemoryStream m;
        z.SaveToStream(m);
        auto b = m.Bytes();
        const auto c = Chunk(2, 0, LineStyles(2));
        b.insert(b.end(), c.begin(), c.end());
        return b;
    }
};

TEST_F(RwpFile, RoundTripKeepsCarriedChunks) {
    TZimpData z;
    Sample(z);
    EXPECT_TRUE(z.GetOutputDanmen("SEC1.dat"));
    EXPECT_EQ(z.OutputDanmenList().size(), 2u);
    const auto bytes = WithCarried(z);
    TZimpData r;
    TMemoryStream in(bytes);
    r.LoadFromStream(in);
    EXPECT_TRUE(r.InitLSConvStyle);
    EXPECT_TRUE(r.InitHeimenInfo);
    EXPECT_TRUE(r.InitDanmenInfo);
    EXPECT_TRUE(r.InitIpFigInfo);
    EXPECT_EQ(r.LSConvStyleBytes(), LineStyles(2));
    EXPECT_EQ(r.HeimenInfo().SyuR, 0.75);
    EXPECT_EQ(r.DanmenInfo().Scale(), 200);
    EXPECT_TRUE(r.IpFigInfo().DispM);
    ASSERT_EQ(r.SectList().Count(), 1);
    EXPECT_EQ(r.SectList().GetItems(0).Name, "横断面位置");
    ASSERT_EQ(r.SectList().GetItems(0).Count(), 1);
    EXPECT_EQ(r.SectList().GetItems(0).GetItems(0).Sta, 150);
    EXPECT_EQ(r.PitArc, 2.5);
    EXPECT_EQ(r.PlotEdSta, 990);
    int32_t j, n, rl;
    std::vector<bool> hei;
    r.GetDataIndex(j, hei, n, rl);
    EXPECT_EQ(j, 2);
    EXPECT_EQ(hei, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(r.Interfere().Count(), 1);
    ASSERT_EQ(r.GridData().Count(), 1);
    EXPECT_EQ(r.GridData().Group(0).Count(), 1);
    EXPECT_TRUE(r.GetOutputDanmen("b.DAT"));
    // Written back: kinds 1 to 9 in order, the carried ones unchanged.
    TMemoryStream out;
    r.SaveToStream(out);
    const auto& w = out.Bytes();
    ASSERT_EQ(std::memcmp(w.data(), "ZMPD", 4), 0);
    TMemoryStream again(w);
    again.SetPosition(4);
    TMultiBlockHead h;
    TMemoryStream c;
    std::vector<uint32_t> kinds;
    while (ReadMultiBlock(again, h, c)) {
        kinds.push_back(h.KIND);
        if (h.KIND == 1)
            EXPECT_EQ(h.Size, 1073 + 3); // three offset-line flags
        if (h.KIND == 2)
            EXPECT_EQ(c.Bytes(), LineStyles(2));
        if (h.KIND == 8)
            EXPECT_EQ(std::string(c.Bytes().begin(), c.Bytes().end()), "B.DAT\r\nSEC1.DAT\r\n");
    }
    EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(RwpFile, NewerChunksResetTheirSectionOnly) {
    TZimpData z;
    Sample(z);
    TMemoryStream m;
    z.SaveToStream(m);
    auto b = m.Bytes();
    // An empty line-style table, plan settings of a newer version, section
    // settings given again, then a second interference chunk that wins.
    TZimDanmenItem dan;
    dan.Fields()[5] = 300;
    TMemoryStream dm;
    dan.SaveToStream(dm);
    for (const auto& c : {Chunk(2, 0, LineStyles(0)), Chunk(3, 1, {9, 9}), Chunk(4, 0, dm.Bytes())}) {
        b.insert(b.end(), c.begin(), c.end());
    }
    TInterfereInfoList later;
    later.Add("駅", 1, 2);
    later.Add("駅", 3, 4);
    TMemoryStream lm;
    later.SaveToStream(lm);
    const auto c6 = Chunk(6, 0, lm.Bytes());
    b.insert(b.end(), c6.begin(), c6.end());
    TZimpData r;
    TMemoryStream in(b);
    r.LoadFromStream(in);
    EXPECT_FALSE(r.InitLSConvStyle);
    EXPECT_FALSE(r.InitHeimenInfo);
    EXPECT_EQ(r.HeimenInfo().SyuR, 0.75); // kept from the first chunk 3
    EXPECT_TRUE(r.InitDanmenInfo);
    EXPECT_EQ(r.DanmenInfo().Scale(), 300); // the later chunk 4 wins
    ASSERT_EQ(r.Interfere().Count(), 2);
    EXPECT_EQ(r.Interfere().GetItems(0).GenName, "駅");
    EXPECT_EQ(r.GridData().Count(), 1); // read normally
}

TEST_F(RwpFile, FilesMagicAndDamage) {
    const auto dir = std::filesystem::temp_directory_path() / ("rwp-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ara = (dir / "LINE.ARA").string();
    TZimpData z;
    Sample(z);
    z.Init(ara);
    z.Interfere().Add("橋", 1, 2);
    z.SaveToFile("");
    ASSERT_TRUE(std::filesystem::exists(dir / "LINE.RWP"));
    TZimpData r;
    r.Init(ara);
    ASSERT_TRUE(r.LoadFromFile(ara));
    EXPECT_EQ(r.Interfere().Count(), 1);
    // Only the magic: cleared, true. A wrong magic: cleared, true.
    for (const char* text : {"ZMPD", "ABCDxxxxxxxxxxxxxxxx"}) {
        {
            std::FILE* f = std::fopen((dir / "LINE.RWP").c_str(), "wb");
            std::fputs(text, f);
            std::fclose(f);
        }
        r.Interfere().Add("x", 0, 1);
        EXPECT_TRUE(r.LoadFromFile(ara)) << text;
        EXPECT_EQ(r.Interfere().Count(), 0) << text;
    }
    // Truncated at every offset: true with the sections read, or false and cleared.
    TMemoryStream m;
    z.SaveToStream(m);
    const auto full = m.Bytes();
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<uint8_t> part(full.begin(), full.begin() + long(n));
        TZimpData t;
        t.Interfere().Add("keep", 0, 1);
        TMemoryStream in(part);
        try {
            t.LoadFromStream(in);
        } catch (const EReadError&) {
            EXPECT_EQ(t.Interfere().Count(), 1) << n; // left as it was
        }
    }
    EXPECT_FALSE(r.LoadFromFile((dir / "NONE.ARA").string()));
    std::filesystem::remove_all(dir);
}

TEST_F(RwpFile, AssignCopiesSettingsButNotTheRangesOrSelection) {
    TZimpData z;
    Sample(z);
    z.InitHeimenInfo = true;
    TZimpData c;
    c.Init("/y/OTHER.ARA");
    c.Assign(z);
    EXPECT_TRUE(c.InitHeimenInfo);
    EXPECT_EQ(c.HeimenInfo().SyuR, 0.75);
    EXPECT_EQ(c.DanmenInfo().Scale(), 200);
    EXPECT_TRUE(c.IpFigInfo().DispM);
    EXPECT_EQ(c.SectList().GetItems(0).GetItems(0).Sta, 150);
    EXPECT_EQ(c.GridData().Count(), 1);
    EXPECT_EQ(c.PitArc, 2.5);
    EXPECT_EQ(c.PlotEdSta, 990);
    EXPECT_EQ(c.AraFileName(), "/y/OTHER.ARA");
    EXPECT_EQ(c.Interfere().Count(), 0);
    EXPECT_TRUE(c.OutputDanmenList().empty());
    int32_t j, n, rl;
    std::vector<bool> hei;
    c.GetDataIndex(j, hei, n, rl);
    EXPECT_EQ(j, -1);
    EXPECT_TRUE(hei.empty());
}

TEST_F(RwpFile, MutatedSizesAreRefusedOrRoundTrip) {
    TZimpData z;
    Sample(z);
    z.SectList().GetItems(0).GetItems(0).Ident = "S";
    z.IpFigInfo().CellSize.Init({1, 2, 3}, {4});
    TMemoryStream m;
    z.SaveToStream(m);
    const auto full = m.Bytes();
    auto saved = [](TZimpData& d) {
        TMemoryStream o;
        d.SaveToStream(o);
        return o.Bytes();
    };
    // Four bytes of 0xFF or 0x7F (in turn) over every byte: a count or size
    // that runs past the data is refused; whatever is taken saves stably.
    for (size_t at = 4; at + 4 <= full.size(); at += 3) {
        for (uint8_t v : {uint8_t(at % 2 ? 0xFF : 0x7F)}) {
            auto b = full;
            std::memset(b.data() + at, v, 4);
            TZimpData t;
            const auto before = saved(t);
            TMemoryStream in(b);
            try {
                t.LoadFromStream(in);
            } catch (const EKelError&) {
                EXPECT_EQ(saved(t), before) << at;
                continue;
            }
            const auto once = saved(t);
            TZimpData again;
            TMemoryStream in2(once);
            again.LoadFromStream(in2);
            EXPECT_EQ(saved(again), once) << at;
        }
    }
}

TEST(RailDrawingProjects, DrivePreparationAndProjectsPerRoute) {
    const auto dir = std::filesystem::temp_directory_path() / ("rwpcache-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ara = (dir / "R1.ARA").string();
    {
        TZimpData z;
        z.Init(ara);
        z.Interfere().Add("橋脚", 300, 320);
        z.Interfere().Add("駅舎", 100, 140);
        z.SaveToFile("");
    }
    TRailDrawingProjects P;
    TInterfereInfoList* l = P.InterfereOf(ara);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Count(), 2);
    EXPECT_EQ(l->GetItems(0).GenName, "駅舎"); // sorted by start
    EXPECT_EQ(P.InterfereOf(ara), l);          // loaded once
    EXPECT_EQ(P.InterfereOf((dir / "NONE.ARA").string())->Count(), 0);
    EXPECT_EQ(P.InterfereOf(""), nullptr);
    l->GetItems(1).Stoped = true;
    PrepareInterference(*l, {"橋脚"}, false);
    EXPECT_FALSE(l->GetItems(0).Enabled);
    EXPECT_TRUE(l->GetItems(1).Enabled);
    EXPECT_FALSE(l->GetItems(1).Stoped);
    PrepareInterference(*l, {"橋脚"}, true);
    EXPECT_TRUE(l->GetItems(0).Stoped);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kel
