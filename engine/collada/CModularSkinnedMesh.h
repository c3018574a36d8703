#pragma once

#include "engine/collada/ISkinnedMesh.h"
#include "engine/collada/SNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IBuffer.h"

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace collada
{

class CRootSceneNode;

/// A skinned mesh assembled from interchangeable modules: each category of the instance record
/// shows at most one of its modules (skin controller instances of the same file, their joints
/// looked up under the same root). Draw buffers are built from the modules' first buffers:
/// modules that skin on the CPU with equal materials share one merged buffer (one draw), every
/// other module is drawn through its own buffer. Choosing another module rebuilds the grouping.
/// Not cloneable. Type 3. Render thread only.
class CModularSkinnedMesh : public ISkinnedMesh
{
public:
    /// One draw buffer.
    struct SModularBuffer
    {
        /// Merged: the shared buffer that is drawn.
        boost::intrusive_ptr<scene::CMeshBuffer> meshBuffer;
        boost::intrusive_ptr<video::CMaterial> material;
        /// Set only by `setMaterial`.
        boost::intrusive_ptr<video::CMaterialVertexAttributeMap> attributeMap;
        /// The module slots drawn through this buffer, in slot order.
        std::vector<std::uint32_t> moduleIndices;
        /// Merged: the storage of the copied vertex attributes.
        boost::intrusive_ptr<video::IBuffer> vertexBuffer;
        /// The members skin into shared storage.
        bool hasOutput = true;

        /// Gives the vertex and index buffers storage of the requested bytes (exactly, or only
        /// when growing without `exact`). False.
        bool reallocate(std::uint32_t vertexBytes, std::uint32_t indexBytes, bool exact);
    };

    struct SModule
    {
        std::int32_t moduleId = -1;
        boost::intrusive_ptr<ISkinnedMesh> mesh;
    };

    /// `reallocation` 0 shrinks storage to the exact size; `positionsApart` goes to the first
    /// `updateBuffer`; the driver is not used (modules are built with the resource-file
    /// manager's). A record whose categories or modules lie outside the file builds nothing
    /// (logged; see `isValid`).
    CModularSkinnedMesh(const CColladaDatabase& database, SInstanceModularSkin* instance,
                        CRootSceneNode* root, int reallocation, bool positionsApart,
                        video::IVideoDriver* driver);
    ~CModularSkinnedMesh() override;

    /// False when the record's categories or modules do not lie in the file.
    bool isValid() const { return m_valid; }

    /// K, the counted categories.
    int getCategoryCount() const;
    /// Null when `category` ≥ K.
    const char* getCategoryName(int category) const;
    int getCategoryModuleCount(int category) const;
    /// Null when `category` ≥ K or `module` ≥ its module count.
    const char* getModuleName(int category, int module) const;
    /// The index within its category of the first module named `name` (categories in order);
    /// −1 when none.
    int getModuleId(const char* name) const;
    int getCurrentModuleId(int slot) const { return m_modules[static_cast<std::size_t>(slot)].moduleId; }
    /// Makes `module` (−1: none) the slot's module; rebuilds the draw buffers when `update`.
    void setCategoryModule(int slot, int module, bool update);
    /// Rebuilds every draw buffer; with `positionsApart` positions and normals stay out of the
    /// merged vertex storage (they go to driver process storage). 0.
    int updateBuffer(bool positionsApart);

    const std::vector<SModularBuffer>& getBuffers() const { return m_buffers; }
    const std::vector<SModule>& getModules() const { return m_modules; }

    boost::intrusive_ptr<scene::IMesh> clone() const override { return nullptr; }
    std::uint32_t getMeshBufferCount() const override;
    boost::intrusive_ptr<scene::CMeshBuffer> getMeshBuffer(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
    getMaterialVertexAttributeMap(std::uint32_t index) const override;
    /// Stores both in the draw buffer (the modules' own materials stay).
    void setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    /// The union of the modules' boxes (the initial box with no module).
    const core::aabbox3d<float>& getBoundingBox() const override;
    int getType() const override { return 3; }
    void onAnimate(unsigned int timeMs) override;
    int onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                    unsigned int index) override;
    void releaseProcessBuffer(video::IVideoDriver* driver, unsigned int index) override;
    void updateTechnique(unsigned int index) override;
    void skin(unsigned int index) override;
    bool needOutputBuffer() const override { return m_outputBuffer; }
    void setIsSkinningEnabled(bool enabled) override;

    /// The most vertices a merged buffer takes (its indices are 16-bit).
    static constexpr std::uint32_t MaxMergedVertices = 65535;

private:
    /// Whether every category record of the K + X slots, its module list and each module's
    /// instance lie in the file.
    bool checkRecord() const;
    /// Whether `mesh` may join a merged buffer holding `vertices` vertices.
    static bool canMerge(const ISkinnedMesh& mesh, std::uint32_t vertices);
    static std::uint32_t vertexCountOf(const ISkinnedMesh& mesh);
    void buildMergedBuffer(SModularBuffer& buffer, bool positionsApart);
    ISkinnedMesh* firstMember(const SModularBuffer& buffer) const;

    SInstanceModularSkin* m_instance;
    CRootSceneNode* m_root;
    std::vector<SModule> m_modules;
    std::vector<SModularBuffer> m_buffers;
    std::int32_t m_exactReallocation;
    mutable core::aabbox3d<float> m_boundingBox;
    bool m_outputBuffer = false;
    mutable bool m_boundingBoxDirty = true;
    bool m_valid = false;
};

} // namespace collada
} // namespace vitrel
