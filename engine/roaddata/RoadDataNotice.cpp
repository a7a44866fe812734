#include "engine/roaddata/RoadDataNotice.h"

#include <cstdio>
#include <utility>

namespace kel {

namespace {
TRoadDataNoticeHandler& Handler() {
    static TRoadDataNoticeHandler h;
    return h;
}
} // namespace

TRoadDataNoticeHandler SetRoadDataNoticeHandler(TRoadDataNoticeHandler H) {
    return std::exchange(Handler(), std::move(H));
}

void RoadDataNotice(const std::string& Text) {
    if (auto& h = Handler()) {
        h(Text);
        return;
    }
    std::fprintf(stderr, "%s\n", Text.c_str());
}

} // namespace kel
