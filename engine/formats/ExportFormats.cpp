#include "engine/formats/ExportFormats.h"

namespace kel {

void DeclareExportLibraryFormat(const char* name, std::vector<std::string> extensions,
                                std::vector<TSaveRow> rows, uint32_t options) {
    TExchangeFormat f;
    f.Name = name;
    f.Extensions = std::move(extensions);
    f.SaveRows = std::move(rows);
    f.Options = foExportLibrary | options;
    RegisterExchangeFormat(std::move(f));
}

void DeclareExportLibraryFormats() {
    DeclareDwgFormat();
    DeclareDxfFormat();
    DeclareSxfFormat();
}

} // namespace kel
