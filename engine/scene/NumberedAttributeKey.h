#pragma once

#include "engine/io/IAttributeExchangingObject.h"

#include <cstddef>
#include <string>

namespace vitrel
{
namespace scene
{

/// Keys of attribute lists ("Point", "Texture"): the prefix followed by the entry's 1-based number
/// as one character whose code is the number, so at most `MaxNumberedKeys` entries have keys of
/// their own.
constexpr std::size_t MaxNumberedKeys = 255;

/// The key of entry `number` (1 to `MaxNumberedKeys`).
inline std::string numberedKey(const char* prefix, std::size_t number)
{
    std::string key(prefix);
    key.push_back(static_cast<char>(static_cast<unsigned char>(number)));
    return key;
}

/// True when the editor's options bit (value 2) is set: lists then carry one empty entry more.
inline bool editorOptions(const io::SAttributeReadWriteOptions* options)
{
    return options && (options->Flags & 2) != 0;
}

} // namespace scene
} // namespace vitrel
