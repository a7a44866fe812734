#pragma once

// Structure data files (.ces, .clm): saved whole through a safe replace, so a
// failed save leaves the earlier file; read only when present. Both answer
// false on a file error rather than throwing.

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"
#include "platform/win/SafeFile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace kel::structfile {

template <class Write> bool Save(const std::string& name, Write&& write) {
    try {
        TMemoryStream m;
        write(m);
        const auto& b = m.Bytes();
        win::SaveFileSafely(name, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        return true;
    } catch (const EKelError&) {
        return false;
    }
}

template <class Read> bool Load(const std::string& name, Read&& read) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec))
        return false;
    try {
        TMemoryStream m;
        m.LoadFromFile(name);
        return read(m);
    } catch (const EKelError&) {
        return false;
    }
}

} // namespace kel::structfile
