/*
 * Gives a shader without a program a hash equal to its id, recomputed on request when marked
 * dirty.
 */
#include "engine/video/CNullShader.h"

namespace vitrel
{
namespace video
{

CNullShader::CNullShader(std::uint16_t id, const char* name, IVideoDriver* driver)
    : IShader(id, name, driver), HashValue(id)
{
    // Position is attribute 0, so the shift gives mask 1.
    VertexAttributeMask = 1u << EVA_POSITION;
}

CNullShader::CNullShader(IVideoDriver* driver) : IShader(0, "", driver), HashValue(0) {}

void CNullShader::serializeAttributes(io::IAttributes* attributes) const
{
    IShader::serializeAttributes(attributes);
}

void CNullShader::deserializeAttributes(io::IAttributes* attributes)
{
    IShader::deserializeAttributes(attributes);
    // Reading attributes may change the id, so the hash is taken again at once.
    updateHash();
}

std::uint32_t CNullShader::getHashValue()
{
    if (HashDirty)
        updateHash();
    return HashValue;
}

std::uint32_t CNullShader::getShaderSize()
{
    // Brings the hash up to date as well; `updateHash` leaves the size itself alone.
    if (HashDirty)
        updateHash();
    return ShaderSize;
}

void CNullShader::updateHash()
{
    HashValue = ID;
    HashDirty = false;
}

} // namespace video
} // namespace vitrel
