#pragma once
// The per-user settings of the edit window and the library's start-up: typed
// values below the program's settings key (Booleans as "0"/"1", Integers as
// decimal text, Doubles as 8-byte binary values, records as binary values of
// their size, strings as text), the exported readers and writers of single
// settings, and the settings list of the engine's start, which sets the
// switches once, explicitly.
// Readers and writers never fail outward: a store failure gives the default
// on reading and is logged on writing.
#include "engine/drawing/EditRecords.h"
#include "platform/sys/KelExport.h"

#include "platform/win/SettingsStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// The settings a dialog or a command writes while one lives reach the file
// once, when the outermost batch ends, instead of one rewrite a value; a
// failed write is logged as a single one is.
class TRegWriteBatch {
public:
    TRegWriteBatch();
    ~TRegWriteBatch();
    TRegWriteBatch(const TRegWriteBatch&) = delete;
    TRegWriteBatch& operator=(const TRegWriteBatch&) = delete;

private:
    win::SettingsStore::Batch FBatch;
};

bool ReadRegBool(const std::string& section, const std::string& name, bool def);
void WriteRegBool(const std::string& section, const std::string& name, bool value);
int32_t ReadRegInteger(const std::string& section, const std::string& name, int32_t def);
void WriteRegInteger(const std::string& section, const std::string& name, int32_t value);
double ReadRegDouble(const std::string& section, const std::string& name, double def);
void WriteRegDouble(const std::string& section, const std::string& name, double value);
// Strings in UTF-8.
std::string ReadRegString(const std::string& section, const std::string& name, const std::string& def);
void WriteRegString(const std::string& section, const std::string& name, const std::string& value);
// The stored bytes (empty when missing).
std::vector<uint8_t> ReadRegBinary(const std::string& section, const std::string& name);
void WriteRegBinary(const std::string& section, const std::string& name, const void* data, size_t size);

// The importers' shared choice of asking for the drawing's output file,
// "DXFIN"/"EqualFolder" (default true).
bool ReadRegEqualFolder();
void WriteRegEqualFolder(bool value);

// The mouse-wheel settings as stored: 5 packed bytes.
#pragma pack(push, 1)
struct TStoredWheelInfo {
    uint8_t WheelMode;  // 0 the wheel scrolls, 1 it zooms
    uint8_t ZoomMode;   // 0 by the ratio slider, 1 by the fixed pitch
    uint16_t ZoomPitch; // percent
    uint8_t ZoomRatio;  // slider position 0..10
};
#pragma pack(pop)
static_assert(sizeof(TStoredWheelInfo) == 5);
inline constexpr TStoredWheelInfo kDefaultWheelInfo{1, 0, 10, 5};

// The snap settings, "ZUROZADUZ"/"SnapInfo" (64 bytes); unless exactly 64
// bytes are stored, all off but end points and intersections.
TSnapRec ReadRegSnapInfo();
void WriteRegSnapInfo(const TSnapRec& snap);

// An ANSI (code page 932) text cut to at most 257 bytes, or 256 when the
// 257th byte would begin a double-byte character.
std::string CutSxfText(const std::string& ansi);

// The settings list of the engine's start (engine/editentry/start/
// DraftonStart.h): the start values of the switches, the mirrors of
// "DXFIN"/"AdjustFontSize" and "DXF"/"ExtFont2", the window model's own
// tool. The first reads of the user's settings, so never at load (a
// program's or a test's settings folder is set after the library loads):
// run first by the edit windows' list (StartEditLibrary), else by the first
// window or sub-editor that opens, for programs that link the modules one
// by one. No dialog is shown. Once; answers whether it ran now.
bool EnsureLibraryStarted();

} // namespace kel

extern "C" {
KEL_EXPORT void WriteRegAdjustFont(bool value);
KEL_EXPORT bool ReadRegAdjustFont();
KEL_EXPORT void WriteRegExtFont2(bool value);
KEL_EXPORT bool ReadRegExtFont2();
KEL_EXPORT void WriteRegDisconnectARA(bool value);
KEL_EXPORT bool ReadRegDisconnectARA();
KEL_EXPORT void WriteRegHatchSolid(bool value);
KEL_EXPORT bool ReadRegHatchSolid();
KEL_EXPORT void WriteRegSpLineDivCount(std::int32_t value);
KEL_EXPORT std::int32_t ReadRegSpLineDivCount();
KEL_EXPORT void WriteRegWheelInfo(const kel::TStoredWheelInfo* info);
KEL_EXPORT void ReadRegWheelInfo(kel::TStoredWheelInfo* info, const kel::TStoredWheelInfo* def);
// Buffers of at least 258 bytes; each text is cut to 257 bytes.
KEL_EXPORT void brelWriteRegSxfUserInfo(const char* userName, const char* company);
KEL_EXPORT void brelReadRegSxfUserInfo(char* userName, char* company);
}
