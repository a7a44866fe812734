// Existing ground of a 10 km route with a section every metre (10,001
// sections, 60-point ground lines and 3 soil-layer lines, about 55 MB):
// .AGN save and load with sort, purge and unique beside a plain write and
// read of the same bytes; heights at 200 offsets per section beside a
// binary-search interpolation; soil areas and earth volumes by soil of
// every section beside the exact integral of the same fill and cut and
// beside the same regions and slope-line parts through the clipping
// library.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "core/base/Stream.h"
#include "engine/drawing/KelClip.h"
#include "engine/section/Genkyou.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

using namespace kel;

namespace {

// Stations run from 0 to 10000 with both ends included, hence one more than the 10,000 metre
// steps.
constexpr int kSections = 10001;
constexpr int kPoints = 60;

double GroundZ(int s, int k) {
    return 50 + 3 * std::sin(s * 0.01 + k * 0.3) + 0.02 * k;
}

// Fills g with four lines for every section. The flag changes just the storage order: slot i gets
// station order[i] together with that station's points, so both forms hold the same sections.
void BuildGround(TGenkyou& g, bool shuffled) {
    std::vector<int> order(kSections);
    for (int i = 0; i < kSections; ++i)
        order[size_t(i)] = i;
    // The fixed seed gives the same permutation on every run with the same standard library, which
    // keeps load times comparable between runs.
    if (shuffled)
        std::shuffle(order.begin(), order.end(), std::mt19937(1));
    // The sections are sized up front; the loop then reaches them, and the entries of the soil
    // list, by index and adds none itself.
    g.SetCount(kSections);
    for (int i = 0; i < kSections; ++i) {
        const int s = order[size_t(i)];
        TGenKyou_Data& d = g.Getdata(i);
        d.Setsta(double(s));
        for (int line = 0; line < 4; ++line) {
            TGenkyou_Ore& l = d.Data(line);
            l.SetCount(kPoints);
            // 60 points make 59 gaps, so the step is 60 / 59 (about 1.017) and the offsets run
            // from -30 at k = 0 to 30 at k = 59, in ascending order.
            for (int k = 0; k < kPoints; ++k)
                l[k] = {-30 + k * (60.0 / (kPoints - 1)), GroundZ(s, k) - 2.0 * line};
        }
        // The soil list keeps a station of its own per entry. It must be the one of section i, or
        // the two lists would disagree once the order is shuffled.
        g.DosouList().Items(i).dSta = double(s);
    }
}

// The process id keeps two runs at the same time from writing to each other's files; the tag
// separates the files within one run.
std::string TempName(const char* tag) {
    return "/tmp/kel_ground_bench_" + std::to_string(getpid()) + tag;
}

// Input files of the load benchmarks, written by the constructor and removed by the destructor.
// Both come from the same sections and differ in their order.
struct Files {
    std::string sorted = TempName("_sorted.AGN"), shuffled = TempName("_shuffled.AGN");
    int64_t bytes = 0;
    Files() {
        TGenkyou a;
        BuildGround(a, false);
        a.SaveToFile(sorted);
        TGenkyou b;
        BuildGround(b, true);
        // Saving sorts: write the shuffled order through the stream itself.
        TMemoryStream ms;
        b.SaveToStream(ms);
        ms.SaveToFile(shuffled);
        // This one count serves all byte throughputs here, those of the sorted file included, and
        // is also the length of the raw buffers.
        bytes = ms.Size();
    }
    ~Files() {
        std::remove(sorted.c_str());
        std::remove(shuffled.c_str());
    }
};

// Built at the first call and kept until the program exits, when the destructor removes the files.
// That first call is costly (two routes built and written), so each benchmark makes it before or
// after its timed loop, where it cannot distort the result.
Files& TheFiles() {
    static Files f;
    return f;
}

void BM_AgnSave(benchmark::State& state) {
    TGenkyou g;
    BuildGround(g, false);
    const std::string name = TempName("_save.AGN");
    for (auto _ : state)
        benchmark::DoNotOptimize(g.SaveToFile(name));
    state.SetBytesProcessed(state.iterations() * TheFiles().bytes);
    std::remove(name.c_str());
}

// Reference: the same number of bytes written to a file in one piece.
void BM_RawWrite(benchmark::State& state) {
    std::vector<char> buf(size_t(TheFiles().bytes), 1);
    const std::string name = TempName("_raw");
    for (auto _ : state) {
        // The stream is local to the loop body, so its destructor flushes and closes the file
        // inside the timed iteration.
        std::ofstream f(name, std::ios::binary);
        f.write(buf.data(), std::streamsize(buf.size()));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(buf.size()));
    std::remove(name.c_str());
}

// Times one complete load per iteration into a fresh object, so nothing is carried over from the
// load before.
void LoadBench(benchmark::State& state, const std::string& name) {
    for (auto _ : state) {
        TGenkyou g;
        // The stations all differ, so purge and unique must leave the full 10,001 sections. An
        // incomplete load marks the run as failed and gives no time that could pass for a fast
        // one.
        if (!g.LoadFromFile(name, true) || g.Count() != kSections)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(g.Count());
    }
    state.SetBytesProcessed(state.iterations() * TheFiles().bytes);
}

void BM_AgnLoadSorted(benchmark::State& state) {
    LoadBench(state, TheFiles().sorted);
}
// Same sections in permuted order; the difference from the sorted run shows what out-of-order
// input costs.
void BM_AgnLoadShuffled(benchmark::State& state) {
    LoadBench(state, TheFiles().shuffled);
}

// Reference: the whole file read into memory.
void BM_RawRead(benchmark::State& state) {
    const std::string name = TheFiles().sorted;
    for (auto _ : state) {
        std::ifstream f(name, std::ios::binary);
        // The vector is allocated and zero-filled anew each time, so the reference holds that cost
        // as well as the read.
        std::vector<char> buf(size_t(TheFiles().bytes));
        f.read(buf.data(), std::streamsize(buf.size()));
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * TheFiles().bytes);
}

// The offsets go from -35 in steps of 0.35 up to 34.65, wider than the ground line's -30 to 30. So
// 15 queries on the left (k = 0 to 14) and 14 on the right (k = 186 to 199) fall outside the line,
// and those cases are timed too.
constexpr int kOffsets = 200;

void BM_HyoukouAt(benchmark::State& state) {
    TGenkyou g;
    BuildGround(g, false);
    for (auto _ : state) {
        double s = 0;
        for (int i = 0; i < kSections; ++i) {
            const TGenKyou_Data& d = g.Getdata(i);
            for (int k = 0; k < kOffsets; ++k)
                s += d.CalcHyoko(0, -35 + k * (70.0 / kOffsets));
        }
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * kSections * kOffsets);
}

// Reference: binary search for the segment and linear interpolation.
void BM_HyoukouBinarySearch(benchmark::State& state) {
    TGenkyou g;
    BuildGround(g, false);
    for (auto _ : state) {
        double s = 0;
        for (int i = 0; i < kSections; ++i) {
            const auto& p = g.Getdata(i).Data(0).Points();
            for (int k = 0; k < kOffsets; ++k) {
                const double x = -35 + k * (70.0 / kOffsets);
                // Finds the first point whose offset is greater than x, which needs points in
                // ascending offset as BuildGround makes them. An x exactly on a point gets that
                // point as the left neighbour, with fraction 0.
                auto it = std::upper_bound(p.begin(), p.end(), x,
                                           [](double v, const TM4_OP3_OreData& o) { return v < o.Hanare; });
                // Outside the line the height of the nearest end point is held: x = -35 takes the
                // first point, x = 34.65 the last.
                if (it == p.begin())
                    s += p.front().Hyoukou;
                else if (it == p.end())
                    s += p.back().Hyoukou;
                else {
                    // Here a.Hanare <= x < b.Hanare, so the divisor is positive. For k = 15, x =
                    // -29.75 lies between -30 and about -28.983, a fraction of about 0.246.
                    const auto &a = *(it - 1), &b = *it;
                    s += a.Hyoukou + (x - a.Hanare) / (b.Hanare - a.Hanare) * (b.Hyoukou - a.Hyoukou);
                }
            }
        }
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * kSections * kOffsets);
}

// Soil data of every section: the ground and two soil lines bounding three
// soils, a road section 10 m wide with 1:1.5 slopes down to the ground.
struct SoilRoute {
    // list and design share the section number as index. In the points of this struct dX is the
    // height and dY the offset, so the lines ascend in dY.
    TAowDosouList list;
    std::vector<TMakePolyline> design;
    // One polyline each for the whole route; Design rewrites them for the section at hand.
    TPolylineList noriL, noriR;
    SoilRoute() {
        list.SetCount(kSections);
        design.resize(kSections);
        for (int s = 0; s < kSections; ++s) {
            TAowDosouData& d = list.Items(s);
            d.dSta = s;
            d.IsCalced = true;
            const char* names[4] = {"現況地形", "表土", "砂", "岩"};
            for (int line = 0; line < 3; ++line) {
                TAowDosouLine& l = d.SoilLines().Items(d.SoilLines().AddLine());
                l.Upper = names[line];
                l.Lower = names[line + 1];
                for (int k = 0; k < kPoints; ++k)
                    l.SoilLine().AddPoint(
                        TPointX{GroundZ(s, k) - 2.0 * line, -30 + k * (60.0 / (kPoints - 1)), 0});
            }
            // The ground is the topmost of the three lines, so fill and cut are measured against
            // the very points that bound the first soil.
            d.GenLine().Assign(d.SoilLines().Items(0).SoilLine());
            // The road height repeats about every 2,090 sections and the ground about every 630,
            // so their relative height keeps changing along the route.
            const double z = 50 + 2 * std::sin(s * 0.003);
            TMakePolyline& o = design[size_t(s)];
            // The slope covers 20 of offset at 1:1.5, a drop of 20 / 1.5 or about 13.33. Design
            // picks these five points by index, so their order from left to right must stay.
            o.AddPoint(TPointX{z - 20 / 1.5, -25, 0});
            o.AddPoint(TPointX{z, -5, 0});
            o.AddPoint(TPointX{z + 0.1, 0, 0});
            o.AddPoint(TPointX{z, 5, 0});
            o.AddPoint(TPointX{z - 20 / 1.5, 25, 0});
        }
        noriL.Add();
        noriR.Add();
    }
    // The design line of section s, its slope lines set from it.
    const TMakePolyline& Design(int s) {
        // The result refers into design and stays valid, but the slope lines hold one section at a
        // time: use them before asking for the next.
        const TMakePolyline& o = design[size_t(s)];
        noriL.Items(0).Clear();
        // Both slope lines run outwards from the road edge: points 1 to 0 on the left, 3 to 4 on
        // the right.
        noriL.Items(0).AddPoint(o.GetPoint(1));
        noriL.Items(0).AddPoint(o.GetPoint(0));
        noriR.Items(0).Clear();
        noriR.Items(0).AddPoint(o.GetPoint(3));
        noriR.Items(0).AddPoint(o.GetPoint(4));
        return o;
    }
};

void BM_MakeAreaCalcDoryou(benchmark::State& state) {
    SoilRoute r;
    for (auto _ : state) {
        double total = 0;
        for (int s = 0; s < kSections; ++s) {
            TAowDosouData& d = r.list.Items(s);
            d.MakeArea();
            // Must come before CalcDoryou, since it refills the noriL and noriR passed there;
            // otherwise they would still describe the previous section.
            const TMakePolyline& o = r.Design(s);
            d.CalcDoryou(o, r.noriL, r.noriR);
            total += d.DoryouData().FillValue() + d.DoryouData().CutValueALL();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSections);
}

// Reference: the same soil areas, then the fill, the cut region, each
// soil's part of it and the slope-line parts through the clipping library.
void BM_MakeAreaClipLibrary(benchmark::State& state) {
    SoilRoute r;
    // Makes a region of an open line by adding two corners at the given level, under or over its
    // last and then its first point. For a line from -25 to 25 these are (level, 25) and (level,
    // -25); the edge back to the first point is left implicit.
    auto closed = [](const TMakePolyline& line, double level) {
        TMakePolyline p;
        p.Assign(line);
        p.AddPoint(TPointX{level, line.Last().dY, 0});
        p.AddPoint(TPointX{level, line.First().dY, 0});
        return p;
    };
    // part and lines are reused from soil to soil, so a failed run has to empty its output or the
    // previous soil's pieces would be counted again.
    auto run = [](TCKelClip& c, TPolylineList& out) {
        if (!c.Execute(out))
            out.Clear();
    };
    for (auto _ : state) {
        double total = 0;
        for (int s = 0; s < kSections; ++s) {
            TAowDosouData& d = r.list.Items(s);
            d.MakeArea();
            const TMakePolyline& o = r.Design(s);
            const TMakePolyline& g = d.GenLine();
            // Height range of both lines together, from which the closing levels are taken.
            double lo = 1e300, hi = -1e300;
            for (const TMakePolyline* l : {&o, &g})
                for (const TPointX& p : l->Points()) {
                    lo = std::min(lo, p.dX);
                    hi = std::max(hi, p.dX);
                }
            // Below the design and above the ground is fill; the next pair, above the design and
            // below the ground, is cut. The margin of 100 keeps the closing edges clear of both
            // lines, so that they never bound the common region.
            const TMakePolyline D1 = closed(o, lo - 100), G1 = closed(g, hi + 100);
            const TMakePolyline D2 = closed(o, hi + 100), G2 = closed(g, lo - 100);
            TPolylineList fill, T, part, lines;
            TCKelClip f(false);
            f.AddPoly(D1);
            f.AddClip(G1);
            run(f, fill);
            // Parts of the slope lines above the ground. They do not enter the total; the clip is
            // here for its share of the time.
            TCKelClip fl = TCKelClip::CreatePoly(false);
            fl.AddPoly(r.noriL);
            fl.AddPoly(r.noriR);
            fl.AddClip(G1);
            run(fl, lines);
            TCKelClip t(false);
            t.SetIsCrossSplit(false);
            t.AddPoly(D2);
            t.AddClip(G2);
            run(t, T);
            for (const TMakePolyline* p : fill.List())
                total += p->Menseki();
            // Fill is summed whole, while the cut region T is cut once more by the areas of each
            // soil, as MakeArea has just produced them.
            for (int32_t k = 0; k < d.AttrArea().Count(); ++k) {
                const TPolylineList& soil = d.AttrArea().Items(k).AttrAreaList();
                TCKelClip c(false);
                c.AddPoly(T);
                c.AddClip(soil);
                run(c, part);
                for (const TMakePolyline* p : part.List())
                    total += p->Menseki();
                TCKelClip cl = TCKelClip::CreatePoly(false);
                cl.AddPoly(r.noriL);
                cl.AddPoly(r.noriR);
                cl.AddClip(soil);
                run(cl, lines);
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSections);
}

// The soil areas alone.
void BM_MakeArea(benchmark::State& state) {
    SoilRoute r;
    for (auto _ : state)
        for (int s = 0; s < kSections; ++s)
            r.list.Items(s).MakeArea();
    state.SetItemsProcessed(state.iterations() * kSections);
}

// Serialising alone, into memory.
void BM_AgnSaveToStream(benchmark::State& state) {
    TGenkyou g;
    BuildGround(g, false);
    for (auto _ : state) {
        // A new stream per iteration, so growing it from empty is part of the measured time.
        TMemoryStream ms;
        g.SaveToStream(ms);
        benchmark::DoNotOptimize(ms.Memory());
    }
    state.SetBytesProcessed(state.iterations() * TheFiles().bytes);
}

// Reference: the exact integral of fill and cut between the two lines of
// every section (no polygons, no soils).
void BM_FillCutIntegral(benchmark::State& state) {
    SoilRoute r;
    for (auto _ : state) {
        double total = 0;
        for (int s = 0; s < kSections; ++s) {
            const TMakePolyline& g = r.list.Items(s).GenLine();
            const TMakePolyline& o = r.design[size_t(s)];
            // Height of a line at offset y, held constant beyond the ends. At the last offset,
            // such as y = 25 on the design, the search returns the end and the last height is
            // used.
            auto at = [](const TMakePolyline& p, double y) {
                const auto& v = p.Points();
                auto it = std::upper_bound(v.begin(), v.end(), y,
                                           [](double a, const TPointX& q) { return a < q.dY; });
                if (it == v.begin() || it == v.end())
                    return it == v.begin() ? v.front().dX : v.back().dX;
                const auto &a = *(it - 1), &b = *it;
                return a.dX + (y - a.dY) / (b.dY - a.dY) * (b.dX - a.dX);
            };
            // Both lines are straight between neighbouring break points, so their height
            // difference is linear there. Ground points outside the design's -25 to 25 are
            // dropped; the design's own points supply the two limits.
            std::vector<double> br;
            for (const TPointX& p : g.Points())
                if (p.dY >= -25 && p.dY <= 25)
                    br.push_back(p.dY);
            for (const TPointX& p : o.Points())
                br.push_back(p.dY);
            std::sort(br.begin(), br.end());
            // Equal break points make a strip of zero width, which adds nothing.
            for (size_t i = 0; i + 1 < br.size(); ++i) {
                const double f0 = at(o, br[i]) - at(g, br[i]), f1 = at(o, br[i + 1]) - at(g, br[i + 1]);
                total += std::fabs(f0 + f1) / 2 * (br[i + 1] - br[i]);
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSections);
}

} // namespace

BENCHMARK(BM_AgnSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AgnLoadSorted)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AgnLoadShuffled)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HyoukouAt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HyoukouBinarySearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeAreaCalcDoryou)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MakeAreaClipLibrary)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MakeArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgnSaveToStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillCutIntegral)->Unit(benchmark::kMillisecond);

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO(".AGN save, beside a plain write", "BM_AgnSave", "BM_RawWrite");
KEL_BENCH_RATIO(".AGN load (sorted), beside a plain read", "BM_AgnLoadSorted", "BM_RawRead");
KEL_BENCH_RATIO(".AGN load (shuffled), beside a plain read", "BM_AgnLoadShuffled", "BM_RawRead");
KEL_BENCH_RATIO("heights at offsets, beside a binary-search interpolation", "BM_HyoukouAt",
                "BM_HyoukouBinarySearch");
// MakeArea runs on both sides of this ratio, so it compares areas and volumes together, not the
// volumes alone.
KEL_BENCH_RATIO("soil areas, beside the clipping library", "BM_MakeAreaCalcDoryou", "BM_MakeAreaClipLibrary");
