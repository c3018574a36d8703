#pragma once

#include "engine/video/IShader.h"

namespace vitrel
{
namespace video
{

/// The null driver's shader: no program, no tables of its own; its hash is its id.
class CNullShader : public IShader
{
public:
    /// A shader reading Position only (mask 1), hash = id.
    CNullShader(std::uint16_t id, const char* name, IVideoDriver* driver);
    /// The empty shader: id 0, empty name, mask 0, hash 0.
    explicit CNullShader(IVideoDriver* driver);

    void serializeAttributes(io::IAttributes* attributes) const override;
    /// Reads the attribute form, then takes its hash from the id.
    void deserializeAttributes(io::IAttributes* attributes) override;
    void releaseDriverSpecificResources() override {}

    virtual void bindShader() {}
    virtual std::uint32_t getHashValue();
    virtual std::uint32_t getShaderSize();

    /// hash = id; clears the hash-dirty flag.
    void updateHash();

protected:
    std::uint32_t HashValue;
    bool HashDirty = false;
    std::uint32_t ShaderSize = 0;
};

} // namespace video
} // namespace vitrel
