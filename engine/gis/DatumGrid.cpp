/*
 * Converts positions between the Tokyo, JGD2000 and JGD2011 datums and between plane and
 * geographic coordinates. A position is turned into a mesh code, the corrections at the four
 * surrounding nodes are interpolated, and the result in seconds of arc is added to go forward or
 * solved for by iteration to go back. The two parameter grids are shared by the whole process,
 * loaded on first use or set by the caller, and never freed, so references to them stay valid.
 * Replacing a grid raises a generation number that makes each thread's one-point cache stale.
 * JGD2000 is the hub: conversions between Tokyo and JGD2011 pass through it.
 */
#include "engine/gis/DatumGrid.h"

#include "core/base/AppPaths.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <numbers>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSecToRad = kPi / 180.0 / 3600.0;
// Largest grid file read (the national grid is about 10 MB).
constexpr std::size_t kMaxGridFile = 256u << 20;
// First-level meshes a position can name (lat1 0..135 with the northward
// carry, lon1 0..99), and the third-level meshes of one.
constexpr std::int32_t kFirstRows = 136, kFirstCols = 100, kBlockCells = 80 * 80;
// The correction of a missing node in the direct index: a NaN of its own.
constexpr std::uint64_t kMissingBits = 0x7FF4DEAD00000001ull;
const double kMissing = std::bit_cast<double>(kMissingBits);
// Compared by bits, because a NaN never equals itself and other NaN values must not pass for the
// mark.
bool IsMissingMark(double v) {
    return std::bit_cast<std::uint64_t>(v) == kMissingBits;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A line that ends before the column gives empty text, which the number readers turn into 0.
std::string_view Column(std::string_view line, std::size_t from, std::size_t len) {
    if (from >= line.size())
        return {};
    return Trim(line.substr(from, len));
}

// The whole text must be a number: "+12" gives 12, while "12a", an empty text or an overflow gives
// 0. The plus sign is removed first because from_chars does not accept it.
std::int32_t IntOrZero(std::string_view s) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() ? v : 0;
}

double NumberOrZero(std::string_view s) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    // The fixed format refuses exponents, so "1e3" gives 0; from_chars also ignores the locale, so
    // the decimal sign is always a point.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v) ? v : 0.0;
}

// The six parts of a third-level mesh code. Parts 1 and 2 split a first-level mesh into 8 by 8,
// part 3 splits each of those into 10 by 10, so lat2 and lon2 run 0..7 and lat3 and lon3 run 0..9.
struct Digits {
    std::int32_t lat1, lon1, lat2, lon2, lat3, lon3;
};

// Latitude and longitude parts alternate level by level: 53, 39, 4, 6, 1, 1 gives 5339 * 10000 +
// 46 * 100 + 11 = 53394611.
std::int32_t CodeOf(const Digits& d) {
    return (d.lat1 * 100 + d.lon1) * 10000 + (d.lat2 * 10 + d.lon2) * 100 + d.lat3 * 10 + d.lon3;
}

// Moves one third-level mesh north with carry: lat2 7, lat3 9 becomes 0, 0 with lat1 one higher.
// Adding 10 to the code itself would miss the step from 7 to 0.
void StepLat(Digits& d) {
    if (++d.lat3 > 9) {
        d.lat3 = 0;
        if (++d.lat2 > 7) {
            d.lat2 = 0;
            ++d.lat1;
        }
    }
}
void StepLon(Digits& d) {
    if (++d.lon3 > 9) {
        d.lon3 = 0;
        if (++d.lon2 > 7) {
            d.lon2 = 0;
            ++d.lon1;
        }
    }
}

