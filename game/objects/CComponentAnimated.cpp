/*
 * Fills the animation record through one reader, whose Ok() reports the outcome of the whole
 * sequence.
 */
#include "game/objects/CComponentAnimated.h"

#include "game/objects/CRecordReader.h"

bool CComponentAnimated::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentAnimated");
    reader.Read(animationFile);
    reader.Read(defaultClip);
    reader.Read(defaultSpeed);
    reader.Read(defaultLoop);
    reader.Read(mixing);
    reader.Read(blending);
    // A negative filter count fails the load, as this flag asks.
    reader.ReadList(filters, CRecordReader::ERefuseNegativeCount);
    reader.Read(reserved);
    reader.Read(updateCollision);
    reader.Read(interpolateKeys);
    return reader.Ok();
}
