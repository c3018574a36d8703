#pragma once

#include "game/objects/IComponentBase.h"

#include <type_traits>

class CMemoryStream;

/// Points a component's `record` at the record it plays from. With a stream, a new record is read
/// from it; when that read fails (the reader has logged and failed the stream) the component keeps
/// the record it had and false is returned. Otherwise the record it owned is freed and the new one
/// is owned. Without a stream, the record it owned is freed and the library's `templateRecord` is
/// used when it is of that type (null otherwise), owned by the library.
template <class Record>
bool LoadOwnedComponentRecord(CMemoryStream* stream, IComponentBase* templateRecord, Record*& record,
                              bool& owned)
{
    using Mutable = std::remove_const_t<Record>;
    if (stream != nullptr)
    {
        auto* read = new Mutable();
        if (!read->Load(stream))
        {
            delete read;
            return false;
        }
        if (owned)
            delete record;
        record = read;
        owned = true;
        return true;
    }
    if (owned)
        delete record;
    owned = false;
    record = dynamic_cast<Mutable*>(templateRecord);
    return true;
}
