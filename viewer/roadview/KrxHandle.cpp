#include "viewer/roadview/KrxHandle.h"

#include "platform/sys/CBoundary.h"

namespace kel {
namespace {
TKrxHandleProc GKrxProc = nullptr;
}
void SetKrxHandleProc(TKrxHandleProc Proc) {
    GKrxProc = Proc;
}
} // namespace kel

extern "C" std::intptr_t RDGetKrxHandle(std::intptr_t A1, std::intptr_t A2, std::intptr_t A3,
                                        std::intptr_t A4) {
    return kel::CBoundary(std::intptr_t{0},
                          [&] { return kel::GKrxProc ? kel::GKrxProc(A1, A2, A3, A4) : 0; });
}
