// LAZ point clouds: the files of other coders decoded to the records of
// their plain twins, our own files read back and read by an outside
// decoder, seeded random clouds round-tripped, and damaged files refused
// with a message.
#include "engine/gisimport/LazFile.h"
#include "engine/gisimport/LasFile.h"
#include "engine/gisimport/LazChunk.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace kel;
namespace fs = std::filesystem;

namespace {

const fs::path kSharedLaz = fs::path(KEL_SHARED_DATA_DIR) / "laz";

// Every record of a file, raw.
std::vector<uint8_t> AllRecords(TLasReader& r) {
    std::vector<uint8_t> out;
    const size_t len = r.Header().RecordLength;
    for (;;) {
        const uint8_t* p = nullptr;
        const size_t n = r.ReadRaw(p, 4096);
        if (n == 0)
            break;
        out.insert(out.end(), p, p + n * len);
    }
    return out;
}

// The index of the first record where two record lists differ, or -1.
int64_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t len) {
    const size_t n = std::min(a.size(), b.size()) / len;
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp(a.data() + i * len, b.data() + i * len, len) != 0)
            return int64_t(i);
    return a.size() == b.size() ? -1 : int64_t(n);
}

} // namespace

// Each .laz of the shared folder decodes to exactly the records of the
// .las beside it (three coders, fixed and variable chunks, formats 0 to 3
// and 6 to 8, colour points whose scanner channel changes inside a chunk,
// return numbers beyond their count), read as it comes and one chunk at
// a time.
TEST(LazFile, OtherCodersFilesDecodeToTheirPlainRecords) {
    if (!fs::is_directory(kSharedLaz))
        GTEST_SKIP() << "no folder " << kSharedLaz;
    int files = 0;
    for (const auto& e : fs::directory_iterator(kSharedLaz)) {
        if (e.path().extension() != ".laz")
            continue;
        const std::string name = e.path().filename().string();
        const fs::path las = kSharedLaz / (name.substr(0, name.find('.')) + ".las");
        SCOPED_TRACE(name);
        ++files;
        TLasReader plain(las.string());
        const std::vector<uint8_t> a = AllRecords(plain);
        for (const int parallel : {0, 1}) {
            TLasReader packed(e.path().string());
            ASSERT_TRUE(packed.Header().Compressed);
            EXPECT_EQ(packed.Header().PointFormat, plain.Header().PointFormat);
            ASSERT_EQ(packed.Header().PointCount, plain.Header().PointCount);
            if (parallel)
                packed.Laz()->SetParallelChunks(parallel);
            EXPECT_EQ(FirstDifference(a, AllRecords(packed), plain.Header().RecordLength), -1);
        }
    }
    EXPECT_EQ(files, 14);
}

// A chunk of another coder (format 8, 500 points) whose points change
// scanner channel all the time while colour and NIR change, with return
// numbers of 0 and beyond their count: the records of its plain twin.
TEST(LazFile, ChannelChangesInsideAColourChunk) {
    const std::string dir = KEL_TEST_DATA_DIR;
    TLasReader plain(dir + "/nir-channels.las"), packed(dir + "/nir-channels.laz");
    ASSERT_EQ(packed.Laz()->Chunks().size(), 1u);
    ASSERT_EQ(packed.Header().PointCount, 500u);
    EXPECT_EQ(FirstDifference(AllRecords(plain), AllRecords(packed), 38), -1);
}

