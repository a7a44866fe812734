#include "engine/dxfimport/DxfRecords.h"

#include "DxfTestWriter.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace kel {
namespace {

using dxftest::TTags;

TEST(DxfStream, EmptyFileIsAtEnd) {
    TDxfStream s("", 0);
    EXPECT_TRUE(s.Eof());
    TDxfInRec r;
    EXPECT_FALSE(s.ReadOneRecord(r));
}

TEST(DxfStream, TrimsCodeAndValueLines) {
    const std::string in = "  10 \r\n   \r\n0\nLINE";
    TDxfStream s(in.data(), in.size());
    TDxfInRec r;
    ASSERT_TRUE(s.ReadOneRecord(r));
    EXPECT_EQ(r.GrpCode, 10);
    EXPECT_EQ(r.lpData, "");
    EXPECT_EQ(r.LineCount, 1);
    ASSERT_TRUE(s.ReadOneRecord(r));
    EXPECT_EQ(r.GrpCode, 0);
    EXPECT_EQ(r.lpData, "LINE");
    EXPECT_EQ(r.LineCount, 3);
    EXPECT_TRUE(s.Eof());
}

// Group code lines of every shape, each followed by values with and without
// blanks around them: the code, the trimmed value, and the line of the
// record after them (every line end was found where it is).
TEST(DxfStream, CodeLinesAndValuesOfEveryShape) {
    const struct {
        const char* Line;
        int32_t Code;
    } codes[] = {{"0\n", 0},      {"  0\r\n", 0},   {"0010\r\n", 10},     {"1071\n", 1071},
                 {"00010\n", 10}, {" 10 \r\n", 10}, {"\t10\n", 10},       {"+10\n", 10},
                 {"-1\r\n", -1},  {"10\r", 10},     {"999999\n", 999999}, {"   8\r\n", 8}};
    const struct {
        const char* Line;
        const char* Value;
    } values[] = {{"LINE\r\n", "LINE"},
                  {" x \n", "x"},
                  {"x\t\r\n", "x"},
                  {"\r\n", ""},
                  {"3\n", "3"},
                  {"12.5 \r", "12.5"},
                  {"L\x83\x81\n", "L\x83\x81"}};
    for (const auto& c : codes)
        for (const auto& v : values) {
            const std::string in = std::string(c.Line) + v.Line + "0\nEOF\n";
            TDxfStream s(in.data(), in.size());
            TDxfInRec r;
            ASSERT_TRUE(s.ReadOneRecord(r)) << in;
            EXPECT_EQ(r.GrpCode, c.Code) << in;
            EXPECT_EQ(r.lpData, v.Value) << in;
            EXPECT_EQ(r.LineCount, 1) << in;
            ASSERT_TRUE(s.ReadOneRecord(r)) << in;
            EXPECT_EQ(r.GrpCode, 0) << in;
            EXPECT_EQ(r.lpData, "EOF") << in;
            EXPECT_EQ(r.LineCount, 3) << in;
            EXPECT_TRUE(s.Eof()) << in;
        }
}

// The last value line of a file ends in every way a line ends, or with the
// file: its value, then the end of the records (a NUL ends them too); a
// value line of the longest length taken reads, one byte more is a broken
// file.
TEST(DxfStream, LastValueLineEndsOfEveryKind) {
    const struct {
        std::string Tail;
        const char* Value;
    } cases[] = {{"EOF\n", "EOF"}, {"EOF\r\n", "EOF"}, {"EOF\r", "EOF"},
                 {"EOF", "EOF"},   {"EOF ", "EOF"},    {std::string("EOF\0tail\n", 9), "EOF"},
                 {"", ""},         {"\n", ""}};
    for (const auto& c : cases) {
        const std::string in = "0\n" + c.Tail;
        TDxfStream s(in.data(), in.size());
        TDxfInRec r;
        ASSERT_TRUE(s.ReadOneRecord(r)) << in;
        EXPECT_EQ(r.GrpCode, 0) << in;
        EXPECT_EQ(r.lpData, c.Value) << in;
        EXPECT_TRUE(s.Eof()) << in;
    }
    for (const int64_t extra : {0, 1}) {
        const std::string in = "1\n" + std::string(size_t(kDxfMaxLine + extra), 'x') + "\n0\nEOF\n";
        TDxfStream s(in.data(), in.size());
        TDxfInRec r;
        EXPECT_EQ(s.ReadOneRecord(r), extra == 0);
        EXPECT_EQ(r.lpData.size(), extra == 0 ? size_t(kDxfMaxLine) : 0u);
        EXPECT_EQ(s.ReadError(), extra == 0 ? "" : "1 MiB を超える行があります");
    }
}

TEST(DxfStream, RecycleReturnsTheSameRecordOnce) {
    const std::string in = "0\nLINE\n8\nA\n10\n1.5\n";
    TDxfStream s(in.data(), in.size());
    TDxfInRec r;
    ASSERT_TRUE(s.ReadOneRecord(r));
    ASSERT_TRUE(s.ReadOneRecord(r));
    EXPECT_EQ(r.GrpCode, 8);
    s.RecycleCurRec();
    s.RecycleCurRec(); // twice is once
    ASSERT_TRUE(s.ReadOneRecord(r));
    EXPECT_EQ(r.GrpCode, 8);
    EXPECT_EQ(r.LineCount, 3);
    ASSERT_TRUE(s.ReadOneRecord(r));
    EXPECT_EQ(r.GrpCode, 10);
    EXPECT_DOUBLE_EQ(s.StrToFloat(r), 1.5);
    EXPECT_TRUE(s.Eof());
    // A record pushed back at the end is still to come.
    s.RecycleCurRec();
    EXPECT_FALSE(s.Eof());
    ASSERT_TRUE(s.ReadOneRecord(r));
    EXPECT_EQ(r.GrpCode, 10);
}

TEST(DxfStream, Utf8TextCodesAreConvertedOthersTakenAsTheyAre) {
    const std::string layer = "画層";
    const std::string in = "8\n" + layer + "\n10\n" + layer + "\n";
    TDxfStream s(in.data(), in.size());
    s.IsUTF8 = true;
    TDxfInRec r;
    ASSERT_TRUE(s.ReadOneRecord(r));
    EXPECT_EQ(std::string(r.lpData), ToAnsi(layer).bytes());
    ASSERT_TRUE(s.ReadOneRecord(r));
    EXPECT_EQ(std::string(r.lpData), layer);
}

TEST(DxfStream, NumbersAreReadWithoutTheLocale) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"1.25", true, 1.25}, {"-3e2", true, -300}, {"+7", true, 7},  {"1,5", false, 0},
                 {"abc", false, 0},    {"", false, 0},       {"nan", false, 0}};
    for (const Case& c : cases) {
        const std::string in = std::string("40\n") + c.text + "\n";
        TDxfStream s(in.data(), in.size());
        TDxfInRec r;
        ASSERT_TRUE(s.ReadOneRecord(r));
        EXPECT_DOUBLE_EQ(s.StrToFloat(r), c.value) << c.text;
        EXPECT_EQ(s.ValidShape(), c.ok) << c.text;
        if (!c.ok) {
            ASSERT_EQ(s.ErrList().size(), 1u);
            EXPECT_EQ(s.ErrList()[0],
                      std::string("数字ではないデータ(\"") + c.text + "\")が含まれる為、図形を破棄します");
        }
    }
}

