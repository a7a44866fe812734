#include "engine/gis/WebTiles.h"

#include "engine/gis/DatumGrid.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <numbers>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr double kMercLimit = 1.484422229748708;

double PxOfLon(double lonDeg, int z) {
    return (lonDeg + 180.0) / 360.0 * 256.0 * std::ldexp(1.0, z);
}
double PyOfLat(double latRad, int z) {
    return std::ldexp(1.0, z + 7) / kPi * (std::atanh(std::sin(kMercLimit)) - std::atanh(std::sin(latRad)));
}
double LonOfPx(double p, int z) {
    return 180.0 * (p / std::ldexp(1.0, z + 7) - 1.0);
}
double LatOfPy(double p, int z) {
    return std::asin(std::tanh(-kPi / std::ldexp(1.0, z + 7) * p + std::atanh(std::sin(kMercLimit)))) / kDeg;
}

} // namespace

void MakeTileMesh(const TDMCalc_Rec& rec, const TPointX& xy1, const TPointX& xy2, TMeshGridCells& grid) {
    grid.clear();
    const int z = std::clamp(rec.ZoomLv, 0, 24);
    TXYBL a, b;
    PlaneToJGD2000BL(rec.XYAXISMode, rec.AxisOrg, {xy1.dX, xy1.dY, 0}, a);
    PlaneToJGD2000BL(rec.XYAXISMode, rec.AxisOrg, {xy2.dX, xy2.dY, 0}, b);
    double latS = std::min(a.X, b.X) / kDeg, latN = std::max(a.X, b.X) / kDeg;
    double lonW = std::min(a.Y, b.Y) / kDeg, lonE = std::max(a.Y, b.Y) / kDeg;
    if (!(std::isfinite(latS) && std::isfinite(latN) && std::isfinite(lonW) && std::isfinite(lonE)))
        return;
    if (latN != latS)
        latN -= 1e-10;
    if (lonE != lonW)
        lonE -= 1e-10;
    const double pxW = PxOfLon(lonW, z), pxE = PxOfLon(lonE, z);
    const double pyS = PyOfLat(latS * kDeg, z), pyN = PyOfLat(latN * kDeg, z);
    const double X0 = std::floor(pxW / 256) * 256, X1 = std::floor(pxE / 256) * 256;
    const double Y0 = std::floor(pyS / 256) * 256, Y1 = std::floor(pyN / 256) * 256;
    const long nc = static_cast<long>((X1 - X0) / 256 + 0.5) + 1;
    const long nr = static_cast<long>((Y0 - Y1) / 256 + 0.5) + 1;
    if (nc <= 0 || nr <= 0 || !TileCountFits(static_cast<std::uint64_t>(nc) * static_cast<std::uint64_t>(nr)))
        return;
    const long tx0 = static_cast<long>(pxW / 256), ty0 = static_cast<long>(pyS / 256);
    const std::uint8_t target = rec.XYAXISMode <= 2 ? rec.XYAXISMode : 2;
    grid.resize(static_cast<std::size_t>(nc));
    for (long i = 0; i < nc; ++i)
        for (long j = 0; j < nr; ++j) {
            TDMPlot_Rec c;
            const double w = LonOfPx(X0 + 256.0 * i, z), e = LonOfPx(X0 + 256.0 * (i + 1), z);
            const double s = LatOfPy(Y0 - 256.0 * (j - 1), z), n = LatOfPy(Y0 - 256.0 * j, z);
            c.BLS = {{{s, w, 0}, {s, e, 0}, {n, e, 0}, {n, w, 0}}};
            TXYBLList in, out;
            for (const auto& bl : c.BLS)
                in.push_back({bl[0] * kDeg, bl[1] * kDeg, 0});
            BLToPlaneOfDatumList(JGD2011, target, rec.AxisOrg, in, out);
            c.BottomLeft = {out[0].X, out[0].Y, 0};
            c.BottomRight = {out[1].X, out[1].Y, 0};
            c.TopRight = {out[2].X, out[2].Y, 0};
            c.TopLeft = {out[3].X, out[3].Y, 0};
            char code[64];
            std::snprintf(code, sizeof code, "%d/%ld/%ld", z, tx0 + i, ty0 - j);
            c.Code = code;
            c.GetRect();
            grid[static_cast<std::size_t>(i)].push_back(std::move(c));
        }
}

bool TileCountFits(std::uint64_t tiles) noexcept {
    return tiles < 2147483648ull / 196608ull + 1 && tiles * 196608ull < 2147483648ull;
}

bool CheckMergeTileSize(const TDMCalc_Rec& rec, const TPointX& xy1, const TPointX& xy2) {
    if (rec.TileImg == TTileImg::GSITEST)
        return true;
    TMeshGridCells g;
    MakeTileMesh(rec, xy1, xy2, g);
    return !g.empty() && !g[0].empty() && TileCountFits(static_cast<std::uint64_t>(g.size()) * g[0].size());
}

bool TileCacheKind(TTileImg kind, std::string& sub, std::string& ext) {
    switch (kind) {
    case TTileImg::GsiXYZ:
        sub = "std";
        ext = ".png";
        return true;
    case TTileImg::GSIpale:
        sub = "pale";
        ext = ".png";
        return true;
    case TTileImg::GSIseamlessphoto:
        sub = "seamlessphoto";
        ext = ".jpg";
        return true;
    case TTileImg::GSIDEM:
        sub = "dem5a";
        ext = ".png";
        return true;
    default:
        return false;
    }
}

