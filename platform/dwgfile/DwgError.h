#pragma once
// The error of a damaged DWG file, raised by every part that reads one (the
// bit coding of DwgBits.h, the readers, the paged containers): a message
// saying where, behind "DWG: ".
#include "platform/sys/KelError.h"

#include <string>

namespace kel::dwgfile {

class EDwgReadError : public EKelError {
public:
    using EKelError::EKelError;
};

namespace readcommon {

[[noreturn]] inline void Fail(const std::string& what) {
    throw EDwgReadError("DWG: " + what);
}

} // namespace readcommon

} // namespace kel::dwgfile
