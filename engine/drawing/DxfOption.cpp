#include "engine/drawing/DxfOption.h"

#include "core/base/AnsiTextHelpers.h"

#include <cstring>

namespace kel {

void TDovFileList::SetData(const AnsiString& fileName, const AnsiString& comment) {
    std::memset(this, 0, sizeof *this);
    StrLCopyMbcsStr(lpFileName, fileName, sizeof lpFileName - 1);
    StrLCopyMbcsStr(lpComment, comment, sizeof lpComment - 1);
}

} // namespace kel
