/*
 * Checks the buffered stream and its relatives by comparing what callers see with what reaches the
 * stream underneath. TCacheStream holds back writes and reads ahead, so the tests look at the
 * inner stream only after a Flush or after the cache has gone out of scope, and count inner calls
 * to show that the buffer did its work. TDwaFileStream adds repeated open attempts, driven here
 * through replaceable open and sleep hooks or by real locks. TDwaStream_FILE wraps a C file that
 * the caller opens and closes, and TWriteCountStream measures output without storing it.
 */
#include "core/base/CacheStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace kel;

namespace {

using Bytes = std::vector<uint8_t>;

// A memory stream that counts the calls the cache stream makes on it and
// can be told to accept only a limited number of bytes.
class CountingStream : public TMemoryStream {
public:
    // The counters also see calls a test makes directly on this stream, so a test that first fills
    // it compares with a value saved later instead of with zero.
    int reads = 0, writes = 0, seeks = 0;
    int64_t writeLimit = -1; // bytes still accepted; -1: unlimited

    int64_t Read(void* b, int64_t n) override {
        ++reads;
        return TMemoryStream::Read(b, n);
    }
    int64_t Write(const void* b, int64_t n) override {
        ++writes;
        if (writeLimit >= 0) {
            // Clipping n to what is left gives a short write. With a limit of 10, two writes of 8
            // store 8 and then 2, and the next stores 0. The limit stops at 0 and so cannot slip
            // to -1, which would mean unlimited.
            n = std::min(n, writeLimit);
            writeLimit -= n;
        }
        return TMemoryStream::Write(b, n);
    }
    int64_t Seek(int64_t o, TSeekOrigin g) override {
        // Seeking by zero from the current position only asks where the stream is, so it does not
        // count as a move.
        if (!(g == soCurrent && o == 0))
            ++seeks;
        return TMemoryStream::Seek(o, g);
    }
};

// With the default start each byte equals its own offset, so a value read back tells which
// position it came from. Values wrap after 255.
Bytes Iota(int n, int from = 0) {
    Bytes b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(from + i);
    return b;
}

std::string OutDir() {
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/cachestream";
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(CacheStream, PatchInsideTheWriteBuffer) {
    CountingStream inner;
    {
        // The inner block ends the cache's life before the inner stream is examined: its
        // destructor writes out what is still buffered.
        TCacheStream c(inner, 16);
        c.WriteBuffer(Iota(10).data(), 10);
        // Offset 2 lies within the ten buffered bytes, so the seek moves only the position inside
        // the buffer and need not empty it.
        EXPECT_EQ(c.Seek(2, soBeginning), 2);
        const uint8_t patch[3] = {0xA0, 0xA1, 0xA2};
        c.WriteBuffer(patch, 3);
        EXPECT_EQ(c.Position(), 5);
        // The size follows the furthest byte written, not the position: the patch ended at 5, yet
        // bytes 5 to 9 still count and must still be written out.
        EXPECT_EQ(c.Size(), 10);
        EXPECT_EQ(inner.writes, 0); // nothing reached the inner stream yet
        EXPECT_EQ(inner.seeks, 0);
    }
    EXPECT_EQ(inner.Bytes(), (Bytes{0, 1, 0xA0, 0xA1, 0xA2, 5, 6, 7, 8, 9}));
    EXPECT_EQ(inner.writes, 1);
}

TEST(CacheStream, BlockLengthPatchCostsNoInnerCall) {
    CountingStream inner;
    // Declared after inner and therefore destroyed first, which matters because the cache's
    // destructor may still write to the inner stream.
    TCacheStream c(inner, 16384);
    WriteBlock(c, [](TStream& w) {
        WriteValue(w, 1.5);
        WriteBlock(w, [](TStream& i) { WriteString(i, "abc"); });
    });
    EXPECT_EQ(inner.writes, 0);
    EXPECT_EQ(inner.seeks, 0);
    c.Flush();
    EXPECT_EQ(inner.writes, 1);
    // Outer length 8 + (4 + 4 + 3) = 19; inner 7.
    const Bytes& b = inner.Bytes();
    // The outer length field takes 4 bytes and covers 19 more, hence 23. The inner length field
    // follows the 8-byte double, at offset 4 + 8 = 12.
    ASSERT_EQ(b.size(), 23u);
    EXPECT_EQ(b[0], 19);
    EXPECT_EQ(b[12], 7);
}

TEST(CacheStream, ReadThenWriteLandsAtTheLogicalPosition) {
    CountingStream inner;
    inner.WriteBuffer(Iota(8).data(), 8);
    inner.SetPosition(0);
    {
        TCacheStream c(inner, 4);
        uint8_t b = 0;
        c.ReadBuffer(&b, 1);
        EXPECT_EQ(b, 0);
        EXPECT_EQ(c.Mode(), TCacheStreamMode::nkSmRead);
        const uint8_t x = 0xEE;
        // Filling the 4-byte buffer carried the inner stream beyond the one byte the caller took.
        // The write must first move it back to position 1, or 0xEE would overwrite a later byte.
        c.WriteBuffer(&x, 1);
        EXPECT_EQ(c.Position(), 2);
    }
    EXPECT_EQ(inner.Bytes(), (Bytes{0, 0xEE, 2, 3, 4, 5, 6, 7}));
}

TEST(CacheStream, SeekByZeroChangesNothing) {
    CountingStream inner;
    inner.WriteBuffer(Iota(20).data(), 20);
    inner.SetPosition(0);
    TCacheStream c(inner, 8);
    EXPECT_EQ(c.Seek(0, soCurrent), 0);
    uint8_t b[3];
    c.ReadBuffer(b, 3);
    // Saved after the read, so that only seeks caused by the following steps are compared.
    const int seeks = inner.seeks;
    EXPECT_EQ(c.Seek(0, soCurrent), 3);
    EXPECT_EQ(c.Mode(), TCacheStreamMode::nkSmRead);
    // Switching from reading to writing gives back the bytes read ahead, which costs one inner
    // seek. The position query after it must neither flush nor change the mode.
    c.WriteBuffer(b, 2);
    EXPECT_EQ(c.Seek(0, soCurrent), 5);
    EXPECT_EQ(c.Mode(), TCacheStreamMode::nkSmWrite);
    EXPECT_EQ(inner.seeks, seeks + 1); // only the give-back of the read-ahead
}

TEST(CacheStream, SeeksInsideTheReadBuffer) {
    CountingStream inner;
    inner.WriteBuffer(Iota(20).data(), 20);
    inner.SetPosition(0);
    TCacheStream c(inner, 8);
    uint8_t b = 0;
    c.ReadBuffer(&b, 1);
    const int reads = inner.reads;
    // The first read left bytes 0 to 7 in the buffer. Reading at 6 moves on to 7, and five back
    // from there is 2, so both targets are served without another inner read.
    c.Seek(6, soBeginning);
    c.ReadBuffer(&b, 1);
    EXPECT_EQ(b, 6);
    c.Seek(-5, soCurrent);
    c.ReadBuffer(&b, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(inner.reads, reads);
    // Outside the buffer: the inner stream moves.
    c.Seek(15, soBeginning);
    c.ReadBuffer(&b, 1);
    EXPECT_EQ(b, 15);
    EXPECT_EQ(c.Seek(-1, soEnd), 19);
}

TEST(CacheStream, ReadingPastTheEnd) {
    TMemoryStream inner(Iota(5));
    TCacheStream c(inner, 3);
    uint8_t b[10] = {};
    // A request larger than the buffer goes on over several refills, here 3 bytes and then 2.
    // Reaching the end gives a short count and then 0, not an exception.
    EXPECT_EQ(c.Read(b, 10), 5);
    EXPECT_EQ(c.Read(b, 10), 0);
    EXPECT_EQ(c.Read(b, 0), 0);
    EXPECT_EQ(Bytes(b, b + 5), Iota(5));
}

TEST(CacheStream, BufferSizes) {
    TMemoryStream inner;
    // A negative size is taken by its magnitude, whereas zero is refused because such a buffer
    // could never hold a byte.
    TCacheStream negative(inner, -100);
    EXPECT_EQ(negative.BufferSize(), 100u);
    EXPECT_THROW(TCacheStream(inner, 0), ERangeError);
}

TEST(CacheStream, LargeWritesAndShortInnerWrite) {
    CountingStream inner;
    {
        // 100 is no multiple of 7 (14 x 7 + 2), so full buffers alone cannot carry all the data,
        // and the end of the block has to deliver the tail.
        TCacheStream c(inner, 7);
        const Bytes data = Iota(100);
        c.WriteBuffer(data.data(), 100);
        EXPECT_EQ(c.Size(), 100);
    }
    EXPECT_EQ(inner.Bytes(), Iota(100));

    CountingStream full;
    // The limit runs out during the call: 30 bytes cannot wait in a buffer of 8, so WriteBuffer
    // itself meets the short inner write and has to raise.
    full.writeLimit = 10;
    TCacheStream c(full, 8);
    const Bytes data = Iota(30);
    EXPECT_THROW(c.WriteBuffer(data.data(), 30), EWriteError);

    CountingStream late;
    late.writeLimit = 2;
    TCacheStream d(late, 8);
    // Five bytes fit into the buffer, so this call succeeds although the inner stream will take
    // only two. The error can appear no earlier than the flush.
    d.WriteBuffer(data.data(), 5);
    EXPECT_THROW(d.Flush(), EWriteError); // a lost tail is reported, not dropped silently
}

TEST(CacheStream, DirectReadAndWrite) {
    TMemoryStream inner;
    {
        TCacheStream c(inner, 64);
        WriteValue(c, int32_t{0});
        // Each value is flushed so that the inner stream holds it before the direct calls go
        // there.
        c.Flush();
        WriteValue(c, int32_t{0x11111111});
        c.Flush();
        // Patch the count kept in the first 4 bytes, then append.
        int32_t count = -1;
        EXPECT_EQ(c.DirectRead(&count, 4, 0, soBeginning), 4);
        EXPECT_EQ(count, 0);
        count = 1;
        EXPECT_EQ(c.DirectWrite(&count, 4, 0, soBeginning), 4);
        // The direct calls work at their own offset and leave the logical position at 8, so the
        // next byte is appended instead of landing after the patched count.
        EXPECT_EQ(c.Position(), 8);
        WriteValue(c, uint8_t{0x22});
        EXPECT_EQ(c.Size(), 9);
    }
    EXPECT_EQ(inner.Bytes(), (Bytes{1, 0, 0, 0, 0x11, 0x11, 0x11, 0x11, 0x22}));
}

TEST(CacheStream, AgreesWithAPlainStreamOnRandomOperations) {
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 rng(7u);
    for (int round = 0; round < 50; ++round) {
        TMemoryStream plain;
        TMemoryStream inner;
        // Buffers of 1 to 16 bytes meet writes and reads of 0 to 19 bytes, which covers empty
        // requests, exact fits and requests larger than the buffer.
        TCacheStream c(inner, 1 + static_cast<int>(rng() % 16));
        for (int op = 0; op < 200; ++op) {
            const int kind = static_cast<int>(rng() % 3);
            if (kind == 0) {
                Bytes b(rng() % 20);
                for (auto& x : b)
                    x = static_cast<uint8_t>(rng());
                plain.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
                c.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
            } else if (kind == 1) {
                uint8_t b1[20], b2[20];
                const int64_t n = rng() % 20;
                ASSERT_EQ(plain.Read(b1, n), c.Read(b2, n));
            } else {
                // Targets run from 0 up to and including the size, so seeks reach the end but
                // never pass it and no gap is written.
                const int64_t to = plain.Size() ? static_cast<int64_t>(rng() % (plain.Size() + 1)) : 0;
                ASSERT_EQ(plain.Seek(to, soBeginning), c.Seek(to, soBeginning));
            }
            ASSERT_EQ(plain.Position(), c.Position());
            ASSERT_EQ(plain.Size(), c.Size());
        }
        // The cache is still alive here, so pending bytes have to be pushed out before the two
        // contents are compared.
        c.Flush();
        ASSERT_EQ(plain.Bytes(), inner.Bytes()) << "round " << round;
    }
}

TEST(CacheStream, TypedMethodsAndFuzzedRead) {
    TMemoryStream inner;
    {
        TCacheStream c(inner, 5);
        c.WriteString("\u3042\u3044");
        c.WriteDyn(TIntegerDynArray{1, 2});
        c.WriteUString(u"x");
    }
    const Bytes valid = inner.Bytes();
    auto readAll = [](TStream& s) {
        // A 4-byte length field cannot fit into 3 bytes, so typed reads have to join data from
        // several refills. The reads must also follow the order of the writes above.
        TCacheStream c(s, 3);
        c.ReadString();
        TIntegerDynArray a;
        c.ReadDyn(a);
        c.ReadUString();
    };
    {
        TMemoryStream m(valid);
        readAll(m);
    }
    std::mt19937 rng(99u);
    // Each proper prefix of the data is tried, including the empty one. The last item is not
    // empty, so every cut loses something that must be reported.
    for (size_t cut = 0; cut < valid.size(); ++cut) {
        TMemoryStream m(Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_THROW(readAll(m), EReadError) << cut;
    }
    for (int i = 0; i < 300; ++i) {
        Bytes b = valid;
        // One changed byte may still give readable data or may damage a length. Both outcomes are
        // accepted, but an exception outside the EKelError family would fail the test.
        b[rng() % b.size()] = static_cast<uint8_t>(rng());
        TMemoryStream m(b);
        try {
            readAll(m);
        } catch (const EKelError&) {
        }
    }
}

// ---------------------------------------------------------------------------
// TDwaFileStream

TEST(DwaFileStream, WritesAndReadsAFile) {
    const std::string path = OutDir() + "/f.bin";
    {
        TDwaFileStream f(path, fmCreate);
        f.WriteString("\u9053");
        f.WriteValue(2.0);
        EXPECT_EQ(f.FileName(), path);
        // A stream on a real file has a usable descriptor; one whose opener supplied another kind
        // of stream reports -1, as the retry test shows.
        EXPECT_GE(f.Handle(), 0);
    }
    TDwaFileStream f(path, fmOpenRead | fmShareDenyWrite);
    // A 4-byte length, 2 bytes for the single character and 8 for the double. The same character
    // would take 3 bytes in UTF-8, so the string is stored in a double-byte code.
    EXPECT_EQ(f.Size(), 4 + 2 + 8);
    EXPECT_EQ(f.ReadString(), "\u9053");
    double d = 0;
    f.ReadValue(d);
    EXPECT_EQ(d, 2.0);
}

TEST(DwaFileStream, RefusedSeekKeepsThePosition) {
    // The file refuses a negative position; the stream must stay where it
    // was, so that the next write lands right after the bytes written.
    const std::string path = OutDir() + "/seek.bin";
    {
        TDwaFileStream f(path, fmCreate);
        f.WriteBuffer("abcd", 4);
        EXPECT_THROW(f.Seek(-5, soBeginning), EInOutError);
        EXPECT_EQ(f.Position(), 4);
        f.WriteBuffer("e", 1);
        EXPECT_EQ(f.Position(), 5);
        EXPECT_EQ(f.Size(), 5);
    }
    TMemoryStream back;
    // Read back through a different stream, so the check does not rely on the position kept by the
    // one under test.
    back.LoadFromFile(path);
    EXPECT_EQ(back.Bytes(), (Bytes{'a', 'b', 'c', 'd', 'e'}));
}

TEST(DwaFileStream, RetriesOpenErrorsTwice) {
    struct Case {
        int failures;     // failing attempts before success
        bool createError; // which error the opener raises
        bool expectSuccess;
        int expectedAttempts;
    };
    // Three attempts are the limit. Two failures still end in success on the third, while three or
    // more raise the last error; the two error types are treated alike.
    const Case cases[] = {{0, false, true, 1},
                          {2, false, true, 3},
                          {2, true, true, 3},
                          {3, false, false, 3},
                          {5, true, false, 3}};
    for (const auto& c : cases) {
        int attempts = 0;
        std::vector<int> sleeps;
        TDwaFileOpenHooks hooks;
        hooks.Open = [&](const std::string& name, uint16_t, uint32_t) -> std::unique_ptr<TStream> {
            ++attempts;
            if (attempts <= c.failures) {
                if (c.createError)
                    throw EFCreateError("Cannot create file \"" + name + "\"");
                throw EFOpenError("Cannot open file \"" + name + "\"");
            }
            return std::make_unique<TMemoryStream>(Bytes{7});
        };
        // Records the wait instead of sleeping, which keeps the test fast and lets it check the
        // number and length of the waits.
        hooks.Sleep = [&](int ms) { sleeps.push_back(ms); };
        if (c.expectSuccess) {
            // The open hook supplies the stream, so no file called held.bin needs to exist.
            TDwaFileStream f("held.bin", fmOpenRead, 0, 16384, &hooks);
            uint8_t b = 0;
            f.ReadValue(b);
            EXPECT_EQ(b, 7);
            EXPECT_EQ(f.Handle(), -1);
        } else if (c.createError) {
            EXPECT_THROW(TDwaFileStream("held.bin", fmCreate, 0, 16384, &hooks), EFCreateError);
        } else {
            EXPECT_THROW(TDwaFileStream("held.bin", fmOpenRead, 0, 16384, &hooks), EFOpenError);
        }
        EXPECT_EQ(attempts, c.expectedAttempts) << c.failures;
        // 100 ms after each of the first two failures only.
        EXPECT_EQ(sleeps, std::vector<int>(static_cast<size_t>(std::min(c.failures, 2)), 100)) << c.failures;
    }
}

TEST(DwaFileStream, OtherErrorsAreNotRetried) {
    int attempts = 0;
    TDwaFileOpenHooks hooks;
    hooks.Open = [&](const std::string&, uint16_t, uint32_t) -> std::unique_ptr<TStream> {
        ++attempts;
        throw EReadError("broken");
    };
    // FAIL returns from the enclosing function without a value, so it is usable here only because
    // the lambda returns void.
    hooks.Sleep = [](int) { FAIL() << "no wait expected"; };
    EXPECT_THROW(TDwaFileStream("x", fmOpenRead, 0, 16, &hooks), EReadError);
    EXPECT_EQ(attempts, 1);
}

// A create that another open's lock refuses leaves the file's bytes as they
// were, for the plain file stream and for every retry of the buffered one.
TEST(DwaFileStream, RefusedCreateKeepsTheFile) {
    const std::string path = OutDir() + "/keep.bin";
    {
        TFileStream f(path, fmCreate);
        WriteValue(f, uint32_t{0x01020304});
    }
    {
        // The lock has to belong to this open rather than to the process, because the refused
        // opens below come from the same process.
        TFileStream holder(path, fmOpenReadWrite | fmShareExclusive);
        EXPECT_THROW(TFileStream(path, fmCreate), EFCreateError);
        EXPECT_THROW(TDwaFileStream(path, fmCreate), EFCreateError);
        // The create must win its lock before it empties the file. Truncating while opening would
        // have removed the 4 bytes even though the open was then refused.
        EXPECT_EQ(std::filesystem::file_size(path), 4u);
    }
    TFileStream f(path, fmOpenRead);
    uint32_t v = 0;
    ReadValue(f, v);
    EXPECT_EQ(v, 0x01020304u);
    // Once the file is free the create empties it.
    TFileStream c(path, fmCreate);
    EXPECT_EQ(c.Size(), 0);
}

TEST(DwaFileStream, FileHeldThroughoutFailsAfterThreeAttempts) {
    // A real lock held by another open: the real waits of 2 x 100 ms apply.
    const std::string path = OutDir() + "/held.bin";
    {
        TDwaFileStream f(path, fmCreate);
        f.WriteValue(uint8_t{1});
    }
    TFileStream holder(path, fmOpenReadWrite | fmShareExclusive);
    EXPECT_THROW(TDwaFileStream(path, fmOpenRead | fmShareDenyWrite), EFOpenError);
}

// ---------------------------------------------------------------------------
// TDwaStream_FILE and TWriteCountStream

TEST(DwaStreamFILE, TypedOperationsOverACFile) {
    const std::string path = OutDir() + "/c.bin";
    std::FILE* f = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    // A reference to one shared object: every call returns the same stream, so each user has to
    // attach a file with Init before working with it.
    TDwaStream_FILE& s = GetDwaStreamFile();
    EXPECT_EQ(&s, &GetDwaStreamFile());
    s.Init(f);
    s.WriteValue(uint16_t{0x0102});
    s.WriteString("ab");
    EXPECT_EQ(s.Size(), 8);
    // Six back from the end of 8 bytes is 2, where the string's length field begins. C also
    // requires a repositioning between writing and reading on a file opened for update.
    EXPECT_EQ(s.Seek(-6, soEnd), 2);
    EXPECT_EQ(s.ReadString(), "ab");
    s.Seek(0, soBeginning);
    uint16_t w = 0;
    s.ReadValue(w);
    EXPECT_EQ(w, 0x0102);
    std::fclose(f);
    // Detaches the shared object from the closed file; without this a later call would use a dead
    // pointer. With no file attached, Size raises.
    s.Init(nullptr);
    EXPECT_THROW(s.Size(), EInOutError);
}

TEST(WriteCountStream, Counts) {
    TWriteCountStream w;
    const uint8_t data[7] = {};
    w.WriteBuffer(data, 5);
    w.WriteBuffer(data, 7);
    EXPECT_EQ(w.Size(), 12);
    uint8_t b;
    EXPECT_EQ(w.Read(&b, 1), 0);
    // Writing 3 bytes at 2 ends at 5, inside the 12 already counted. The size is the furthest end
    // reached, not the sum of all writes.
    w.Seek(2, soBeginning);
    w.WriteBuffer(data, 3);
    EXPECT_EQ(w.Size(), 12);
    // A block measured here is as long as when written for real.
    w.Clear();
    auto writer = [](TStream& s) { WriteBlock(s, [](TStream& b) { WriteString(b, "abc"); }); };
    // The block goes back to fill in its length, so a counter that merely added up writes would
    // report too much.
    writer(w);
    TMemoryStream m;
    writer(m);
    EXPECT_EQ(w.Size(), m.Size());
    EXPECT_EQ(w.Position(), 0 + m.Size());
}

// Wild offsets saturate instead of overflowing; a write whose end cannot be
// represented is refused and leaves the extent as it was.
TEST(WriteCountStream, WildOffsetsSaturate) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    TWriteCountStream w;
    const uint8_t data[4] = {};
    w.WriteBuffer(data, 4);
    EXPECT_EQ(w.Seek(kMax, soBeginning), kMax);
    EXPECT_EQ(w.Seek(1, soCurrent), kMax);
    // Unlike a file, this stream accepts a negative position, since it only does arithmetic with
    // it.
    EXPECT_EQ(w.Seek(kMin, soBeginning), kMin);
    EXPECT_EQ(w.Seek(-1, soCurrent), kMin);
    EXPECT_EQ(w.Seek(kMax, soEnd), kMax);
    EXPECT_EQ(w.Seek(kMax - 2, soBeginning), kMax - 2);
    // Position kMax - 2 plus 4 bytes would pass the largest value by 2, and signed overflow is
    // undefined in C++, so the end has to be checked before it is added.
    EXPECT_THROW(w.WriteBuffer(data, 4), EWriteError);
    EXPECT_EQ(w.Size(), 4);
}

// A relative seek whose target overflows is an I/O error whatever the file
// system allows, and the file stays where it was.
TEST(DwaStreamFILE, WildOffsetsAreAnErrorAndKeepThePosition) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const std::string path = OutDir() + "/wild.bin";
    std::FILE* f = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    TDwaStream_FILE s;
    s.Init(f);
    s.WriteValue(uint32_t{7});
    // Both origins add to the offset, 2 + kMax and 4 + kMax, and so overflow. From the beginning
    // kMax itself is representable, and the answer would depend on the file system.
    for (const TSeekOrigin origin : {soCurrent, soEnd}) {
        s.Seek(2, soBeginning);
        EXPECT_THROW(s.Seek(kMax, origin), EInOutError);
        EXPECT_EQ(s.Seek(0, soCurrent), 2);
    }
    std::fclose(f);
    s.Init(nullptr);
}

// A cache stream placed just before the last representable position takes
// no byte whose position would overflow; the flush reports the refusal.
TEST(CacheStream, WritesNearTheLastPositionAreRefused) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    TMemoryStream inner;
    TCacheStream c(inner, 16);
    EXPECT_EQ(c.Seek(kMax - 2, soBeginning), kMax - 2);
    const uint8_t data[4] = {1, 2, 3, 4};
    // Only the start of the block would fit below the limit, yet nothing is taken: the result is 0
    // rather than a partial count, and the position stays put.
    EXPECT_EQ(c.Write(data, 4), 0);
    // Seeking far beyond the end does not enlarge the stream; only accepted bytes do.
    EXPECT_EQ(c.Size(), 0);
    EXPECT_EQ(c.Position(), kMax - 2);
    EXPECT_EQ(inner.Size(), 0);
}
