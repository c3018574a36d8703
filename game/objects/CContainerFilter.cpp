/*
 * Loads a bone mask as a counted node list, with a negative count refused.
 */
#include "game/objects/CContainerFilter.h"

#include "game/objects/CRecordReader.h"

bool CContainerFilter::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerFilter");
    reader.ReadList(nodes, CRecordReader::ERefuseNegativeCount);
    return reader.Ok();
}