// Every number text reads to the very double from_chars gives (the same
// bits, the sign of zero too), and a text from_chars refuses or leaves
// unread is refused: plain decimals at the limits of the exact quick path
// (2^53, 22 digits after the point, 19 and 20 digits), on both sides of
// them, and texts of every other shape; then decimals of every length
// written from random doubles.
TEST(DxfParseDouble, GivesTheBitsOfFromChars) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.0",
                                      "-0.000",
                                      "1",
                                      "-1",
                                      "1.25",
                                      "0.75",
                                      "1234.5",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "900719925474099.3",
                                      "-9007199254740992.0",
                                      "1.0000000000000000000001",
                                      "0.0000000000000000000001",
                                      "0.00000000000000000000001",
                                      "1234567890123456789",
                                      "12345678901234567890",
                                      "1234567890.123456789",
                                      "0.1",
                                      "0.2",
                                      "0.3",
                                      "2.675",
                                      "1e5",
                                      "1E-3",
                                      "1.",
                                      ".5",
                                      "-.5",
                                      "-",
                                      ".",
                                      "1..2",
                                      "1.2.3",
                                      "12a",
                                      "1-2",
                                      "--1",
                                      "-+1",
                                      "+-1",
                                      "00000000000000000000001",
                                      "0000000000000000001.5",
                                      "1.5e",
                                      "inf",
                                      "1,5",
                                      "１２"};
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        double d;
        const uint64_t bits = rng();
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d))
            continue;
        // Their shortest texts, and fixed ones of a few digits as writers give them.
        char b[64];
        texts.emplace_back(b, std::to_chars(b, b + sizeof b, d).ptr);
        const double small = double(int64_t(rng() % 2000001) - 1000000) / double(1 + rng() % 10000);
        for (int digits : {0, 1, 3, 6, 10, 15, 17})
            texts.emplace_back(b,
                               std::to_chars(b, b + sizeof b, small, std::chars_format::fixed, digits).ptr);
    }
    for (const std::string& t : texts) {
        std::string_view s = t;
        if (!s.empty() && s[0] == '+')
            s.remove_prefix(1);
        double want = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), want);
        const bool wantOk =
            !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(want);
        double got = 0;
        ASSERT_EQ(DxfParseDouble(t, got), wantOk) << t;
        if (wantOk) {
            uint64_t a, b;
            std::memcpy(&a, &got, 8);
            std::memcpy(&b, &want, 8);
            ASSERT_EQ(a, b) << t;
        }
    }
}

