#pragma once
// The diagnostic output of the engine utilities: texts meant for the
// optional debug window. Nothing receives them unless a sink is installed
// (the debug-window binding or a test does).
#include <functional>
#include <string>

namespace kel {

using TDebugMemoSink = std::function<void(const std::string&)>;
// Installs the receiver; returns the previous one.
TDebugMemoSink SetDebugMemoSink(TDebugMemoSink Sink);
void DebugMemoOutput(const std::string& Text);

} // namespace kel
