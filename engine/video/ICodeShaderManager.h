#pragma once

#include "engine/video/IShaderCode.h"
#include "engine/video/IShaderManager.h"

#include <cstdint>

namespace vitrel
{
namespace video
{

/// A shader manager that also keeps a registry of compiled shader codes and the optional
/// configuration text ("glsl.config", every "^" a line feed) put into every shader source.
class ICodeShaderManager : public IShaderManager
{
public:
    /// The registry of shader codes, keyed by the code's name.
    class CShaderCodeManager
        : public core::detail::SIDedCollection<
              boost::intrusive_ptr<IShaderCode>, std::uint16_t,
              core::detail::sidedcollection::SEmptyProperties,
              core::detail::sidedcollection::SValueTraits<boost::intrusive_ptr<IShaderCode>>>
    {
    };

    ICodeShaderManager();
    ~ICodeShaderManager() override;

    /// Reads the named configuration file once. While it is missing, every call tries again (the
    /// warning is logged once per process).
    void initAdditionalConfig(const char* fileName);
    /// The configuration text (null until read) and its length (-1 until read).
    const char* getAdditionalConfig() const { return AdditionalConfig; }
    std::int32_t getAdditionalConfigLength() const { return AdditionalConfigLength; }

    /// A new process buffer holding the three texts and the configuration text, zero-terminated;
    /// `totalLength` (may be null) receives its length. Release it with `releaseProcessBuffer`.
    char* makeShaderCodeName(const char* first, std::uint32_t firstLength, const char* second,
                             std::uint32_t secondLength, const char* third, std::uint32_t thirdLength,
                             std::uint32_t* totalLength) const;
    /// As above with measured lengths; a null text counts as empty.
    char* makeShaderCodeName(const char* first, const char* second, const char* third,
                             std::uint32_t* totalLength) const;

    /// The registered code of that name, or null.
    boost::intrusive_ptr<IShaderCode> getShaderCode(const char* name) const;
    /// Registers `code` under its own name, which must be free; returns the id (0xFFFF when refused).
    std::uint16_t addShaderCode(const boost::intrusive_ptr<IShaderCode>& code);

    /// Removes the unused shaders, then the codes only the code registry holds; returns the number
    /// of shaders removed.
    std::uint16_t removeUnusedShaders() override;
    /// Removes the codes only the code registry holds; returns their number.
    std::uint16_t removeUnusedShaderCodes();

    const CShaderCodeManager& getShaderCodes() const { return ShaderCodes; }

protected:
    CShaderCodeManager ShaderCodes;
    char* AdditionalConfig = nullptr;
    std::int32_t AdditionalConfigLength = -1;
};

} // namespace video
} // namespace vitrel
