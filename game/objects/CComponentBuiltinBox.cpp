/*
 * Reads a box as its extents followed by its faces.
 */
#include "game/objects/CComponentBuiltinBox.h"

#include "game/objects/CRecordReader.h"

bool CComponentBuiltinBox::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentBuiltinBox");
    reader.Read(m_size);
    // Type and colour alternate in the stream, face by face.
    for (SFace& face : m_faces)
    {
        reader.Read(face.m_faceType);
        reader.Read(face.m_color);
    }
    return reader.Ok();
}
