#pragma once
// Shared declarations of the road model: the drawable kinds of a road scene,
// the operation mode, viewpoints, lane-line positions and styles, the
// 16-byte file time of the masters and textures, and the few helpers the
// masters and the texture list share.
#include "platform/sys/KelError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

enum TDrawItem : int {
    diRomen,
    diLine,
    diNoriKiri,
    diNoriMori,
    diNoriEdge,
    diGen,
    diGuard,
    diGuardEdge,
    diBarrier,
    diBarrierEdge,
    diSecchi,
    diSign,
    diSignEdge,
    diRamp,
    diZebra,
    diNose,
    diOfkPitch,
    diOfkPitchText,
    diPForm,
    diPFormEdge,
    diAcGenkyo,
    diRDDOV,
    diBrd,
    diTnl,
    diBrdEdge,
    diTnlEdge,
    diRailData,
    diRailDataEdge,
    diLinkDOV,
    diSurface,
    diPoint,
    diShape,
    diContour,
    diCLM,
    diCLMEdge,
    diBox,
    diBoxEdge,
};
// Bit n is kind n.
using TDrawItems = std::uint64_t;
constexpr TDrawItems DrawItem(TDrawItem d) {
    return TDrawItems{1} << static_cast<int>(d);
}
template <class... D> constexpr TDrawItems DrawItems(D... d) {
    return (TDrawItems{0} | ... | DrawItem(d));
}
constexpr bool HasDrawItem(TDrawItems s, TDrawItem d) {
    return (s & DrawItem(d)) != 0;
}

enum class TACOperation : std::uint8_t { acoNone, acoNormal, acoPlan, acoPlan3D };
enum TWLinePos : std::uint8_t { wpIn, wpOut, wpCent };
enum TWLineStyle : std::uint8_t { wsNone, wsSolid, wsDash };

#pragma pack(push, 1)
struct TViewPoint {
    double eyeX = 0, eyeY = 0, eyeZ = 0, AngleH = 0, AngleV = 0, AngleB = 0;
};
// Windows SYSTEMTIME layout: eight UInt16.
struct TSystemTime {
    std::uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0,
                  wMilliseconds = 0;
};
#pragma pack(pop)
static_assert(sizeof(TViewPoint) == 48 && sizeof(TSystemTime) == 16);

// Raised by readers of a stream version they do not know.
class ERDUnknownVersion : public EKelError {
public:
    using EKelError::EKelError;
};

// S itself when Names lacks it (ignoring case), else S + "_" + i for the
// first i = 1, 2, ... not listed.
std::string MakeUniqueName(const std::string& S, const std::vector<std::string>& Names);
// Index of Name in Names ignoring ASCII case, or -1.
int IndexOfNoCase(const std::vector<std::string>& Names, const std::string& Name);
bool SameTextNoCase(const std::string& a, const std::string& b);
// The file's last-write time (UTC); all zero when it cannot be read.
TSystemTime GetFileWriteTime(const std::string& FileName);
// A earlier than B by year, month, day, hour, minute and second.
bool SystemTimeBefore(const TSystemTime& A, const TSystemTime& B);

// A texture or sign file name resolved against the program's folder
// (absolute names stay, normalised); empty: the program's folder with its
// trailing '/'. Never touches the current directory.
std::string ExpandExePath(const std::string& FileName);
// The same rule against a given folder.
std::string ExpandPathUnder(const std::string& Folder, const std::string& FileName);
// The program's folder, ending with '/'.
std::string ExeFolder();

} // namespace kel

#include <functional>
namespace kel {
class TStream;
// A block whose stored length must fit in the bytes left (EReadError
// otherwise); the reader sees only the block and its unread tail is skipped.
void ReadBlockStrict(TStream& S, const std::function<void(TStream&)>& proc);
class TMemoryStream;
// The whole file into m, rewound; false when it cannot be opened.
bool ReadFileToMemory(const std::string& FileName, TMemoryStream& m);
// The bytes from the position to the end of S.
std::vector<std::uint8_t> ReadRestOfStream(TStream& S);
} // namespace kel
