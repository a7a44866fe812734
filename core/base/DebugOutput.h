#pragma once
// Debug output points and stopwatch timers (their output goes nowhere unless
// a sink is installed), floating-point state, and readable errors for
// libraries and entries that cannot be loaded at run time.
#include "platform/sys/KelError.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kel {

// --- debug output ---

// Receives every debug text; none is installed in the delivered system, so
// the sinks below have no effect.
using TDebugSink = std::function<void(const std::string&)>;
TDebugSink SetDebugSink(TDebugSink sink); // returns the previous sink
// Millisecond tick source of the timers (a steady clock unless replaced).
using TDebugTickSource = std::function<uint32_t()>;
TDebugTickSource SetDebugTickSource(TDebugTickSource source);

void DebugWrite(const std::string& Text);
void DebugOutput(const std::string& Text);
// The formatted sink: the arguments are not formatted, since nothing is shown.
template <class... Args> void DebugWriteFmt(std::string_view /*Format*/, Args&&...) {}
void DebugNop();

// Starts a timer; a non-empty label is reported as "<label>: Start!!", with
// one "-" in front per enclosing timer.
void DebugTimeStart(const std::string& Label);
void DebugTimerStart();
// Ends the innermost timer and reports Text with its elapsed milliseconds in
// place of "%.0n" ("(%.0n[m秒])" is appended when Text lacks it), one "-"
// in front per enclosing timer. Without a running timer nothing happens.
void DebugTimeEndFmt(const std::string& Text);
void DebugTimeEnd(const std::string& Text);
// Number of running timers.
std::size_t DebugTimerDepth();

// --- floating point ---

// The control word the original unit restored (x87: 53-bit precision,
// rounding to nearest). Here the default environment of the platform is
// restored instead, which keeps every exception masked.
inline constexpr uint16_t kDefaultFpuControlWord = 0x1332;
// Clears the pending floating-point exception flags (x87 and SSE).
void ClearFpuExceptions();
// Restores the default floating-point environment.
void ResetFpu();
// Once per process: restores the default environment. Floating-point
// exceptions stay masked here, so no hardware exception needs mapping.
void InstallFpuResetHook();

// --- libraries that cannot be loaded ---

class ELoadLibrary : public EKelError {
public:
    using EKelError::EKelError;
};
class EGetProcAddress : public EKelError {
public:
    using EKelError::EKelError;
};

inline constexpr int dliFailLoadLib = 3;
inline constexpr int dliFailGetProc = 4;

struct TDelayLoadInfo {
    std::string DllName;
    bool ImportByName = true;
    std::string ProcName;
    uint32_t Ordinal = 0;
};

// Shows a load-failure text to the user; the UI installs one, the default
// writes it to stderr.
using TLoadFailureMessage = std::function<void(const std::string&)>;
TLoadFailureMessage SetLoadFailureMessageHandler(TLoadFailureMessage handler);

// dliFailLoadLib: shows "Could not load [<library>]." and raises ELoadLibrary.
// dliFailGetProc: raises EGetProcAddress with "Could not load [<entry>] from
// [<library>]." (or "Could not load index [<n>] from [<library>]."). Other
// notifications return without effect.
void DelayLoadFailureHook(int Notify, const TDelayLoadInfo& Info);

// Loads a library by absolute path (never through the search path); the
// failure goes through DelayLoadFailureHook.
void* LoadLibraryChecked(const std::string& Path);
// Looks an entry up in a loaded library; the failure goes through the hook.
void* GetProcAddressChecked(void* Library, const std::string& LibraryName, const std::string& Entry);

} // namespace kel
