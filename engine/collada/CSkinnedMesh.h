#pragma once

#include "engine/collada/ISkinnedMesh.h"
#include "engine/collada/SSkinBuffer.h"
#include "engine/collada/SSkinCache.h"
#include "engine/core/SAllocator.h"

#include <memory>
#include <vector>

namespace vitrel
{
namespace scene
{
class ISceneNode;
}

namespace collada
{

class CRootSceneNode;
struct SController;
struct SSkin;

namespace detail
{
class IColladaSkinTechnique;
}

/// The mesh of a skin controller: a source mesh (a geometry, or another controller's mesh)
/// deformed by the skin's joints. Every source buffer gets a proxy that is drawn instead, and
/// the first skin technique that accepts the buffer's material technique. Joints are looked up
/// by scope id below the node the root attaches. Not cloneable. Type 2.
class CSkinnedMesh : public ISkinnedMesh
{
public:
    /// Builds the source mesh and the skin techniques, and checks the skin record against the
    /// file and the source (see `isValid`).
    CSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver, SController& controller,
                 CRootSceneNode* root);
    ~CSkinnedMesh() override;

    /// False (logged when built) when the record cannot be skinned safely: no source mesh, more
    /// than 4 influences, names, matrices, boxes or one influence record per source vertex
    /// outside the file, or a joint index at or past the joint count.
    bool isValid() const { return m_valid; }

    /// Builds the source mesh from the skin's source reference and sizes the skin buffers.
    void instanciateMesh(video::IVideoDriver* driver, CRootSceneNode* root);
    /// The node below which joints are found; marks every cache result stale.
    void attach(scene::ISceneNode* node);

    boost::intrusive_ptr<scene::IMesh> clone() const override { return nullptr; }
    std::uint32_t getMeshBufferCount() const override;
    boost::intrusive_ptr<scene::CMeshBuffer> getMeshBuffer(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
    getMaterialVertexAttributeMap(std::uint32_t index) const override;
    /// Stores both, forgets the buffer's technique choice and forwards the call to the source.
    void setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    /// The skinned box, rebuilt from the joints when stale.
    const core::aabbox3d<float>& getBoundingBox() const override;
    int getType() const override { return 2; }
    void onAnimate(unsigned int timeMs) override;
    int onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                    unsigned int index) override;
    void releaseProcessBuffer(video::IVideoDriver* driver, unsigned int index) override;
    /// Initialises the source and then a technique for every buffer; `perDraw` asks for scratch
    /// storage at each draw instead of storage kept by the proxy's binding.
    void init(video::IVideoDriver* driver, bool perDraw) override;
    void updateTechnique(unsigned int index) override;
    void skin(unsigned int index) override;
    bool needOutputBuffer() const override;
    void setIsSkinningEnabled(bool enabled) override;
    /// With skinning off and buffer 0 not ready: `matrix` after the bind shape matrix.
    core::CMatrix4<float> getTransform(const core::CMatrix4<float>& matrix) const override;

    SSkin* getSkin() const { return m_skin; }
    const boost::intrusive_ptr<IMesh>& getSourceMesh() const { return m_source; }
    const SSkinBuffer& getSkinBuffer(unsigned int index) const { return m_buffers[index]; }
    const SSkinCache& getCache() const { return m_cache; }

private:
    /// The technique for buffer `index`'s current material technique (cached per index).
    void selectTechnique(unsigned int index);
    /// `init` of the selected technique when it was not initialised for this choice.
    void initialiseTechnique(unsigned int index);
    video::IVideoDriver* driverOf(unsigned int index) const;
    bool checkSkin() const;

    SSkin* m_skin;
    bool m_perDraw = false;
    bool m_sourceBufferHeld = false;
    mutable core::aabbox3d<float> m_boundingBox;
    /// In the order they are tried; the last (software) accepts everything.
    std::vector<std::unique_ptr<detail::IColladaSkinTechnique>> m_techniques;
    std::vector<SSkinBuffer, core::SAllocator<SSkinBuffer, 0>> m_buffers;
    boost::intrusive_ptr<IMesh> m_source;
    scene::ISceneNode* m_attached = nullptr;
    mutable SSkinCache m_cache;
    bool m_valid = false;
};

} // namespace collada
} // namespace vitrel
