#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/vitrelString.h"

#include <cstdint>

namespace vitrel
{
namespace video
{

/// A texture of the video driver. Only what the typed attributes rely on is declared here: the
/// texture's name and its 16-bit id in the texture manager's registry.
class ITexture : public IReferenceCounted
{
public:
    explicit ITexture(const char* name) : m_name(name ? name : "") {}

    const core::stringc& getName() const { return m_name; }
    std::uint16_t getID() const { return m_id; }
    void setID(std::uint16_t id) { m_id = id; }

protected:
    core::stringc m_name;
    std::uint16_t m_id = 0;
};

} // namespace video
} // namespace vitrel
