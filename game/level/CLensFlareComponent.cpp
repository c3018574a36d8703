/*
 * Loads a lens-flare record and, on destruction, frees it only if owned.
 */
#include "game/level/CLensFlareComponent.h"

#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/CComponentLensFlare.h"

CLensFlareComponent::~CLensFlareComponent()
{
    // The template's record is only borrowed, so it must survive.
    if (m_ownsRecord)
        delete m_record;
}

void CLensFlareComponent::Load(CMemoryStream* stream)
{
    LoadOwnedComponentRecord(stream, m_template, m_record, m_ownsRecord);
}
