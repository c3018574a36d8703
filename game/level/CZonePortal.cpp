#include "game/level/CZonePortal.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"

bool CTemplatePortal::Load(CMemoryStream* stream)
{
    return CComponentBase::Load(stream) && CComponentZonesLink::Load(stream) &&
           CComponentBuiltinPlane::Load(stream);
}

CZonePortal::~CZonePortal()
{
    delete m_template;
}

bool CZonePortal::Create(CMemoryStream* stream)
{
    delete m_template;
    m_template = new CTemplatePortal;
    if (!m_template->Load(stream))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "zone portal: record cut off");
        return false;
    }
    m_id = m_template->m_id;
    m_enabled = m_template->m_visible;
    m_link = m_template->m_option;
    m_zoneId1 = m_template->m_zone1;
    m_zoneId2 = m_template->m_zone2;
    return true;
}
