#pragma once
// Image file formats: a format entry names its image and world-file
// extensions and makes its reader and writer; a reader opens a file or a
// stream, describes the image (pages, size, depth, resolution, camera
// data) and decodes a page into a TKelDib; a writer encodes images into a
// file or a stream, page by page where the format allows.
//
// Calling order: reader BeginReader / BeginReaderStream (reads the
// description), Decode any number of times (each from the image's start),
// EndReader; writer BeginWriter / BeginWriterStream, Encode once a page
// (between StartMultiPage and EndMultiPage for several), EndWriter. A
// writer on a file writes into memory and saves through the safe saver
// (temporary file renamed over the target) at EndWriter.
//
// The registry holds the formats in the order BMP, TIFF, JPEG, PNG; a file
// belongs to the first format whose extensions hold its extension
// (compared without regard to case). Converting an image file or an image
// into a drawing needs the drawing layer above this module: it installs
// those two entries (SetDibDrawingWriters).
#include "core/base/Stream.h"
#include "engine/raster/KelDib.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

// Failures of a format: the text says what failed, in the format's words.
class ELibDibException : public EReadError {
public:
    using EReadError::EReadError;
};
using LibBmpException = ELibDibException;

// One page as a reader describes it.
struct TImageInfo {
    std::string FileName;
    std::string CreateTime;
    int PageCount = 1;
    int PageIndex = 0;
    int Width = 0;
    int Height = 0;
    int BitCount = 24;
    float Dpi = 96;
    int Compression = 0;
    std::string CompressionText;
    bool IsTiff = false;
    std::string ExtCaption;
    bool ValidExif = false;
    std::string DateTimeOrignal, Maker, Model; // code-page 932 bytes as stored
};

class TKelDibReader {
public:
    TKelDibReader() = default;
    TKelDibReader(const TKelDibReader&) = delete;
    TKelDibReader& operator=(const TKelDibReader&) = delete;
    virtual ~TKelDibReader() = default;

    virtual std::string ExtCapton() const = 0;
    virtual bool IsTiff() const { return false; }

    // Opens the file (EFOpenError when it cannot be) and reads its
    // description.
    void BeginReader(const std::string& fileName);
    // Reads the description from the stream's position; the stream stays
    // the caller's.
    void BeginReaderStream(TStream& stream);
    // Decodes page PageIndex into dst from the image's start.
    void Decode(TKelDib& dst);
    void EndReader() { Clear(); }
    virtual void Clear();

    // One whole cycle, ended also on failure.
    void LoadFromFile(const std::string& fileName, TKelDib& dst);
    void LoadFromStream(TStream& stream, TKelDib& dst);

    bool Empty() const noexcept { return FEmpty; }
    bool IsTiled() const noexcept { return FIsTiled; }
    const std::string& FileName() const noexcept { return FFileName; }
    const std::string& CreateTime() const noexcept { return FCreateTime; }
    double DPI() const noexcept { return FDPI; }
    int Width() const noexcept { return FWidth; }
    int Height() const noexcept { return FHeight; }
    int BitCount() const noexcept { return FBitCount; }
    bool GrayScale() const noexcept { return FGrayScale; }
    int Compression() const noexcept { return FCompression; }
    const std::string& CompressionText() const noexcept { return FCompressionText; }
    bool ValidExif() const noexcept { return FValidExif; }
    const std::string& DateTimeOriginal() const noexcept { return FDateTimeOriginal; }
    const std::string& Maker() const noexcept { return FMaker; }
    const std::string& Model() const noexcept { return FModel; }
    int PageCount() const noexcept { return FPageCount; }
    int PageIndex() const noexcept { return FPageIndex; }
    void SetPageIndex(int i) noexcept { FPageIndex = i; }
    const TImageInfo* ImageInfo(int idx) const;
    int ImageInfoCount() const noexcept { return int(FImageInfo.size()); }

protected:
    virtual void ReadInfo() = 0;
    virtual void ReadImage(TKelDib& dst) = 0;
    void StoreImageInfo(int idx);
    TStream& Stream();
    void InitStreamPosition();

    std::string FFileName;
    std::unique_ptr<TStream> FFileStream;
    bool FEmpty = true;
    bool FIsTiled = false;
    TStream* FStream = nullptr;
    int64_t FBkPos = 0;
    int FWidth = 0, FHeight = 0;
    std::string FCreateTime;
    int FPageCount = 1;
    int FPageIndex = 0;
    int FBitCount = 24;
    double FDPI = 96;
    bool FGrayScale = false;
    int FCompression = 0;
    std::string FCompressionText = "無圧縮";
    bool FValidExif = false;
    std::string FDateTimeOriginal, FModel, FMaker;
    std::vector<TImageInfo> FImageInfo;
};

class TKelDibWriter {
public:
    TKelDibWriter() = default;
    TKelDibWriter(const TKelDibWriter&) = delete;
    TKelDibWriter& operator=(const TKelDibWriter&) = delete;
    virtual ~TKelDibWriter() = default;