// Splits a position in degrees into mesh digits and its fraction within the cell, 0 at the south
// or west edge and near 1 at the other. For B 35.68 and L 139.77: 1.5 * B = 53.52 gives lat1 53,
// 0.52 * 8 = 4.16 gives lat2 4, and 1.6 gives lat3 1 with modLat 0.6; the longitude gives 39, 6, 1
// and modLon 0.6.
bool MeshDigits(double B, double L, Digits& d, double& modLat, double& modLon) {
    // Written as a negated test so that NaN is refused too. The limits keep lat1 and lon1 within
    // the two digits or the rows the code and index allow for.
    if (!(B >= 0.0 && B < 90.0 && L >= 100.0 && L < 200.0))
        return false;
    d.lat1 = static_cast<std::int32_t>(1.5 * B);
    d.lon1 = static_cast<std::int32_t>(L) - 100;
    d.lat2 = static_cast<std::int32_t>((1.5 * B - d.lat1) * 8.0);
    d.lon2 = static_cast<std::int32_t>((L - (d.lon1 + 100)) * 8.0);
    // The small addend lifts a point on a cell edge that rounding put just below it. It can also
    // make the digit 10, which the carries below turn into the next mesh.
    d.lat3 = static_cast<std::int32_t>((12.0 * B - 8.0 * d.lat1 - d.lat2) * 10.0 + 1e-11);
    d.lon3 = static_cast<std::int32_t>(((L - (d.lon1 + 100)) * 8.0 - d.lon2) * 10.0 + 1e-11);
    if (d.lat3 >= 10) {
        d.lat3 = 0;
        if (++d.lat2 >= 8) {
            d.lat2 = 0;
            ++d.lat1;
        }
    }
    if (d.lon3 >= 10) {
        d.lon3 = 0;
        if (++d.lon2 >= 8) {
            d.lon2 = 0;
            ++d.lon1;
        }
    }
    // Computed after the carries, so the fraction belongs to the final digits; the nudge can leave
    // it a hair below 0.
    modLat = 120.0 * B - 80.0 * d.lat1 - 10.0 * d.lat2 - d.lat3;
    modLon = 80.0 * (L - (d.lon1 + 100)) - 10.0 * d.lon2 - d.lon3;
    return true;
}

} // namespace

bool GetMeshCode(double Bdeg, double Ldeg, MeshCode& out) {
    Digits d{};
    double ml = 0, mo = 0;
    // On failure out stays untouched.
    if (!MeshDigits(Bdeg, Ldeg, d, ml, mo))
        return false;
    out.MC1 = d.lat1 * 100 + d.lon1;
    out.MC2 = d.lat2 * 10 + d.lon2;
    out.MC3 = d.lat3 * 10 + d.lon3;
    out.MC123 = CodeOf(d);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2d", static_cast<int>(out.MC1), static_cast<int>(out.MC2),
                  static_cast<int>(out.MC3));
    out.MCs = buf;
    out.ModLat = ml;
    out.ModLon = mo;
    return true;
}

// Drops nodes and indexes; the header text and the mode stay.
void TMeshData::Clear() {
    FList.clear();
    FList.shrink_to_fit();
    FCodes.clear();
    FCodes.shrink_to_fit();
    FFirst.clear();
    FBlockOf.clear();
    FBlockOf.shrink_to_fit();
    FCells.clear();
    FCells.shrink_to_fit();
    FSorted = false;
}

// Adding drops the sorted state and the direct index. Until Sort runs again, lookups still work
// but scan the list, so add all nodes first and sort once.
void TMeshData::Add(const TMeshItem& item) {
    FList.push_back(item);
    FSorted = false;
    FBlockOf.clear();
    FCells.clear();
}

