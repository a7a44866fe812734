// Zip archives (engine/gis ZipFile.h) read from memory with Shift-JIS names
// and extracted into a fresh folder. Properties: only the engine's errors;
// every entry read has its declared size; nothing is ever written beside
// the target folder.
#include "engine/gis/ZipFile.h"
#include "fuzz/FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    const fs::path dir = fs::temp_directory_path() / ("kel_zip_seed_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string name = (dir / "seed.zip").string();
    {
        kel::TZipFile_SJIS z;
        z.Open(name, kel::zmWrite);
        z.Add("<gml>elevation</gml><gml>elevation</gml>", "\xE8\xA1\xA8/data.xml");
        z.Add("stored", "dir/sub/x.txt", 0);
        z.Add("", "folder/", 0);
        z.SetComment("comment");
        z.Close();
    }
    {
        kel::TZipFile z;
        z.Open((dir / "utf8.zip").string(), kel::zmWrite);
        z.Add("x", "../evil.txt", 0);
        z.Add("y", "データ.xml");
        z.Close();
    }
    for (const char* n : {"seed.zip", "utf8.zip"}) {
        std::ifstream f(dir / n, std::ios::binary);
        out.emplace_back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    fs::remove_all(dir);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path base = fs::temp_directory_path() / ("kel_zip_fuzz_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(base, ec);
    fs::create_directories(base / "target");
    kel::TZipFile_SJIS z;
    try {
        z.OpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const kel::EKelError&) {
        return 0;
    }
    const std::int32_t n = z.FileCount();
    for (std::int32_t i = 0; i < n && i < 64; ++i) {
        try {
            (void)z.FileName(i);
            const std::string d = z.Read(i);
            KEL_FUZZ_CHECK(d.size() == z.FileInfo(i).UncompressedSize);
        } catch (const kel::EKelError&) {
        }
        try {
            z.Extract(i, (base / "target").string(), (i & 1) == 0);
        } catch (const kel::EKelError&) {
        }
    }
    for (const auto& e : fs::directory_iterator(base))
        KEL_FUZZ_CHECK(e.path().filename() == "target");
    fs::remove_all(base, ec);
    return 0;
}
