#include "engine/collada/CImage.h"

#include "engine/collada/CResFile.h"
#include "engine/collada/SMaterial.h"
#include "engine/video/ITexture.h"

namespace vitrel
{
namespace collada
{

CImage::CImage(const CColladaDatabase& database, SImage* record)
    : IObject(database, record ? record->Id.c_str() : nullptr), m_record(record)
{
    if (record && database.getResFile())
        m_texture = database.getResFile()->getFile().getObject(record->Texture);
}

CImage::~CImage()
{
    // The texture goes before the database copy (members before bases, and explicitly here).
    m_texture.reset();
}

} // namespace collada
} // namespace vitrel
