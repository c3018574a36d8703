#pragma once

#include "engine/os/Printer.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// The record a component plays from: with a stream, a new `Record` read from it (`owned` set);
/// without one, the template record when it is a `Record`. Null, logged under `component` and
/// `ownerId`, when the stream's record is damaged or there is no template record.
template <class Record>
Record* LoadComponentRecord(CMemoryStream* stream, IComponentBase* templateRecord, bool& owned,
                            const char* component, int ownerId)
{
    owned = false;
    if (stream == nullptr)
    {
        auto* shared = dynamic_cast<Record*>(templateRecord);
        if (shared == nullptr)
            vitrel::os::Printer::logf(vitrel::ELL_ERROR, "%s: object %d: no record", component, ownerId);
        return shared;
    }
    auto* record = new Record();
    if (!record->Load(stream))
    {
        delete record;
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "%s: object %d: damaged record", component, ownerId);
        return nullptr;
    }
    owned = true;
    return record;
}
