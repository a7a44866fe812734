// The stand-in plan library: a plan file here is a JSON description
//   { "groups": [[route...], [route...]],
//     "dataFile": "...",
//     "rvin": [{ "name": "...", "centre": [x, y, z],
//                "routes": [{ "id": n, "name": "...", "in": "...", "out": "...",
//                             "inSkhk": n, "points": [[x, y, z]...], "stops": [s...] }] }] }
// with a route { "file": "...", "visible": b, "ofk": n, "jsf": n, "cache": n }.
// A file that is missing or does not read as such a description gives no
// interface.
#include "platform/kelplan/PlanInterface.h"

#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelExport.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>

namespace kel::pln {
namespace {

using nlohmann::json;

// Turns a JSON plan description into a tree of objects and serves it through two C entries behind
// the abstract interfaces. The create entry runs ReadPlan, which gives either a whole TPlan or
// nothing. The plan owns its routes and intersections through unique_ptr, and callers only borrow
// raw pointers to them, so they must drop those pointers before they free the plan. Once it is
// loaded, the query methods just read what is stored.
class TRoute final : public IRefRoute {
public:
    std::u16string file;
    bool visible = true;
    std::int32_t ofk = 0, jsf = 0, cache = 0;
    void FileName(std::u16string& Out) override { Out = file; }
    std::int32_t CacheID() override { return cache; }
    bool Visible() override { return visible; }
    std::int32_t OfkIndex() override { return ofk; }
    std::int32_t JsfIndex() override { return jsf; }
};

class TRvin final : public IDriveRouteRvin {
public:
    std::u16string name;
    double centre[3] = {0, 0, 0};
    std::vector<TPlnDriveRoute> routes;
    void Name(std::u16string& Out) override { Out = name; }
    std::int32_t RouteCount() override { return static_cast<std::int32_t>(routes.size()); }
    // An index outside the list overwrites Out with a default route (ID -1, no points), so nothing
    // from an earlier call stays in it. A valid route is copied, so Out does not depend on the
    // plan's lifetime.
    void Route(TPlnDriveRoute& Out, std::int32_t j) override {
        Out = j >= 0 && j < RouteCount() ? routes[static_cast<std::size_t>(j)] : TPlnDriveRoute{};
    }
    void Centre(double& x, double& y, double& z) override { x = centre[0], y = centre[1], z = centre[2]; }
};

class TPlan final : public IPlanInterfaceBase {
public:
    // Index 0 answers the Route1 calls and index 1 the Route2 calls. An entry may be null, and
    // RouteCount1 and RouteCount2 count such entries too.
    std::vector<std::unique_ptr<TRoute>> groups[2];
    std::u16string dataFile;
    std::vector<std::unique_ptr<TRvin>> rvin;

