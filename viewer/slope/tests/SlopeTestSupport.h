/*
 * Points the registry's master path at a fresh temporary folder before each test and puts the
 * former setting back afterwards. Tests take paths inside that folder from File and MasterFile,
 * which rest on the dir that SetUp chooses, so SetUp has to run first. The byte helpers move whole
 * files in and out of memory, and the Put functions write single fields into a stream.
 */
#pragma once
// A private master folder per test (so NORIMEN.MST is the test's own) and a
// folder for route files, both removed afterwards.
#include "core/base/AppPaths.h"
#include "core/base/Registry.h"
#include "core/base/Stream.h"
#include "platform/win/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace kel::test {

class SlopeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        // The process id keeps parallel test processes apart and the counter keeps the tests of
        // one process apart: the first two tests of process 4711 get slope-4711-1 and
        // slope-4711-2.
        dir = std::filesystem::temp_directory_path() /
              ("slope-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(dir / "master");
        TRegistryIniFile s(Key());
        // Existence is kept apart from the text, since an absent value and an empty one both read
        // as "". TearDown then knows whether to delete the key or write it back.
        had = s.ValueExists("SYSCONFIG", "MstPath11");
        old = s.ReadString("SYSCONFIG", "MstPath11", "");
        s.WriteString("SYSCONFIG", "MstPath11", (dir / "master").string() + "/");
        s.UpdateFile();
    }
    void TearDown() override {
        TRegistryIniFile s(Key());
        if (had)
            s.WriteString("SYSCONFIG", "MstPath11", old);
        else
            s.DeleteKey("SYSCONFIG", "MstPath11");
        s.UpdateFile();
        // With an error code remove_all reports a failed removal there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static std::string Key() {
        return std::string(kSettingsRoot) +
               win::ExtractFileName(dwaGetAppFileName(true, kRailwayProgramName));
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    std::string MasterFile() const { return (dir / "master" / "NORIMEN.MST").string(); }

    static void WriteBytes(const std::string& name, const std::vector<uint8_t>& b) {
        TMemoryStream m(b);
        m.SaveToFile(name);
    }
    static std::vector<uint8_t> ReadBytes(const std::string& name) {
        TMemoryStream m;
        m.LoadFromFile(name);
        return m.Bytes();
    }

    std::filesystem::path dir;
    bool had = false;
    std::string old;
};

// Little-endian writers for the test-side forms.
inline void PutI32(TStream& S, int32_t v) {
    WriteValue(S, v);
}
inline void PutF64(TStream& S, double v) {
    WriteValue(S, v);
}
inline void PutZeros(TStream& S, int n) {
    WriteReserved(S, n);
}

} // namespace kel::test