    // Writes into memory (the existing file's bytes with appendMode) and
    // saves the file at EndWriter.
    void BeginWriter(const std::string& fileName, bool appendMode = false);
    void BeginWriterStream(TStream& stream);
    virtual void Encode(const TKelDib& src);
    virtual void StartMultiPage() { FMultiPageWritting = true; }
    virtual void EndMultiPage() { FMultiPageWritting = false; }
    // Saves a file begun with BeginWriter (EFCreateError and the like on
    // failure; the old file then stays) and clears the writer.
    void EndWriter();
    virtual void Clear();

    void SaveToFile(const std::string& fileName, const TKelDib& src);
    void SaveToStream(TStream& stream, const TKelDib& src);

    const std::string& FileName() const noexcept { return FFileName; }
    int PageCount() const noexcept { return FPageCount; }
    void SetPageCount(int v) noexcept { FPageCount = v; }
    int PageIndex() const noexcept { return FPageIndex; }
    void SetPageIndex(int v) noexcept { FPageIndex = v; }
    double DPI() const noexcept { return FDPI; }
    void SetDPI(double v) noexcept { FDPI = v; }
    int Quality() const noexcept { return FQuality; }
    void SetQuality(int v) noexcept { FQuality = v; }
    int ZipQuality() const noexcept { return FZipQuality; }
    void SetZipQuality(int v) noexcept { FZipQuality = v; }
    int Compression() const noexcept { return FCompression; }
    void SetCompression(int v) noexcept { FCompression = v; }
    bool AppendMode() const noexcept { return FAppendMode; }

protected:
    virtual void WriteInfo() {}
    virtual void WriteImage(const TKelDib&) {}
    TStream& Stream();
    void InitStreamPosition();

    std::string FFileName;
    std::unique_ptr<TMemoryStream> FFileStream;
    TStream* FStream = nullptr;
    int64_t FBkPos = 0;
    bool FMultiPageWritting = false;
    bool FAppendMode = false;
    int FPageCount = 1;
    int FPageIndex = 0;
    int FBitCount = 24;
    double FDPI = 96;
    int FQuality = 75;
    int FZipQuality = 1;
    int FCompression = 1;
};

class TKelDibFileformat {
public:
    virtual ~TKelDibFileformat() = default;
    virtual std::unique_ptr<TKelDibReader> MakeReader() const = 0;
    virtual std::unique_ptr<TKelDibWriter> MakeWriter() const = 0;
    // Image and world-file extensions, with their leading dot.
    virtual std::vector<std::string> Exts() const = 0;
    virtual std::vector<std::string> WExts() const = 0;
    std::string GetExtCapton() const;

    // "*.tif;*.tiff"
    std::string GetExtFilter() const;
    // "TIFF (*.tif;*.tiff)|*.tif;*.tiff"
    std::string GetDialogFilter() const;
    int IndexOfExt(const std::string& fileName) const;
    bool SameExt(const std::string& fileName) const { return IndexOfExt(fileName) >= 0; }
    // The first existing world file: each world-file extension in place of
    // the image's, then each image extension followed by "w". Empty when
    // none exists.
    std::string FindWorldFile(const std::string& fileName) const;
};

// The formats of the system.
const TKelDibFileformat& LibBmpInfo();
const TKelDibFileformat& LibTiffInfo();
const TKelDibFileformat& LibJpegInfo();
const TKelDibFileformat& LibPngInfo();

// The registry (BMP, TIFF, JPEG, PNG first). Register returns the index.
int RegisterDibFileFormat(const TKelDibFileformat* format);
const TKelDibFileformat* FindDibFileFormat(const std::string& fileName);
void GetDibFileFilters(std::vector<std::string>& list);
// One filter entry over all entries of list: "caption (*.a,*.b)|*.a;*.b".
std::string MakeAllDibFilter(const std::vector<std::string>& list, const std::string& caption);

// The two drawing entries of the registry, installed by the drawing layer:
// an image file decoded by a format and written as a raster drawing (true
// when the image was placed by a world file or a map-sheet name), and an
// image in memory written as a raster drawing. ConvertToDrawing and
// WriteDibDrawing raise ENotSupportedError while nothing is installed.
using TConvertToDrawingFn = std::function<bool(const TKelDibFileformat& format, const std::string& imageFile,
                                               const std::string& drawingFile, const std::string& title)>;
using TWriteDibDrawingFn =
    std::function<void(const TKelDib& image, const std::string& drawingFile, const std::string& title)>;
void SetDibDrawingWriters(TConvertToDrawingFn convert, TWriteDibDrawingFn write);
bool ConvertToDrawing(const TKelDibFileformat& format, const std::string& imageFile,
                      const std::string& drawingFile, const std::string& title);
void WriteDibDrawing(const TKelDib& image, const std::string& drawingFile, const std::string& title);

} // namespace kel
