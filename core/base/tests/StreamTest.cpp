#include "core/base/Stream.h"

#include "core/base/ByteView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using namespace kel;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(const std::function<void(TStream&)>& writer) {
    TMemoryStream m;
    writer(m);
    return m.Bytes();
}

} // namespace

// ---------------------------------------------------------------------------
// Scalars

TEST(StreamScalars, LittleEndianLayouts) {
    struct Case {
        const char* name;
        std::function<void(TStream&)> write;
        Bytes expected;
    };
    const Case cases[] = {
        {"Byte", [](TStream& s) { WriteValue(s, uint8_t{0xAB}); }, {0xAB}},
        {"ShortInt -2", [](TStream& s) { WriteValue(s, int8_t{-2}); }, {0xFE}},
        {"Word", [](TStream& s) { WriteValue(s, uint16_t{0x1234}); }, {0x34, 0x12}},
        {"SmallInt -1", [](TStream& s) { WriteValue(s, int16_t{-1}); }, {0xFF, 0xFF}},
        {"Cardinal", [](TStream& s) { WriteValue(s, uint32_t{0x01020304}); }, {4, 3, 2, 1}},
        {"Integer -2", [](TStream& s) { WriteValue(s, int32_t{-2}); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"Int64", [](TStream& s) { WriteValue(s, int64_t{0x0102030405060708}); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"UInt64 max", [](TStream& s) { WriteValue(s, ~uint64_t{0}); }, Bytes(8, 0xFF)},
        // IEEE single 1.0 = 0x3F800000, double 1.0 = 0x3FF0000000000000.
        {"Single 1.0", [](TStream& s) { WriteValue(s, 1.0f); }, {0, 0, 0x80, 0x3F}},
        {"Double 1.0", [](TStream& s) { WriteValue(s, 1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        // -2.5 = sign 1, exponent 1024 (0x400), mantissa 0.25 -> 0xC004000000000000.
        {"Double -2.5", [](TStream& s) { WriteValue(s, -2.5); }, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
        {"Boolean true", [](TStream& s) { WriteBoolean(s, true); }, {1}},
        {"Boolean false", [](TStream& s) { WriteBoolean(s, false); }, {0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(c.write), c.expected) << c.name;
}

TEST(StreamScalars, RoundTripAndShortRead) {
    TMemoryStream m;
    WriteValue(m, int64_t{-1234567890123});
    WriteValue(m, 3.25f);
    WriteValue(m, uint16_t{65535});
    m.SetPosition(0);
    int64_t a = 0;
    float b = 0;
    uint16_t c = 0;
    ReadValue(m, a);
    ReadValue(m, b);
    ReadValue(m, c);
    EXPECT_EQ(a, -1234567890123);
    EXPECT_EQ(b, 3.25f);
    EXPECT_EQ(c, 65535);
    uint32_t d = 0;
    EXPECT_THROW(ReadValue(m, d), EReadError);

    // Three bytes left for a four-byte value: read error.
    TMemoryStream shortStream(Bytes{1, 2, 3});
    EXPECT_THROW(ReadValue(shortStream, d), EReadError);
}

TEST(StreamScalars, WideBooleansFromOneByte) {
    TMemoryStream m(Bytes{0x02, 0x00, 0x02, 0x02, 0x02});
    LongBool lb;
    ReadValue(m, lb);
    uint8_t raw[4];
    std::memcpy(raw, &lb.Value, 4);
    for (uint8_t b : raw)
        EXPECT_EQ(b, 0xFF);
    EXPECT_EQ(m.Position(), 1); // one byte read, not four

    LongBool f;
    f.Value = 123;
    ReadValue(m, f);
    EXPECT_EQ(f.Value, 0u);

    WordBool wb;
    ReadValue(m, wb);
    EXPECT_EQ(wb.Value, 0xFFFF);
    ByteBool bb;
    ReadValue(m, bb);
    EXPECT_EQ(bb.Value, 0xFF);
    bool plain = false;
    ReadValue(m, plain);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(IsStreamEnd(m));
}

TEST(StreamScalars, TypedStreamMethodsForward) {
    // A typed stream class writes the same bytes as the free functions.
    struct Typed : TTypedStream {
        TMemoryStream inner;
        int64_t Read(void* b, int64_t n) override { return inner.Read(b, n); }
        int64_t Write(const void* b, int64_t n) override { return inner.Write(b, n); }
        int64_t Seek(int64_t o, TSeekOrigin g) override { return inner.Seek(o, g); }
    } t;
    t.WriteValue(uint16_t{0x0102});
    t.WriteString("ab");
    t.WriteBlock([](TStream& s) { WriteValue(s, uint8_t{9}); });
    EXPECT_EQ(t.inner.Bytes(), (Bytes{2, 1, 2, 0, 0, 0, 'a', 'b', 1, 0, 0, 0, 9}));
    t.SetPosition(0);
    uint16_t w = 0;
    t.ReadValue(w);
    EXPECT_EQ(w, 0x0102);
    EXPECT_EQ(t.ReadString(), "ab");
}

// ---------------------------------------------------------------------------
// Strings

TEST(StreamStrings, Layouts) {
    struct Case {
        const char* name;
        std::function<void(TStream&)> write;
        Bytes expected;
    };
    const Case cases[] = {
        {"empty ANSI", [](TStream& s) { WriteString(s, ""); }, {0, 0, 0, 0}},
        {"ANSI abc", [](TStream& s) { WriteString(s, "abc"); }, {3, 0, 0, 0, 'a', 'b', 'c'}},
        // Hiragana A is 82 A0 in code page 932.
        {"ANSI hiragana", [](TStream& s) { WriteString(s, "\u3042"); }, {2, 0, 0, 0, 0x82, 0xA0}},
        // Hangul has no code-page-932 form: "?".
        {"ANSI unencodable", [](TStream& s) { WriteString(s, "\uD55C"); }, {1, 0, 0, 0, '?'}},
        {"AnsiString bytes as they are",
         [](TStream& s) { WriteString(s, AnsiString("\x82\xA0", 2)); },
         {2, 0, 0, 0, 0x82, 0xA0}},
        {"short ANSI", [](TStream& s) { WriteString16(s, "ab"); }, {2, 0, 'a', 'b'}},
        {"short empty", [](TStream& s) { WriteString16(s, ""); }, {0, 0}},
        {"UTF-16 abc", [](TStream& s) { WriteUString(s, "abc"); }, {3, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0}},
        // U+1F600 is the surrogate pair D83D DE00: two code units.
        {"UTF-16 pair",
         [](TStream& s) { WriteUString(s, "\U0001F600"); },
         {2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}},
        {"string array",
         [](TStream& s) {
             WriteValue(s, TStringDynArray{"a", ""});
         },
         {2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(c.write), c.expected) << c.name;
}

TEST(StreamStrings, ReadBack) {
    TMemoryStream m(
        Bytes{0, 0, 0, 0, 2, 0, 0, 0, 0x82, 0xA0, 3, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0, 1, 0, 'x'});
    EXPECT_EQ(ReadString(m), "");
    AnsiString raw;
    const int64_t p = m.Position();
    ReadString(m, raw);
    EXPECT_EQ(raw, AnsiString("\x82\xA0", 2));
    m.SetPosition(p);
    std::string text;
    ReadValue(m, text);
    EXPECT_EQ(text, "\u3042");
    EXPECT_EQ(ReadUString(m), "abc");
    EXPECT_EQ(ReadString16(m), "x");
}

TEST(StreamStrings, LocaleDoesNotChangeText) {
    const Bytes reference = Written([](TStream& s) {
        WriteString(s, "\u9053\u8DEF 1.5");
        WriteValue(s, 1.5);
    });
    const char* locales[] = {"de_DE.UTF-8", "ja_JP.UTF-8"};
    for (const char* loc : locales) {
        if (!std::setlocale(LC_ALL, loc))
            continue;
        EXPECT_EQ(Written([](TStream& s) {
                      WriteString(s, "\u9053\u8DEF 1.5");
                      WriteValue(s, 1.5);
                  }),
                  reference)
            << loc;
        TMemoryStream m(reference);
        EXPECT_EQ(ReadString(m), "\u9053\u8DEF 1.5") << loc;
    }
    std::setlocale(LC_ALL, "C");
}

TEST(StreamStrings, ShortStringRefusesWhatItsCountCannotHold) {
    TMemoryStream ok;
    WriteString16(ok, std::string(65535, 'a'));
    EXPECT_EQ(ok.Size(), 2 + 65535);

    TMemoryStream m;
    EXPECT_THROW(WriteString16(m, std::string(65536, 'a')), EWriteError);
    EXPECT_THROW(WriteString16(m, AnsiString(70000, 'b')), EWriteError);
    EXPECT_EQ(m.Size(), 0); // nothing half-written
}

TEST(StreamStrings, CountsAreCheckedBeforeAllocating) {
    struct Case {
        const char* name;
        Bytes input;
        std::function<void(TStream&)> read;
    };
    const Case cases[] = {
        {"ANSI count beyond the bytes", {5, 0, 0, 0, 'a', 'b'}, [](TStream& s) { ReadString(s); }},
        {"ANSI count 2^31", {0, 0, 0, 0x80}, [](TStream& s) { ReadString(s); }},
        {"ANSI count 4 GiB - 1", {0xFF, 0xFF, 0xFF, 0xFF}, [](TStream& s) { ReadAnsiString(s); }},
        {"short count beyond", {3, 0, 'a'}, [](TStream& s) { ReadString16(s); }},
        {"UTF-16 half a unit", {1, 0, 0, 0, 'a'}, [](TStream& s) { ReadUString(s); }},
        {"UTF-16 huge", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0}, [](TStream& s) { ReadUString(s); }},
        {"count cut short", {1, 0}, [](TStream& s) { ReadString(s); }},
    };
    for (const auto& c : cases) {
        TMemoryStream m(c.input);
        EXPECT_THROW(c.read(m), EReadError) << c.name;
    }
}

TEST(StreamStrings, TryReadUStringAtTheEnd) {
    TMemoryStream m(Bytes{1, 0, 0, 0, 'z', 0, 0x07});
    std::string v = "old";
    EXPECT_TRUE(TryReadUString(m, v, "def"));
    EXPECT_EQ(v, "z");
    // One byte before the end: it tries to read and fails.
    EXPECT_THROW(TryReadUString(m, v, "def"), EReadError);
    m.SetPosition(m.Size());
    EXPECT_FALSE(TryReadUString(m, v, "def"));
    EXPECT_EQ(v, "def");
    v = "keep";
    EXPECT_FALSE(TryReadUString(m, v));
    EXPECT_EQ(v, "keep");
}

TEST(StreamStrings, StringList) {
    const std::vector<std::string> items{"ab", "", "\u3042"};
    const Bytes b = Written([&](TStream& s) { WriteStrings(s, items); });
    EXPECT_EQ(b, (Bytes{3, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 2, 0, 0, 0, 0x82, 0xA0}));
    TMemoryStream m(b);
    std::vector<std::string> back{"stale"};
    ReadStrings(m, back);
    EXPECT_EQ(back, items);

    // An item with a zero byte keeps the text before it; a negative length
    // is an empty item; a negative count reads no item.
    TMemoryStream z(Bytes{3, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'b', 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'c'});
    ReadStrings(z, back);
    EXPECT_EQ(back, (std::vector<std::string>{"a", "", "c"}));
    TMemoryStream neg(Bytes{0xFE, 0xFF, 0xFF, 0xFF});
    ReadStrings(neg, back);
    EXPECT_TRUE(back.empty());

    TMemoryStream huge(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0});
    EXPECT_THROW(ReadStrings(huge, back), EReadError);
}

// ---------------------------------------------------------------------------
// Padding and arrays

TEST(StreamPadding, SkipAndReserve) {
    TMemoryStream m(Bytes(10, 0x11));
    m.SetPosition(2);
    ReadSkip(m, 0);
    ReadSkip(m, -5);
    ReadReserved(m, -1);
    EXPECT_EQ(m.Position(), 2);
    ReadSkip(m, 3);
    EXPECT_EQ(m.Position(), 5);
    ReadReserved(m, 1);
    EXPECT_EQ(m.Position(), 6);

    EXPECT_EQ(Written([](TStream& s) {
                  WriteSkip(s, 3);
                  WriteSkip(s, 0);
                  WriteReserved(s, -2);
              }),
              Bytes(3, 0));
    EXPECT_EQ(Written([](TStream& s) { WriteReserved(s, 1000); }), Bytes(1000, 0));
}

TEST(StreamDyn, LayoutsAndRoundTrips) {
    EXPECT_EQ(Written([](TStream& s) {
                  WriteDyn(s, TWordDynArray{1, 0x0203});
              }),
              (Bytes{2, 0, 0, 0, 1, 0, 3, 2}));
    EXPECT_EQ(Written([](TStream& s) {
                  WriteDyn(s, TBooleanDynArray{true, false});
              }),
              (Bytes{2, 0, 0, 0, 1, 0}));
    EXPECT_EQ(Written([](TStream& s) { WriteDyn(s, TIntegerDynArray{}); }), (Bytes{0, 0, 0, 0}));

    TMemoryStream m;
    WriteDyn(m, TIntegerDynArray{-1, 7});
    WriteDyn(m, TDoubleDynArray{0.5, -3});
    WriteDyn(m, TSingleDynArray{2.5f});
    WriteDyn(m, TInt64DynArray{1ll << 40});
    WriteDyn(m, TShortIntDynArray{-128, 127});
    WriteDyn(m, TStringDynArray{"\u3042", "x"});
    WriteDyn(m, TAnsiStringDynArray{AnsiString("\x88\x9F", 2)});
    WriteDyn(m, TWideStringDynArray{u"\u3044"});
    WriteDyn(m, TBooleanDynArray{false, true, true});
    m.SetPosition(0);
    TIntegerDynArray i;
    TDoubleDynArray d;
    TSingleDynArray f;
    TInt64DynArray l;
    TShortIntDynArray si;
    TStringDynArray st;
    TAnsiStringDynArray as;
    TWideStringDynArray ws;
    TBooleanDynArray bo;
    ReadDyn(m, i);
    ReadDyn(m, d);
    ReadDyn(m, f);
    ReadDyn(m, l);
    ReadDyn(m, si);
    ReadDyn(m, st);
    ReadDyn(m, as);
    ReadDyn(m, ws);
    ReadDyn(m, bo);
    EXPECT_EQ(i, (TIntegerDynArray{-1, 7}));
    EXPECT_EQ(d, (TDoubleDynArray{0.5, -3}));
    EXPECT_EQ(f, (TSingleDynArray{2.5f}));
    EXPECT_EQ(l, (TInt64DynArray{1ll << 40}));
    EXPECT_EQ(si, (TShortIntDynArray{-128, 127}));
    EXPECT_EQ(st, (TStringDynArray{"\u3042", "x"}));
    EXPECT_EQ(as, (TAnsiStringDynArray{AnsiString("\x88\x9F", 2)}));
    EXPECT_EQ(ws, (TWideStringDynArray{u"\u3044"}));
    EXPECT_EQ(bo, (TBooleanDynArray{false, true, true}));
    EXPECT_TRUE(IsStreamEnd(m));
}

TEST(StreamDyn, BadCounts) {
    // Negative count, a count larger than the bytes left (would otherwise
    // allocate 16 GiB), and a string array whose elements cannot all fit.
    TIntegerDynArray i{5};
    TMemoryStream neg(Bytes{0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_THROW(ReadDyn(neg, i), ERangeError);
    TMemoryStream negStrings(Bytes{0x00, 0x00, 0x00, 0x80});
    TAnsiStringDynArray a;
    EXPECT_THROW(ReadDyn(negStrings, a), ERangeError);
    TMemoryStream huge(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4});
    TDoubleDynArray d;
    EXPECT_THROW(ReadDyn(huge, d), EReadError);
    TMemoryStream strs(Bytes{3, 0, 0, 0, 0, 0, 0, 0});
    TStringDynArray s;
    EXPECT_THROW(ReadDyn(strs, s), EReadError);
    // Exactly enough bytes is fine.
    TMemoryStream exact(Bytes{2, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0});
    TWordDynArray w;
    ReadDyn(exact, w);
    EXPECT_EQ(w, (TWordDynArray{1, 2}));
    EXPECT_EQ(exact.Position(), 8);
}

// ---------------------------------------------------------------------------
// Blocks

TEST(StreamBlocks, EmptyBlock) {
    EXPECT_EQ(Written([](TStream& s) { WriteBlock(s, [](TStream&) {}); }), (Bytes{0, 0, 0, 0}));
    TMemoryStream m(Bytes{0, 0, 0, 0, 0x55});
    int calls = 0;
    ReadBlock(m, [&](TStream& w) {
        ++calls;
        EXPECT_EQ(w.Size(), 0);
        uint8_t b;
        EXPECT_THROW(ReadValue(w, b), EReadError); // the 0x55 lies outside the block
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m.Position(), 4);
}

TEST(StreamBlocks, NestedLengths) {
    const Bytes b = Written([](TStream& s) {
        WriteBlock(s, [](TStream& outer) {
            WriteBlock(outer, [](TStream& in) { WriteValue(in, uint16_t{0xBBAA}); });
            WriteBlock(outer, [](TStream& in) { WriteValue(in, uint8_t{0xCC}); });
        });
    });
    // Outer length = (4 + 2) + (4 + 1) = 11.
    EXPECT_EQ(b, (Bytes{11, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB, 1, 0, 0, 0, 0xCC}));

    TMemoryStream m(b);
    uint16_t first = 0;
    uint8_t second = 0;
    ReadBlock(m, [&](TStream& outer) {
        ReadBlock(outer, [&](TStream& in) { ReadValue(in, first); });
        ReadBlock(outer, [&](TStream& in) { ReadValue(in, second); });
    });
    EXPECT_EQ(first, 0xBBAA);
    EXPECT_EQ(second, 0xCC);
    EXPECT_TRUE(IsStreamEnd(m));
}

TEST(StreamBlocks, UnreadRestIsSkippedOrReturned) {
    Bytes b{10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xEE};
    {
        TMemoryStream m(b);
        uint32_t v = 0;
        ReadBlock(m, [&](TStream& w) { ReadValue(w, v); });
        EXPECT_EQ(v, 0x04030201u);
        EXPECT_EQ(m.Position(), 14);
    }
    {
        TMemoryStream m(b);
        TByteDynArray lost;
        ReadBlock(
            m, [](TStream& w) { ReadSkip(w, 4); }, lost);
        EXPECT_EQ(lost, (TByteDynArray{5, 6, 7, 8, 9, 10}));
        EXPECT_EQ(m.Position(), 14);
        // Written back, the lost bytes follow the writer's own content.
        const Bytes again = Written([&](TStream& s) {
            WriteBlock(
                s, [](TStream& w) { WriteValue(w, uint32_t{0x04030201}); }, lost);
        });
        EXPECT_EQ(again, Bytes(b.begin(), b.end() - 1));
    }
}

TEST(StreamBlocks, LengthPastTheEnd) {
    Bytes b{100, 0, 0, 0};
    for (int i = 0; i < 30; ++i)
        b.push_back(static_cast<uint8_t>(i));
    TMemoryStream m(b);
    int64_t windowSize = -1;
    TByteDynArray lost;
    ReadBlock(
        m, [&](TStream& w) { windowSize = w.Size(); }, lost);
    EXPECT_EQ(windowSize, 30);
    EXPECT_EQ(lost.size(), 30u);
    EXPECT_TRUE(IsStreamEnd(m));
    EXPECT_EQ(m.Position(), 34);

    TMemoryStream skip(b);
    ReadBlockSkip(skip);
    EXPECT_EQ(skip.Position(), 34);
}

TEST(StreamBlocks, ReaderPastItsBlockFailsAndLeavesStreamBehindIt) {
    TMemoryStream m(Bytes{2, 0, 0, 0, 1, 2, 3, 4, 5, 6});
    EXPECT_THROW(ReadBlock(m,
                           [](TStream& w) {
                               uint32_t v;
                               ReadValue(w, v);
                           }),
                 EReadError);
    EXPECT_EQ(m.Position(), 6);
}

// Blocks of a byte view are views of the block's bytes, in place, with the
// ranges, values, errors and positions the same bytes give as a stream.
TEST(StreamBlocks, ByteViewsGiveTheWindowsOfAStream) {
    // Each reader writes what it sees into the trace.
    using TReader = std::function<void(TStream&, std::string&)>;
    const auto u8 = [](TStream& s, std::string& t) {
        uint8_t v = 0;
        ReadValue(s, v);
        t += std::to_string(v) + ",";
    };
    const auto where = [](TStream& s, std::string& t) {
        t += "@" + std::to_string(s.Position()) + "/" + std::to_string(s.Size()) + ",";
    };
    const Bytes nested{11, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB, 1, 0, 0, 0, 0xCC, 0x77};
    struct TCase {
        const char* what;
        Bytes bytes;
        TReader read;
    };
    const std::vector<TCase> cases = {
        {"empty block",
         {0, 0, 0, 0, 0x55},
         [&](TStream& s, std::string& t) {
             ReadBlock(s, [&](TStream& w) {
                 where(w, t);
                 u8(w, t);
             });
         }},
        {"nested blocks, one read short", nested,
         [&](TStream& s, std::string& t) {
             ReadBlock(s, [&](TStream& o) {
                 ReadBlock(o, [&](TStream& i) {
                     u8(i, t);
                     where(i, t);
                 });
                 where(o, t);
                 ReadBlock(o, [&](TStream& i) {
                     u8(i, t);
                     u8(i, t);
                 });
             });
         }},
        {"rest returned", nested,
         [&](TStream& s, std::string& t) {
             TByteDynArray lost;
             ReadBlock(
                 s, [&](TStream& w) { ReadSkip(w, 5); }, lost);
             for (uint8_t b : lost)
                 t += std::to_string(b) + ".";
             where(s, t);
             u8(s, t);
         }},
        {"length past the end",
         {100, 0, 0, 0, 1, 2, 3},
         [&](TStream& s, std::string& t) {
             TByteDynArray lost;
             ReadBlock(
                 s,
                 [&](TStream& w) {
                     where(w, t);
                     w.Seek(10, soBeginning);
                     where(w, t);
                     u8(w, t);
                 },
                 lost);
         }},
        {"seek within and beyond", nested,
         [&](TStream& s, std::string& t) {
             ReadBlock(s, [&](TStream& w) {
                 w.Seek(-1, soEnd);
                 u8(w, t);
                 w.Seek(-20, soCurrent);
                 where(w, t);
                 u8(w, t);
             });
         }},
        {"skipped block", nested,
         [&](TStream& s, std::string& t) {
             ReadBlockSkip(s);
             where(s, t);
             u8(s, t);
         }},
        {"length cut short",
         {3, 0},
         [&](TStream& s, std::string& t) { ReadBlock(s, [&](TStream& w) { where(w, t); }); }},
    };
    const auto run = [](const TReader& ARead, TStream& S) {
        std::string t;
        try {
            ARead(S, t);
        } catch (const EReadError& e) {
            t += std::string("EReadError:") + e.what();
        }
        return t + "|end@" + std::to_string(S.Position());
    };
    for (const TCase& c : cases) {
        TMemoryStream m(c.bytes);
        TByteViewStream v(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        const std::string viaStream = run(c.read, m);
        EXPECT_EQ(run(c.read, v), viaStream) << c.what;
    }
    // The windows of a view lie on the view's bytes; a stream's are copies.
    const uint8_t* inner = nullptr;
    TByteViewStream v(nested.data(), static_cast<int64_t>(nested.size()));
    ReadBlock(v, [&](TStream& o) { ReadBlock(o, [&](TStream& i) { inner = BytesInPlace(i); }); });
    EXPECT_EQ(inner, nested.data() + 8);
    TMemoryStream m(nested);
    ReadBlock(m, [&](TStream& o) { EXPECT_EQ(BytesInPlace(o), nullptr); });
    // Nothing is written to a view, nor is it resized.
    EXPECT_THROW(WriteValue(v, uint8_t{1}), EWriteError);
    EXPECT_THROW(v.SetSize(3), ENotSupportedError);
    EXPECT_EQ(nested[0], 11);
}

TEST(StreamBlocks, WriterExceptionLeavesPlaceholder) {
    TMemoryStream m;
    EXPECT_THROW(WriteBlock(m,
                            [](TStream& w) {
                                WriteValue(w, uint8_t{7});
                                throw EKelError("stop");
                            }),
                 EKelError);
    EXPECT_EQ(m.Bytes(), (Bytes{0, 0, 0, 0, 7}));
}

TEST(StreamBlocks, PlainProcedureForm) {
    struct Ctx {
        int32_t value;
    } ctx{0x11223344};
    const Bytes b = Written([&](TStream& s) {
        WriteBlock(s, &ctx, [](void* c, TStream& w) { WriteValue(w, static_cast<Ctx*>(c)->value); });
    });
    EXPECT_EQ(b, (Bytes{4, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}));
    Ctx back{0};
    TMemoryStream m(b);
    ReadBlock(m, &back, [](void* c, TStream& w) { ReadValue(w, static_cast<Ctx*>(c)->value); });
    EXPECT_EQ(back.value, 0x11223344);
}

// Writes at the end, inside, across the end and beyond it after a seek:
// the bytes a plain array model of the stream holds.
TEST(StreamMemory, WritesEverywhereKeepTheBytesOfAnArray) {
    TMemoryStream s;
    std::vector<uint8_t> model;
    int64_t pos = 0;
    std::mt19937 rng(9);
    for (int t = 0; t < 2000; ++t) {
        if (t % 3 == 0) {
            pos = int64_t(rng() % (model.size() + 9));
            s.SetPosition(pos);
        }
        std::vector<uint8_t> data(1 + rng() % 12);
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(rng());
        s.WriteBuffer(data.data(), int64_t(data.size()));
        if (model.size() < size_t(pos) + data.size())
            model.resize(size_t(pos) + data.size());
        std::copy(data.begin(), data.end(), model.begin() + pos);
        pos += int64_t(data.size());
        ASSERT_EQ(s.Position(), pos);
    }
    EXPECT_EQ(s.Bytes(), model);
}

TEST(StreamWindows, MemoryWindow) {
    uint8_t mem[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    TStreamWrapper_Memory w;
    w.BeginRead(mem, 8, 100); // cut to the memory
    EXPECT_EQ(w.Size(), 8);
    uint32_t v = 0;
    ReadValue(w, v);
    EXPECT_EQ(v, 0x04030201u);
    w.EndRead();

    TStreamWrapper_Memory out;
    out.BeginWrite(mem, 8);
    WriteValue(out, uint32_t{0xAABBCCDD});
    EXPECT_EQ(out.Size(), 4);
    // Past the memory's end nothing is written.
    out.SetPosition(6);
    EXPECT_THROW(WriteValue(out, uint32_t{0}), EWriteError);
    EXPECT_EQ(mem[0], 0xDD);
}

TEST(StreamWindows, StreamWindowSeekAndSize) {
    TMemoryStream base(Bytes{9, 9, 1, 2, 3, 4, 5});
    base.SetPosition(2);
    TStreamWrapper w;
    w.BeginRead(base, 3);
    EXPECT_EQ(w.Size(), 3);
    EXPECT_EQ(w.Seek(2, soBeginning), 2);
    uint8_t b = 0;
    ReadValue(w, b);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(w.Seek(-1, soEnd), 2);
    uint16_t two = 0;
    EXPECT_THROW(ReadValue(w, two), EReadError); // one byte left in the window
    w.EndRead();
    EXPECT_EQ(base.Position(), 5);
}

// ---------------------------------------------------------------------------
// Files

TEST(StreamFiles, FileStreamRoundTripAndErrors) {
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/stream";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/a.bin";
    {
        TFileStream f(path, fmCreate);
        WriteString(f, "abc");
        EXPECT_EQ(f.Size(), 7);
    }
    {
        TFileStream f(path, fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(ReadString(f), "abc");
        // A second reader may read, a writer is refused while the file is held.
        TFileStream g(path, fmOpenRead | fmShareDenyWrite);
        EXPECT_THROW(TFileStream(path, fmOpenWrite), EFOpenError);
        EXPECT_THROW(TFileStream(path, fmCreate), EFCreateError);
    }
    EXPECT_THROW(TFileStream(dir + "/missing.bin", fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(dir + "/no/such/dir.bin", fmCreate), EFCreateError);

    TMemoryStream m(Bytes{1, 2, 3});
    m.SaveToFile(dir + "/m.bin");
    TMemoryStream back;
    back.LoadFromFile(dir + "/m.bin");
    EXPECT_EQ(back.Bytes(), (Bytes{1, 2, 3}));
}

// ---------------------------------------------------------------------------
// Fuzz-style: every reader, on truncations at every offset and on seeded
// mutations of a valid input, either succeeds or raises a kel error.

namespace {

struct Reader {
    const char* name;
    std::function<void(TStream&)> write;
    std::function<void(TStream&)> read;
};

void FuzzOne(const Reader& r) {
    const Bytes valid = Written(r.write);
    {
        TMemoryStream m(valid);
        ASSERT_NO_THROW(r.read(m)) << r.name;
    }
    auto attempt = [&](const Bytes& input) {
        TMemoryStream m(input);
        try {
            r.read(m);
        } catch (const EKelError&) {
        }
    };
    // A cut input is an error, except where the reader is meant to absorb
    // it (a block cut short, an optional string at the stream end).
    for (size_t cut = 0; cut < valid.size(); ++cut)
        attempt(Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut)));
    std::mt19937 rng(20240601u);
    for (int round = 0; round < 400; ++round) {
        Bytes b = valid;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips && !b.empty(); ++k) {
            const size_t at = rng() % b.size();
            switch (rng() % 3) {
            case 0:
                b[at] = static_cast<uint8_t>(rng());
                break;
            case 1:
                b[at] = 0xFF;
                break;
            default:
                b[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
                break;
            }
        }
        attempt(b);
    }
}

} // namespace

TEST(StreamFuzz, EveryReader) {
    const Reader readers[] = {
        {"ReadString", [](TStream& s) { WriteString(s, "\u3042bc"); }, [](TStream& s) { ReadString(s); }},
        {"ReadAnsiString", [](TStream& s) { WriteString(s, "abc"); }, [](TStream& s) { ReadAnsiString(s); }},
        {"ReadString16", [](TStream& s) { WriteString16(s, "ab\u3042"); },
         [](TStream& s) { ReadString16(s); }},
        {"ReadUString", [](TStream& s) { WriteUString(s, "a\U0001F600"); },
         [](TStream& s) { ReadUString(s); }},
        {"ReadStrings",
         [](TStream& s) {
             WriteStrings(s, {"a", "", "bc"});
         },
         [](TStream& s) {
             std::vector<std::string> v;
             ReadStrings(s, v);
         }},
        {"ReadDyn int",
         [](TStream& s) {
             WriteDyn(s, TIntegerDynArray{1, 2, 3});
         },
         [](TStream& s) {
             TIntegerDynArray v;
             ReadDyn(s, v);
         }},
        {"ReadDyn double", [](TStream& s) { WriteDyn(s, TDoubleDynArray{1.5}); },
         [](TStream& s) {
             TDoubleDynArray v;
             ReadDyn(s, v);
         }},
        {"ReadDyn string",
         [](TStream& s) {
             WriteDyn(s, TStringDynArray{"x", "yz"});
         },
         [](TStream& s) {
             TStringDynArray v;
             ReadDyn(s, v);
         }},
        {"ReadDyn wide", [](TStream& s) { WriteDyn(s, TWideStringDynArray{u"x"}); },
         [](TStream& s) {
             TWideStringDynArray v;
             ReadDyn(s, v);
         }},
        {"ReadDyn bool", [](TStream& s) { WriteDyn(s, TBooleanDynArray{true}); },
         [](TStream& s) {
             TBooleanDynArray v;
             ReadDyn(s, v);
         }},
        {"ReadBlock nested",
         [](TStream& s) {
             WriteBlock(s, [](TStream& o) {
                 WriteBlock(o, [](TStream& i) { WriteString(i, "abc"); });
                 WriteValue(o, 2.0);
             });
         },
         [](TStream& s) {
             TByteDynArray lost;
             ReadBlock(
                 s,
                 [](TStream& o) {
                     ReadBlock(o, [](TStream& i) { ReadString(i); });
                     double d;
                     ReadValue(o, d);
                 },
                 lost);
         }},
        {"ReadBlockSkip", [](TStream& s) { WriteBlock(s, [](TStream& o) { WriteValue(o, 1.0); }); },
         [](TStream& s) {
             ReadBlockSkip(s);
             ReadSkip(s, 0);
         }},
        {"TryReadUString", [](TStream& s) { WriteUString(s, "q"); },
         [](TStream& s) {
             std::string v;
             TryReadUString(s, v, "d");
         }},
    };
    for (const auto& r : readers)
        FuzzOne(r);
}
