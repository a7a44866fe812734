// Typed stream readers and buffered streams (core/base/Stream.h,
// CacheStream.h). The input is a small read program (which typed reads, in
// which order, blocks nesting further reads) followed by the stream bytes.
// Properties: a read either gives a value or raises EReadError; nothing
// reads past the bytes there are or allocates beyond them; the values read
// and written back with the matching writers read again to the same values
// (the unread tail of a block kept as lost data included); the same reads
// through a TCacheStream of any buffer size give the same values and end at
// the same position; a writer through a TCacheStream writes the same bytes
// as one straight into memory.
#include "core/base/CacheStream.h"
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"

#include <memory>
#include <variant>

namespace {

using namespace kel;

enum Op : std::uint8_t {
    opU8,
    opI16,
    opU32,
    opI64,
    opF32,
    opF64,
    opBool,
    opString,
    opAnsi,
    opString16,
    opUString,
    opUString16,
    opStrings,
    opDynI32,
    opDynF64,
    opDynStr,
    opDynAnsi,
    opDynWide,
    opDynBool,
    opReserved,
    opTryU,
    opBlock,
    opBlockLost,
    opCount
};

struct Step {
    Op op;
    int param; // padding bytes, or the steps nested in a block
};

// One value read, in whatever type its step reads.
struct Value {
    std::uint64_t bits = 0; // scalars, by their bit pattern
    std::string text;
    AnsiString ansi;
    std::u16string wide;
    std::vector<std::string> texts;
    TIntegerDynArray ints;
    TDoubleDynArray doubles;
    TAnsiStringDynArray ansis;
    TWideStringDynArray wides;
    TBooleanDynArray bools;
    TByteDynArray lost;
    bool found = false;
    std::size_t span = 0;     // the steps nested in a block
    std::vector<Value> inner; // a block's values

