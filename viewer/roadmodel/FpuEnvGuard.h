#pragma once
// Floating-point environment kept around OpenGL and driver calls: on entry
// the caller's environment is saved and every exception masked and cleared;
// on exit pending exceptions are cleared and the caller's masks come back
// (a driver may change them, and the masked state must not leak out).
#include <cfenv>

namespace kel {

class TFpuEnvGuard {
public:
    TFpuEnvGuard() noexcept {
        std::fegetenv(&FSaved);
        std::feholdexcept(&FHeld);
    }
    ~TFpuEnvGuard() {
        std::feclearexcept(FE_ALL_EXCEPT);
        std::fesetenv(&FSaved);
    }
    TFpuEnvGuard(const TFpuEnvGuard&) = delete;
    TFpuEnvGuard& operator=(const TFpuEnvGuard&) = delete;

private:
    std::fenv_t FSaved{};
    std::fenv_t FHeld{};
};

} // namespace kel
