// Writes the sample road scene: make_sample_scene [--length METRES] [--out FILE]
#include "viewer/scene/SampleScene.h"
#include "viewer/scene/TeskAPE.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    kel::TSampleSceneParams p;
    std::string out = "sample.orv3d";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--length" && i + 1 < argc) {
            char* end = nullptr;
            p.Length = std::strtod(argv[++i], &end);
            if (!end || *end || !(p.Length > 0) || p.Length > 1e6) {
                std::fprintf(stderr, "make_sample_scene: bad length\n");
                return 2;
            }
            if (p.Length > 2000)
                p.Step = 10.0;
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: make_sample_scene [--length METRES] [--out FILE]\n");
            return 2;
        }
    }
    try {
        kel::TTeskAPE doc;
        kel::BuildSampleScene(doc, p);
        doc.Road3DSaveToFile(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_scene: %s\n", e.what());
        return 1;
    }
    return 0;
}
