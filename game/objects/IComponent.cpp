/*
 * Saves and restores a component's enabled flag directly, bypassing the virtual `Enable`.
 */
#include "game/objects/IComponent.h"

#include "engine/io/CMemoryStream.h"

void IComponent::SaveSave(CMemoryStream* stream)
{
    stream->WriteBool(m_enabled);
}

void IComponent::SaveLoad(CMemoryStream* stream)
{
    m_enabled = stream->ReadBool();
}
