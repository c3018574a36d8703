#pragma once

#include "engine/collada/CColladaDatabase.h"
#include "engine/core/dimension2d.h"
#include "engine/core/line3d.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace video
{
class CMaterial;
class CVertexStreams;
class IVideoDriver;
} // namespace video

namespace collada
{

class CRootSceneNode;
struct SCoronas;

/// One corona: a textured quad that faces the viewer, is drawn over the scene without depth
/// occlusion and spins as the viewer's distance changes. Its four vertices are computed on the
/// CPU at every render and drawn as one triangle strip from the node's own vertex array. Type
/// code "crns"; not cloneable.
class CCoronasSceneNode : public scene::ISceneNode
{
public:
    /// A vertex of the quad (36 bytes): position, texture coordinate, normal, colour.
    struct SVertex
    {
        core::vector3d<float> Position;
        float TexCoord[2];
        core::vector3d<float> Normal;
        video::SColor Colour;
    };

    /// Optional occlusion test of the segment from the corona to the camera; true hides it.
    using BlockedTest = bool (*)(const core::line3d<float>& segment);

    static const scene::E_SCENE_NODE_TYPE ESNT_COLLADA_CORONAS;

    /// Takes the record's name, size and spin; builds streams over the node's vertex array with
    /// a client-memory buffer of `driver`. `root` is kept, not used.
    CCoronasSceneNode(const CColladaDatabase& database, video::IVideoDriver* driver, SCoronas& record,
                      CRootSceneNode* root);
    ~CCoronasSceneNode() override;

    /// Registers in the automatic pass with per-draw data 1, unless the blocked test hides it.
    bool onRegisterSceneNode() override;
    /// Recomputes the quad from the active camera and the driver's view and projection; draws
    /// it when `data` is not null. Nothing without a camera or driver, and nothing drawn when
    /// the corona's projected depth is 0.
    void render(void* data) override;
    /// The fixed box (−1, −1, −1)–(1, 1, 1).
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }
    scene::E_SCENE_NODE_TYPE getType() const override { return ESNT_COLLADA_CORONAS; }
    /// Writes "Width", "Height" and "VColor" (vertex 0's colour).
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads "Width", "Height" and "VColor" (into vertex 0), then `setSize` with the size read.
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override { return 1; }

    /// Stores the size; a zero width or height becomes 1.
    virtual void setSize(const core::dimension2d<float>& size);

    const core::dimension2d<float>& getSize() const { return m_size; }
    void setMaterial(const boost::intrusive_ptr<video::CMaterial>& material);
    void setBlockedTest(BlockedTest test) { m_blockedTest = test; }
    const SVertex* getVertices() const { return m_vertices; }
    CRootSceneNode* getRoot() const { return m_root; }

private:
    BlockedTest m_blockedTest = nullptr;
    float m_spinRate;
    float m_spinOffset;
    float m_reserved[2];
    bool m_reservedFlag;
    core::dimension2d<float> m_size;
    core::aabbox3d<float> m_box;
    boost::intrusive_ptr<video::CMaterial> m_material;
    SVertex m_vertices[4];
    boost::intrusive_ptr<video::CVertexStreams> m_streams;
    CRootSceneNode* m_root;
    /// Keeps the file whose record this is loaded.
    CColladaDatabase m_database;
};

} // namespace collada
} // namespace vitrel