namespace {

// A seeded cloud of records of a format: runs of neighbouring points with
// small steps, every field now and then at its extremes or anything at
// all, GPS times that jump beyond 32 bits and back, colours and NIR.
std::vector<uint8_t> RandomRecords(int format, size_t n, uint32_t seed) {
    const size_t len = LasMinRecordLength(format);
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(n * len);
    std::vector<uint8_t> last(len, 0);
    const auto pick = [&](uint32_t mod) { return rng() % mod; };
    for (size_t i = 0; i < n; ++i) {
        uint8_t* r = out.data() + i * len;
        std::memcpy(r, last.data(), len);
        // Coordinates: small steps, sometimes a jump to an extreme.
        for (int c = 0; c < 3; ++c) {
            int32_t v;
            std::memcpy(&v, r + 4 * c, 4);
            const uint32_t k = pick(100);
            if (k < 3)
                v = k == 0 ? INT32_MIN : k == 1 ? INT32_MAX : int32_t(rng());
            else
                v = int32_t(uint32_t(v) + uint32_t(int32_t(pick(200)) - 100));
            std::memcpy(r + 4 * c, &v, 4);
        }
        // The other bytes: mostly kept, some changed a little, some anything.
        const size_t gpsAt = format == 1 || format == 3 ? 20 : format >= 6 ? 22 : len;
        for (size_t b = 12; b < len; ++b) {
            if (b >= gpsAt && b < gpsAt + 8)
                continue;
            const uint32_t k = pick(100);
            if (k < 4)
                r[b] = uint8_t(rng());
            else if (k < 8)
                r[b] = uint8_t(r[b] + 1);
        }
        if (gpsAt < len) {
            int64_t t;
            std::memcpy(&t, r + gpsAt, 8);
            const uint32_t k = pick(100);
            if (k < 50)
                t += 1000 + pick(3); // a regular step
            else if (k < 53)
                t = int64_t(uint64_t(rng()) << 32 | rng()); // a jump to anywhere
            else if (k < 56)
                t -= int64_t(pick(50000));
            else if (k < 58)
                t = 0;
            std::memcpy(r + gpsAt, &t, 8);
        }
        if (format >= 6 && pick(100) < 90) {
            // Mostly possible returns (1 <= r <= n <= 15), else any.
            const uint32_t n = 1 + (r[14] >> 4) % 15, ret = 1 + (r[14] & 15) % n;
            r[14] = uint8_t(ret | (n << 4));
        }
        std::memcpy(last.data(), r, len);
    }
    return out;
}

// Our LAZ of the records: fixed chunks of AChunk points, or with an empty
// AChunk chunks of the sizes given.
std::vector<uint8_t> WriteLaz(int format, const std::vector<uint8_t>& recs, uint32_t AChunk,
                              const std::vector<size_t>& sizes = {}) {
    TMemoryStream m;
    const double scale[3] = {0.001, 0.001, 0.001}, offset[3] = {0, 0, 0};
    TLasWriter w(m, format, scale, offset, sizes.empty() ? AChunk : kLazVariableChunks);
    const size_t len = LasMinRecordLength(format), n = recs.size() / len;
    size_t s = 0, inChunk = 0;
    for (size_t i = 0; i < n; ++i) {
        w.AddRecord(recs.data() + i * len);
        if (!sizes.empty() && ++inChunk == sizes[s % sizes.size()]) {
            w.EndChunk();
            inChunk = 0;
            ++s;
        }
    }
    w.Finish();
    return m.Bytes();
}

std::vector<uint8_t> ReadAll(const std::vector<uint8_t>& file, int parallel = 0) {
    TMemoryStream m(file);
    TLasReader r(m);
    if (parallel && r.Laz())
        r.Laz()->SetParallelChunks(parallel);
    return AllRecords(r);
}

const int kFormats[] = {0, 1, 2, 3, 6, 7, 8};

std::string Shell(const std::string& cmd) {
    return "'" + cmd + "'";
}

} // namespace

// Seeded random clouds (extremes, GPS jumps, colours) come back exactly
// from our own files, for every format, fixed and variable chunks, one
// worker or several.
TEST(LazFile, RandomCloudsRoundTrip) {
    for (const int f : kFormats) {
        const std::vector<uint8_t> recs = RandomRecords(f, 2500, 17u + uint32_t(f));
        const size_t len = LasMinRecordLength(f);
        struct TCase {
            uint32_t Chunk;
            std::vector<size_t> Sizes;
        } cases[] = {{1, {}}, {2, {}}, {333, {}}, {50000, {}}, {0, {1, 700, 13, 1200}}};
        for (const TCase& c : cases) {
            SCOPED_TRACE("format " + std::to_string(f) + " chunk " + std::to_string(c.Chunk));
            const std::vector<uint8_t> file = WriteLaz(f, recs, c.Chunk, c.Sizes);
            EXPECT_EQ(FirstDifference(recs, ReadAll(file, 1), len), -1);
            EXPECT_EQ(FirstDifference(recs, ReadAll(file, 4), len), -1);
        }
    }
}

