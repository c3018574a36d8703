#pragma once

#include "engine/collada/IObject.h"
#include "engine/core/IReferenceCounted.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace video
{
class ITexture;
}

namespace collada
{

struct SImage;

/// An image record of a loaded resource file with the texture it had when built. The count
/// starts at 1 (the creator's). Its destructor releases the texture, then the database copy
/// (which may unload the file, by the handle's auto-unload rule).
class CImage : public IObject, public IReferenceCounted
{
public:
    /// Takes the record's id as the object id and its texture with a reference.
    CImage(const CColladaDatabase& database, SImage* record);
    ~CImage() override;

    SImage* getImage() const { return m_record; }
    const boost::intrusive_ptr<video::ITexture>& getTexture() const { return m_texture; }

private:
    boost::intrusive_ptr<video::ITexture> m_texture;
    SImage* m_record;
};

} // namespace collada
} // namespace vitrel
