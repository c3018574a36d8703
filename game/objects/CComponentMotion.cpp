/*
 * Loads a name and then seven name and value pairs, with one read per field.
 */
#include "game/objects/CComponentMotion.h"

#include "game/objects/CRecordReader.h"

bool CComponentMotion::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentMotion");
    reader.Read(m_name);
    // Each pair lies in the stream as name, then value, so its two reads must stay together and in
    // this order.
    reader.Read(m_pair1Name);
    reader.Read(m_pair1Value);
    reader.Read(m_pair2Name);
    reader.Read(m_pair2Value);
    reader.Read(m_pair3Name);
    reader.Read(m_pair3Value);
    reader.Read(m_pair4Name);
    reader.Read(m_pair4Value);
    reader.Read(m_pair5Name);
    reader.Read(m_pair5Value);
    reader.Read(m_pair6Name);
    reader.Read(m_pair6Value);
    reader.Read(m_pair7Name);
    reader.Read(m_pair7Value);
    return reader.Ok();
}