// The outside decoder (laz-perf) reads every file we write to our records,
// bit for bit: each format, chunk sizes from 1 to 50,000 and variable ones.
TEST(LazFile, OurFilesReadByAnOutsideDecoder) {
    const fs::path npm = KEL_NPM_DIR;
    if (!fs::is_directory(npm / "node_modules" / "laz-perf"))
        GTEST_SKIP() << "laz-perf is not installed in " << npm
                     << " (scripts/install-deps installs it with npm)";
    const fs::path dir = fs::path(KEL_TEST_OUTPUT_DIR) / "laz-outside";
    fs::create_directories(dir);
    const std::string script = std::string(KEL_TEST_DATA_DIR) + "/lazperf-dump.js";
    for (const int f : kFormats) {
        const std::vector<uint8_t> recs = RandomRecords(f, 3000, 101u + uint32_t(f));
        const size_t len = LasMinRecordLength(f);
        struct TCase {
            uint32_t Chunk;
            std::vector<size_t> Sizes;
        } cases[] = {{1, {}}, {7, {}}, {1000, {}}, {50000, {}}, {0, {500, 1, 1700}}};
        for (const TCase& c : cases) {
            const std::string tag = "f" + std::to_string(f) + "-c" + std::to_string(c.Chunk);
            SCOPED_TRACE(tag);
            const std::vector<uint8_t> file = WriteLaz(f, recs, c.Chunk, c.Sizes);
            const fs::path in = dir / (tag + ".laz"), out = dir / (tag + ".bin");
            std::ofstream(in, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
            fs::remove(out);
            const std::string cmd = "node " + Shell(script) + " " + Shell(npm.string()) + " " +
                                    Shell(in.string()) + " " + Shell(out.string());
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
            std::ifstream s(out, std::ios::binary);
            const std::vector<uint8_t> got((std::istreambuf_iterator<char>(s)),
                                           std::istreambuf_iterator<char>());
            EXPECT_EQ(FirstDifference(recs, got, len), -1);
        }
    }
}

namespace {

// The message of reading every record of a file, empty when it reads.
std::string ReadError(const std::vector<uint8_t>& file) {
    try {
        ReadAll(file, 1);
        ReadAll(file, 4);
    } catch (const EReadError& e) {
        return e.what();
    }
    return "";
}

template <class T> void PutAt(std::vector<uint8_t>& b, size_t at, T v) {
    std::memcpy(b.data() + at, &v, sizeof v);
}
int64_t Get64(const std::vector<uint8_t>& b, size_t at) {
    int64_t v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// The bytes of each chunk of a file, by its table's entries.
std::vector<std::vector<uint8_t>> ChunkBytes(const std::vector<uint8_t>& file,
                                             const std::vector<TLazChunkEntry>& entries) {
    uint32_t pointsAt;
    std::memcpy(&pointsAt, file.data() + 96, 4);
    std::vector<std::vector<uint8_t>> chunks;
    size_t at = pointsAt + 8;
    for (const TLazChunkEntry& e : entries) {
        chunks.emplace_back(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + e.Bytes));
        at += e.Bytes;
    }
    return chunks;
}

// A file rebuilt from its parts: the bytes before the chunks, the chunks
// as given, the table of the entries given.
std::vector<uint8_t> Rebuild(const std::vector<uint8_t>& file,
                             const std::vector<std::vector<uint8_t>>& chunks,
                             const std::vector<TLazChunkEntry>& entries, bool variable) {
    uint32_t pointsAt;
    std::memcpy(&pointsAt, file.data() + 96, 4);
    std::vector<uint8_t> b(file.begin(), file.begin() + pointsAt + 8);
    for (const auto& c : chunks)
        b.insert(b.end(), c.begin(), c.end());
    PutAt<int64_t>(b, pointsAt, int64_t(b.size()));
    std::vector<uint8_t> t(8, 0);
    PutAt<uint32_t>(t, 4, uint32_t(entries.size()));
    EncodeLazChunkTable(entries, variable, t);
    b.insert(b.end(), t.begin(), t.end());
    return b;
}

} // namespace

// Damaged files give a read error with its reason, never a crash or a
// hang: cuts at every byte and changed bytes anywhere, a cut chunk, a chunk
// table past the end, counts that the chunks cannot hold.
TEST(LazFile, DamagedFilesAreRefusedWithTheirReason) {
    for (const int f : {1, 7}) {
        SCOPED_TRACE(f);
        const std::vector<uint8_t> recs = RandomRecords(f, 40, 7);
        // Format 1 in fixed chunks of 16 points, format 7 in variable ones of
        // the same sizes (the table then counts each chunk's points).
        const std::vector<uint8_t> good = f >= 7 ? WriteLaz(f, recs, 0, {16}) : WriteLaz(f, recs, 16);
        // Every cut, and every byte set to a few values: refused, or read to
        // exactly the counted records.
        const auto readOrRefuse = [&](const std::vector<uint8_t>& b) {
            try {
                TMemoryStream m(b);
                TLasReader r(m);
                const std::vector<uint8_t> got = AllRecords(r);
                EXPECT_EQ(got.size(), r.Header().PointCount * r.Header().RecordLength);
            } catch (const EReadError& e) {
                EXPECT_NE(std::string(e.what()), "");
            }
        };
        for (size_t cut = 0; cut < good.size(); ++cut)
            readOrRefuse(std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(cut)));
        std::mt19937 rng(3);
        for (int k = 0; k < 1200; ++k) {
            std::vector<uint8_t> b = good;
            b[rng() % b.size()] = uint8_t(rng());
            if (k % 3 == 0)
                b[rng() % b.size()] ^= uint8_t(1u << (rng() % 8));
            readOrRefuse(b);
        }

        // The cases by name, each with the reason it gives.
        TMemoryStream m(good);
        TLasReader r(m);
        const std::vector<TLazChunkEntry> entries = r.Laz()->Chunks();
        ASSERT_EQ(entries.size(), 3u);
        uint32_t pointsAt;
        std::memcpy(&pointsAt, good.data() + 96, 4);
        std::vector<std::vector<uint8_t>> chunks = ChunkBytes(good, entries);
        const size_t countAt = f >= 6 ? 247 : 107;
        struct TCase {
            const char* Name;
            std::function<std::vector<uint8_t>()> Make;
            const char* Reason;
        } cases[] = {
            {"the second chunk cut to its half",
             [&] {
                 auto c = chunks;
                 auto e = entries;
                 c[1].resize(c[1].size() / 2);
                 e[1].Bytes = c[1].size();
                 return Rebuild(good, c, e, f >= 7);
             },
             f >= 6 ? "LAZファイルを読み込めません: チャンクの層がチャンクの外にあります"
                    : "LAZの圧縮データが途中で終わっています"},
            {"a chunk table past the end",
             [&] {
                 auto b = good;
                 PutAt<int64_t>(b, pointsAt, int64_t(b.size()) + 100);
                 return b;
             },
             "LAZファイルを読み込めません: チャンク表がファイルの外にあります"},
            {"a chunk table before the chunks",
             [&] {
                 auto b = good;
                 PutAt<int64_t>(b, pointsAt, 8);
                 return b;
             },
             "LAZファイルを読み込めません: チャンク表がファイルの外にあります"},
            {"more points than the chunks hold",
             [&] {
                 auto b = good;
                 if (f >= 6)
                     PutAt<uint64_t>(b, countAt, 41);
                 else
                     PutAt<uint32_t>(b, countAt, 41);
                 return b;
             },
             // Fixed chunks of formats 0 to 3 do not count their points: the
             // last one runs out of coded bytes instead.
             f >= 6 ? "LAZファイルを読み込めません: チャンクの点の数が点の総数と合いません"
                    : "LAZの圧縮データが途中で終わっています"},
            {"a count of points far beyond the file",
             [&] {
                 auto b = good;
                 if (f >= 6)
                     PutAt<uint64_t>(b, countAt, uint64_t(1) << 40);
                 else
                     PutAt<uint32_t>(b, countAt, 0xFFFFFFF0u);
                 return b;
             },
             f >= 6 ? "LAZファイルを読み込めません: チャンクの点の数が点の総数と合いません"
                    : "LAZファイルを読み込めません: チャンクの数が点の数と合いません"},
            {"chunks that claim more bytes than there are",
             [&] {
                 auto e = entries;
                 e[2].Bytes += 1000;
                 return Rebuild(good, chunks, e, f >= 7);
             },
             "LAZファイルを読み込めません: チャンクがチャンク表を越えています"},
            {"a chunk of no points",
             [&] {
                 auto e = entries;
                 e[0].Points = 0;
                 e[1].Points += 16;
                 return Rebuild(good, chunks, e, true);
             },
             "LAZファイルを読み込めません: 点のないチャンクがあります"},
            {"a chunk count beyond the file",
             [&] {
                 auto b = good;
                 const size_t table = size_t(Get64(b, pointsAt));
                 PutAt<uint32_t>(b, table + 4, 0x7FFFFFFFu);
                 return b;
             },
             "LAZファイルを読み込めません: チャンクの数がファイルの大きさを超えています"},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            std::vector<uint8_t> b = c.Make();
            if (std::string(c.Name) == "a chunk of no points") {
                // Variable chunks for the rebuilt table.
                const size_t vlr = size_t(Get16(b, 94)) + 54;
                PutAt<uint32_t>(b, vlr + 12, kLazVariableChunks);
            }
            EXPECT_EQ(ReadError(b), c.Reason);
        }
    }
}

