#pragma once
// Coordinate-system descriptions: a datum with a Japanese plane rectangular
// zone, Web Mercator, or any other system by its EPSG code; their EPSG
// codes, captions, the datum texts of LandXML, the outside math library's
// axis mode, the datum lists of the user interface, and the EPSG names of
// the systems used in Japan. Stream form: one block holding the type and
// the zone or code (Int32 each).
#include "core/base/Stream.h"

#include <cstdint>
#include <string>

namespace kel {

enum TLuCSType : std::int32_t {
    csNone = 0,
    csJPN = 1, // Tokyo datum
    csJGD2000 = 2,
    csJGD2011 = 3,
    csWebMercator = 4,
    csEPSG = 5,
    csJGD2024 = 6,
};

struct TLuCSInfo {
    TLuCSType FCsType = csNone;
    std::int32_t FCsNo = 0; // zone 1..19 of the plane rectangular types, the code of csEPSG

    void ZeroClear() noexcept {
        FCsType = csNone;
        FCsNo = 0;
    }
    void SaveToStream(TStream& s) const;
    // A type outside 0..6 reads as csNone; the zone or code as stored.
    void LoadFromStream(TStream& s);

    // csJPN, csJGD2000, csJGD2011 and csJGD2024.
    bool IsJGD() const noexcept;
    bool IsPlaneRect() const noexcept { return IsJGD(); }
    TLuCSType GetCSType() const noexcept { return FCsType; }
    void SetCSType(TLuCSType t) noexcept { FCsType = t; }
    std::int32_t GetZone() const noexcept { return FCsNo; }
    void SetZone(std::int32_t z) noexcept { FCsNo = z; }

    // The stored code for csEPSG, else ZoneToEpsg's code (6677 where none
    // can be formed).
    std::int32_t GetEpsgCode() const noexcept;
    // A recognised code sets its type and zone, any other makes csEPSG.
    void SetEpsgCode(std::int32_t code) noexcept;
    // A recognised code sets its type and zone (true), any other JGD2011
    // zone 9 (false).
    bool SetEPSG_JGD(std::int32_t code) noexcept;
    std::string GetCaption() const;

    void GetXMLAxisMode(std::string& horizontalDatum, std::string& horizontalCoordinateSystemName) const;
    void SetXMLAxisMode(const std::string& horizontalDatum,
                        const std::string& horizontalCoordinateSystemName);
    // Mode 0 Tokyo, 1 JGD2000, 2 JGD2011 (and JGD2024); false with zone 9
    // when there is no valid zone.
    bool GetNubAxisMode(std::uint8_t& axisMode, std::uint8_t& axisNo) const noexcept;
    void SetNubAxisMode(std::uint8_t axisMode, std::uint8_t axisNo) noexcept;

    // Position in the datum lists: JGD2011 0, JGD2000 1, Tokyo 2, Web
    // Mercator 3, JGD2024 4 (csNone and csEPSG 0).
    std::int32_t CSTypeToDatumIndex() const noexcept;
    // Sets the type of a list position (outside 1..4 JGD2011); the zone stays.
    void DatumIndexToCSType(std::int32_t index) noexcept;

    bool operator==(const TLuCSInfo&) const = default;
};
static_assert(sizeof(TLuCSInfo) == 8);

// The code of a type and zone: the plane rectangular types for zones 1..19
// (JGD2024 takes JGD2011's codes), Web Mercator 3857; otherwise 6677 and
// false.
bool ZoneToEpsg(TLuCSType type, std::int32_t zone, std::int32_t& code) noexcept;
// The type and zone of the plane rectangular codes of Tokyo, JGD2000 and
// JGD2011, and of 3857; false for any other code.
bool EpsgToCSType(std::int32_t code, TLuCSType& type, std::int32_t& zone) noexcept;
// The zone-1 code of a type (0 where it has none).
std::int32_t ZoneOneEpsg(TLuCSType type) noexcept;
// The EPSG name of the systems used in Japan; false and empty for others.
bool GetEpsgName(std::int32_t code, std::string& name);

} // namespace kel
