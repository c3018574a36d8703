#include "game/level/CLensFlareComponent.h"

#include "game/objects/CComponentLensFlare.h"

CLensFlareComponent::~CLensFlareComponent()
{
    if (m_ownsRecord)
        delete m_record;
}

void CLensFlareComponent::Load(CMemoryStream* stream)
{
    if (stream == nullptr)
    {
        m_record = dynamic_cast<const CComponentLensFlare*>(m_template);
        return;
    }
    auto* record = new CComponentLensFlare();
    if (!record->Load(stream))
    {
        // The reader has logged and failed the stream.
        delete record;
        return;
    }
    if (m_ownsRecord)
        delete m_record;
    m_record = record;
    m_ownsRecord = true;
}