    std::int32_t RouteCount1() override { return static_cast<std::int32_t>(groups[0].size()); }
    std::int32_t RouteCount2() override { return static_cast<std::int32_t>(groups[1].size()); }
    void Route1(IRefRoute*& Out, std::int32_t Idx) override { Out = At(0, Idx); }
    void Route2(IRefRoute*& Out, std::int32_t Idx) override { Out = At(1, Idx); }
    // Appends to List without clearing it, so a caller that reuses a list keeps its old entries.
    // DataFileName is set even when the result is false.
    bool RvinRoutes(std::u16string& DataFileName, std::vector<IDriveRouteRvin*>& List) override {
        DataFileName = dataFile;
        for (auto& r : rvin)
            List.push_back(r.get());
        return !rvin.empty();
    }

private:
    // Null means either an index out of range or an entry that is null in the plan. The sign is
    // tested before the cast, because -1 as size_t would become a huge index.
    IRefRoute* At(int g, std::int32_t i) {
        auto& l = groups[g];
        return i >= 0 && i < static_cast<std::int32_t>(l.size()) ? l[static_cast<std::size_t>(i)].get()
                                                                 : nullptr;
    }
};

// A missing key gives empty text, but a value that is not a string throws, which makes ReadPlan
// give up the whole plan.
std::u16string Text(const json& j, const char* key) {
    return Utf8ToUtf16(j.value(key, std::string()));
}

std::unique_ptr<TPlan> ReadPlan(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nullptr;
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value, which the next test catches.
    const json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return nullptr;
    auto plan = std::make_unique<TPlan>();
    try {
        if (doc.contains("groups"))
            for (std::size_t g = 0; g < 2 && g < doc["groups"].size(); ++g)
                for (const json& r : doc["groups"][g]) {
                    // A null entry keeps its place so that later routes keep their index: with
                    // [null, {...}] the real route is still number 1.
                    if (r.is_null()) {
                        plan->groups[g].push_back(nullptr);
                        continue;
                    }
                    auto route = std::make_unique<TRoute>();
                    route->file = Text(r, "file");
                    route->visible = r.value("visible", true);
                    route->ofk = r.value("ofk", 0);
                    route->jsf = r.value("jsf", 0);
                    route->cache = r.value("cache", 0);
                    plan->groups[g].push_back(std::move(route));
                }
        plan->dataFile = Text(doc, "dataFile");
        if (doc.contains("rvin"))
            for (const json& x : doc["rvin"]) {
                auto r = std::make_unique<TRvin>();
                r->name = Text(x, "name");
                // A centre with fewer than three numbers leaves the remaining coordinates at 0.
                if (x.contains("centre"))
                    for (std::size_t k = 0; k < 3 && k < x["centre"].size(); ++k)
                        r->centre[k] = x["centre"][k].get<double>();
                if (x.contains("routes"))
                    for (const json& d : x["routes"]) {
                        TPlnDriveRoute route;
                        route.ID = d.value("id", -1);
                        route.Name = Text(d, "name");
                        route.InSyuName = Text(d, "in");
                        route.OutSyuName = Text(d, "out");
                        route.InSyuSkhk = d.value("inSkhk", 0);
                        // Each point adds exactly three numbers, with short ones filled up by 0:
                        // [5, 6] becomes 5, 6, 0. Readers can thus step through Points in threes.
                        if (d.contains("points"))
                            for (const json& p : d["points"])
                                for (std::size_t k = 0; k < 3; ++k)
                                    route.Points.push_back(k < p.size() ? p[k].get<double>() : 0.0);
                        if (d.contains("stops"))
                            for (const json& s : d["stops"])
                                route.StopSta.push_back(s.get<double>());
                        r->routes.push_back(std::move(route));
                    }
                plan->rvin.push_back(std::move(r));
            }
    } catch (const json::exception&) {
        // A value of the wrong type anywhere ends here. The half-built plan is released by its
        // unique_ptr, so a caller never sees part of a plan.
        return nullptr;
    }
    return plan;
}

} // namespace
} // namespace kel::pln

extern "C" {

KEL_EXPORT void plnCreateArgInterface(kel::pln::IPlanInterfaceBase** Intf, const char16_t* FileName) {
    kel::CBoundaryVoid([&] {
        if (!Intf)
            return;
        *Intf = nullptr;
        // Ownership passes to the caller, who gives it back through plnFreeArgInterface. *Intf was
        // cleared beforehand, so a null name or an unreadable plan leaves it null.
        if (FileName)
            *Intf = kel::pln::ReadPlan(kel::Utf16ToUtf8(FileName)).release();
    });
}

KEL_EXPORT void plnFreeArgInterface(kel::pln::IPlanInterfaceBase** Intf) {
    kel::CBoundaryVoid([&] {
        if (!Intf || !*Intf)
            return;
        // The interface destructor is protected and not virtual, so the object must be deleted as
        // the TPlan it was created as. Setting the pointer to null afterwards makes a second call
        // with the same variable do nothing.
        delete static_cast<kel::pln::TPlan*>(*Intf);
        *Intf = nullptr;
    });
}
}