TEST(DxfStream, GroupCodeThatIsNoIntegerRaises) {
    const std::string in = "x1\nLINE\n";
    TDxfStream s(in.data(), in.size());
    TDxfInRec r;
    EXPECT_THROW(s.ReadOneRecord(r), EConvertError);
}

TEST(DxfStream, ValueLineOverOneMebibyteIsABrokenFile) {
    std::string in = "1\n" + std::string(kDxfMaxLine + 1, 'a') + "\n0\nEOF\n";
    TDxfStream s(in.data(), in.size());
    TDxfInRec r;
    EXPECT_FALSE(s.ReadOneRecord(r));
    std::string ok = "1\n" + std::string(kDxfMaxLine, 'a') + "\n";
    TDxfStream s2(ok.data(), ok.size());
    EXPECT_TRUE(s2.ReadOneRecord(r));
    EXPECT_EQ(r.lpData.size(), static_cast<size_t>(kDxfMaxLine));
}

TEST(DxfStream, BinaryFileGivesTheRecordsOfItsAsciiTwin) {
    const TTags tags = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "A"},    {62, "3"},
                        {10, "1.5"},    {20, "-2.25"},   {30, "0"},   {11, "1e3"}, {90, "123456"},
                        {290, "1"},     {0, "ENDSEC"},   {0, "EOF"}};
    const std::string a = dxftest::Ascii(tags), b = dxftest::Binary(tags);
    TDxfStream sa(a.data(), a.size()), sb(b.data(), b.size());
    EXPECT_FALSE(sa.IsBinary());
    EXPECT_TRUE(sb.IsBinary());
    TDxfInRec ra, rb;
    for (size_t i = 0; i < tags.size(); ++i) {
        ASSERT_TRUE(sa.ReadOneRecord(ra));
        ASSERT_TRUE(sb.ReadOneRecord(rb)) << i;
        EXPECT_EQ(ra.GrpCode, rb.GrpCode);
        EXPECT_EQ(ra.LineCount, rb.LineCount);
        if (tags[i].first >= 10 && tags[i].first < 300 && tags[i].first != 8) {
            EXPECT_DOUBLE_EQ(sa.StrToFloat(ra), sb.StrToFloat(rb)) << tags[i].first;
            EXPECT_EQ(sa.StrToInt(ra), sb.StrToInt(rb)) << tags[i].first;
        } else
            EXPECT_EQ(ra.lpData, rb.lpData);
    }
    EXPECT_TRUE(sa.Eof());
    EXPECT_TRUE(sb.Eof());
    EXPECT_TRUE(sb.ValidShape());
}

