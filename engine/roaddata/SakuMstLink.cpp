/*
 * Holds one process-wide factory in a function-local static, so it exists before first use,
 * whichever function is called first.
 */
#include "engine/roaddata/SakuMstLink.h"

#include <utility>

namespace kel {

namespace {
TSakuMstFactory& Factory() {
    static TSakuMstFactory f;
    return f;
}
} // namespace

TSakuMstFactory SetSakuMstFactory(TSakuMstFactory F) {
    return std::exchange(Factory(), std::move(F));
}

std::unique_ptr<ISakuMstAccess> MakeSakuMstAccess() {
    auto& f = Factory();
    return f ? f() : nullptr;
}

} // namespace kel
