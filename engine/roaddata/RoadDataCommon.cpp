#include "engine/roaddata/internal/RoadDataCommon.h"

#include "core/base/FileCache.h"
#include "core/base/TextHelpers.h"
#include "platform/sys/Codec.h"
#include "platform/win/SafeFile.h"

#include <unistd.h>

namespace kel::roaddata {

std::string FieldText(const char* field, size_t width) {
    size_t n = 0;
    while (n < width && field[n] != 0)
        ++n;
    return FromAnsi(std::string_view(field, n));
}

void SetFieldText(char* field, size_t width, std::string_view utf8) {
    std::memset(field, 0, width);
    StrPLCopyAnsi(field, width, utf8);
}

double RoundHalfAway(double v, int n) {
    if (!std::isfinite(v))
        return v;
    double a = std::fabs(v);
    if (a < 1e-8)
        return v;
    double f = std::pow(10.0, n);
    double r = std::floor(a * f + 0.5) / f;
    return v < 0 ? -r : r;
}

TDataFileCtl* ProjectEntryOf(const std::string& FileName) noexcept {
    try {
        return GetProjectFileDataCtl(FileName);
    } catch (...) {
        return nullptr;
    }
}

void LoadWholeFile(const std::string& FileName, TMemoryStream& Stream) {
    LoadFromCache(FileName, Stream);
    Stream.SetPosition(0);
}

bool SaveImage(const TMemoryStream& Image, const std::string& FileName) noexcept {
    try {
        const auto& b = Image.Bytes();
        win::SaveFileSafely(FileName, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        return true;
    } catch (...) {
        return false;
    }
}

namespace {
int32_t UnknownHost() {
    return -1;
}
THostProductCodeSource gHostSource = &UnknownHost;
} // namespace

THostProductCodeSource SetHostProductCodeSource(THostProductCodeSource Source) {
    THostProductCodeSource old = gHostSource;
    gHostSource = Source ? Source : &UnknownHost;
    return old;
}

int32_t HostProductCode() {
    return gHostSource();
}

} // namespace kel::roaddata
