#pragma once
// The LAZ layout around the coded chunks: the compression record among the
// variable-length records ("laszip encoded", record 22204: compressor,
// coder, version, chunk size, the item list), the 64-bit offset of the
// chunk table at the start of the point data, the chunks, and the chunk
// table (version 0, the chunk count, then per chunk its point count when
// chunks vary in size and its byte count, coded against the previous
// entry). TLazSource gives a file's point records chunk by chunk: chunks
// of moderate size are decoded two together by a worker (their steps in
// turn) and by several workers at a time on the module's pool, each chunk
// into its own buffer, and handed on in file order, so the result is the
// one of a single decoder; a large chunk, and each chunk of a batch found
// damaged, is decoded in blocks as it is read, so that a damaged file
// gives the records before its first damage and that damage's reason,
// however many workers read it. Memory stays bounded by the chunks in
// hand, never the cloud.
#include "core/base/Stream.h"
#include "engine/gisimport/LazChunk.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

struct TLasHeader;

inline constexpr uint32_t kLazVariableChunks = 0xFFFFFFFFu;
// The header of a variable-length record, and the record id of the
// compression record.
inline constexpr size_t kLasVlrHeader = 54;
inline constexpr uint16_t kLazRecordId = 22204;
inline constexpr uint32_t kLazDefaultChunk = 50000;

struct TLazInfo {
    uint16_t Compressor = 0; // 2 pointwise in chunks, 3 layered in chunks
    uint16_t Coder = 0;
    uint8_t VersionMajor = 0, VersionMinor = 0;
    uint16_t Revision = 0;
    uint32_t Options = 0;
    uint32_t ChunkSize = kLazDefaultChunk; // kLazVariableChunks: per chunk in the table
    std::vector<TLazItem> Items;
};

// Parses the body of the compression record; EReadError when it is short
// or its item count does not fit.
TLazInfo ParseLazInfo(const uint8_t* AData, size_t ALen);
// The body of the compression record our writer gives a point format.
std::vector<uint8_t> LazInfoRecord(int AFormat, uint32_t AChunkSize);

struct TLazChunkEntry {
    uint64_t Points = 0;
    uint64_t Bytes = 0;
};
// The coded chunk table (after its version and count) of the entries.
void EncodeLazChunkTable(const std::vector<TLazChunkEntry>& AChunks, bool AVariable,
                         std::vector<uint8_t>& AOut);

class TLazSource {
public:
    // Over the stream of a header already checked (kept, not owned): finds
    // the compression record, reads the chunk table and checks every count
    // against the file (EReadError with the reason).
    TLazSource(TStream& AStream, const TLasHeader& AHeader, int64_t AFileSize);
    ~TLazSource();
    TLazSource(const TLazSource&) = delete;
    TLazSource& operator=(const TLazSource&) = delete;

    const TLazInfo& Info() const noexcept { return FInfo; }
    const std::vector<TLazChunkEntry>& Chunks() const noexcept { return FChunks; }
    // Decodes the next N records (within the points the header counts).
    void Read(uint8_t* Out, size_t N);
    // At most this many workers decode chunks (1: the calling thread alone,
    // still two chunks together).
    void SetParallelChunks(int ACount) noexcept { FParallel = ACount < 1 ? 1 : ACount; }

private:
    struct TReady {
        std::vector<uint8_t> Data;
        std::vector<uint8_t> Records;
        uint64_t Points = 0;
    };
    void ReadTable(const TLasHeader& AHeader, int64_t AFileSize);
    void NextBatch();
    TStream& FStm;
    TLazInfo FInfo;
    size_t FRecLen = 0;
    std::vector<TLazChunkEntry> FChunks;
    std::vector<int64_t> FStarts;
    size_t FNextChunk = 0;
    int FParallel = 1;
    // The batch in hand, in file order.
    std::vector<TReady> FBatch;
    std::vector<std::unique_ptr<TLazChunkDecoder>> FDecoders;
    size_t FBatchAt = 0;
    uint64_t FRecordAt = 0;
    // A large chunk decoded as it is read.
    bool FStreaming = false;
    uint64_t FStreamLeft = 0;
    // Chunks before this one are decoded as they are read (those of a
    // batch found damaged).
    size_t FStreamTo = 0;
};

} // namespace kel
