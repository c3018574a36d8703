/*
 * Loads a trigger's box, firing limit, visibility, handler source and watched object id.
 */
#include "game/objects/CComponentTrigger.h"

#include "game/objects/CRecordReader.h"

bool CComponentTrigger::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentTrigger");
    reader.Read(m_value);
    // Position and size are only stored here; this method does not touch the object's base values.
    reader.Read(m_position);
    reader.Read(m_size);
    reader.Read(m_activations);
    reader.Read(m_visible);
    reader.Read(m_script);
    reader.Read(m_activator);
    return reader.Ok();
}
