#pragma once

#include "engine/collada/IMesh.h"
#include "engine/core/SAllocator.h"
#include "engine/scene/CMeshBufferList.h"

#include <bitset>
#include <vector>

namespace vitrel
{

extern template class scene::CMeshBufferList<collada::IMesh>;

namespace collada
{

class CRootSceneNode;
struct SController;
struct SMorph;

/// The mesh of a morph controller: a base mesh blended with morph-target meshes by per-target
/// weights. Each buffer's output shares everything with the base buffer but Position and Normal,
/// which are blended into driver process storage. Registered with its root by id, so weight
/// animation can find it. Not cloneable. Type 1. Its buffer table (`SBuffer`: output buffer,
/// material, map) is the static meshes' one.
class CMorphingMesh : public scene::CMeshBufferList<IMesh>
{
public:
    struct STarget
    {
        boost::intrusive_ptr<IMesh> mesh;
        float weight;
    };

    /// Builds the base and the target meshes; `root` is kept to unregister from when destroyed.
    CMorphingMesh(const CColladaDatabase& database, video::IVideoDriver* driver, SController& controller,
                  CRootSceneNode* root);
    ~CMorphingMesh() override;

    /// Base first (weight 1), then each target that has at least the base's buffers and, per
    /// buffer, the base's vertex range; others are left out with a log line. No base: no buffers.
    void instanciateMesh(video::IVideoDriver* driver, CRootSceneNode* root);
    /// Blends buffer `index` into its output.
    void morph(unsigned int index);
    /// The root forgets this mesh; the destructor then leaves it alone.
    void detachRoot() { m_root = nullptr; }

    boost::intrusive_ptr<scene::IMesh> clone() const override { return nullptr; }
    /// Forwards to the base, then stores both.
    void setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    /// The base mesh's box, whatever the weights; (−1, −1, −1)–(1, 1, 1) without a base.
    const core::aabbox3d<float>& getBoundingBox() const override;
    void setBoundingBox(const core::aabbox3d<float>&) override {}
    int getType() const override { return 1; }
    int onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                    unsigned int index) override;
    void releaseProcessBuffer(video::IVideoDriver* driver, unsigned int index) override;
    /// Makes the output buffers; `perDraw` false keeps bound process storage (ready at once).
    void init(video::IVideoDriver* driver, bool perDraw) override;

    std::vector<STarget, core::SAllocator<STarget, 0>>& getTargets() { return m_targets; }
    /// Target `k`'s weight (k from 0); nothing past the end.
    void setWeight(unsigned int target, float weight);
    bool isPending(unsigned int index) const { return index < 32 && m_pending.test(index); }

private:
    std::uint32_t attributeMask(unsigned int index) const;

    std::vector<STarget, core::SAllocator<STarget, 0>> m_targets;
    SMorph* m_morph;
    CRootSceneNode* m_root;
    std::bitset<32> m_pending;
};

} // namespace collada
} // namespace vitrel