// Orders the nodes and builds three lookups from them: the bare codes for halving, the start of
// each first-level mesh, and the direct index that Interpolate prefers. Must run after the last
// Add.
void TMeshData::Sort() {
    // Stable, so among equal codes the one added first stays first and is the one both lookups
    // return.
    std::stable_sort(FList.begin(), FList.end(),
                     [](const TMeshItem& a, const TMeshItem& b) { return a.MC < b.MC; });
    FCodes.resize(FList.size());
    FFirst.clear();
    for (std::size_t i = 0; i < FList.size(); ++i) {
        FCodes[i] = FList[i].MC;
        // 53394611 / 10000 = 5339; in sorted order a change of this number marks the start of a
        // new mesh.
        const std::int32_t first = FList[i].MC / 10000;
        if (FFirst.empty() || FFirst.back().first != first)
            FFirst.emplace_back(first, static_cast<std::int32_t>(i));
    }
    // The direct index holds every code a position can name; codes with
    // second-level digits above 7 or out of range are never looked up.
    FBlockOf.assign(kFirstRows * kFirstCols, -1);
    FCells.clear();
    std::int32_t blocks = 0;
    const TCell missing{kMissing, kMissing};
    for (std::size_t i = 0; i < FList.size(); ++i) {
        const TMeshItem& it = FList[i];
        if (IsMissingMark(it.dB1)) { // the marker cannot be told from a hole
            // Without FBlockOf, Interpolate falls back to Search, which reads the list itself and
            // needs no mark.
            FBlockOf.clear();
            FCells.clear();
            break;
        }
        const std::int32_t code = it.MC;
        if (code < 0)
            continue;
        const std::int32_t c1 = code / 10000, c2 = code / 100 % 100, c3 = code % 100;
        const std::int32_t lat1 = c1 / 100, lon1 = c1 % 100, lat2 = c2 / 10, lon2 = c2 % 10;
        if (lat1 >= kFirstRows || lat2 > 7 || lon2 > 7)
            continue;
        std::int32_t& b = FBlockOf[static_cast<std::size_t>(lat1 * kFirstCols + lon1)];
        // A block of 80 by 80 cells is made only for first-level meshes that have nodes, each cell
        // starting as missing. b points into FBlockOf, so growing FCells does not disturb it.
        if (b < 0) {
            b = blocks++;
            FCells.resize(static_cast<std::size_t>(blocks) * kBlockCells, missing);
        }
        // Row is lat2 * 10 + lat3, column lon2 * 10 + lon3: for 53394611 row 41, column 61, cell
        // 41 * 80 + 61 = 3341 of its block. CornerAt must use the same layout.
        TCell& cell = FCells[static_cast<std::size_t>(b) * kBlockCells +
                             static_cast<std::size_t>((lat2 * 10 + c3 / 10) * 80 + lon2 * 10 + c3 % 10)];
        if (IsMissingMark(cell.dB)) // the first of equal codes, as a search by halving finds it
            cell = {it.dB1, it.dL1};
    }
    FSorted = true;
}

bool TMeshData::LoadFromFile(const std::string& fileName) {
    Clear();
    std::ifstream f(fileName, std::ios::binary);
    if (!f)
        return false;
    std::string bytes;
    char buf[65536];
    // The last, partial block makes read fail but still has a count; without the second test the
    // file's tail would be lost.
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        bytes.append(buf, static_cast<std::size_t>(f.gcount()));
        if (bytes.size() > kMaxGridFile)
            return false;
    }
    return LoadFromText(bytes);
}

// Takes the mode from the first line, skips to the line starting with "MeshCode", then reads fixed
// columns: the code from 0, the corrections from 9 and 19. Sorting at the end makes the grid ready
// for use.
bool TMeshData::LoadFromText(std::string_view text) {
    Clear();
    std::size_t pos = 0;
    auto nextLine = [&](std::string_view& line) {
        if (pos >= text.size())
            return false;
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos)
            nl = text.size();
        // A last line without a line feed is still returned; pos then lies past the end and stops
        // the next call.
        line = text.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = nl + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line))
        return false;
    FileHeder = std::string(line);
    if (line.find("JGD2000-TokyoDatum") != std::string_view::npos)
        FMode = pmTKY2JGD;
    else if (line.find("for PatchJGD") != std::string_view::npos)
        FMode = pmJGD2011;
    else
        return false;
    bool found = false;
    while (nextLine(line))
        if (line.substr(0, 8) == "MeshCode") {
            found = true;
            break;
        }
    if (!found) {
        Clear();
        return false;
    }
    while (nextLine(line)) {
        if (Trim(line).empty())
            continue;
        TMeshItem it;
        // A field that does not parse counts as 0 and does not reject the file.
        it.MC = IntOrZero(Column(line, 0, 8));
        it.dB1 = NumberOrZero(Column(line, 9, 9));
        it.dL1 = NumberOrZero(Column(line, 19, 9));
        FList.push_back(it);
    }
    Sort();
    return true;
}

