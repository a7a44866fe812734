#include "viewer/slopegen/SlopeStructServices.h"

#include <mutex>
#include <utility>

namespace kel {

namespace {
std::mutex& MakerLock() {
    static std::mutex m;
    return m;
}
TAoCesDataMaker& Maker() {
    static TAoCesDataMaker m;
    return m;
}
} // namespace

TAoCesDataMaker SetAoCesDataMaker(TAoCesDataMaker AMaker) {
    std::lock_guard<std::mutex> g(MakerLock());
    std::swap(Maker(), AMaker);
    return AMaker;
}

std::unique_ptr<IAoCesData> MakeAoCesData() {
    TAoCesDataMaker m;
    {
        std::lock_guard<std::mutex> g(MakerLock());
        m = Maker();
    }
    return m ? m() : nullptr;
}

} // namespace kel
