/*
 * Loads a door's settings: animations, initial state, sounds and linked collision objects.
 */
#include "game/objects/CComponentDoor.h"

#include "game/objects/CRecordReader.h"

bool CComponentDoor::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentDoor");
    reader.Read(m_value);
    // Four strings in a row, open before close in each pair; a swap would load without error and
    // play the wrong animation.
    reader.Read(m_openAnimation);
    reader.Read(m_closeAnimation);
    reader.Read(m_secondOpenAnimation);
    reader.Read(m_secondCloseAnimation);
    reader.Read(m_opened);
    reader.Read(m_locked);
    reader.Read(m_enabled);
    reader.Read(m_autoClose);
    reader.Read(m_openSound);
    reader.Read(m_closeSound);
    reader.Read(m_collisionObject1);
    reader.Read(m_collisionObject2);
    return reader.Ok();
}
