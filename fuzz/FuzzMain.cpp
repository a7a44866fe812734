// The two ways a fuzz target runs besides the fuzzer itself.
//
// In the fuzzer build (KEL_FUZZ_LIBFUZZER) libFuzzer owns main; with
// KEL_FUZZ_SEED_DIR set the target only writes its seeds into that folder
// and ends, which is how `make fuzz` makes the seed corpus.
//
// In the ordinary build this is the replay program of the tests, holding
// every target (fuzz/FuzzTargets.h):
//   kel_fuzz_replay <target> [--no-seeds] [FILE|DIR]...
// runs every seed of the target (unless --no-seeds) and then every file
// named (folders: every file in them, in name order; a folder that does not
// exist holds nothing) through the same LLVMFuzzerTestOneInput the fuzzer
// calls; `kel_fuzz_replay <target> --write-seeds DIR` only writes the seeds.
// A violated property aborts, so the test fails on the input that shows it.
#include "fuzz/FuzzSupport.h"
#ifdef KEL_FUZZ_REPLAY_TABLE
#include "fuzz/FuzzTargets.h"
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

#ifdef KEL_FUZZ_REPLAY_TABLE
// The target chosen by name.
int (*gOne)(const std::uint8_t*, std::size_t) = nullptr;
void (*gSeeds)(std::vector<std::string>&) = nullptr;
#else
int (*const gOne)(const std::uint8_t*, std::size_t) = LLVMFuzzerTestOneInput;
void (*const gSeeds)(std::vector<std::string>&) = kel::fuzz::Seeds;
#endif

void WriteSeeds(const fs::path& dir) {
    std::vector<std::string> seeds;
    gSeeds(seeds);
    fs::create_directories(dir);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "seed-%04zu", i);
        std::ofstream f(dir / name, std::ios::binary | std::ios::trunc);
        f.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
        if (!f) {
            std::cerr << "cannot write " << (dir / name) << "\n";
            std::exit(2);
        }
    }
    std::cout << seeds.size() << " seeds written to " << dir << "\n";
}

} // namespace

#ifdef KEL_FUZZ_LIBFUZZER

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("KEL_FUZZ_SEED_DIR")) {
        WriteSeeds(dir);
        std::exit(0);
    }
    return 0;
}

#else

namespace {

void RunOne(const std::string& bytes) {
    gOne(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool RunFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) {
        std::cerr << "cannot read " << p << "\n";
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::cerr << "replay " << p.string() << " (" << bytes.size() << " bytes)\n";
    RunOne(bytes);
    return true;
}

} // namespace

int main(int argc, char** argv) {
#ifdef KEL_FUZZ_REPLAY_TABLE
    const kel::fuzz::TTarget* target = nullptr;
    for (std::size_t i = 0; argc > 1 && i < kel::fuzz::kTargetCount; ++i)
        if (std::string(argv[1]) == kel::fuzz::kTargets[i].name)
            target = &kel::fuzz::kTargets[i];
    if (!target) {
        std::cerr
            << "usage: kel_fuzz_replay <target> [--no-seeds] [FILE|DIR]... | <target> --write-seeds DIR\n"
               "targets:";
        for (std::size_t i = 0; i < kel::fuzz::kTargetCount; ++i)
            std::cerr << ' ' << kel::fuzz::kTargets[i].name;
        std::cerr << "\n";
        return 2;
    }
    gOne = target->one;
    gSeeds = target->seeds;
    argv[1] = argv[0];
    ++argv;
    --argc;
#endif
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") {
        WriteSeeds(argv[2]);
        return 0;
    }
    int first = 1;
    std::size_t runs = 0;
    if (argc > 1 && std::string(argv[1]) == "--no-seeds") {
        first = 2;
    } else {
        std::vector<std::string> seeds;
        gSeeds(seeds);
        for (const std::string& s : seeds) {
            RunOne(s);
            ++runs;
        }
    }
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        fs::path p(arg);
        if (fs::is_directory(p)) {
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(p))
                if (e.is_regular_file() && e.path().filename().string().front() != '.')
                    files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files) {
                if (!RunFile(f))
                    return 1;
                ++runs;
            }
        } else if (fs::exists(p)) {
            if (!RunFile(p))
                return 1;
            ++runs;
        }
    }
    std::cout << runs << " inputs replayed\n";
    return 0;
}

#endif
