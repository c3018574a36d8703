#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// The scene an object is drawn from, its material features and its batch entries.
class CComponentMesh : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// The scene file the object's node is built from.
    vitrel::core::stringc m_meshFile;
    /// Material feature 0x08.
    bool m_screenTexture = false;
    /// Material feature 0x01.
    bool m_scrolling = false;
    /// Material feature 0x02.
    bool m_fadeIn = false;
    /// Material feature 0x04 when fade in is clear.
    bool m_fadeOut = false;
    /// Material feature 0x10 when neither fade flag is set.
    bool m_pointLight = false;
    /// Batch-entry ids as decimal integers, each followed by ", ".
    vitrel::core::stringc m_batchIds;
};
