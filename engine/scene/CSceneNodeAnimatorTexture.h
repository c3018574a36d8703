#pragma once

#include "engine/core/SAllocator.h"
#include "engine/scene/ISceneNodeAnimator.h"
#include "engine/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace vitrel
{
namespace scene
{

/// Flips the first texture parameter of its node's first material through a list of textures,
/// one every `timePerFrame` milliseconds from the start time, looping or stopping on the last.
/// Attributes "TimePerFrame", "Loop" and one "Texture" key per texture.
class CSceneNodeAnimatorTexture : public ISceneNodeAnimator
{
public:
    using TextureArray = std::vector<boost::intrusive_ptr<video::ITexture>,
                                     core::SAllocator<boost::intrusive_ptr<video::ITexture>, 0>>;

    /// Holds one reference per texture. A time per frame of 0 or less is taken as 1 ms.
    CSceneNodeAnimatorTexture(const TextureArray& textures, int timePerFrame, bool loop,
                              unsigned int startTime);
    ~CSceneNodeAnimatorTexture() override;

    void animateNode(ISceneNode* node, unsigned int timeMs) override;
    /// With the editor's options bit one null texture follows the list. At most 255 textures have
    /// keys; further textures are not written (logged).
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Replaces the textures by the non-null "Texture" keys 1, 2, … up to the first missing one,
    /// and recomputes the end time.
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_TEXTURE; }

    const TextureArray& getTextures() const { return m_textures; }
    int getTimePerFrame() const { return m_timePerFrame; }
    unsigned int getEndTime() const { return m_endTime; }

private:
    /// Time per frame as used, unsigned: 0 counts as 1 ms.
    unsigned int frameTime() const;
    void updateEndTime();

    TextureArray m_textures;
    int m_timePerFrame;
    unsigned int m_startTime;
    unsigned int m_endTime;
    bool m_loop;
};

} // namespace scene
} // namespace vitrel