namespace {

// The records of chunks of the given sizes over recs: each chunk coded
// alone, then decoded by DecodeTogether in groups of `lanes` consecutive
// chunks (each group's decoders started afresh).
std::vector<uint8_t> DecodeInGroups(int format, const std::vector<uint8_t>& recs,
                                    const std::vector<size_t>& sizes, size_t lanes) {
    const std::vector<TLazItem> items = LazItemsOfFormat(format);
    const size_t len = LasMinRecordLength(format);
    std::vector<std::vector<uint8_t>> coded;
    std::vector<size_t> counts;
    TLazChunkEncoder enc(items);
    for (size_t at = 0, s = 0; at < recs.size() / len; ++s) {
        const size_t n = std::min(sizes[s % sizes.size()], recs.size() / len - at);
        coded.emplace_back();
        enc.Encode(recs.data() + at * len, n, coded.back());
        counts.push_back(n);
        at += n;
    }
    std::vector<uint8_t> out(recs.size());
    std::vector<std::unique_ptr<TLazChunkDecoder>> dec;
    for (size_t k = 0; k < lanes; ++k)
        dec.push_back(std::make_unique<TLazChunkDecoder>(items));
    size_t done = 0;
    for (size_t c = 0; c < coded.size(); c += lanes) {
        TLazChunkDecoder* d[TLazChunkDecoder::kMaxTogether];
        uint8_t* o[TLazChunkDecoder::kMaxTogether];
        const size_t group = std::min(lanes, coded.size() - c);
        for (size_t k = 0; k < group; ++k) {
            d[k] = dec[k].get();
            d[k]->Start(coded[c + k].data(), coded[c + k].size(), counts[c + k]);
            o[k] = out.data() + done * len;
            done += counts[c + k];
        }
        TLazChunkDecoder::DecodeTogether(d, o, group);
    }
    return out;
}

} // namespace

