// The drawing files the DWG import writes, byte for byte: every DWG other
// programs wrote (../shared/data: dwg, dwg-drawings), whole in metres and
// in millimetres with its faces merged, and cut to half its length, gives
// the result code, the last word, the messages and the drawing and surface
// files' hashes recorded of it (data/figures/dwgin: one file a case, the
// code, "bytes" and "lux" with their hashes, "log" with the last word then
// each message). With KEL_DWGIN_RECORD set, the cases are recorded instead.
#include "ImportedFigures.h"
#include "cmake/KelTestTools.h"
#include "engine/dxfimport/DwgImport.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/render/PlotSwitches.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kel {
namespace {

namespace fs = std::filesystem;
using dxftest::TEndProgress;

std::string FileHash(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    if (!in)
        return "";
    return dxftest::Hashed(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

struct TDwgResult {
    bool Recorded = false; // read from a recording
    int32_t Code = 0;
    std::string Bytes, Lux;
    std::vector<std::string> Log; // the last word, then the messages
};

bool operator==(const TDwgResult& a, const TDwgResult& b) {
    return a.Code == b.Code && a.Bytes == b.Bytes && a.Lux == b.Lux && a.Log == b.Log;
}

std::ostream& operator<<(std::ostream& o, const TDwgResult& r) {
    o << "code " << r.Code << ", drawing " << r.Bytes << ", surface " << r.Lux;
    for (const std::string& l : r.Log)
        o << "\n  " << l;
    return o;
}

TDwgResult Read(const fs::path& file) {
    TDwgResult r;
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line))
        return r;
    r.Recorded = true;
    r.Code = std::stoi(line);
    while (std::getline(in, line)) {
        if (line.starts_with("bytes\t"))
            r.Bytes = line.substr(6);
        else if (line.starts_with("lux\t"))
            r.Lux = line.substr(4);
        else if (line.starts_with("log\t"))
            r.Log.push_back(line.substr(4));
    }
    return r;
}

void Write(const fs::path& file, const TDwgResult& r) {
    std::ofstream out(file, std::ios::binary);
    out << r.Code << "\n";
    if (!r.Bytes.empty())
        out << "bytes\t" << r.Bytes << "\n";
    if (!r.Lux.empty())
        out << "lux\t" << r.Lux << "\n";
    for (const std::string& l : r.Log)
        out << "log\t" << l << "\n";
}

class DwgDrawingBytes : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("kel_dwgdrawingbytes_" + std::to_string(::getpid()));
    void SetUp() override {
        brelUseSXF();
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    TDwgResult Convert(const fs::path& in, int32_t flags) {
        const fs::path out = dir / "out.dov", lux = dir / "out.lux";
        std::error_code ec;
        fs::remove(out, ec);
        fs::remove(lux, ec);
        TEndProgress end;
        TDwgResult r;
        r.Code = brelDwgIn(Utf8ToUtf16(in.string()).c_str(), Utf8ToUtf16(out.string()).c_str(), flags, 10,
                           &end, 0);
        r.Bytes = FileHash(out);
        r.Lux = FileHash(lux);
        r.Log.push_back(end.EndText);
        r.Log.insert(r.Log.end(), end.EndLog.begin(), end.EndLog.end());
        return r;
    }
};

TEST_F(DwgDrawingBytes, DwgFilesOfOtherProgramsGiveTheRecordedDrawings) {
    const fs::path root(KEL_SHARED_DATA_DIR);
    KEL_NEED_SHARED(root / "dwg-drawings");
    const char* record = std::getenv("KEL_DWGIN_RECORD");
    const fs::path recorded = fs::path(KEL_TEST_DATA_DIR) / "figures" / "dwgin";
    if (record)
        fs::create_directories(record);
    std::vector<fs::path> files;
    for (const char* folder : {"dwg", "dwg-drawings"})
        for (const auto& f : fs::recursive_directory_iterator(root / folder))
            if (f.is_regular_file() && f.path().extension() == ".dwg")
                files.push_back(f.path());
    std::sort(files.begin(), files.end());
    EXPECT_GE(files.size(), 59u);
    // The cases of a file: whole as metres, whole as millimetres with the
    // faces merged, and its first half.
    struct TCase {
        const char* Name;
        int32_t Flags;
        bool Cut;
    };
    static constexpr TCase kCases[] = {
        {"m", 0, false},
        {"mm-faces", 1 | kDwgInUnionFaces, false},
        {"half", 0, true},
    };
    int ok = 0, refused = 0;
    for (const fs::path& file : files) {
        std::string name = fs::relative(file, root).generic_string();
        std::replace(name.begin(), name.end(), '/', '_');
        for (const TCase& c : kCases) {
            SCOPED_TRACE(name + " " + c.Name);
            fs::path in = file;
            if (c.Cut) {
                // The first half, under the file's own name (the title names it).
                fs::create_directories(dir / "cut");
                in = dir / "cut" / file.filename();
                std::ifstream src(file, std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(src)),
                                        std::istreambuf_iterator<char>());
                std::ofstream(in, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
            }
            const TDwgResult got = Convert(in, c.Flags);
            (got.Code == kDxfInOk ? ok : refused)++;
            const std::string entry = name + "." + c.Name + ".figures";
            if (record) {
                Write(fs::path(record) / entry, got);
                continue;
            }
            const TDwgResult want = Read(recorded / entry);
            EXPECT_TRUE(want.Recorded) << "nothing recorded of " << entry;
            EXPECT_EQ(got, want);
        }
    }
    // Most whole files convert; most halves are refused.
    EXPECT_GT(ok, 100);
    EXPECT_GT(refused, 20);
}

// Over an earlier drawing with its surface file, a refused file (cut short)
// and a stop in the entities leave both as they were, and a converted file
// gives the drawing recorded; no temporary of a save and nothing set aside
// stays beside it.
TEST_F(DwgDrawingBytes, NoHalfWrittenDrawingTakesTheEarliersPlace) {
    const fs::path file = fs::path(KEL_SHARED_DATA_DIR) / "dwg-drawings" / "2000" / "entities-2d.dwg";
    KEL_NEED_SHARED(file);
    std::ifstream src(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(src)), std::istreambuf_iterator<char>());
    fs::create_directories(dir / "cut");
    const fs::path cut = dir / "cut" / file.filename();
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const fs::path out = dir / "out.dov";
    auto leftOver = [&] {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".tmp")
                r.push_back(e.path().filename().string());
        return r;
    };
    // Stops once the entities are being read.
    class TStopAtEntities final : public dxftest::TEndProgress {
    public:
        bool Stop = false;
        void SetText(const std::u16string& t) override { Stop = Stop || t == u"図形読み込み中..."; }
        bool ProgressTerminated() override { return Stop; }
    };
    struct TCase {
        const char* Name;
        bool Cut, Stop;
        int32_t Code;
    };
    for (const TCase& c :
         {TCase{"refused", true, false, kDxfInOther}, TCase{"stopped", false, true, kDxfInStopped},
          TCase{"converted", false, false, kDxfInOk}}) {
        SCOPED_TRACE(c.Name);
        const fs::path lux = fs::path(out).replace_extension(".lux");
        std::ofstream(out, std::ios::binary) << "an earlier drawing";
        std::ofstream(lux, std::ios::binary) << "its surface";
        TStopAtEntities p;
        const fs::path in = c.Cut ? cut : file;
        const int32_t code = brelDwgIn(Utf8ToUtf16(in.string()).c_str(), Utf8ToUtf16(out.string()).c_str(), 0,
                                       10, c.Stop ? static_cast<IBrelProgress*>(&p) : nullptr, 0);
        EXPECT_EQ(code, c.Code);
        EXPECT_EQ(leftOver(), std::vector<std::string>());
        // Nothing set aside stays behind.
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".earlier"), std::string::npos) << e.path();
        auto text = [](const fs::path& f) {
            std::ifstream in(f, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        if (c.Code != kDxfInOk) {
            // The earlier drawing and its surface file are as they were.
            EXPECT_EQ(text(out), "an earlier drawing");
            EXPECT_EQ(text(lux), "its surface");
            continue;
        }
        // The drawing has no faces: the earlier surface file went with it.
        EXPECT_FALSE(fs::exists(lux));
        const TDwgResult want = Read(fs::path(KEL_TEST_DATA_DIR) / "figures" / "dwgin" /
                                     "dwg-drawings_2000_entities-2d.dwg.m.figures");
        EXPECT_EQ(FileHash(out), want.Bytes);
    }
}

} // namespace
} // namespace kel
