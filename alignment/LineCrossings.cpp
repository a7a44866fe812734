// The crossings of a straight line with the points there.
#include "alignment/LineCrossings.h"

#include <cmath>

#include "alignment/Sorvan.h"
#include "alignment/internal/SyuFrame.h"
#include "alignment/internal/SyuWalk.h"
#include "alignment/internal/SyuXyd.h"

namespace kel::sorvan {

std::int32_t SyuLineXYD(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, const double (&Range)[2],
                        const double (&Line)[3], std::vector<LineCrossing>& Crossings) noexcept {
    Crossings.clear();
    try {
        SyuView a(Syu);
        if (!a.HasData())
            return kNoData;
        HeiView h(Block);
        // The walk's stations in the thread's list (its room kept from call
        // to call), merged as MergeStations merges them: a station closer
        // than 1e-5 to the one kept before it goes.
        thread_local std::vector<double> found;
        LineStations(a, h, Range, Line, found);
        // The room of orvSyuLine's list (never below one entry), worked out
        // only for a second station.
        std::uint64_t room = 1;
        for (const double s : found) {
            if (!Crossings.empty() && std::fabs(s - Crossings.back().Sta) < 1e-5)
                continue;
            if (Crossings.size() == 1)
                room = StationRoom(Syu, Block, 6);
            if (Crossings.size() >= room)
                break;
            LineCrossing& c = Crossings.emplace_back();
            c.Sta = s;
            // As orvSyuXYD1 makes it: the record whole, zero where nothing
            // was computed.
            TTeskXYD r{};
            c.Code = StationToXyd(a, Block ? &h : nullptr, s, r);
            PutXyd(r, &c.Xyd);
        }
        if (Crossings.empty())
            return kNoData;
        return kOk;
    } catch (...) {
        Crossings.clear();
        return kNoData;
    }
}

} // namespace kel::sorvan
