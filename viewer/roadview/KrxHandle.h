#pragma once
// The host callback behind the export RDGetKrxHandle: a hosting program may
// install one; this program installs none, so the export answers 0.
#include "platform/sys/KelExport.h"

#include <cstdint>

namespace kel {
using TKrxHandleProc = std::intptr_t (*)(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t);
void SetKrxHandleProc(TKrxHandleProc Proc);
} // namespace kel

extern "C" KEL_EXPORT std::intptr_t RDGetKrxHandle(std::intptr_t A1, std::intptr_t A2, std::intptr_t A3,
                                                   std::intptr_t A4);
