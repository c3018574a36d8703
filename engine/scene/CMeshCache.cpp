/*
 * Keeps animated meshes under lower-case names in an array sorted by name, which lets lookups by
 * name use a binary search. Adding inserts at the sorted place and renaming sorts again, so an
 * index is valid only until the next change. Lookups by mesh go through the array one by one and
 * compare pointers, either of the animated mesh or of its frame-0 mesh. The procedural add
 * functions share one helper that builds a mesh only when its name is not yet loaded.
 */
#include "engine/scene/CMeshCache.h"

#include "engine/core/heapsort.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/GeometryCreator.h"
#include "engine/scene/SAnimatedMesh.h"
#include "engine/video/CImage.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"

namespace vitrel
{
namespace scene
{

namespace
{

// Changes only the ASCII letters A to Z; other bytes stay as they are. A null name becomes the
// empty string, so both give the same key.
core::stringc lowerCase(const char* name)
{
    core::stringc lower(name ? name : "");
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

/// Byte by byte as signed 8-bit values; a prefix is smaller.
bool nameLess(const core::stringc& a, const core::stringc& b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        // The sign matters for bytes above 127: 0xE9 counts as -23 and sorts before 'a', which is
        // 97. Insertion, sorting and lookup must share this order.
        const auto x = static_cast<signed char>(a[i]);
        const auto y = static_cast<signed char>(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

/// The frame-0 mesh of `mesh`, or null.
boost::intrusive_ptr<IMesh> frameMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh)
{
    return mesh ? mesh->getMesh(0, 255, -1, -1) : nullptr;
}

} // namespace

// The order that heapsort uses in rename; it has to match the one getMeshByFilename searches by.
bool CMeshCache::MeshEntry::operator<(const MeshEntry& other) const
{
    return nameLess(Name, other.Name);
}

// The count starts at 1, so the creator already holds a reference.
CMeshCache::CMeshCache(video::IVideoDriver* driver) : IReferenceCounted(1), m_driver(driver) {}

CMeshCache::~CMeshCache() = default;

void CMeshCache::addMesh(const char* name, const boost::intrusive_ptr<IAnimatedMesh>& mesh)
{
    MeshEntry entry{lowerCase(name), mesh};
    // After the entries of an equal name, so that the first added stays the one found.
    auto it = m_meshes.begin();
    while (it != m_meshes.end() && !nameLess(entry.Name, it->Name))
        ++it;
    m_meshes.insert(it, std::move(entry));
}

// The index must be in range. Erasing keeps the order of the rest, but every later entry moves
// down by one.
void CMeshCache::removeAt(std::size_t index)
{
    m_meshes.erase(m_meshes.begin() + static_cast<std::ptrdiff_t>(index));
}

void CMeshCache::removeMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh)
{
    // Null is sorted out first because getMeshIndex would match it with an entry that has no mesh.
    const std::int32_t index = mesh ? getMeshIndex(mesh) : -1;
    if (index >= 0)
        removeAt(static_cast<std::size_t>(index));
}

void CMeshCache::removeMesh(const boost::intrusive_ptr<const IMesh>& mesh)
{
    // Without the null check an entry whose frame-0 mesh is null would match and be removed.
    const std::int32_t index = mesh ? findFrameMesh(mesh.get()) : -1;
    if (index >= 0)
        removeAt(static_cast<std::size_t>(index));
}

std::int32_t CMeshCache::getMeshIndex(const boost::intrusive_ptr<IAnimatedMesh>& mesh) const
{
    for (std::size_t i = 0; i < m_meshes.size(); ++i)
        if (m_meshes[i].Mesh == mesh)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t CMeshCache::getMeshIndex(const boost::intrusive_ptr<const IMesh>& mesh) const
{
    return findFrameMesh(mesh.get());
}

// Asks each animated mesh for its frame-0 mesh and compares addresses, so a clone with equal
// content is not found.
std::int32_t CMeshCache::findFrameMesh(const IMesh* mesh) const
{
    for (std::size_t i = 0; i < m_meshes.size(); ++i)
    {
        // Entries without a mesh are passed over.
        if (!m_meshes[i].Mesh)
            continue;
        if (frameMesh(m_meshes[i].Mesh).get() == mesh)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::getMeshByIndex(std::uint32_t index) const
{
    return index < m_meshes.size() ? m_meshes[index].Mesh : nullptr;
}

// Finds the first entry not less than the key. With "a", "b", "c" and the key "B", lowered to "b",
// the middle entry is not less, so count becomes 1; then "a" is less, first becomes 1 and the loop
// ends on "b".
boost::intrusive_ptr<IAnimatedMesh> CMeshCache::getMeshByFilename(const char* name) const
{
    const core::stringc key = lowerCase(name);
    // Lower bound by halving.
    std::size_t first = 0;
    std::size_t count = m_meshes.size();
    while (count > 0)
    {
        const std::size_t half = count / 2;
        if (nameLess(m_meshes[first + half].Name, key))
        {
            first += half + 1;
            count -= half + 1;
        }
        else
            count = half;
    }
    // The entry is not less than the key; if the key is not less than the entry either, the names
    // are equal.
    if (first < m_meshes.size() && !nameLess(key, m_meshes[first].Name))
        return m_meshes[first].Mesh;
    return nullptr;
}

// The text belongs to the entry, so copy it if it is needed after the cache changes.
const char* CMeshCache::getMeshFilename(std::uint32_t index) const
{
    return index < m_meshes.size() ? m_meshes[index].Name.c_str() : nullptr;
}

const char* CMeshCache::getMeshFilename(const boost::intrusive_ptr<IAnimatedMesh>& mesh) const
{
    const std::int32_t index = getMeshIndex(mesh);
    return index >= 0 ? m_meshes[static_cast<std::size_t>(index)].Name.c_str() : nullptr;
}

const char* CMeshCache::getMeshFilename(const boost::intrusive_ptr<const IMesh>& mesh) const
{
    const std::int32_t index = findFrameMesh(mesh.get());
    return index >= 0 ? m_meshes[static_cast<std::size_t>(index)].Name.c_str() : nullptr;
}

// Takes the -1 of a failed lookup and answers false. The array is sorted again because lookup by
// name depends on it: renaming the first of "a", "b", "c" to "D" gives "b", "c", "d", and the
// entry is now at index 2.
bool CMeshCache::rename(std::int32_t index, const char* name)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_meshes.size())
        return false;
    m_meshes[static_cast<std::size_t>(index)].Name = lowerCase(name);
    if (m_meshes.size() >= 2)
        core::heapsort(m_meshes.data(), static_cast<int>(m_meshes.size()));
    return true;
}

bool CMeshCache::setMeshFilename(std::uint32_t index, const char* name)
{
    return index < m_meshes.size() && rename(static_cast<std::int32_t>(index), name);
}

bool CMeshCache::setMeshFilename(const boost::intrusive_ptr<IAnimatedMesh>& mesh, const char* name)
{
    return rename(getMeshIndex(mesh), name);
}

bool CMeshCache::setMeshFilename(const boost::intrusive_ptr<const IMesh>& mesh, const char* name)
{
    return rename(findFrameMesh(mesh.get()), name);
}

bool CMeshCache::isMeshLoaded(const char* name) const
{
    // An entry stored without a mesh counts as not loaded.
    return getMeshByFilename(name) != nullptr;
}

void CMeshCache::clear()
{
    // Drops the cache's references only; meshes held elsewhere live on.
    decltype(m_meshes)().swap(m_meshes);
}

void CMeshCache::clearUnusedMeshes()
{
    // Entries without a mesh hold nothing anybody could use: they go too.
    std::size_t i = 0;
    while (i < m_meshes.size())
    {
        // A plain pointer on purpose: a counted copy would raise the count, and a mesh held by the
        // cache alone would no longer show 1.
        const IAnimatedMesh* mesh = m_meshes[i].Mesh.get();
        if (!mesh || mesh->getReferenceCount() == 1)
            removeAt(i);
        else
            ++i;
    }
}

// Runs create only after the name has been checked, so nothing is built for a null or loaded name.
// If create gives no mesh, the cache stays unchanged and the result is null.
template <class Create>
boost::intrusive_ptr<IAnimatedMesh> CMeshCache::addProcedural(const char* name, Create create)
{
    if (!name)
        return nullptr;
    // The loaded mesh is returned as it is, even when the caller's size or material arguments
    // differ from those it was built with.
    if (isMeshLoaded(name))
        return getMeshByFilename(name);
    const boost::intrusive_ptr<CMesh> mesh = create();
    if (!mesh)
        return nullptr;
    boost::intrusive_ptr<SAnimatedMesh> animated(new SAnimatedMesh(nullptr, EAMT_UNKNOWN));
    animated->addMesh(mesh);
    // Has to follow addMesh, so that the box takes the new mesh into account.
    animated->recalculateBoundingBox();
    addMesh(name, animated);
    return animated;
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::addHillPlaneMesh(
    std::uint32_t vertexAttributeMask, const char* name, const core::dimension2d<float>& tileSize,
    const core::dimension2d<std::uint32_t>& tileCount, const boost::intrusive_ptr<video::CMaterial>& material,
    const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map, float hillHeight,
    const core::dimension2d<float>& countHills, const core::dimension2d<float>& textureRepeatCount)
{
    // Capturing by reference works because addProcedural calls the function before it returns and
    // does not keep it.
    return addProcedural(name,
                         [&]
                         {
                             return createHillPlaneMesh(vertexAttributeMask, m_driver, tileSize, tileCount,
                                                        material, map, hillHeight, countHills,
                                                        textureRepeatCount);
                         });
}

boost::intrusive_ptr<IAnimatedMesh>
CMeshCache::addTerrainMesh(const char* name, const boost::intrusive_ptr<video::CImage>& texture,
                           const boost::intrusive_ptr<video::CImage>& heightmap,
                           const core::dimension2d<float>& stretchSize, float maxHeight,
                           const core::dimension2d<std::int32_t>& defaultVertexBlockSize)
{
    return addProcedural(name,
                         [&]
                         {
                             return createTerrainMesh(texture, heightmap, stretchSize, maxHeight, m_driver,
                                                      defaultVertexBlockSize, false);
                         });
}

boost::intrusive_ptr<IAnimatedMesh>
CMeshCache::addArrowMesh(std::uint32_t vertexAttributeMask, const char* name, video::SColor vtxColor0,
                         video::SColor vtxColor1, std::uint32_t tesselationCylinder,
                         std::uint32_t tesselationCone, float height, float cylinderHeight,
                         float widthCylinder, float widthCone)
{
    return addProcedural(name,
                         [&]
                         {
                             // The order differs from this method's own parameters: the
                             // tesselation counts and sizes come first and the two colours last.
                             return createArrowMesh(vertexAttributeMask, m_driver, tesselationCylinder,
                                                    tesselationCone, height, cylinderHeight, widthCylinder,
                                                    widthCone, vtxColor0, vtxColor1);
                         });
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::addSphereMesh(std::uint32_t vertexAttributeMask,
                                                              const char* name, float radius,
                                                              std::uint32_t polyCountX,
                                                              std::uint32_t polyCountY)
{
    return addProcedural(
        name,
        [&] { return createSphereMesh(vertexAttributeMask, m_driver, radius, polyCountX, polyCountY); });
}

} // namespace scene
} // namespace vitrel
