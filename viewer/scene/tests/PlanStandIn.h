#pragma once
// A stand-in of the plan library's interface for tests: plan routes with
// their file, visibility and block indexes; no intersections.
#include "platform/kelplan/PlanInterface.h"

#include <string>
#include <utility>
#include <vector>

namespace kel::test {

// A plan route of the stand-in interface.
class TRefRoute : public pln::IRefRoute {
public:
    TRefRoute(std::u16string f, bool v, int ofk, int jsf)
        : file(std::move(f)), visible(v), ofkIdx(ofk), jsfIdx(jsf) {}
    void FileName(std::u16string& Out) override { Out = file; }
    std::int32_t CacheID() override { return 0; }
    bool Visible() override { return visible; }
    std::int32_t OfkIndex() override { return ofkIdx; }
    std::int32_t JsfIndex() override { return jsfIdx; }
    std::u16string file;
    bool visible;
    int ofkIdx, jsfIdx;
};

class TPlan : public pln::IPlanInterfaceBase {
public:
    std::vector<TRefRoute> routes;
    std::int32_t RouteCount1() override { return static_cast<std::int32_t>(routes.size()); }
    void Route1(pln::IRefRoute*& Out, std::int32_t i) override {
        Out = i >= 0 && i < RouteCount1() ? &routes[static_cast<std::size_t>(i)] : nullptr;
    }
    std::int32_t RouteCount2() override { return 0; }
    void Route2(pln::IRefRoute*& Out, std::int32_t) override { Out = nullptr; }
    bool RvinRoutes(std::u16string&, std::vector<pln::IDriveRouteRvin*>&) override { return false; }
};

} // namespace kel::test
