#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace vitrel
{
namespace collada
{

/// The cache of streamed animation blocks, reached through the process-wide `Instance`; owned by
/// the device. It starts empty; its destructor releases the blocks it still holds.
class CAnimationStreamingManager
{
public:
    /// Registers itself as `Instance`.
    CAnimationStreamingManager();
    /// Releases the blocks and clears `Instance` when it is this manager.
    ~CAnimationStreamingManager();

    CAnimationStreamingManager(const CAnimationStreamingManager&) = delete;
    CAnimationStreamingManager& operator=(const CAnimationStreamingManager&) = delete;

    /// Number of cached blocks.
    std::size_t getBlockCount() const { return Blocks.size(); }

    static CAnimationStreamingManager* Instance;

private:
    /// Blocks by their offset in their file.
    std::map<std::uint32_t, std::vector<std::uint8_t>> Blocks;
};

} // namespace collada
} // namespace vitrel
