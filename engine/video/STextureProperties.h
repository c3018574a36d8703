#pragma once

#include "engine/core/vitrelString.h"
#include "engine/video/E_PIXEL_FORMAT.h"
#include "engine/video/ITexture.h"
#include "engine/video/SIDedCollection.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{
namespace detail
{
namespace texturemanager
{

/// Where a registered texture came from: the file it was loaded from as that file reported it
/// (empty for textures made in memory) and the pixel format of the source data before any
/// conversion (`UNKNOWN` when not recorded).
struct STextureProperties
{
    core::stringc Path;
    E_PIXEL_FORMAT PixelFormat = UNKNOWN;

    template <typename TCollection, typename TId>
    void onRemove(TCollection&, TId)
    {
    }
};

} // namespace texturemanager

/// The name index of the texture manager's textures: one reference per texture, keyed by the
/// texture's own name (not copied), ids reused lowest first.
using CTextureCollection = core::detail::SIDedCollection<
    boost::intrusive_ptr<ITexture>, std::uint16_t, texturemanager::STextureProperties,
    core::detail::sidedcollection::SValueTraits<boost::intrusive_ptr<ITexture>>>;

} // namespace detail
} // namespace video
} // namespace vitrel