    bool operator==(const Value& o) const {
        // Doubles by their bits: a NaN read is the NaN to come back.
        return bits == o.bits && text == o.text && ansi == o.ansi && wide == o.wide && texts == o.texts &&
               ints == o.ints && doubles.size() == o.doubles.size() &&
               (doubles.empty() ||
                std::memcmp(doubles.data(), o.doubles.data(), doubles.size() * sizeof(double)) == 0) &&
               ansis == o.ansis && wides == o.wides && bools == o.bools && lost == o.lost &&
               found == o.found && span == o.span && inner == o.inner;
    }
};

template <class T> std::uint64_t Bits(T v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof v);
    return b;
}
template <class T> T FromBits(std::uint64_t b) {
    T v{};
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// Reads steps [first, first + count) of the program; returns how many
// completed, values appended. A block's inner steps are part of it.
std::size_t ReadSteps(TStream& s, const std::vector<Step>& prog, std::size_t first, std::size_t count,
                      std::vector<Value>& out, bool& failed);

std::size_t ReadOne(TStream& s, const std::vector<Step>& prog, std::size_t i, std::size_t end, Value& v) {
    const Step& st = prog[i];
    switch (st.op) {
    case opU8: {
        std::uint8_t x;
        ReadValue(s, x);
        v.bits = x;
        break;
    }
    case opI16: {
        std::int16_t x;
        ReadValue(s, x);
        v.bits = Bits(x);
        break;
    }
    case opU32: {
        std::uint32_t x;
        ReadValue(s, x);
        v.bits = x;
        break;
    }
    case opI64: {
        std::int64_t x;
        ReadValue(s, x);
        v.bits = Bits(x);
        break;
    }
    case opF32: {
        float x;
        ReadValue(s, x);
        v.bits = Bits(x);
        break;
    }
    case opF64: {
        double x;
        ReadValue(s, x);
        v.bits = Bits(x);
        break;
    }
    case opBool:
        v.bits = ReadBoolean(s);
        break;
    case opString:
        v.text = ReadString(s);
        break;
    case opAnsi:
        v.ansi = ReadAnsiString(s);
        break;
    case opString16:
        v.text = ReadString16(s);
        break;
    case opUString:
        v.text = ReadUString(s);
        break;
    case opUString16:
        ReadUString(s, v.wide);
        break;
    case opStrings:
        ReadStrings(s, v.texts);
        break;
    case opDynI32:
        ReadDyn(s, v.ints);
        break;
    case opDynF64:
        ReadDyn(s, v.doubles);
        break;
    case opDynStr:
        ReadDyn(s, v.texts);
        break;
    case opDynAnsi:
        ReadDyn(s, v.ansis);
        break;
    case opDynWide:
        ReadDyn(s, v.wides);
        break;
    case opDynBool:
        ReadDyn(s, v.bools);
        break;
    case opReserved:
        // Padding may run past the end without a read; only the bytes that
        // were there come back.
        v.bits = static_cast<std::uint64_t>(std::min<std::int64_t>(st.param, BytesLeft(s)));
        ReadReserved(s, st.param);
        break;
    case opTryU:
        v.found = TryReadUString(s, v.text);
        break;
    case opBlock:
    case opBlockLost: {
        // A block nests the next steps, never beyond the enclosing block.
        const std::size_t n = std::min<std::size_t>(st.param, end - i - 1);
        v.span = n;
        bool failed = false;
        std::size_t done = 0;
        auto body = [&](TStream& b) { done = ReadSteps(b, prog, i + 1, n, v.inner, failed); };
        if (st.op == opBlock)
            ReadBlock(s, body);
        else
            ReadBlock(s, body, v.lost);
        if (failed)
            throw EReadError("inner step failed");
        (void)done;
        return 1 + n;
    }
    default:
        break;
    }
    return 1;
}

std::size_t ReadSteps(TStream& s, const std::vector<Step>& prog, std::size_t first, std::size_t count,
                      std::vector<Value>& out, bool& failed) {
    std::size_t i = first;
    const std::size_t end = first + count;
    while (i < end && !failed) {
        Value v;
        try {
            const std::int64_t before = s.Position();
            i += ReadOne(s, prog, i, end, v);
            // A reader never moves backwards.
            KEL_FUZZ_CHECK(s.Position() >= before);
        } catch (const EKelError&) {
            // A short stream is a read error, a negative count a range error.
            failed = true;
            break;
        }
        out.push_back(std::move(v));
    }
    return i - first;
}

// Writes the values back with the writers matching each step.
std::size_t WriteSteps(TStream& s, const std::vector<Step>& prog, std::size_t first,
                       const std::vector<Value>& vals) {
    std::size_t i = first;
    for (const Value& v : vals) {
        const Step& st = prog[i];
        switch (st.op) {
        case opU8:
            WriteValue(s, static_cast<std::uint8_t>(v.bits));
            break;
        case opI16:
            WriteValue(s, FromBits<std::int16_t>(v.bits));
            break;
        case opU32:
            WriteValue(s, static_cast<std::uint32_t>(v.bits));
            break;
        case opI64:
            WriteValue(s, FromBits<std::int64_t>(v.bits));
            break;
        case opF32:
            WriteValue(s, FromBits<float>(v.bits));
            break;
        case opF64:
            WriteValue(s, FromBits<double>(v.bits));
            break;
        case opBool:
            WriteBoolean(s, v.bits != 0);
            break;
        case opString:
            WriteString(s, v.text);
            break;
        case opAnsi:
            WriteString(s, v.ansi);
            break;
        case opString16:
            WriteString16(s, v.text);
            break;
        case opUString:
            WriteUString(s, v.text);
            break;
        case opUString16:
            WriteUString(s, v.wide);
            break;
        case opStrings:
            WriteStrings(s, v.texts);
            break;
        case opDynI32:
            WriteDyn(s, v.ints);
            break;
        case opDynF64:
            WriteDyn(s, v.doubles);
            break;
        case opDynStr:
            WriteDyn(s, v.texts);
            break;
        case opDynAnsi:
            WriteDyn(s, v.ansis);
            break;
        case opDynWide:
            WriteDyn(s, v.wides);
            break;
        case opDynBool:
            WriteDyn(s, v.bools);
            break;
        case opReserved:
            WriteReserved(s, static_cast<std::int64_t>(v.bits));
            break;
        case opTryU:
            if (v.found)
                WriteUString(s, v.text);
            break;
        case opBlock:
        case opBlockLost: {
            auto body = [&](TStream& b) { WriteSteps(b, prog, i + 1, v.inner); };
            if (st.op == opBlock)
                WriteBlock(s, body);
            else
                WriteBlock(s, body, v.lost);
            i += v.span;
            break;
        }
        default:
            break;
        }
        ++i;
    }
    return i - first;
}

struct Run {
    std::vector<Value> values;
    std::size_t steps = 0;
    bool failed = false;
    std::int64_t end = 0;
};

Run ReadAll(TStream& s, const std::vector<Step>& prog) {
    Run r;
    r.steps = ReadSteps(s, prog, 0, prog.size(), r.values, r.failed);
    r.end = s.Position();
    return r;
}

// The read program: a count, then per step an op and a parameter byte; a
// buffer size byte; the stream bytes follow.
struct Parsed {
    std::vector<Step> prog;
    int bufferSize = 1;
    std::string bytes;
};

Parsed ParseInput(const std::uint8_t* data, std::size_t size) {
    kel::fuzz::Input in(data, size);
    Parsed p;
    const int n = in.Byte() % 33;
    for (int i = 0; i < n; ++i) {
        const Op op = static_cast<Op>(in.Byte() % opCount);
        const int param = in.Byte();
        p.prog.push_back({op, op == opReserved ? param % 64 : param % 8});
    }
    p.bufferSize = 1 + in.Byte() % 64;
    p.bytes = in.Rest();
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Parsed p = ParseInput(data, size);
    TMemoryStream direct(p.bytes.data(), p.bytes.size());
    const Run first = ReadAll(direct, p.prog);

    // Through a read buffer of any size: the same values, the same position.
    {
        TMemoryStream inner(p.bytes.data(), p.bytes.size());
        TCacheStream cached(inner, p.bufferSize);
        const Run viaCache = ReadAll(cached, p.prog);
        KEL_FUZZ_CHECK(viaCache.steps == first.steps);
        KEL_FUZZ_CHECK(viaCache.failed == first.failed);
        for (std::size_t i = 0; i < first.values.size() && i < viaCache.values.size(); ++i)
            if (!(first.values[i] == viaCache.values[i]))
                std::fprintf(stderr, "value %zu differs through the cache\n", i);
        KEL_FUZZ_CHECK(viaCache.values == first.values);
        KEL_FUZZ_CHECK(viaCache.end == first.end);
    }

    // Written back: the steps that completed read again to the same values.
    std::vector<Step> done(p.prog.begin(), p.prog.begin() + static_cast<std::ptrdiff_t>(first.steps));
    TMemoryStream rewritten;
    // A block cut short by a failure inside it did not complete, so the
    // values match the completed steps one to one.
    WriteSteps(rewritten, done, 0, first.values);
    rewritten.SetPosition(0);
    const Run again = ReadAll(rewritten, done);
    KEL_FUZZ_CHECK(!again.failed);
    for (std::size_t i = 0; i < first.values.size() && i < again.values.size(); ++i)
        if (!(first.values[i] == again.values[i]))
            std::fprintf(stderr, "value %zu (op %d) differs after the rewrite\n", i, done[i].op);
    KEL_FUZZ_CHECK(again.values == first.values);
    KEL_FUZZ_CHECK(again.end == rewritten.Size() ||
                   (first.end > static_cast<std::int64_t>(p.bytes.size()) && again.end > rewritten.Size()));

    // Writing through a buffer of any size gives the same bytes.
    {
        TMemoryStream target;
        {
            TCacheStream cached(target, p.bufferSize);
            WriteSteps(cached, done, 0, first.values);
            cached.Flush();
        }
        KEL_FUZZ_CHECK(target.Bytes() == rewritten.Bytes());
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    // A program reading every kind once, over the bytes the writers make.
    std::vector<Step> prog;
    for (int op = 0; op < opCount; ++op)
        if (op != opBlock && op != opBlockLost)
            prog.push_back({static_cast<Op>(op), op == opReserved ? 3 : 0});
    prog.push_back({opBlock, 2});
    prog.push_back({opU32, 0});
    prog.push_back({opString, 0});
    prog.push_back({opBlockLost, 1});
    prog.push_back({opDynF64, 0});

    Value v;
    std::vector<Value> vals;
    for (const Step& st : prog) {
        Value x;
        switch (st.op) {
        case opU8:
            x.bits = 0xAB;
            break;
        case opI16:
            x.bits = Bits<std::int16_t>(-2);
            break;
        case opU32:
            x.bits = 123456;
            break;
        case opI64:
            x.bits = Bits<std::int64_t>(-1);
            break;
        case opF32:
            x.bits = Bits<float>(1.5f);
            break;
        case opF64:
            x.bits = Bits(-0.1);
            break;
        case opBool:
            x.bits = 1;
            break;
        case opString:
        case opString16:
        case opUString:
        case opTryU:
            x.text = "測点 No.1";
            x.found = true;
            break;
        case opAnsi:
            x.ansi = AnsiString("\x82\xa0\x5c");
            break;
        case opUString16:
            x.wide = u"\xD83D\xDE00 幅員";
            break;
        case opStrings:
        case opDynStr:
            x.texts = {"a", "", "名前"};
            break;
        case opDynI32:
            x.ints = {1, -1, 0x7FFFFFFF};
            break;
        case opDynF64:
            x.doubles = {0.5, -1e300};
            break;
        case opDynAnsi:
            x.ansis = {AnsiString("x"), AnsiString("\x93\xb9")};
            break;
        case opDynWide:
            x.wides = {u"w", u""};
            break;
        case opDynBool:
            x.bools = {true, false, true};
            break;
        default:
            break;
        }
        vals.push_back(x);
    }
    // Nest the values after each block into it, as the reader sees them.
    std::vector<Value> top;
    for (std::size_t i = 0; i < prog.size(); ++i) {
        Value x = vals[i];
        if (prog[i].op == opBlock || prog[i].op == opBlockLost) {
            for (int k = 0; k < prog[i].param; ++k)
                x.inner.push_back(vals[i + 1 + k]);
            if (prog[i].op == opBlockLost)
                x.lost = {1, 2, 3}; // a newer writer's tail
            i += prog[i].param;
        }
        top.push_back(x);
    }
    TMemoryStream m;
    WriteSteps(m, prog, 0, top);
    SeedWriter w;
    w.Byte(static_cast<std::uint8_t>(prog.size()));
    for (const Step& st : prog)
        w.Byte(st.op).Byte(static_cast<std::uint8_t>(st.param));
    w.Byte(7);
    out.push_back(w.Str() + std::string(m.Bytes().begin(), m.Bytes().end()));
    // The same bytes under a program of plain scalars, and an empty stream.
    out.push_back(std::string("\x04\x02\x00\x05\x00\x15\x03\x03\x00\x00", 10) +
                  std::string(m.Bytes().begin(), m.Bytes().end()));
    (void)v;
}

} // namespace kel::fuzz
