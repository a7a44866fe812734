// The raster library over GDAL's C interface: the tools' argument vectors go
// to GDALWarpAppOptionsNew / GDALTranslateOptionsNew as they stand, except
// warp's own "-ratio", which becomes "-ts" and "-te" of the proposed output.
#include "platform/gdalkel/GdalKel.h"

#include "platform/sys/Codec.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include <charconv>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace kel {
namespace {

// Each entry that opens a dataset calls this first, because GDAL finds no driver before
// registration. The once_flag makes repeated calls free of work, and a concurrent first call waits
// until the drivers are in place.
void EnsureRegistered() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

// A null text becomes an empty string, so callers test only for empty.
std::string ToUtf8(const char16_t* s) {
    if (!s)
        return {};
    return Utf16ToUtf8(std::u16string_view(s));
}

// A null argv gives an empty vector whatever argc says, which the entries' size check then turns
// away. A null element becomes an empty argument and keeps its position.
std::vector<std::string> ReadArgs(std::uint32_t argc, const char16_t* const* argv) {
    std::vector<std::string> out;
    if (!argv)
        return out;
    out.reserve(argc);
    for (std::uint32_t i = 0; i < argc; ++i)
        out.push_back(ToUtf8(argv[i]));
    return out;
}

// A null-terminated char* vector over strings that outlive it.
std::vector<char*> CVector(std::vector<std::string>& v) {
    // The pointers go straight into v's strings, so v must not be changed while the result is in
    // use: growth could move the strings and leave the pointers dangling.
    std::vector<char*> out;
    out.reserve(v.size() + 1);
    for (auto& s : v)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// to_chars without a precision writes the shortest text that reads back as the same double, with a
// point whatever the locale, so extents reach GDAL unrounded. That text is far shorter than 64
// characters.
std::string NumberText(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The whole text must be one finite number: "0.25" passes, while "0.25x", an empty text and "inf"
// do not. from_chars ignores the locale, so a decimal comma is not accepted.
bool ParseNumber(const std::string& s, double& v) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

// Errors of one call: every message reaches the caller's procedure (when
// given) and nothing is printed.
struct TErrorSink {
    const TGdalWarpCallbacks* Callbacks = nullptr;
    bool Failed = false;
};

void CPL_STDCALL SinkHandler(CPLErr cls, CPLErrorNum no, const char* msg) {
    auto* sink = static_cast<TErrorSink*>(CPLGetErrorHandlerUserData());
    if (!sink)
        return;
    // Only CE_Failure and CE_Fatal mark the call as failed. Debug messages and warnings are passed
    // on without changing the result.
    if (cls >= CE_Failure)
        sink->Failed = true;
    if (sink->Callbacks && sink->Callbacks->ErrorProc)
        sink->Callbacks->ErrorProc(sink->Callbacks->ErrorContext, static_cast<std::int32_t>(cls), no,
                                   msg ? msg : "");
}

// Installs SinkHandler for the lifetime of one entry call. GDAL keeps the address of FSink as user
// data, which is why the scope cannot be copied. Objects declared after it are destroyed first, so
// what GDAL reports while closing the source still lands in the sink.
class TErrorScope {
public:
    explicit TErrorScope(const TGdalWarpCallbacks* cb) {
        FSink.Callbacks = cb;
        CPLPushErrorHandlerEx(SinkHandler, &FSink);
    }
    ~TErrorScope() { CPLPopErrorHandler(); }
    TErrorScope(const TErrorScope&) = delete;
    TErrorScope& operator=(const TErrorScope&) = delete;
    TErrorSink& Sink() noexcept { return FSink; }

private:
    TErrorSink FSink;
};

// Runs only when ProgressProc is set, since gdalWarpKel installs it on that condition; hence no
// null test here. The procedure's result goes back unchanged, and GDAL stops the work on zero.
int CPL_STDCALL ProgressAdapter(double fraction, const char* message, void* data) {
    auto* cb = static_cast<const TGdalWarpCallbacks*>(data);
    // GDAL's last step may overshoot 1 by a rounding error.
    fraction = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
    return cb->ProgressProc(cb->ProgressContext, fraction, message ? message : "");
}

// Closes the dataset on every way out of an entry, early returns included. A failed open leaves H
// null and nothing to close.
struct TDatasetCloser {
    GDALDatasetH H = nullptr;
    ~TDatasetCloser() {
        if (H)
            GDALClose(H);
    }
};

// Takes "-ratio r" out of the options; false for a missing or bad value.
bool TakeRatio(std::vector<std::string>& opts, double& ratio, bool& given) {
    given = false;
    for (size_t i = 0; i < opts.size(); ++i) {
        if (opts[i] != "-ratio")
            continue;
        // The bounds test comes first, so a trailing "-ratio" never reads past the end. Zero and
        // negative values are refused along with text that is not a number.
        if (i + 1 >= opts.size() || !ParseNumber(opts[i + 1], ratio) || ratio <= 0)
            return false;
        given = true;
        opts.erase(opts.begin() + static_cast<std::ptrdiff_t>(i),
                   opts.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        // The next element has moved into position i, so the loop's increment must land on i
        // again. At i = 0 the unsigned value wraps and the increment brings it back to 0. If the
        // option is repeated, the last value wins.
        --i;
    }
    return true;
}

// Gives the element after the first match, or an empty string. A name in the last position has no
// value and counts as absent.
std::string OptionValue(const std::vector<std::string>& opts, const char* name) {
    for (size_t i = 0; i + 1 < opts.size(); ++i)
        if (opts[i] == name)
            return opts[i + 1];
    return {};
}

bool HasOption(const std::vector<std::string>& opts, const char* name) {
    for (const auto& o : opts)
        if (o == name)
            return true;
    return false;
}

// The proposed output of warping src into the target system, scaled by
// ratio: "-ts" and "-te" appended to opts.
bool AddScaledOutput(GDALDatasetH src, std::vector<std::string>& opts, double ratio) {
    std::vector<std::string> tro;
    std::string s = OptionValue(opts, "-s_srs");
    std::string t = OptionValue(opts, "-t_srs");
    if (!s.empty())
        tro.push_back("SRC_SRS=" + s);
    if (!t.empty())
        tro.push_back("DST_SRS=" + t);
    // Built after the last push_back to tro, as its pointers refer to those strings. A missing
    // "-s_srs" or "-t_srs" adds no entry, which leaves GDAL to use the source's own system.
    auto trv = CVector(tro);
    void* tr = GDALCreateGenImgProjTransformer2(src, nullptr, trv.data());
    if (!tr)
        return false;
    double gt[6];
    int px = 0, ln = 0;
    double ext[4];
    CPLErr e = GDALSuggestedWarpOutput2(src, GDALGenImgProjTransform, tr, gt, &px, &ln, ext, 0);
    // Destroyed before the result is tested, so the failing return does not leak the transformer.
    GDALDestroyGenImgProjTransformer(tr);
    if (e != CE_None || px <= 0 || ln <= 0)
        return false;
    // Rounds to the nearest pixel: 42 pixels at ratio 0.25 give 10.5, plus 0.5 is 11, so 11; 41
    // give 10.75, so 10.
    double w = std::floor(px * ratio + 0.5), h = std::floor(ln * ratio + 0.5);
    // A small ratio can round to nothing: 40 pixels at 0.01 give 0.9, floored to 0, and a raster
    // needs at least one pixel.
    if (!(w >= 1))
        w = 1;
    if (!(h >= 1))
        h = 1;
    // Also keeps the casts below defined, as a huge ratio could give a value beyond the range of
    // long long.
    if (w > 1e7 || h > 1e7)
        return false;
    opts.push_back("-ts");
    opts.push_back(std::to_string(static_cast<long long>(w)));
    opts.push_back(std::to_string(static_cast<long long>(h)));
    opts.push_back("-te");
    // ext holds xmin, ymin, xmax, ymax, the order "-te" expects. Fixing the extent along with the
    // size means the ratio changes the pixel size and not the area covered.
    for (double v : ext)
        opts.push_back(NumberText(v));
    return true;
}

} // namespace

// The result tells the stage that failed: 1 arguments, 2 opening the source, 3 the scaled size, 4
// the options, 5 the warp, 6 an error reported although GDAL returned a target.
std::int32_t gdalWarpKel(std::uint32_t argc, const char16_t* const* argv,
                         const TGdalWarpCallbacks* callbacks) {
    EnsureRegistered();
    TErrorScope scope(callbacks);
    std::vector<std::string> args = ReadArgs(argc, argv);
    if (args.size() < 3) {
        // Raised through CPLError so that it takes the same way to the caller's procedure as
        // GDAL's own messages; the scope must already be in place.
        CPLError(CE_Failure, CPLE_IllegalArg, "gdalwarp: source and target file needed");
        return 1;
    }
    std::string src = args[args.size() - 2], dst = args.back();
    // The size check above keeps this range valid. For gdalwarp -r lanczos a.tif b.tif, elements 1
    // and 2 become the options, 3 the source and 4 the target.
    std::vector<std::string> opts(args.begin() + 1, args.end() - 2);
    double ratio = 1;
    bool ratioGiven = false;
    if (!TakeRatio(opts, ratio, ratioGiven)) {
        CPLError(CE_Failure, CPLE_IllegalArg, "gdalwarp: -ratio needs a positive number");
        return 1;
    }
    TDatasetCloser in;
    in.H = GDALOpenEx(src.c_str(), GDAL_OF_RASTER | GDAL_OF_VERBOSE_ERROR, nullptr, nullptr, nullptr);
    if (!in.H)
        return 2;
    // An explicit size or resolution takes precedence over the ratio, and a ratio of 1 leaves the
    // proposal to GDAL.
    if (ratioGiven && ratio != 1 && !HasOption(opts, "-ts") && !HasOption(opts, "-tr") &&
        !HasOption(opts, "-outsize")) {
        if (!AddScaledOutput(in.H, opts, ratio)) {
            CPLError(CE_Failure, CPLE_AppDefined, "gdalwarp: no output size for the reprojection");
            return 3;
        }
    }
    // Taken only once opts is complete, because AddScaledOutput appends to it.
    auto ov = CVector(opts);
    GDALWarpAppOptions* wo = GDALWarpAppOptionsNew(ov.data(), nullptr);
    if (!wo)
        return 4;
    if (callbacks && callbacks->ProgressProc)
        GDALWarpAppOptionsSetProgress(wo, ProgressAdapter, const_cast<TGdalWarpCallbacks*>(callbacks));
    int usage = 0;
    GDALDatasetH srcs[1] = {in.H};
    GDALDatasetH out = GDALWarp(dst.c_str(), nullptr, 1, srcs, wo, &usage);
    GDALWarpAppOptionsFree(wo);
    if (!out)
        return 5;
    // Closing writes out what is still cached, so it must come before Failed is read, or a late
    // write error would go unnoticed.
    GDALClose(out);
    return scope.Sink().Failed ? 6 : 0;
}

std::int32_t gdalTranslateKel(std::uint32_t argc, const char16_t* const* argv) {
    EnsureRegistered();
    // Without callbacks the messages are dropped, but failures are still recorded for the result.
    TErrorScope scope(nullptr);
    std::vector<std::string> args = ReadArgs(argc, argv);
    if (args.size() < 3)
        return 1;
    std::string src = args[args.size() - 2], dst = args.back();
    std::vector<std::string> opts(args.begin() + 1, args.end() - 2);
    TDatasetCloser in;
    in.H = GDALOpenEx(src.c_str(), GDAL_OF_RASTER, nullptr, nullptr, nullptr);
    if (!in.H)
        return 2;
    auto ov = CVector(opts);
    GDALTranslateOptions* to = GDALTranslateOptionsNew(ov.data(), nullptr);
    if (!to)
        return 4;
    int usage = 0;
    GDALDatasetH out = GDALTranslate(dst.c_str(), in.H, to, &usage);
    GDALTranslateOptionsFree(to);
    if (!out)
        return 5;
    GDALClose(out);
    return scope.Sink().Failed ? 6 : 0;
}

void gdalPutEnv(const char16_t* name, const char16_t* value) {
    std::string n = ToUtf8(name);
    if (n.empty())
        return;
    std::string v = ToUtf8(value);
    // A null value removes the setting, so later lookups fall back to their default.
    CPLSetConfigOption(n.c_str(), v.empty() ? nullptr : v.c_str());
    if (n == "PROJ_LIB" || n == "PROJ_DATA") {
        if (v.empty()) {
            OSRSetPROJSearchPaths(nullptr);
        } else {
            // OSRSetPROJSearchPaths takes a null-terminated list; the whole value is handed over
            // as one path.
            const char* paths[2] = {v.c_str(), nullptr};
            OSRSetPROJSearchPaths(paths);
        }
    }
}

std::int32_t gdalHasGeoInfo(const char16_t* fileName) {
    EnsureRegistered();
    TErrorScope scope(nullptr);
    std::string name = ToUtf8(fileName);
    if (name.empty())
        return 0;
    TDatasetCloser ds;
    ds.H = GDALOpenEx(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!ds.H)
        return 0;
    std::int32_t flags = 0;
    double gt[6];
    bool hasGt = GDALGetGeoTransform(ds.H, gt) == CE_None;
    // Looks for a world file beside the image when the dataset has no geotransform: first with the
    // extension derived from the image's, such as pgw for png, then with wld.
    if (!hasGt)
        hasGt = GDALReadWorldFile(name.c_str(), nullptr, gt) || GDALReadWorldFile(name.c_str(), "wld", gt);
    if (hasGt)
        flags |= GDALGetSpatialRef(ds.H) ? kGeoTransformWithSrs : kGeoTransformNoSrs;
    // Control points are tested independently, so their flag can join the one above. Without a
    // coordinate system they share the bit of a bare geotransform.
    if (GDALGetGCPCount(ds.H) > 0)
        flags |= GDALGetGCPSpatialRef(ds.H) ? kGcpWithSrs : kGeoTransformNoSrs;
    return flags;
}

} // namespace kel
