#pragma once
// Runs a writer on a new temporary file beside the target and renames it
// over the target only when the writer reports success: a failed, throwing
// or interrupted write leaves the old file as it was.
#include <functional>
#include <string>

namespace kel {

bool WriteFileBeside(const std::string& target, const std::function<bool(const std::string& temp)>& writer);

} // namespace kel