// Chunks decoded together, two, three or four at a time, give the records
// each gives alone: chunks of different lengths in one group (one of a
// single raw point, a short last one), every format.
TEST(LazFile, ChunksDecodedTogetherGiveTheirOwnRecords) {
    for (const int f : kFormats) {
        const std::vector<uint8_t> recs = RandomRecords(f, 3000, 211u + uint32_t(f));
        const size_t len = LasMinRecordLength(f);
        for (const size_t lanes : {size_t(1), size_t(2), size_t(3), size_t(4)}) {
            SCOPED_TRACE("format " + std::to_string(f) + ", " + std::to_string(lanes) + " together");
            EXPECT_EQ(FirstDifference(recs, DecodeInGroups(f, recs, {700, 1, 1200, 13, 500}, lanes), len),
                      -1);
            EXPECT_EQ(FirstDifference(recs, DecodeInGroups(f, recs, {1000}, lanes), len), -1);
        }
    }
}

namespace {

// The records read from a file one at a time until it ends or fails, and
// the failure's message (empty when it reads).
std::vector<uint8_t> ReadUntilError(const std::vector<uint8_t>& file, int parallel, std::string& error) {
    std::vector<uint8_t> got;
    error.clear();
    try {
        TMemoryStream m(file);
        TLasReader r(m);
        r.Laz()->SetParallelChunks(parallel);
        const size_t len = r.Header().RecordLength;
        const uint8_t* p = nullptr;
        size_t n;
        while ((n = r.ReadRaw(p, 1)) > 0)
            got.insert(got.end(), p, p + n * len);
    } catch (const EReadError& e) {
        error = e.what();
    }
    return got;
}

// The message of decoding one chunk alone.
std::string ChunkError(int format, const std::vector<uint8_t>& chunk, size_t points) {
    try {
        TLazChunkDecoder d(LazItemsOfFormat(format));
        d.Start(chunk.data(), chunk.size(), points);
        std::vector<uint8_t> out(points * d.RecordLength());
        d.Decode(out.data(), points);
    } catch (const EReadError& e) {
        return e.what();
    }
    return "";
}

} // namespace

