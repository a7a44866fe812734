#pragma once
// One chunk of a LAZ point cloud, coded and decoded. A chunk opens with
// its first point raw; the points after it are coded against the point
// before. Point formats 0 to 3 code each point's items (POINT10, then
// GPSTIME11 and RGB12 when the format has them) one after the other into
// one arithmetic stream ("pointwise"). Formats 6 to 8 (POINT14, then RGB14
// or RGBNIR14) code by layers: the point count and the byte count of each
// layer follow the raw point, then each layer's own arithmetic stream
// (coordinates with returns and scanner channel, height, class, flags,
// intensity, scan angle, user data, point source, GPS time, colour,
// near infrared); a layer whose value never changes in the chunk is left
// out (0 bytes). Each scanner channel keeps its own models ("contexts") for
// the point's own fields; the colour layers take the context the point layer
// hands on (the channel at a change of channel, else 0), so a chunk may mix
// channels and colours freely.
// Records in and out are the LAS point records of the format.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

enum TLazItemType : uint16_t {
    litByte = 0,
    litPoint10 = 6,
    litGpsTime11 = 7,
    litRgb12 = 8,
    litPoint14 = 10,
    litRgb14 = 11,
    litRgbNir14 = 12,
    litByte14 = 14,
};

struct TLazItem {
    uint16_t Type = 0, Size = 0, Version = 0;
};

// The items our coder writes for a point format (0 to 3, 6 to 8); empty for
// other formats.
std::vector<TLazItem> LazItemsOfFormat(int AFormat);
// Whether a list of items is one we decode (the lists above, versions 2
// for the pointwise items and 3 for the layered ones); the record length
// is the sum of their sizes.
bool LazItemsSupported(const std::vector<TLazItem>& AItems, bool& Layered);

class TLazChunkDecoder {
public:
    explicit TLazChunkDecoder(const std::vector<TLazItem>& AItems);
    ~TLazChunkDecoder();
    TLazChunkDecoder(const TLazChunkDecoder&) = delete;
    TLazChunkDecoder& operator=(const TLazChunkDecoder&) = delete;

    // Begins a chunk of ACount points over its bytes (kept, not owned,
    // until the chunk is done). A chunk too short for its raw point or its
    // layers, or whose own point count differs from ACount, raises
    // EReadError.
    void Start(const uint8_t* AData, size_t ALen, uint64_t ACount);
    // Decodes the next N records of the chunk into Out (N records of the
    // record length). A stream that ends early raises EReadError.
    void Decode(uint8_t* Out, size_t N);
    // Decodes every record left in each of ACount started decoders (of the
    // same items, at most kMaxTogether) into its output, their steps in
    // turn: on one processor the chains of dependent steps of several
    // streams overlap, where one stream leaves it waiting on each step.
    // Each output gets the records its decoder gives alone. A damaged
    // chunk raises EReadError and leaves every one of them to be started
    // again.
    static constexpr size_t kMaxTogether = 4;
    static void DecodeTogether(TLazChunkDecoder* const* ADecoders, uint8_t* const* AOut, size_t ACount);
    size_t RecordLength() const noexcept { return FRecLen; }

    struct TImpl;

private:
    std::unique_ptr<TImpl> F;
    size_t FRecLen = 0;
};

class TLazChunkEncoder {
public:
    explicit TLazChunkEncoder(const std::vector<TLazItem>& AItems);
    ~TLazChunkEncoder();
    TLazChunkEncoder(const TLazChunkEncoder&) = delete;
    TLazChunkEncoder& operator=(const TLazChunkEncoder&) = delete;

    // Codes ACount (at least 1) records as one chunk onto the end of AOut.
    void Encode(const uint8_t* Records, size_t ACount, std::vector<uint8_t>& AOut);

    struct TImpl;

private:
    std::unique_ptr<TImpl> F;
};

} // namespace kel
