#pragma once
// A save through a format's record as the edit window's save makes it: the
// page, the file written, the options and the save row's kind.
#include "engine/formats/ExchangeFormats.h"

#include <filesystem>

namespace kel::test {

inline bool WriteThroughRecord(const TExchangeFormat& format, TPlotCtl* page,
                               const std::filesystem::path& file, const IDxfOpt& options, int32_t saveKind) {
    TFormatWriteArgs a;
    a.Drawings = {page};
    a.OutFile = file.string();
    a.Options = &options;
    a.SaveKind = saveKind;
    return format.Write(a);
}

} // namespace kel::test
