#include "engine/gisimport/LazFile.h"

#include "engine/gisimport/LasFile.h"
#include "engine/gisimport/LazCoder.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"

#include <algorithm>
#include <cstring>

namespace kel {

namespace {

template <class T> T Get(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> void Put(std::vector<uint8_t>& b, T v) {
    const size_t at = b.size();
    b.resize(at + sizeof v);
    std::memcpy(b.data() + at, &v, sizeof v);
}

[[noreturn]] void Bad(const char* why) {
    throw EReadError(std::string("LAZファイルを読み込めません: ") + why);
}

// A chunk decoded whole into its own buffer when its records take at most
// this; larger chunks are decoded block by block.
constexpr uint64_t kWholeChunkBytes = uint64_t(16) << 20;
// A coded point takes some thousandths of a bit at the least: more points
// than this per byte of a chunk are no real chunk.
constexpr uint64_t kMaxPointsPerByte = 4096;
// Chunks one worker decodes together (TLazChunkDecoder::DecodeTogether):
// two overlap their streams' waits; more crowd the nearest cache with
// their models.
constexpr size_t kLanes = 2;
static_assert(kLanes <= TLazChunkDecoder::kMaxTogether);

} // namespace

TLazInfo ParseLazInfo(const uint8_t* d, size_t n) {
    if (n < 34)
        Bad("圧縮情報が短すぎます");
    TLazInfo z;
    z.Compressor = Get<uint16_t>(d);
    z.Coder = Get<uint16_t>(d + 2);
    z.VersionMajor = d[4];
    z.VersionMinor = d[5];
    z.Revision = Get<uint16_t>(d + 6);
    z.Options = Get<uint32_t>(d + 8);
    z.ChunkSize = Get<uint32_t>(d + 12);
    const uint16_t items = Get<uint16_t>(d + 32);
    if (size_t(items) * 6 > n - 34)
        Bad("圧縮情報の項目数が記録の長さを超えています");
    for (uint16_t i = 0; i < items; ++i) {
        const uint8_t* p = d + 34 + 6 * size_t(i);
        z.Items.push_back({Get<uint16_t>(p), Get<uint16_t>(p + 2), Get<uint16_t>(p + 4)});
    }
    return z;
}

std::vector<uint8_t> LazInfoRecord(int AFormat, uint32_t AChunkSize) {
    const std::vector<TLazItem> items = LazItemsOfFormat(AFormat);
    std::vector<uint8_t> b;
    Put<uint16_t>(b, AFormat >= 6 ? 3 : 2);
    Put<uint16_t>(b, 0);
    b.push_back(3); // version 3.4 of the compressor's numbering
    b.push_back(4);
    Put<uint16_t>(b, 0);
    Put<uint32_t>(b, 0);
    Put<uint32_t>(b, AChunkSize);
    Put<int64_t>(b, -1); // no special extended records
    Put<int64_t>(b, -1);
    Put<uint16_t>(b, uint16_t(items.size()));
    for (const TLazItem& i : items) {
        Put(b, i.Type);
        Put(b, i.Size);
        Put(b, i.Version);
    }
    return b;
}

void EncodeLazChunkTable(const std::vector<TLazChunkEntry>& AChunks, bool AVariable,
                         std::vector<uint8_t>& AOut) {
    TLazEncoder e(AOut);
    TLazIntCoder ic(32, 2);
    ic.Init();
    for (size_t i = 0; i < AChunks.size(); ++i) {
        if (AVariable)
            ic.Compress(e, i ? int32_t(AChunks[i - 1].Points) : 0, int32_t(AChunks[i].Points), 0);
        ic.Compress(e, i ? int32_t(AChunks[i - 1].Bytes) : 0, int32_t(AChunks[i].Bytes), 1);
    }
    e.Done();
}

TLazSource::TLazSource(TStream& AStream, const TLasHeader& h, int64_t AFileSize) : FStm(AStream) {
    // The compression record among the variable-length records.
    int64_t at = h.HeaderSize;
    bool found = false;
    for (uint32_t i = 0; i < h.NumberOfVLRs; ++i) {
        if (at + int64_t(kLasVlrHeader) > int64_t(h.OffsetToPoints))
            Bad("可変長レコードが点データに重なっています");
        uint8_t vh[kLasVlrHeader];
        FStm.SetPosition(at);
        FStm.ReadBuffer(vh, kLasVlrHeader);
        const uint16_t len = Get<uint16_t>(vh + 20);
        const int64_t body = at + int64_t(kLasVlrHeader);
        if (body + len > int64_t(h.OffsetToPoints))
            Bad("可変長レコードが点データに重なっています");
        if (std::memcmp(vh + 2, "laszip encoded", 14) == 0 && vh[16] == 0 &&
            Get<uint16_t>(vh + 18) == kLazRecordId) {
            std::vector<uint8_t> b(len);
            FStm.ReadBuffer(b.data(), len);
            FInfo = ParseLazInfo(b.data(), b.size());
            found = true;
            break;
        }
        at = body + len;
    }
    if (!found)
        Bad("圧縮情報のレコードがありません");
    bool layered = false;
    if (FInfo.Coder != 0 || !LazItemsSupported(FInfo.Items, layered))
        Bad("対応していない圧縮方式です");
    if (FInfo.Compressor != (layered ? 3 : 2))
        Bad("対応していない圧縮方式です");
    FRecLen = 0;
    for (const TLazItem& i : FInfo.Items)
        FRecLen += i.Size;
    if (FRecLen != h.RecordLength)
        Bad("圧縮項目の大きさが点レコードの長さと合いません");
    if ((h.PointFormat >= 6) != layered)
        Bad("圧縮項目が点データ形式と合いません");
    if (FInfo.ChunkSize == 0)
        Bad("チャンクの大きさが0です");
    ReadTable(h, AFileSize);
    FParallel = std::clamp(TThreadPool::DefaultWorkerCount(), 1, 8);
}

TLazSource::~TLazSource() = default;

void TLazSource::ReadTable(const TLasHeader& h, int64_t size) {
    const int64_t data = int64_t(h.OffsetToPoints) + 8;
    if (h.PointCount == 0)
        return;
    if (data > size)
        Bad("チャンク表の位置がありません");
    uint8_t b8[8];
    FStm.SetPosition(h.OffsetToPoints);
    FStm.ReadBuffer(b8, 8);
    int64_t table = Get<int64_t>(b8);
    if (table == -1 && size >= data + 8) {
        // Written while streaming: the offset closes the file.
        FStm.SetPosition(size - 8);
        FStm.ReadBuffer(b8, 8);
        table = Get<int64_t>(b8);
    }
    if (table < data || table > size - 8)
        Bad("チャンク表がファイルの外にあります");
    FStm.SetPosition(table);
    FStm.ReadBuffer(b8, 8);
    if (Get<uint32_t>(b8) != 0)
        Bad("対応していないチャンク表です");
    const uint32_t count = Get<uint32_t>(b8 + 4);
    // Every chunk holds at least its raw first point.
    if (uint64_t(count) > uint64_t(table - data) / FRecLen)
        Bad("チャンクの数がファイルの大きさを超えています");
    const bool variable = FInfo.ChunkSize == kLazVariableChunks;
    if (!variable) {
        const uint64_t need = (h.PointCount + FInfo.ChunkSize - 1) / FInfo.ChunkSize;
        if (need != count)
            Bad("チャンクの数が点の数と合いません");
    }
    const int64_t codedAt = table + 8;
    const size_t coded = size_t(std::min<int64_t>(size - codedAt, int64_t(count) * 16 + 16));
    std::vector<uint8_t> bytes(coded);
    FStm.ReadBuffer(bytes.data(), int64_t(coded));
    TLazDecoder d;
    d.Start(bytes.data(), bytes.size());
    TLazIntCoder ic(32, 2);
    ic.Init();
    FChunks.resize(count);
    FStarts.resize(count);
    uint64_t points = 0;
    int64_t start = data;
    uint32_t lastPoints = 0, lastBytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        TLazChunkEntry& c = FChunks[i];
        if (variable) {
            lastPoints = uint32_t(ic.Decompress(d, int32_t(lastPoints), 0));
            c.Points = lastPoints;
        } else
            c.Points = std::min<uint64_t>(FInfo.ChunkSize, h.PointCount - points);
        lastBytes = uint32_t(ic.Decompress(d, int32_t(lastBytes), 1));
        c.Bytes = lastBytes;
        if (c.Points == 0)
            Bad("点のないチャンクがあります");
        if (c.Bytes < FRecLen || int64_t(c.Bytes) > table - start)
            Bad("チャンクがチャンク表を越えています");
        if (c.Points > (c.Bytes + 1) * kMaxPointsPerByte)
            Bad("チャンクの点の数がチャンクの大きさに対して多すぎます");
        FStarts[i] = start;
        start += int64_t(c.Bytes);
        points += c.Points;
        if (points > h.PointCount)
            Bad("チャンクの点の数が点の総数を超えています");
    }
    if (points != h.PointCount)
        Bad("チャンクの点の数が点の総数と合いません");
}

void TLazSource::NextBatch() {
    if (FNextChunk >= FChunks.size())
        Bad("点データが途中で終わっています");
    FBatch.clear();
    FBatchAt = 0;
    FRecordAt = 0;
    // One large chunk is decoded as it is read, and so is each chunk of a
    // batch found damaged; moderate ones go together.
    const size_t from = FNextChunk;
    FStreaming = from < FStreamTo || FChunks[from].Points * FRecLen > kWholeChunkBytes;
    size_t take = 1;
    if (!FStreaming)
        while (take < size_t(FParallel) * kLanes && from + take < FChunks.size() &&
               FChunks[from + take].Points * FRecLen <= kWholeChunkBytes)
            ++take;
    FBatch.resize(take);
    while (FDecoders.size() < take)
        FDecoders.push_back(std::make_unique<TLazChunkDecoder>(FInfo.Items));
    for (size_t k = 0; k < take; ++k) {
        const size_t c = from + k;
        TReady& r = FBatch[k];
        r.Data.resize(size_t(FChunks[c].Bytes));
        FStm.SetPosition(FStarts[c]);
        FStm.ReadBuffer(r.Data.data(), int64_t(r.Data.size()));
        r.Points = FChunks[c].Points;
    }
    FNextChunk += take;
    if (FStreaming) {
        FDecoders[0]->Start(FBatch[0].Data.data(), FBatch[0].Data.size(), FBatch[0].Points);
        FStreamLeft = FBatch[0].Points;
        return;
    }
    // Groups of consecutive chunks, each decoded together by one worker: as
    // many groups as workers while there are chunks for them.
    const size_t groups = std::max((take + kLanes - 1) / kLanes, std::min(size_t(FParallel), take));
    const auto decode = [&](int64_t g) {
        const size_t first = take * size_t(g) / groups, last = take * size_t(g + 1) / groups;
        TLazChunkDecoder* dec[TLazChunkDecoder::kMaxTogether] = {};
        uint8_t* out[TLazChunkDecoder::kMaxTogether] = {};
        for (size_t k = first; k < last; ++k) {
            TReady& r = FBatch[k];
            r.Records.resize(size_t(r.Points) * FRecLen);
            dec[k - first] = FDecoders[k].get();
            dec[k - first]->Start(r.Data.data(), r.Data.size(), r.Points);
            out[k - first] = r.Records.data();
        }
        TLazChunkDecoder::DecodeTogether(dec, out, last - first);
        for (size_t k = first; k < last; ++k)
            FBatch[k].Data = std::vector<uint8_t>();
    };
    try {
        if (groups == 1)
            decode(0);
        else
            ParallelFor(int64_t(groups), 1, &dwaGetThreadPool(), decode);
    } catch (const EReadError&) {
        // Which damaged chunk of the batch failed first depends on the
        // workers' timing: the batch again one chunk at a time as it is
        // read, so that the first damage in the file is the one reported,
        // after the records before it, as a single worker reads them.
        FBatch.clear();
        FStreamTo = FNextChunk;
        FNextChunk = from;
        NextBatch();
    }
}

void TLazSource::Read(uint8_t* Out, size_t N) {
    while (N > 0) {
        if (FStreaming) {
            if (FStreamLeft == 0) {
                FStreaming = false;
                FBatch.clear();
                continue;
            }
            const size_t n = size_t(std::min<uint64_t>(N, FStreamLeft));
            FDecoders[0]->Decode(Out, n);
            FStreamLeft -= n;
            Out += n * FRecLen;
            N -= n;
            continue;
        }
        if (FBatchAt >= FBatch.size()) {
            NextBatch();
            continue;
        }
        TReady& r = FBatch[FBatchAt];
        const uint64_t left = r.Points - FRecordAt;
        const size_t n = size_t(std::min<uint64_t>(N, left));
        std::memcpy(Out, r.Records.data() + FRecordAt * FRecLen, n * FRecLen);
        Out += n * FRecLen;
        N -= n;
        FRecordAt += n;
        if (FRecordAt == r.Points) {
            r.Records = std::vector<uint8_t>();
            ++FBatchAt;
            FRecordAt = 0;
        }
    }
}

} // namespace kel