// A damaged file gives the records before its first damage and that
// damage's reason, the same by one worker or several (whose chunks fail
// in an order of their timing): each chunk of six (16 points each) cut to
// its half; and, layered, a chunk whose XY layer runs out before a later
// chunk of the same batch whose own point count is wrong (refused as it
// starts, before the earlier one runs out).
TEST(LazFile, FirstDamageInFileOrderWithItsRecordsBefore) {
    for (const int f : {3, 7}) {
        const std::vector<uint8_t> recs = RandomRecords(f, 96, 29u + uint32_t(f));
        const size_t len = LasMinRecordLength(f);
        const std::vector<uint8_t> good = WriteLaz(f, recs, 16);
        TMemoryStream m(good);
        TLasReader r(m);
        const std::vector<TLazChunkEntry> entries = r.Laz()->Chunks();
        ASSERT_EQ(entries.size(), 6u);
        std::vector<std::vector<uint8_t>> chunks = ChunkBytes(good, entries);
        const auto check = [&](const std::vector<std::vector<uint8_t>>& c, size_t damaged,
                               const std::string& why) {
            auto e = entries;
            for (size_t k = 0; k < c.size(); ++k)
                e[k].Bytes = c[k].size();
            const std::vector<uint8_t> file = Rebuild(good, c, e, false);
            ASSERT_NE(why, "");
            for (const int parallel : {1, 4}) {
                SCOPED_TRACE("workers " + std::to_string(parallel));
                std::string error;
                const std::vector<uint8_t> got = ReadUntilError(file, parallel, error);
                EXPECT_EQ(error, why);
                EXPECT_GE(got.size(), damaged * 16 * len);
                EXPECT_LT(got.size(), recs.size());
                EXPECT_EQ(FirstDifference(
                              got,
                              std::vector<uint8_t>(recs.begin(), recs.begin() + std::ptrdiff_t(got.size())),
                              len),
                          -1);
            }
        };
        for (size_t k = 0; k < chunks.size(); ++k) {
            SCOPED_TRACE("format " + std::to_string(f) + ", chunk " + std::to_string(k) + " cut");
            auto c = chunks;
            c[k].resize(c[k].size() / 2);
            check(c, k, ChunkError(f, c[k], 16));
        }
        if (f < 6)
            continue;
        SCOPED_TRACE("format 7, the XY layer of chunk 2 short, the point count of chunk 3 wrong");
        auto c = chunks;
        // The layered chunk: the raw point, its point count, the byte count
        // of each of the 10 layers, the layers (XY first).
        std::vector<uint8_t>& xy = c[2];
        const size_t sizes = len + 4;
        uint32_t xyBytes;
        std::memcpy(&xyBytes, xy.data() + sizes, 4);
        ASSERT_GT(xyBytes, 8u);
        const uint32_t kept = xyBytes / 4;
        std::memcpy(xy.data() + sizes, &kept, 4);
        const std::ptrdiff_t xyAt = std::ptrdiff_t(sizes + 4 * 10);
        xy.erase(xy.begin() + xyAt + kept, xy.begin() + xyAt + xyBytes);
        const std::string cut = ChunkError(f, xy, 16);
        const uint32_t wrong = 15;
        std::memcpy(c[3].data() + len, &wrong, 4);
        EXPECT_EQ(ChunkError(f, c[3], 16),
                  "LAZファイルを読み込めません: チャンクの点の数がチャンク表と合いません");
        EXPECT_EQ(cut, "LAZの圧縮データが途中で終わっています");
        check(c, 2, cut);
    }
}

