#include "core/base/DebugOutput.h"

#include <cfenv>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include <dlfcn.h>

namespace kel {

namespace {

struct DebugState {
    std::mutex mutex;
    TDebugSink sink;
    TDebugTickSource ticks;
    std::vector<uint32_t> timers;
    TLoadFailureMessage loadMessage;
};

DebugState& State() {
    static DebugState s;
    return s;
}

uint32_t Tick(DebugState& s) {
    if (s.ticks)
        return s.ticks();
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Send(DebugState& s, const std::string& text) {
    if (s.sink)
        s.sink(text);
}

// Whole milliseconds with thousands separators, as "%.0n" shows them.
std::string GroupedInteger(double v) {
    long long n = static_cast<long long>(v < 0 ? v - 0.5 : v + 0.5);
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, n < 0 ? -n : n);
    std::string digits(buf, r.ptr), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

} // namespace

TDebugSink SetDebugSink(TDebugSink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::swap(s.sink, sink);
    return sink;
}

TDebugTickSource SetDebugTickSource(TDebugTickSource source) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::swap(s.ticks, source);
    return source;
}

void DebugWrite(const std::string& Text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    Send(s, Text);
}

void DebugOutput(const std::string& Text) {
    DebugWrite(Text);
}

void DebugNop() {}

void DebugTimeStart(const std::string& Label) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.timers.push_back(Tick(s));
    if (Label.empty())
        return;
    std::string text(s.timers.size() - 1, '-');
    Send(s, text + Label + ": Start!!");
}

void DebugTimerStart() {
    DebugTimeStart("");
}

void DebugTimeEndFmt(const std::string& Text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.timers.empty())
        return;
    std::string fmt = Text;
    if (fmt.find("%.0n") == std::string::npos)
        fmt += "(%.0n[m秒])";
    fmt = std::string(s.timers.size() - 1, '-') + fmt;
    const double elapsed = static_cast<double>(static_cast<uint32_t>(Tick(s) - s.timers.back()));
    std::string out;
    bool used = false;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt.compare(i, 2, "%%") == 0) {
            out += '%';
            ++i;
        } else if (!used && fmt.compare(i, 4, "%.0n") == 0) {
            out += GroupedInteger(elapsed);
            used = true;
            i += 3;
        } else {
            out += fmt[i];
        }
    }
    Send(s, out);
    s.timers.pop_back();
}

void DebugTimeEnd(const std::string& Text) {
    DebugTimeEndFmt(Text);
}

std::size_t DebugTimerDepth() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.timers.size();
}

void ClearFpuExceptions() {
    std::feclearexcept(FE_ALL_EXCEPT);
}

void ResetFpu() {
    std::fesetenv(FE_DFL_ENV);
}

void InstallFpuResetHook() {
    static std::once_flag once;
    std::call_once(once, [] { ResetFpu(); });
}

TLoadFailureMessage SetLoadFailureMessageHandler(TLoadFailureMessage handler) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::swap(s.loadMessage, handler);
    return handler;
}

void DelayLoadFailureHook(int Notify, const TDelayLoadInfo& Info) {
    if (Notify == dliFailLoadLib) {
        std::string text = "Could not load [" + Info.DllName + "].";
        TLoadFailureMessage show;
        {
            auto& s = State();
            std::lock_guard lock(s.mutex);
            show = s.loadMessage;
        }
        if (show)
            show(text);
        else
            std::fprintf(stderr, "%s\n", text.c_str());
        throw ELoadLibrary(text);
    }
    if (Notify == dliFailGetProc) {
        if (Info.ImportByName)
            throw EGetProcAddress("Could not load [" + Info.ProcName + "] from [" + Info.DllName + "].");
        throw EGetProcAddress("Could not load index [" + std::to_string(Info.Ordinal) + "] from [" +
                              Info.DllName + "].");
    }
}

void* LoadLibraryChecked(const std::string& Path) {
    void* h = Path.empty() || Path[0] != '/' ? nullptr : ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        DelayLoadFailureHook(dliFailLoadLib, TDelayLoadInfo{Path, true, {}, 0});
    return h;
}

void* GetProcAddressChecked(void* Library, const std::string& LibraryName, const std::string& Entry) {
    void* p = Library ? ::dlsym(Library, Entry.c_str()) : nullptr;
    if (!p)
        DelayLoadFailureHook(dliFailGetProc, TDelayLoadInfo{LibraryName, true, Entry, 0});
    return p;
}

} // namespace kel
