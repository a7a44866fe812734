#pragma once
// A private master folder per test: the process gets its own settings file
// (before anything reads it) and every test points the master path of the
// program's settings at a fresh folder, so master files written by one test
// never reach another.
#include "core/base/AppPaths.h"
#include "core/base/Registry.h"
#include "engine/roaddata/tests/RoadDataTestSupport.h"
#include "platform/win/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace kel::test {

inline std::string& PrivateConfigDir() {
    static std::string dir;
    return dir;
}

inline const bool kPrivateConfigHome = [] {
    PrivateConfigDir() =
        (std::filesystem::temp_directory_path() / ("roaddata-config-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(PrivateConfigDir());
    ::setenv("KEL_CONFIG_HOME", PrivateConfigDir().c_str(), 1);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(PrivateConfigDir(), ec);
    });
    return true;
}();

class MasterFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<TempFolder>();
        TRegistryIniFile ini(std::string(kSettingsRoot) +
                             win::ExtractFileName(dwaGetAppFileName(true, kRailwayProgramName)));
        ini.WriteString("SYSCONFIG", "MstPath11", MasterDir());
        ini.UpdateFile();
    }
    std::string MasterDir() const { return folder_->File(""); }
    std::string Master(const std::string& name) const { return folder_->File(name); }
    std::unique_ptr<TempFolder> folder_;
};

} // namespace kel::test