bool TMeshData::SaveToBinFile(const std::string& fileName) const {
    std::string target = fileName;
    const std::size_t slash = target.find_last_of("/\\");
    const std::size_t dot = target.find_last_of('.');
    // A dot counts as an extension only after the last separator: "a.b/grid" becomes
    // "a.b/grid.PAB", "a/grid.par" becomes "a/grid.PAB".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        target.resize(dot);
    target += ".PAB";
    std::string out;
    auto put = [&out](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
    const std::uint32_t hl = static_cast<std::uint32_t>(FileHeder.size());
    put(&hl, 4);
    put(FileHeder.data(), FileHeder.size());
    const std::int32_t n = Count();
    put(&n, 4);
    for (const TMeshItem& it : FList) {
        // The fields are written one by one, 20 bytes a node, so no struct padding enters the
        // file. A 30-byte header and 2 nodes take 4 + 30 + 4 + 40 = 78 bytes.
        put(&it.MC, 4);
        put(&it.dB1, 8);
        put(&it.dL1, 8);
    }
    win::SaveFileSafely(target, out);
    return true;
}

// Returns the position in FList, or -1. On a sorted grid it halves within one first-level mesh and
// ignores stix; otherwise it scans from stix to the end and then from the start, so stix only
// affects speed unless codes repeat.
std::int32_t TMeshData::Search(std::int32_t stix, std::int32_t MC123) const {
    const std::int32_t n = Count();
    if (FSorted && FCodes.size() == FList.size()) {
        // The first-level mesh narrows the search to its own nodes.
        auto begin = FCodes.begin(), end = FCodes.end();
        const std::int32_t first = MC123 / 10000;
        auto f = std::lower_bound(
            FFirst.begin(), FFirst.end(), first,
            [](const std::pair<std::int32_t, std::int32_t>& e, std::int32_t v) { return e.first < v; });
        if (f != FFirst.end() && f->first == first) {
            begin = FCodes.begin() + f->second;
            if (f + 1 != FFirst.end())
                end = FCodes.begin() + (f + 1)->second;
        }
        auto it = std::lower_bound(begin, end, MC123);
        // FCodes and FList share their order, so the offset is valid for both.
        return it != end && *it == MC123 ? static_cast<std::int32_t>(it - FCodes.begin()) : -1;
    }
    if (stix < 0 || stix > n)
        stix = 0;
    for (std::int32_t i = stix; i < n; ++i)
        if (FList[static_cast<std::size_t>(i)].MC == MC123)
            return i;
    for (std::int32_t i = 0; i < stix; ++i)
        if (FList[static_cast<std::size_t>(i)].MC == MC123)
            return i;
    return -1;
}

// R and C count third-level meshes across the whole grid, 80 to a first-level mesh, so a neighbour
// is simply R + 1 or C + 1 without digit carries. R 4281 is lat1 53, row 41. Null means there is
// no node.
const TMeshData::TCell* TMeshData::CornerAt(std::int32_t R, std::int32_t C) const {
    std::int32_t lat1 = R / 80, lon1 = C / 80;
    // A code's longitude part of 100 is the next first-level row's 0.
    if (lon1 >= kFirstCols) {
        lon1 -= kFirstCols;
        ++lat1;
    }
    if (lat1 >= kFirstRows)
        return nullptr;
    const std::int32_t b = FBlockOf[static_cast<std::size_t>(lat1 * kFirstCols + lon1)];
    if (b < 0)
        return nullptr;
    const TCell& c =
        FCells[static_cast<std::size_t>(b) * kBlockCells + static_cast<std::size_t>(R % 80 * 80 + C % 80)];
    return IsMissingMark(c.dB) ? nullptr : &c;
}

// Takes radians and gives the corrections in seconds of arc, weighted between four nodes. All four
// must exist; otherwise the result is false and dB and dL stay unwritten, which callers use to
// detect the grid's edge.
bool TMeshData::Interpolate(double B, double L, double& dB, double& dL) const {
    Digits d{};
    double y = 0, x = 0;
    if (!MeshDigits(B * 180.0 / kPi, L * 180.0 / kPi, d, y, x))
        return false;
    if (FSorted && !FBlockOf.empty()) {
        // The four corners straight from the direct index.
        const std::int32_t R = d.lat1 * 80 + d.lat2 * 10 + d.lat3, C = d.lon1 * 80 + d.lon2 * 10 + d.lon3;
        const TCell *v, *ve, *vn, *vne;
        if (!(v = CornerAt(R, C)) || !(ve = CornerAt(R, C + 1)) || !(vn = CornerAt(R + 1, C)) ||
            !(vne = CornerAt(R + 1, C + 1)))
            return false;
        // x is the fraction to the east, y to the north. Corners 10, 12 (east), 14 (north), 18
        // (north-east) at x 0.5, y 0.25 give 10 + 1 + 1 + 2 * 0.125 = 12.25.
        dB =
            v->dB + (ve->dB - v->dB) * x + (vn->dB - v->dB) * y + (vne->dB - ve->dB - vn->dB + v->dB) * x * y;
        dL =
            v->dL + (ve->dL - v->dL) * x + (vn->dL - v->dL) * y + (vne->dL - ve->dL - vn->dL + v->dL) * x * y;
        return true;
    }
    // The slower way, for unsorted grids or those without a direct index; it must give the same
    // nodes and the same formula as above.
    Digits e = d, n = d, ne = d;
    StepLon(e);
    StepLat(n);
    StepLat(ne);
    StepLon(ne);
    std::int32_t i0, ie, in, ine;
    // Each search starts from a node already found, as the neighbours usually follow it in a list
    // in code order; the wrap in Search covers the rest.
    if ((i0 = Search(0, CodeOf(d))) < 0 || (ie = Search(i0, CodeOf(e))) < 0 ||
        (in = Search(i0, CodeOf(n))) < 0 || (ine = Search(in, CodeOf(ne))) < 0)
        return false;
    const TMeshItem &v = FList[static_cast<std::size_t>(i0)], &ve = FList[static_cast<std::size_t>(ie)],
                    &vn = FList[static_cast<std::size_t>(in)], &vne = FList[static_cast<std::size_t>(ine)];
    dB = v.dB1 + (ve.dB1 - v.dB1) * x + (vn.dB1 - v.dB1) * y + (vne.dB1 - ve.dB1 - vn.dB1 + v.dB1) * x * y;
    dL = v.dL1 + (ve.dL1 - v.dL1) * x + (vn.dL1 - v.dL1) * y + (vne.dL1 - ve.dL1 - vn.dL1 + v.dL1) * x * y;
    return true;
}

// Shared grids ---------------------------------------------------------------

namespace {

// One shared grid: the flag lets the file load run once, the atomic pointer lets readers take the
// grid without a lock.
struct GridSlot {
    std::once_flag once;
    std::atomic<const TMeshData*> grid{nullptr};
};

GridSlot gSlots[2];
std::mutex gKeepMutex;
// Owns every grid ever published. Entries are never removed, because callers hold plain references
// that must outlive a replacement.
std::vector<std::shared_ptr<const TMeshData>>& Kept() {
    static std::vector<std::shared_ptr<const TMeshData>> kept;
    return kept;
}
// Starts at 1 so that a fresh PlaneCache, with generation 0, does not match.
std::atomic<std::uint32_t> gGridGeneration{1};
std::mutex gHandlerMutex;
std::function<void(const std::string&)>& Handler() {
    static std::function<void(const std::string&)> h;
    return h;
}

void Keep(GridSlot& slot, std::shared_ptr<const TMeshData> g) {
    std::lock_guard<std::mutex> lock(gKeepMutex);
    Kept().push_back(g);
    // The pointer is published before the number goes up. In the other order a thread could
    // compute with the old grid and cache the result under the new generation.
    slot.grid.store(g.get(), std::memory_order_release);
    gGridGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void Report(const std::string& text) {
    std::function<void(const std::string&)> h;
    {
        std::lock_guard<std::mutex> lock(gHandlerMutex);
        // Copied under the lock and called after it is released, so a handler may set another
        // handler without blocking itself.
        h = Handler();
    }
    if (h)
        h(text);
}

// Gives the grid of a mode, loading it on the first call while other threads wait. The folder
// comes from KEL_DATUM_GRID_DIR if set and not empty, else from the program's own path.
const TMeshData& SharedGrid(TParMode mode) {
    GridSlot& slot = gSlots[mode == pmJGD2011 ? 1 : 0];
    std::call_once(slot.once, [&slot, mode] {
        if (slot.grid.load(std::memory_order_acquire))
            return;
        auto g = std::make_shared<TMeshData>();
        std::string folder;
        if (const char* env = std::getenv("KEL_DATUM_GRID_DIR"); env && *env)
            folder = std::string(env) + "/";
        else
            folder = win::ExtractFilePath(dwaGetExeName());
        const char* name = mode == pmTKY2JGD ? "TKY2JGD.PAR" : "touhokutaiheiyouoki2011.par";
        if (!g->LoadFromFile(folder + name)) {
            // An empty grid is kept after a failed load: each later lookup finds no nodes, and
            // neither the load nor the message is repeated.
            g->Clear();
            // Runs inside call_once, so the handler must not ask for this same grid.
            Report(
                mode == pmTKY2JGD
                    ? "\"TKY2JGD.PAR\"が見つからないので『地域毎のﾊﾟﾗﾒｰﾀ』では変換できません"
                    : "\"Touhokutaiheiyouoki2011.PAR\"が見つからないので『PatchJGD処理』では変換できません");
        }
        Keep(slot, std::move(g));
    });
    return *slot.grid.load(std::memory_order_acquire);
}

} // namespace

const TMeshData& GetTky2JgdMesh() {
    return SharedGrid(pmTKY2JGD);
}
const TMeshData& GetPatchJgdMesh() {
    return SharedGrid(pmJGD2011);
}

void SetMeshData(TParMode mode, std::shared_ptr<const TMeshData> grid) {
    GridSlot& slot = gSlots[mode == pmJGD2011 ? 1 : 0];
    // Null stands for an empty grid, which turns the corrections of this mode off.
    if (!grid)
        grid = std::make_shared<TMeshData>();
    // A grid set before the first use is not replaced by the file.
    std::call_once(slot.once, [] {});
    Keep(slot, std::move(grid));
}

void SetDatumGridMessageHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    Handler() = std::move(handler);
}

// Transformations ------------------------------------------------------------

namespace {
// One set serves both directions: added from Tokyo to JGD2000, subtracted on the way back.
constexpr double kShiftX = -146.414, kShiftY = 507.337, kShiftZ = 680.507;
}

// Shifts the earth-centred coordinates between the two ellipsoids. The height goes in as 0 and the
// resulting one is dropped.
bool TokyoToJGD2000By3Param(double B, double L, double& B2, double& L2) {
    double X, Y, Z, h;
    Ellipsoid(epBessel).BLHToXYZ(B, L, 0, X, Y, Z);
    Ellipsoid(epGRS80).XYZToBLH(X + kShiftX, Y + kShiftY, Z + kShiftZ, B2, L2, h);
    return true;
}

bool JGD2000ToTokyoBy3Param(double B, double L, double& B2, double& L2) {
    double X, Y, Z, h1;
    Ellipsoid(epGRS80).BLHToXYZ(B, L, 0, X, Y, Z);
    Ellipsoid(epBessel).XYZToBLH(X - kShiftX, Y - kShiftY, Z - kShiftZ, B2, L2, h1);
    double h2;
    // The first pass shows which height h1 the point gets on the Bessel ellipsoid. Starting again
    // from -h1 brings that height close to 0, the height from which the forward conversion starts,
    // so the two undo each other closely.
    Ellipsoid(epGRS80).BLHToXYZ(B, L, -h1, X, Y, Z);
    Ellipsoid(epBessel).XYZToBLH(X - kShiftX, Y - kShiftY, Z - kShiftZ, B2, L2, h2);
    return true;
}

// Mode 0 tries the grid and falls back to the three parameters, mode 1 uses the grid only, any
// other mode the parameters only. Returns 0 for the grid, 2 for the parameters, and -1 with the
// input position unchanged.
std::int32_t TokyoToJGD2000(std::int32_t mode, double B, double L, double& B2, double& L2) {
    B2 = B;
    L2 = L;
    if (mode == 0 || mode == 1) {
        double dB, dL;
        if (GetTky2JgdMesh().Interpolate(B, L, dB, dL)) {
            B2 = B + dB * kSecToRad;
            L2 = L + dL * kSecToRad;
            return 0;
        }
        if (mode == 1)
            return -1;
    }
    TokyoToJGD2000By3Param(B, L, B2, L2);
    return 2;
}

std::int32_t JGD2000ToTokyo(std::int32_t mode, double B, double L, double& B2, double& L2) {
    B2 = B;
    L2 = L;
    if (mode == 0 || mode == 1) {
        const TMeshData& g = GetTky2JgdMesh();
        // Equals 12 * kSecToRad. The grid is addressed by the Tokyo position, which is still
        // unknown, so this offset south and east serves as a first guess for it.
        constexpr double k12 = 5.817764173314432e-05;
        double dB, dL;
        if (!g.Interpolate(B - k12, L + k12, dB, dL)) {
            if (mode == 1)
                return -1;
            JGD2000ToTokyoBy3Param(B, L, B2, L2);
            return 2;
        }
        // Each round looks up the correction at the latest estimate and subtracts it from the
        // original B and L, so corrections replace each other and do not add up.
        for (int i = 0; i < 3; ++i)
            if (!g.Interpolate(B - dB * kSecToRad, L - dL * kSecToRad, dB, dL))
                return -1;
        B2 = B - dB * kSecToRad;
        L2 = L - dL * kSecToRad;
        return 0;
    }
    JGD2000ToTokyoBy3Param(B, L, B2, L2);
    return 2;
}

// Uses the grid only: without four nodes it returns -1 and passes the position through, which
// callers rely on when they ignore the result.
std::int32_t JGD2000ToJGD2011(double B, double L, double& B2, double& L2) {
    B2 = B;
    L2 = L;
    double dB, dL;
    if (!GetPatchJgdMesh().Interpolate(B, L, dB, dL))
        return -1;
    B2 = B + dB * kSecToRad;
    L2 = L + dL * kSecToRad;
    return 0;
}

std::int32_t JGD2011ToJGD2000(double B0, double L0, double& B2, double& L2) {
    B2 = B0;
    L2 = L0;
    const TMeshData& g = GetPatchJgdMesh();
    double B = B0, L = L0;
    // Solves B + dB(B) = B0 by repetition, starting at B0 itself. The outputs are written only
    // after all six rounds, so a failure leaves the input position in them.
    for (int i = 0; i < 6; ++i) {
        double dB, dL;
        // Without corrections at an iterate the point is outside the grid's
        // area (or at its edge): it passes through unchanged.
        if (!g.Interpolate(B, L, dB, dL))
            return -1;
        B = B0 - dB * kSecToRad;
        L = L0 - dL * kSecToRad;
    }
    B2 = B;
    L2 = L;
    return 0;
}

namespace {
// The last converted point of a thread. Being thread-local it needs no lock, and Z is not part of
// the key because it passes through unconverted.
struct PlaneCache {
    std::uint32_t generation = 0;
    std::int32_t datum = 0, zone = 0;
    double X = 0, Y = 0, B = 0, L = 0;
};
thread_local PlaneCache tCache;
} // namespace

void PlaneToJGD2000BL(std::int32_t datum, std::int32_t zone, const TXYBL& xy, TXYBL& bl) {
    // Read before the conversion: if a grid is replaced meanwhile, the result is stored under the
    // old number and the next call computes afresh.
    const std::uint32_t gen = gGridGeneration.load(std::memory_order_acquire);
    PlaneCache& c = tCache;
    if (c.generation == gen && c.datum == datum && c.zone == zone && c.X == xy.X && c.Y == xy.Y) {
        bl = {c.B, c.L, xy.Z};
        return;
    }
    double B, L, conv, scale;
    if (datum == TokyoDatum) {
        double b0, l0;
        PlaneToBL(epBessel, zone, xy.X, xy.Y, b0, l0, conv, scale);
        TokyoToJGD2000(0, b0, l0, B, L);
    } else if (datum == JGD2000) {
        PlaneToBL(epGRS80, zone, xy.X, xy.Y, B, L, conv, scale);
    } else {
        // Any datum other than Tokyo and JGD2000 is treated as JGD2011. Outside the patch grid the
        // position stays as it is.
        double b0, l0;
        PlaneToBL(epGRS80, zone, xy.X, xy.Y, b0, l0, conv, scale);
        JGD2011ToJGD2000(b0, l0, B, L);
    }
    bl = {B, L, xy.Z};
    // The key is read from xy after bl has been written, so the two must be separate objects.
    c = {gen, datum, zone, xy.X, xy.Y, B, L};
}

void PlaneToJGD2000BLList(std::int32_t datum, std::int32_t zone, const TXYBLList& in, TXYBLList& out) {
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        PlaneToJGD2000BL(datum, zone, in[i], out[i]);
}

void PlaneToJGD2000BLLists(std::int32_t datum, std::int32_t zone, const TXYBLLists& in, TXYBLLists& out) {
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        PlaneToJGD2000BLList(datum, zone, in[i], out[i]);
}

// Converts latitude bl.X and longitude bl.Y, in radians, to the target datum and projects them
// into the zone. With equal source and target only the projection runs.
void BLToPlaneOfDatum(std::int32_t source, std::int32_t target, std::int32_t zone, const TXYBL& bl,
                      TXYBL& xy) {
    double B = bl.X, L = bl.Y, b1, l1;
    std::int32_t ep;
    if (target == JGD2000) {
        if (source == TokyoDatum)
            TokyoToJGD2000(0, bl.X, bl.Y, B, L);
        else if (source == JGD2011)
            JGD2011ToJGD2000(bl.X, bl.Y, B, L);
        ep = epGRS80;
    } else if (target == JGD2011) {
        if (source == TokyoDatum) {
            TokyoToJGD2000(0, bl.X, bl.Y, b1, l1);
            // The patch grid starts from JGD2000, so Tokyo positions go there first. Where it has
            // no nodes, B and L take over b1 and l1.
            JGD2000ToJGD2011(b1, l1, B, L);
        } else if (source == JGD2000)
            JGD2000ToJGD2011(bl.X, bl.Y, B, L);
        ep = epGRS80;
    } else if (target == TokyoDatum) {
        if (source == JGD2000)
            JGD2000ToTokyo(0, bl.X, bl.Y, B, L);
        else if (source == JGD2011) {
            JGD2011ToJGD2000(bl.X, bl.Y, b1, l1);
            JGD2000ToTokyo(0, b1, l1, B, L);
        }
        // Tokyo coordinates are projected on the Bessel ellipsoid, both JGD datums on GRS80; the
        // choice follows the target, not the source.
        ep = epBessel;
    } else
        return;
    double X, Y, conv, scale;
    BLToPlane(ep, zone, B, L, X, Y, conv, scale);
    xy = {X, Y, bl.Z};
}

void BLToPlaneOfDatumList(std::int32_t source, std::int32_t target, std::int32_t zone, const TXYBLList& in,
                          TXYBLList& out) {
    // Sized first so that out[i] matches in[i]; old entries beyond the input's length are dropped.
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        BLToPlaneOfDatum(source, target, zone, in[i], out[i]);
}

} // namespace kel
