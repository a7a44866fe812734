#pragma once
// The module's version texts, computed from the file version of a program
// file, the host program's name and product number, and a program file's
// build time.
#include <cstdint>
#include <string>

namespace kel {

// The version values of a module (all zero or empty without version information).
struct TModuleVersion {
    uint32_t VersionNo = 0;     // shown major << 16 | shown minor
    uint32_t PackedVersion = 0; // shown major * 65536 + minor * 256 + release (0 for a pre-release)
    std::string ShortText;      // "Ver.5.32"
    std::string LongText;       // "Version.5.32", "Version.5.4α(4)"
    std::string FullText;       // "Ver.5.3.2.17"
    bool operator==(const TModuleVersion&) const = default;
};

// The texts of file version major.minor.release.build. Release 90 marks an
// alpha and 99 a beta of the next minor version.
TModuleVersion MakeModuleVersion(uint16_t Major, uint16_t Minor, uint16_t Release, uint16_t Build);
// The release mark: the digit for 0 to 9, "A" for 10, "B" for 11 and so on;
// "α" for 90 and "β" for 99.
std::string ReleaseMark(uint16_t Release);

// The host name override when set, else the running program's full name.
std::string HostExeName();
void SetHostNameOverride(const std::string& Name);

// Short version text of a file (HostExeName when empty); empty without
// version information.
std::string VersionText(const std::string& FileName = {});
// Recomputes the module's values from a file (HostExeName when empty).
void InitVersionInfo(const std::string& FileName = {});
const TModuleVersion& ModuleVersion();

// The product number of the host program (file name compared without case,
// with or without ".EXE"); -1 for a program outside the suite's table.
int32_t GetHostProductCode();
int32_t ProductCodeOf(const std::string& ProgramFileName);
inline constexpr int32_t kRailwayProductCode = 214;

// The link time of a PE program file as a local date-time (days since
// 1899-12-30); for other files (the ELF programs here) their last-write
// time. File errors raise EFOpenError / EReadError.
double FileBuildTime(const std::string& FileName = {});
// Universal to local time by the zone's standard bias (daylight saving not applied).
double UTCToLocal(double UtcDateTime);
// Seconds since 1970-01-01 as a date-time value.
double UnixToDateTime(int64_t Seconds);

} // namespace kel
