#pragma once

#include "engine/video/IShaderManager.h"

namespace vitrel
{
namespace video
{

/// The null driver's shader manager: makes `CNullShader`s.
class CNullShaderManager : public IShaderManager
{
public:
    /// The shader registered under `name`, or a new `CNullShader` registered under it with the
    /// registry's next id; null when the registry is full.
    boost::intrusive_ptr<IShader> createShader(const char* name);
    /// A new `CNullShader` with id 0 and an empty name; `name` is not used.
    boost::intrusive_ptr<IShader> createEmptyShader(const char* name) override;
    std::uint16_t removeUnusedShaders() override { return IShaderManager::removeUnusedShaders(); }
};

} // namespace video
} // namespace vitrel
