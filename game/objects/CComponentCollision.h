#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/CContainerCollisionLink.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// An object's collision shape.
class CComponentCollision : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Static shape; clear makes it follow the object's node.
    bool m_static = false;
    /// Initial enabled state.
    bool m_enabled = false;
    /// Read and kept; nothing uses it.
    bool m_option = false;
    vitrel::core::stringc m_name;
    std::vector<CContainerCollisionLink> m_links;
    /// Number of triangles that follow the record in an object's level record.
    int m_triangleCount = 0;
};