// Either width of group codes is recognised from the first record, also
// when that record is a comment rather than group 0.
TEST(DxfStream, BinaryCodeWidthFromTheFirstRecord) {
    const TTags starts[] = {{{0, "SECTION"}}, {{999, "made by hand"}}, {{999, ""}}};
    for (const TTags& start : starts)
        for (const bool oneByte : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << start[0].first << " '" << start[0].second << "', one-byte " << oneByte);
            TTags tags = start;
            tags.insert(tags.end(), {{0, "SECTION"},
                                     {2, "ENTITIES"},
                                     {0, "LINE"},
                                     {8, "A"},
                                     {10, "1.5"},
                                     {1001, "APP"},
                                     {0, "ENDSEC"},
                                     {0, "EOF"}});
            const std::string b = dxftest::Binary(tags, oneByte);
            TDxfStream s(b.data(), b.size());
            ASSERT_TRUE(s.IsBinary());
            TDxfInRec r;
            for (const auto& [code, value] : tags) {
                ASSERT_TRUE(s.ReadOneRecord(r));
                EXPECT_EQ(r.GrpCode, code);
                if (code == 10) {
                    EXPECT_DOUBLE_EQ(s.StrToFloat(r), 1.5);
                } else {
                    EXPECT_EQ(r.lpData, value);
                }
            }
            EXPECT_TRUE(s.Eof());
        }
}

TEST(DxfStream, TruncatedBinaryFileFailsCleanlyAtEveryLength) {
    const TTags tags = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "1.5"},
                        {70, "4"},      {90, "7"},       {310, "x"},  {0, "EOF"}};
    std::string b = dxftest::Binary(tags);
    for (size_t n = 0; n <= b.size(); ++n) {
        TDxfStream s(b.data(), n);
        TDxfInRec r;
        int guard = 0;
        try {
            while (!s.Eof() && ++guard < 100)
                if (!s.ReadOneRecord(r))
                    break;
        } catch (const EConvertError&) {
            EXPECT_LT(n, 22u); // shorter than the sentinel: read as text
        }
        EXPECT_LT(guard, 100) << n;
        EXPECT_LE(static_cast<size_t>(s.Position()), n);
    }
}

TEST(DxfInRecs, ReplayFromTheSecondRecord) {
    TDxfInRecs h;
    const std::string vals[] = {"BLOCK", "8", "LINE", "ENDBLK"};
    for (int i = 0; i < 4; ++i) {
        TDxfInRec r;
        r.GrpCode = i == 1 ? 8 : 0;
        r.LineCount = 2 * i + 1;
        r.lpData = vals[i];
        h.Add(r);
    }
    h.InitCounter();
    TDxfInRec r;
    for (int i = 1; i < 4; ++i) {
        ASSERT_TRUE(h.ReadOneRecord(r));
        EXPECT_EQ(r.lpData, vals[i]);
    }
    EXPECT_FALSE(h.ReadOneRecord(r));
    h.RecycleCurRec();
    ASSERT_TRUE(h.ReadOneRecord(r));
    EXPECT_EQ(r.lpData, "ENDBLK");
    EXPECT_FALSE(h.Eof());
    EXPECT_FALSE(h.CanProgreass());
}

std::unique_ptr<TDxfInRecs> Block(const char* name, std::vector<const char*> inserts) {
    auto b = std::make_unique<TDxfInRecs>();
    b->Name = name;
    for (const char* i : inserts)
        b->InsertBlocks.push_back(i);
    return b;
}

std::vector<std::string> Names(TDxfInBlocks& bl) {
    std::vector<std::string> r;
    for (int i = 0; i < bl.Count(); ++i)
        r.push_back(bl.GetItems(i).Name.bytes());
    return r;
}

