// Writes the sample design project: make_sample_project [--out FOLDER]
// (default "sample-project"); prints the settings file's path.
#include "viewer/scene/SampleProject.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    std::string out = "sample-project";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: make_sample_project [--out FOLDER]\n");
            return 2;
        }
    }
    try {
        const std::string settings = kel::WriteSampleProject(out);
        std::printf("%s\n", settings.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_project: %s\n", e.what());
        return 1;
    }
    return 0;
}