// Long pointwise chunks, alone and two together, whose bytes run out or
// turn to anything: cut at many places, any bytes from some place on, or
// any bytes after the raw point. Each is read to its counted records or
// refused as cut or damaged; its bytes lie in a buffer of their exact
// size, so a decode past them (the points far from a chunk's end go
// without the end test) reads outside it.
TEST(LazFile, LongDamagedChunksRefusedInsideTheirBytes) {
    const std::string cut = "LAZの圧縮データが途中で終わっています",
                      damaged = "LAZの圧縮データが壊れています";
    for (const int f : {0, 1, 2, 3}) {
        const std::vector<TLazItem> items = LazItemsOfFormat(f);
        const size_t len = LasMinRecordLength(f), points = 1500;
        const std::vector<uint8_t> recs = RandomRecords(f, points, 401u + uint32_t(f));
        std::vector<uint8_t> good;
        TLazChunkEncoder(items).Encode(recs.data(), points, good);
        std::mt19937 rng(5u + uint32_t(f));
        std::vector<std::vector<uint8_t>> bad;
        for (size_t at = len; at < good.size(); at += 1 + good.size() / 40)
            bad.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(at));
        for (int k = 0; k < 40; ++k) {
            std::vector<uint8_t> b = good;
            for (size_t i = k % 2 ? len : len + rng() % (good.size() - len); i < b.size(); ++i)
                b[i] = uint8_t(rng());
            bad.push_back(b);
        }
        for (size_t k = 0; k < bad.size(); ++k) {
            SCOPED_TRACE("format " + std::to_string(f) + ", chunk " + std::to_string(k));
            // Alone, and together with the good chunk.
            for (const size_t lanes : {size_t(1), size_t(2)}) {
                const std::unique_ptr<uint8_t[]> bytes(new uint8_t[bad[k].size()]);
                std::memcpy(bytes.get(), bad[k].data(), bad[k].size());
                TLazChunkDecoder d0(items), d1(items);
                std::vector<uint8_t> out0(points * len), out1(points * len);
                TLazChunkDecoder* d[2] = {&d0, &d1};
                uint8_t* o[2] = {out0.data(), out1.data()};
                try {
                    d0.Start(bytes.get(), bad[k].size(), points);
                    d1.Start(good.data(), good.size(), points);
                    TLazChunkDecoder::DecodeTogether(d, o, lanes);
                } catch (const EReadError& e) {
                    EXPECT_TRUE(e.what() == cut || e.what() == damaged) << e.what();
                }
            }
        }
    }
}
