#include "engine/gis/TextStream.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel {
namespace {

using namespace std::string_literals;

std::vector<std::string> ReadAll(const std::string& bytes, int64_t* finalPos = nullptr) {
    TMemoryStream m(bytes.data(), bytes.size());
    TTxtStream t(m);
    std::vector<std::string> lines;
    std::string s;
    int guard = 0;
    while (!t.Eof() && ++guard < 100000) {
        t.ReadLn(s);
        lines.push_back(s);
    }
    if (finalPos)
        *finalPos = t.Position();
    return lines;
}

TEST(TextStream, TerminatorsTable) {
    struct Case {
        std::string in;
        std::vector<std::string> out;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\r", {"a", ""}},         // LF CR ends two lines
        {"a\n\nb\n", {"a", "", "b"}}, // consecutive LFs give an empty line
        {"a\r\rb", {"a", "", "b"}},
        {"x\0yz\nw"s, {"x"}}, // NUL ends the text
        {"last", {"last"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAll(c.in), c.out) << c.in;
}

TEST(TextStream, NulEndsTextInTheMiddle) {
    const std::string in("ab\ncd\0ef\ngh\n", 12);
    EXPECT_EQ(ReadAll(in), (std::vector<std::string>{"ab", "cd"}));
}

TEST(TextStream, EmptyStreamIsAtEnd) {
    TMemoryStream m;
    TTxtStream t(m);
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.Size(), 0);
}

TEST(TextStream, CrLfSplitAcrossFillIsOneLineEnd) {
    // The CR is the last byte of the first 8192-byte fill, the LF the first of the next.
    std::string in(8191, 'a');
    in += "\r\nbc\n";
    const auto lines = ReadAll(in);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(8191, 'a'));
    EXPECT_EQ(lines[1], "bc");
}

TEST(TextStream, LongLineAssembledFromSeveralFills) {
    std::string line(20000, 'q');
    for (size_t i = 0; i < line.size(); i += 97)
        line[i] = static_cast<char>('a' + i % 26);
    const std::string in = "head\n" + line + "\ntail";
    int64_t pos = 0;
    const auto lines = ReadAll(in, &pos);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], line);
    EXPECT_EQ(lines[2], "tail");
    EXPECT_EQ(pos, static_cast<int64_t>(in.size()));
}

TEST(TextStream, PositionCountsBytesConsumedAndRows) {
    const std::string in = "one\r\ntwo\nthree";
    TMemoryStream m(in.data(), in.size());
    TTxtStream t(m);
    std::string s;
    t.ReadLn(s);
    EXPECT_EQ(s, "one");
    EXPECT_EQ(t.Position(), 5);
    EXPECT_EQ(t.CurRow(), 1);
    t.ReadLn(s);
    EXPECT_EQ(t.Position(), 9);
    t.ReadLn(s);
    EXPECT_EQ(s, "three");
    EXPECT_EQ(t.CurRow(), 3);
    EXPECT_TRUE(t.Eof());
}

TEST(TextStream, ReadingStartsAtTheStreamPosition) {
    const std::string in = "skip\nkeep\n";
    TMemoryStream m(in.data(), in.size());
    m.SetPosition(5);
    TTxtStream t(m);
    std::string s;
    t.ReadLn(s);
    EXPECT_EQ(s, "keep");
}

TEST(TextStream, LineCapRaisesOnLongerLines) {
    const std::string in = std::string(10000, 'z') + "\nok\n";
    TMemoryStream m(in.data(), in.size());
    TTxtStream t(m);
    t.SetMaxLineLength(9999);
    std::string s;
    EXPECT_THROW(t.ReadLn(s), EReadError);

    TMemoryStream m2(in.data(), in.size());
    TTxtStream t2(m2);
    t2.SetMaxLineLength(10000);
    t2.ReadLn(s);
    EXPECT_EQ(s.size(), 10000u);
}

} // namespace
} // namespace kel
