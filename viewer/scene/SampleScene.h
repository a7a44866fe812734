#pragma once
// A road scene built in code: a two-lane road with shoulders, white lines
// and fill slopes along a gently curving, climbing centre line far from the
// plane origin (about X = -30000, Y = 15000), with one texture image held
// in the scene. Used for the bundled sample, tests and benchmarks.
namespace kel {

class TTeskAPE;

struct TSampleSceneParams {
    double Length = 400.0; // metres of road
    double Step = 5.0;     // centre-line sampling
    double OriginX = -30000.0, OriginY = 15000.0, OriginZ = 52.0;
};

// Replaces the document's routes and textures by the sample road.
void BuildSampleScene(TTeskAPE& doc, const TSampleSceneParams& params = {});

} // namespace kel
