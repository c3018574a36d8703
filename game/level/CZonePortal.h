#pragma once

#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentBuiltinPlane.h"
#include "game/objects/CComponentZonesLink.h"

#include <set>

class CMemoryStream;
class CZone;

/// The level record of a portal: placement, the two zones it joins and its rectangle.
class CTemplatePortal : public CComponentBase, public CComponentZonesLink, public CComponentBuiltinPlane
{
public:
    /// Reads the whole record; false when the stream ends inside it (logged).
    bool Load(CMemoryStream* stream);
};

/// The opening between two zones. The zones manager owns every portal.
class CZonePortal
{
public:
    CZonePortal() = default;
    virtual ~CZonePortal();

    CZonePortal(const CZonePortal&) = delete;
    CZonePortal& operator=(const CZonePortal&) = delete;

    /// Reads the portal record into a new template; false when it is cut off (logged).
    bool Create(CMemoryStream* stream);

    int GetId() const { return m_id; }
    const CTemplatePortal* GetTemplate() const { return m_template; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    int GetZoneId1() const { return m_zoneId1; }
    int GetZoneId2() const { return m_zoneId2; }
    /// The distance over which the ambiance sounds of the two zones cross-fade.
    int GetAmbianceFadeDistance() const
    {
        return m_template != nullptr ? m_template->CComponentZonesLink::m_value : 0;
    }
    void AddOccludingPortal(const CZonePortal* portal) { m_occluding.insert(portal); }
    const std::set<const CZonePortal*>& GetOccludingPortals() const { return m_occluding; }

private:
    CTemplatePortal* m_template = nullptr;
    int m_id = 0;
    bool m_enabled = true;
    bool m_link = false;
    CZone* m_zone1 = nullptr;
    CZone* m_zone2 = nullptr;
    int m_zoneId1 = 0;
    int m_zoneId2 = 0;
    std::set<const CZonePortal*> m_occluding;
};
