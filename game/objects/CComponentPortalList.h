#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// No fields.
class CComponentPortalList : public IComponentBase
{
public:
    /// Reads nothing: the record has no fields.
    bool Load(CMemoryStream* stream);
};