std::string TileUrl(TTileImg kind, int z, int x, int y, const TTileHosts& hosts) {
    std::string sub, ext;
    if (hosts.Gsi.empty() || !TileCacheKind(kind, sub, ext))
        return {};
    // A host is a bare name: anything that could change the address's meaning is refused.
    if (hosts.Gsi.find_first_of("/?#@\\ \t\r\n") != std::string::npos)
        return {};
    if (kind == TTileImg::GSIDEM && z != 15)
        return {};
    const char* path = kind == TTileImg::GsiXYZ    ? "std"
                       : kind == TTileImg::GSIpale ? "pale"
                       : kind == TTileImg::GSIDEM  ? "dem5a_png"
                                                   : "seamlessphoto";
    char buf[96];
    std::snprintf(buf, sizeof buf, "/xyz/%s/%d/%d/%d%s", path, z, x, y, ext.c_str());
    return "https://" + hosts.Gsi + buf;
}

std::string TileCacheRoot() {
    std::string base;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.cache";
    else
        base = "/tmp";
    return base + "/kel/tiles";
}

bool IsTileImage(const std::string& b) noexcept {
    static const char png[] = "\x89PNG\r\n\x1a\n";
    if (b.size() >= 8 && b.compare(0, 8, png, 8) == 0)
        return true;
    return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
           static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF;
}

TTileCache::TTileCache(std::string root, std::chrono::hours failureMemory)
    : FRoot(std::move(root)), FFailureMemory(failureMemory) {}

bool TTileCache::EnsureFolder(const std::string& sub) {
    // Every level private to the user; an existing link is not accepted.
    std::string path;
    std::size_t pos = 0;
    const std::string full = FRoot + "/" + sub;
    while (pos != std::string::npos) {
        pos = full.find('/', pos + 1);
        path = full.substr(0, pos);
        if (path.empty())
            continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    for (const std::string& p : {FRoot, full}) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            return false;
        ::chmod(p.c_str(), 0700);
    }
    return true;
}

std::string TTileCache::Tile(TTileImg kind, int z, int x, int y, const TTileHosts& hosts,
                             ITileFetcher& fetcher) {
    std::string sub, ext;
    if (!TileCacheKind(kind, sub, ext))
        return {};
    char name[96];
    std::snprintf(name, sizeof name, "%d_%d_%d%s", z, x, y, ext.c_str());
    return Fetched(sub, name, TileUrl(kind, z, x, y, hosts), kMaxTileBytes, IsTileImage, fetcher);
}

std::string TTileCache::Fetched(const std::string& sub, const std::string& name, const std::string& url,
                                std::size_t maxBytes, const std::function<bool(const std::string&)>& valid,
                                ITileFetcher& fetcher) {
    const std::string dir = FRoot + "/" + sub;
    const std::string file = dir + "/" + name;
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        const auto age =
            std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime);
        if (age < std::chrono::hours(24 * 30))
            return file;
    }
    if (url.empty())
        return {};
    {
        std::lock_guard<std::mutex> lock(FMutex);
        auto it = FFailed.find(url);
        if (it != FFailed.end()) {
            if (std::chrono::steady_clock::now() - it->second < FFailureMemory)
                return {};
            FFailed.erase(it);
        }
    }
    auto fail = [&] {
        std::lock_guard<std::mutex> lock(FMutex);
        FFailed[url] = std::chrono::steady_clock::now();
        return std::string();
    };
    std::string body;
    if (!fetcher.Fetch(url, maxBytes, body) || body.size() > maxBytes || !valid(body))
        return fail();
    if (!EnsureFolder(sub))
        return {};
    // Written beside its final name and renamed over it when complete.
    std::mt19937_64 rng(std::random_device{}());
    const std::string temp = dir + "/.tile-" + std::to_string(rng()) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    std::size_t done = 0;
    while (done < body.size()) {
        const ssize_t n = ::write(fd, body.data() + done, body.size() - done);
        if (n <= 0 && errno != EINTR)
            break;
        if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    const bool ok = done == body.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return {};
    }
    return file;
}

bool TTileCache::Download(TMeshGridCells& grid, TTileImg kind, const TTileHosts& hosts, ITileFetcher& fetcher,
                          const std::atomic<bool>* cancel, int* present) {
    if (present)
        *present = 0;
    std::size_t cells = 0;
    for (const auto& col : grid)
        cells += col.size();
    if (cells > kMaxTilesPerRun)
        return false;
    for (auto& col : grid)
        for (TDMPlot_Rec& c : col) {
            if (cancel && cancel->load())
                return false;
            int z = 0, x = 0, y = 0;
            c.ImgFileName.clear();
            if (std::sscanf(c.Code.c_str(), "%d/%d/%d", &z, &x, &y) != 3)
                continue;
            c.ImgFileName = Tile(kind, z, x, y, hosts, fetcher);
            if (!c.ImgFileName.empty() && present)
                ++*present;
        }
    return true;
}

} // namespace kel