TEST(DxfInBlocks, SortPutsInsertedBlocksFirst) {
    struct Case {
        std::vector<std::pair<const char*, std::vector<const char*>>> in;
        std::vector<std::string> out;
    } cases[] = {
        {{{"A", {"B"}}, {"B", {}}}, {"B", "A"}},
        {{{"P", {}}, {"Q", {}}}, {"P", "Q"}},
        // A chain defined outermost first comes out innermost first.
        {{{"C", {"b"}}, {"B", {"A"}}, {"A", {}}}, {"A", "B", "C"}},
        {{{"D", {"E", "F"}}, {"E", {"F"}}, {"F", {}}, {"G", {}}}, {"F", "E", "D", "G"}},
        // A cycle keeps file order after the rest; a self insert is ignored.
        {{{"X", {"Y"}}, {"Y", {"X"}}, {"Z", {"Z"}}}, {"Z", "X", "Y"}},
    };
    for (auto& c : cases) {
        TDxfInBlocks bl;
        for (auto& [n, ins] : c.in)
            bl.Add(Block(n, ins));
        bl.Sort();
        EXPECT_EQ(Names(bl), c.out);
    }
}

TEST(DxfInBlocks, LongChainIsFullyOrdered) {
    TDxfInBlocks bl;
    const int n = 200;
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("B" + std::to_string(i));
    // B0 inserts B1, which inserts B2, ...: defined outermost first.
    for (int i = 0; i < n; ++i) {
        auto b = std::make_unique<TDxfInRecs>();
        b->Name = names[static_cast<size_t>(i)].c_str();
        if (i + 1 < n)
            b->InsertBlocks.push_back(names[static_cast<size_t>(i + 1)].c_str());
        bl.Add(std::move(b));
    }
    bl.Sort();
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(bl.GetItems(i).Name.bytes(), names[static_cast<size_t>(n - 1 - i)]);
}

TEST(PolyPoints, GrowsByKibiSteps) {
    TPolyPoints p;
    EXPECT_EQ(p.Capacity(), 1024);
    for (int i = 0; i < 1024; ++i)
        p.AddPoint(i, -i, 0, i * 0.5);
    EXPECT_EQ(p.Capacity(), 2048);
    EXPECT_EQ(p.Count(), 1024);
    EXPECT_DOUBLE_EQ(p.EndPoint()->dX, 1023);
    EXPECT_DOUBLE_EQ(*p.EndBulge(), 511.5);
    p.Clear();
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.EndPoint(), nullptr);
    EXPECT_EQ(p.Capacity(), 2048);
}

TEST(StyleList, EqualCodesMerge) {
    TStyleList l;
    EXPECT_TRUE(l.AddStyle("STANDARD", 1.0, 2.5));
    EXPECT_FALSE(l.AddStyle("Second", 1.0, 2.50000001));
    EXPECT_TRUE(l.AddStyle("Third", 0.8, 2.5));
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.SearchName("standard"), 0);
    EXPECT_EQ(l.SearchName("SECOND"), 0);
    EXPECT_EQ(l.SearchName("third"), 1);
    EXPECT_EQ(l.SearchName("none"), -1);
    EXPECT_EQ(l.GetItems(0).HeightCode, 25000);
    EXPECT_EQ(l.GetItems(1).WidthCode, 8000);
}

TEST(MesList, LinesArePaddedSortedAndUnique) {
    TMesList m;
    m.SetSection("LINE");
    EXPECT_EQ(m.Add("厚さデータに未対応"), 0);
    EXPECT_EQ(m.Lines()[0], "[LINE]       厚さデータに未対応");
    EXPECT_EQ(m.Add("厚さデータに未対応"), 0);
    m.SetSection("line");
    EXPECT_EQ(m.Add("厚さデータに未対応"), 0); // letter case ignored
    m.SetSection("ARC");
    EXPECT_EQ(m.Add("x"), 0);
    EXPECT_EQ(m.Count(), 2);
    m.SetSection("ENTITIESLONGER");
    m.Add("y");
    EXPECT_EQ(m.Lines()[1], "[ENTITIESLONGER] y");
}

} // namespace
} // namespace kel
