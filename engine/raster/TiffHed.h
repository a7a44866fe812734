#pragma once
// The system's own TIFF reader, independent of libtiff: the header
// (classic and BigTIFF, both byte orders), the chain of image file
// directories with every entry decoded (values in host order, rationals
// as numerator and denominator, texts of ASCII entries), the strips of the
// first image, questions about tags (class B and F files), and decoding of
// uncompressed bilevel or 24-bit RGB strips and of Group 4 fax strips.
// The JPEG reader reads EXIF blocks with it (TagOnly).
//
// Bounds: every count and offset read from the file is checked against
// the bytes of the stream before anything is read or allocated; the
// values of all entries together are limited; a directory chain stops at
// a directory already read (any, not only the one just read) and after
// 4096 directories; strips beyond the stream, or without a byte count,
// stay empty (their rows stay white). A load clears what an earlier load
// read, and decoding reads bit-reversed strips (FillOrder 2) from a copy,
// so it can run again with the same result.
#include "core/base/Stream.h"
#include "engine/raster/FaxMMR.h"
#include "engine/raster/KelDib.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TTIFF_Header {
    uint16_t ByteOrder = 0;
    uint16_t VersionNumber = 0;
    uint16_t offsetsize = 0;
    uint16_t unused = 0;
    uint64_t OffsetIFD = 0;
};
#pragma pack(pop)
static_assert(sizeof(TTIFF_Header) == 16);

struct TTIFF_IFD {
    uint16_t TagNumber = 0;
    uint16_t FieldType = 0;
    uint64_t NumberOfValues = 0;
    uint64_t ValueOrOffset = 0; // raw field bytes when inside the entry, else the offset
    std::string Text;           // ASCII entries
    std::vector<uint64_t> Values;
    std::vector<std::vector<uint8_t>> Datas; // strips, on StripOffsets of the first directory
};

// Bytes of one value of a field type (0 for unknown types).
int TiffTypeSize(int fieldType) noexcept;
// "ImageWidth", … ; "Unknown" for others.
std::string TiffTagName(int tag);

class TIFDClass {
public:
    TIFDClass(bool bigEndian, bool bigTiff) : FIsBigEndian(bigEndian), FIsBigTiff(bigTiff) {}
    // Reads the directory at zeroPos + ifdPos; returns the next offset.
    uint64_t LoadFromStream(TStream& s, int64_t zeroPos, uint64_t ifdPos, uint64_t& valueBudget);
    // Reads the strips of StripOffsets (bounded by stripBudget bytes).
    void LoadFromStream_Strip(TStream& s, int64_t zeroPos);
    int IndexOfTagNumber(int tag) const;
    std::string GetStringTag(int tag) const;
    int Count() const noexcept { return int(FList.size()); }
    TTIFF_IFD& Items(int i) { return FList[size_t(i)]; }
    const TTIFF_IFD& Items(int i) const { return FList[size_t(i)]; }

private:
    std::vector<TTIFF_IFD> FList;
    bool FIsBigEndian, FIsBigTiff;
};

class TIFDList {
public:
    // False when the stream holds no TIFF header at its position.
    static bool ReadTiffHeader(TStream& s, int64_t& zeroPos, TTIFF_Header& hed);
    void LoadFromStream(TStream& s, int64_t zeroPos, uint64_t ifdPos);
    void SetFlags(bool bigEndian, bool bigTiff) noexcept {
        FIsBigEndian = bigEndian;
        FIsBigTiff = bigTiff;
    }
    void Clear() { FList.clear(); }
    int Count() const noexcept { return int(FList.size()); }
    TIFDClass& Items(int i) { return *FList[size_t(i)]; }
    const TIFDClass& Items(int i) const { return *FList[size_t(i)]; }

private:
    std::vector<std::unique_ptr<TIFDClass>> FList;
    bool FIsBigEndian = false, FIsBigTiff = false;
};

class TTiffFile {
public:
    TTiffFile();
    void Clear();
    // Reads the TIFF at the stream's position (offsets relative to it);
    // "TIFFファイルではありません" for another file, "TIFFファイル読み取り
    // エラー\r\n" + the reason for a damaged one (then the object is empty).
    void LoadFromStream(TStream& s, bool tagOnly = false);
    void LoadFromFile(const std::string& fileName, bool tagOnly = false);
    // Decodes the first image into dst (the default image when null).
    void Decode(TKelDib* dst = nullptr);
    // Writes the default image as a Group 4 TIFF (a Bayer-dithered copy).
    void SaveToStream(TStream& s);
    void SaveToFile(const std::string& fileName);

    int IFDCount() const;
    const TTIFF_IFD* IFDS(int flatIndex) const;
    int IndexOfTagNumber(int tag) const;
    // As IndexOfTagNumber, but a missing tag raises "<name>タグが含まれていません".
    int GetTagNumberIdx(int tag) const;
    std::string GetStringTag(int tag) const;
    uint32_t ImageWidth() const { return FImageWidth; }
    uint32_t ImageHeight() const { return FImageHeight; }
    uint64_t Compression() const;
    uint64_t SamplesPerPixel() const;
    uint64_t BitsPerSample() const;
    int64_t RowsPerStrip() const;
    bool IsBigEndian() const noexcept { return Hed.ByteOrder == 0x4D4D; }
    bool IsBigTIFF() const noexcept { return Hed.VersionNumber == 43; }
    bool PrintReverse() const;
    bool BlackIsZero() const { return PrintReverse(); }
    bool IsClassB() const;
    bool IsClassF() const;
    bool IsClassF_G4() const;
    bool IsCompression() const;
    const std::vector<std::string>& Log() const noexcept { return FLog; }
    const TIFDList& Directories() const noexcept { return FList; }
    TKelDib& BmpImage() noexcept { return FBmpImage; }
    // Progress in per cent while a Group 4 image is decoded.
    std::function<void(int)> OnTiffReadEvent;

    TTIFF_Header Hed;

private:
    uint64_t FirstValue(int tag) const;
    void DecodeImpl(TKelDib& dst);

    TIFDList FList;
    std::vector<std::string> FLog;
    uint32_t FImageWidth = 0, FImageHeight = 0;
    TKelDib FBmpImage;
};

} // namespace kel
