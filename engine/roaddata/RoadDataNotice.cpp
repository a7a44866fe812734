#include "engine/roaddata/RoadDataNotice.h"

#include "core/base/DebugOutput.h"

#include <mutex>
#include <utility>

namespace kel {

namespace {
std::mutex gNoticeLock;
TDataNoticeHandler gNotice;
TDataConfirmHandler gConfirm;
} // namespace

TDataNoticeHandler SetDataNoticeHandler(TDataNoticeHandler Handler) {
    std::lock_guard<std::mutex> lock(gNoticeLock);
    return std::exchange(gNotice, std::move(Handler));
}

TDataConfirmHandler SetDataConfirmHandler(TDataConfirmHandler Handler) {
    std::lock_guard<std::mutex> lock(gNoticeLock);
    return std::exchange(gConfirm, std::move(Handler));
}

void DataNotice(TDataNoticeKind Kind, const std::string& Text) {
    TDataNoticeHandler h;
    {
        std::lock_guard<std::mutex> lock(gNoticeLock);
        h = gNotice;
    }
    if (h)
        h(Kind, Text);
    else
        DebugOutput(Text);
}

bool DataConfirm(const std::string& Text) {
    TDataConfirmHandler h;
    {
        std::lock_guard<std::mutex> lock(gNoticeLock);
        h = gConfirm;
    }
    return h ? h(Text) : false;
}

} // namespace kel
