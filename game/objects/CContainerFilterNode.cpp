/*
 * Reads a bone name and its weight; the name is stored as it comes, suffix included.
 */
#include "game/objects/CContainerFilterNode.h"

#include "game/objects/CRecordReader.h"

bool CContainerFilterNode::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerFilterNode");
    reader.Read(nodeName);
    reader.Read(weight);
    return reader.Ok();
}
