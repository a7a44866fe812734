#pragma once
// The save options of the road viewer's pictures, movies and models: the
// picture record as it is stored per user, the frame-rate, bit-rate and
// movie-size lists, the movie compressor list and its options record, and
// which controls each file type enables.
#include "platform/win/SettingsStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
struct TSavePictureInfo {
    std::int32_t SizeMode = 0;   // 0: the drawing area's size, else the given size
    std::int32_t UnitMode = 0;   // 0 pixels, 1 mm, 2 cm
    std::int32_t LineWeight = 0; // 0 finest, 1..6 = 0.25 .. 1.5 pt
    std::int32_t DPI = 96;
    double Width = 640.0;
    double Height = 480.0;
};
#pragma pack(pop)
static_assert(sizeof(TSavePictureInfo) == 32);

// Bounds that values from the settings store are clamped to.
inline constexpr int kMinPictureDPI = 1;
inline constexpr int kMaxPictureDPI = 2400;
inline constexpr double kMaxPictureSide = 100000.0; // in any unit

// The 32 stored bytes, little-endian.
std::array<std::uint8_t, 32> PictureInfoToBytes(const TSavePictureInfo& info);
// The record of exactly 32 bytes with every field brought into range (rows
// of the lists, DPI 1..2400, sizes 0..100,000 and finite); other lengths
// give the defaults.
TSavePictureInfo PictureInfoFromBytes(const std::vector<std::uint8_t>& bytes);
TSavePictureInfo ClampPictureInfo(TSavePictureInfo info);

// The program's settings key and the section of the options form.
inline constexpr const char* kSaveOptionsSection = "TTeskRD01Form";
inline constexpr const char* kSavePictureInfoValue = "SAVEPICTUREINFO";
// Reads SAVEPICTUREINFO below the key (the defaults when it is missing or
// not 32 bytes); writes it.
TSavePictureInfo LoadReg_Picture(win::SettingsStore& store, const std::string& key);
void SaveReg_Picture(win::SettingsStore& store, const std::string& key, const TSavePictureInfo& info);

// ---- list rows
struct TFpsItem {
    const char* Text;
    int Value; // frames per second x 1000
};
inline constexpr std::array<TFpsItem, 10> kFpsItems = {{{"10", 10000},
                                                        {"15", 15000},
                                                        {"23.976", 23976},
                                                        {"24", 24000},
                                                        {"25", 25000},
                                                        {"29.97", 29970},
                                                        {"30", 30000},
                                                        {"50", 50000},
                                                        {"59.94", 59940},
                                                        {"60", 60000}}};
inline constexpr int kDefaultFpsRow = 5;
struct TBitRateItem {
    const char* Text;
    std::uint32_t Factor; // bits per second per frame pixel
};
inline constexpr std::array<TBitRateItem, 3> kBitRateItems = {{{"高", 80}, {"中", 40}, {"低", 10}}};
inline constexpr int kDefaultBitRateRow = 1;
struct TMovieSizeItem {
    const char* Text;
    int Width, Height; // -1 x -1: the drawing area's size
};
inline constexpr std::array<TMovieSizeItem, 7> kMovieSizeItems = {{{"160x120", 160, 120},
                                                                   {"320x240", 320, 240},
                                                                   {"640x480(VGA)(4:3)", 640, 480},
                                                                   {"現在の表示サイズ", -1, -1},
                                                                   {"1024x768(XGA)(4:3)", 1024, 768},
                                                                   {"1280x720(HD)(16:9)", 1280, 720},
                                                                   {"1920x1080(FHD)(16:9)", 1920, 1080}}};
inline constexpr int kDefaultMovieSizeRow = 2;
inline constexpr std::array<const char*, 7> kLineWeightItems = {"極細",  "0.25pt", "0.5pt", "0.75pt",
                                                                "1.0pt", "1.25pt", "1.5pt"};
inline constexpr std::array<const char*, 3> kPicUnitItems = {"Pixel", "mm", "cm"};
inline constexpr std::array<const char*, 2> kPicSizeItems = {"現在のウィンドウサイズ", "任意サイズ"};

// ---- movie compressors
#pragma pack(push, 1)
struct TVfwCodec {
    std::uint64_t IC = 0;         // open compressor handle, 0 for none
    std::uint32_t fccHandler = 0; // four-character code
    bool EnableQuality = false;
    std::int32_t Quality = 0;
};
#pragma pack(pop)
static_assert(sizeof(TVfwCodec) == 17);

inline constexpr std::uint32_t kFccDIB = 0x20424944;  // "DIB "
inline constexpr std::uint32_t kFccVids = 0x73646976; // "vids"

// The compressors offered for AVI files: only "無圧縮" (uncompressed).
class TVfwCodecList {
public:
    TVfwCodecList();
    // The index of an existing name, else a zeroed entry appended.
    int Add(const std::string& name);
    void Insert(const std::string& name, int index);
    void Delete(int index);
    void Clear();
    void Exchange(int i, int j);
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // Lowers the count by deleting from the end.
    void SetCount(int n);
    TVfwCodec& GetItem(int index);
    TVfwCodec& Last();
    std::vector<std::string> Names() const;
    void AssignTo(TVfwCodecList& dest) const;
    // UInt32 count, then per entry an Int32 byte count, the name's ANSI
    // bytes and the 17-byte record.
    std::vector<std::uint8_t> SaveToBytes() const;
    // Reads into a fresh list taken on success; EReadError on short data.
    void LoadFromBytes(const std::uint8_t* data, std::size_t size);

private:
    struct TEntry {
        std::string Name;
        TVfwCodec Codec;
    };
    std::vector<TEntry> FList;
};

// The 52-byte compressor options of the AVI writer.
#pragma pack(push, 4)
struct TAviCompressOptions {
    std::uint32_t fccType = 0;
    std::uint32_t fccHandler = 0;
    std::uint32_t dwKeyFrameEvery = 0;
    std::uint32_t dwQuality = 0;
    std::uint32_t dwBytesPerSecond = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t lpFormat = 0; // no format block here
    std::uint32_t cbFormat = 0;
    std::uint32_t lpParms = 0; // no compressor state here
    std::uint32_t cbParms = 0;
    std::uint32_t dwInterleaveEvery = 0;
    std::uint32_t reserved[2] = {0, 0};
};
#pragma pack(pop)
static_assert(sizeof(TAviCompressOptions) == 52);

// The options for a codec entry: "vids", its handler, its quality when
// enabled, else -1.
TAviCompressOptions GetAviOpt(const TVfwCodec& codec);

// ---- control states by file type
// Model options are off for the scene-file row (filter index 3 or any
// index whose extension is ".orv3d").
bool ModelOptionsEnabled(int filterIndex);
inline constexpr std::array<const char*, 3> kModelFilterExtensions = {".dwg", ".dxf", ".orv3d"};

struct TPicControlStates {
    bool Group = false, Unit = false, DPI = false, XSize = false, YSize = false;
    int Decimals = 0;
};
TPicControlStates PicControlStates(int sizeRow, int unitRow);

} // namespace kel
