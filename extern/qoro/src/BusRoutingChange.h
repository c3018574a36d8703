#pragma once

#include <cstdint>

namespace qoro
{

namespace QoroDSPGeneralParameter
{
/// Which routing volume of an auxiliary bus a change sets.
enum BusRoutingType : int32_t
{
    BUS_ROUTING_DRY = 0,
    BUS_ROUTING_WET = 1,
    BUS_ROUTING_DRY_AND_WET = 2
};
} // namespace QoroDSPGeneralParameter

/// One queued routing-volume change; the engine owns the record and its name copies.
struct BusRoutingChange
{
    /// Owned copy of the bus name; null when the given name was empty.
    char* m_busName;
    /// Owned copy of the second name; carried along, no bus operation reads it.
    char* m_secondName;
    /// A `QoroDSPGeneralParameter::BusRoutingType`; other values are refused with a warning.
    int32_t m_routingType;
    float m_dryVolume;
    float m_wetVolume;
    /// Seconds.
    float m_fadeTime;
};

} // namespace qoro
