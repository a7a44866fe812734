#pragma once
// The surface-file operations of the page code, apart from the headers of
// the output options (the two sets of headers cannot meet in one unit).
#include <memory>

namespace kel {
class TLuxFile;
struct TLuxDeleter {
    void operator()(TLuxFile* lux) const noexcept;
};
using TLuxPtr = std::unique_ptr<TLuxFile, TLuxDeleter>;
TLuxPtr NewLuxFile();
void ClearLuxFile(TLuxFile* lux);
bool LuxFileEmpty(const TLuxFile* lux);
} // namespace kel
