#pragma once
// Pieces of the DXF import that tests reach directly.
#include "platform/sys/AnsiString.h"

#include <string_view>

namespace kel {

// MTEXT without its format codes; paragraph breaks come out as CR LF.
AnsiString RemoveMTextCodes(std::string_view s);

} // namespace kel
