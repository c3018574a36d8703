// Level of detail, index generation and drawing of the terrain.
#include "engine/scene/CTerrainSceneNode.h"

#include "engine/os/Printer.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"
#include "engine/core/wrapDegrees.h"

#include <climits>
#include <cmath>

namespace vitrel
{
namespace scene
{

namespace
{

/// The render data the terrain registers with; `render` draws only when its data is not null.
void* const DrawMarker = reinterpret_cast<void*>(1);

constexpr double RadiansToDegrees = 57.29577951308232;

/// The step 2^lod of a level. Every step from 2^30 on is wider than any patch and gives the same
/// single cell with its far offsets counted as the patch's width, so larger levels take 2^30.
int stepOf(int lod)
{
    // A negative level must not reach this shift; the callers drop undrawn patches first. 2^30 is
    // also the largest power of two an int can hold, and a loop starting at offset 0 can add it
    // once without overflow.
    return lod < 30 ? 1 << lod : 1 << 30;
}

/// `offset` truncated to a multiple of 2^lod (0 once 2^lod passes every offset).
unsigned int truncateToStep(unsigned int offset, int lod)
{
    // Clears the low `lod` bits: offset 7 at level 2 gives 7 & ~3 = 4. Shifting a 32-bit value by
    // 32 or more is undefined, hence the cut-off.
    return lod < 32 ? offset & ~((1u << lod) - 1u) : 0u;
}

} // namespace

// Distance thresholds.

void CTerrainSceneNode::calculateDistanceThresholds(bool)
{
    if (m_overrideDistanceThreshold)
        return;
    std::vector<double>& thresholds = m_terrainData.LODDistanceThreshold;
    thresholds.clear();
    const float size = static_cast<float>(m_terrainData.PatchSize);
    // The world-space area of a square of patch-size spacings, so the level distances grow with
    // both the grid spacing and the patch size.
    const float k = m_terrainData.Scale.X * m_terrainData.Scale.Z * (size * size);
    for (int l = 0; l < m_terrainData.MaxLOD; ++l)
    {
        // The integer division makes the factors 1, 2, 4, 5, 7 and so on. With patch size 17 and
        // scale 1, k is 289 and the first four thresholds are 289, 1156, 4624 and 7225, that is
        // distances of 17, 34, 68 and 85.
        const double factor = static_cast<double>((l + 1) + l / 2);
        thresholds.push_back(factor * factor * static_cast<double>(k));
    }
}

bool CTerrainSceneNode::overrideLODDistance(int lod, double distance)
{
    std::vector<double>& thresholds = m_terrainData.LODDistanceThreshold;
    // Before the first load the list may still be empty: start from the computed values.
    if (thresholds.size() < static_cast<std::size_t>(m_terrainData.MaxLOD))
    {
        // The flag has to be cleared first, or the calculation would return at once and leave the
        // list too short for the write below.
        m_overrideDistanceThreshold = false;
        calculateDistanceThresholds(false);
    }
    m_overrideDistanceThreshold = true;
    if (lod < 0 || lod >= m_terrainData.MaxLOD)
        return false;
    // Kept squared because the selection compares it with squared camera distances and so needs no
    // square root.
    thresholds[static_cast<std::size_t>(lod)] = distance * distance;
    return true;
}

// Level accessors.

void CTerrainSceneNode::setLODOfPatch(int r, int s, int lod)
{
    const int count = m_terrainData.PatchCount;
    if (r < 0 || s < 0 || r >= count || s >= count)
    {
        os::Printer::logf(ELL_WARNING, "Terrain patch (%d, %d) does not exist", r, s);
        return;
    }
    // The value lasts while the camera stays within its movement limits, since the selection is
    // skipped then; the index list is still rebuilt each frame and picks the new level up.
    m_patches[static_cast<std::size_t>(r) * count + s].CurrentLOD = lod;
}

void CTerrainSceneNode::setCurrentLODOfPatches(int lod)
{
    for (SPatch& patch : m_patches)
        patch.CurrentLOD = lod;
}

void CTerrainSceneNode::setCurrentLODOfPatches(const std::vector<int>& lods)
{
    const std::size_t count = lods.size() < m_patches.size() ? lods.size() : m_patches.size();
    for (std::size_t k = 0; k < count; ++k)
        m_patches[k].CurrentLOD = lods[k];
}

int CTerrainSceneNode::getCurrentLODOfPatches(std::vector<int>& lods) const
{
    // Swapping with a temporary also gives back the caller's old storage, which clear() would
    // keep.
    std::vector<int>().swap(lods);
    lods.reserve(m_patches.size());
    for (const SPatch& patch : m_patches)
        lods.push_back(patch.CurrentLOD);
    return static_cast<int>(lods.size());
}

// Index generation.

int CTerrainSceneNode::getIndex(int s, int r, int patchIndex, unsigned int dz, unsigned int dx) const
{
    // The finer patch does the adapting: on a border shared with a coarser neighbour, an offset
    // along the border drops to the last vertex the neighbour uses. With 16 cells per side and a
    // neighbour at level 2, offset 7 becomes 4. Offsets 5 and 6 also become 4, so some triangles
    // collapse to zero area while the index count stays the same. Note the argument order: s
    // before r, dz before dx.
    if (patchIndex < 0 || static_cast<std::size_t>(patchIndex) >= m_patches.size())
        return -1;
    const SPatch& patch = m_patches[static_cast<std::size_t>(patchIndex)];
    const int lod = patch.CurrentLOD;
    const unsigned int w = static_cast<unsigned int>(m_terrainData.CalcPatchSize);
    const SPatch* xNeighbour = dx == 0 ? patch.NeighbourLowerX : (dx == w ? patch.NeighbourHigherX : nullptr);
    if (xNeighbour && xNeighbour->CurrentLOD > lod)
        dz = truncateToStep(dz, xNeighbour->CurrentLOD);
    // Tests dz after its own snapping, so a vertex pulled down to 0 is now treated as lying on the
    // z border too. Its dx is then 0 or w, which truncation leaves alone for any step that divides
    // w.
    const SPatch* zNeighbour = dz == 0 ? patch.NeighbourLowerZ : (dz == w ? patch.NeighbourHigherZ : nullptr);
    if (zNeighbour && zNeighbour->CurrentLOD > lod)
        dx = truncateToStep(dx, zNeighbour->CurrentLOD);
    const unsigned int patchSize = static_cast<unsigned int>(m_terrainData.PatchSize);
    // A step wider than the patch, or one that does not divide it, overshoots the far border; such
    // offsets are pulled back to the last vertex row.
    if (dz >= patchSize)
        dz = w;
    if (dx >= patchSize)
        dx = w;
    // x is the slow axis with a stride of Size. Patches advance by w rather than by the patch
    // size, so neighbours share their border vertices: with Size 33 and w 16, patch r = 1 at dx 0
    // and patch r = 0 at dx 16 both start at 16 * 33 = 528.
    return (r * static_cast<int>(w) + static_cast<int>(dx)) * m_terrainData.Size +
           (s * static_cast<int>(w) + static_cast<int>(dz));
}

namespace
{

/// Writes the six indices of every cell of one patch at step `t` from `out` on; returns the end.
/// Without a coarser neighbour no vertex is snapped, so the vertex numbers follow from the rows.
template <class T, class Index>
T* writePatchIndices(T* out, int w, int t, Index&& index)
{
    // Each cell becomes the triangles (e, a, f) and (f, a, b), which share the diagonal a–f. At w
    // 16 and step 4 that is 16 cells and 96 indices. The caller must provide the room, as nothing
    // is checked here; step 1 needs the most, w * w * 6.
    for (int dx = 0; dx < w; dx += t)
        for (int dz = 0; dz < w; dz += t)
        {
            const T a = static_cast<T>(index(dz, dx));
            const T b = static_cast<T>(index(dz + t, dx));
            const T e = static_cast<T>(index(dz, dx + t));
            const T f = static_cast<T>(index(dz + t, dx + t));
            out[0] = e;
            out[1] = a;
            out[2] = f;
            out[3] = f;
            out[4] = a;
            out[5] = b;
            out += 6;
        }
    return out;
}

/// Writes pattern[k] + base for every k; returns the end. In blocks of eight, which the compiler
/// turns into vector additions (the pointers never overlap).
template <class T>
T* addToPattern(T* __restrict out, const std::uint32_t* __restrict pattern, std::size_t n, std::uint32_t base)
{
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8)
    {
        out[k] = static_cast<T>(pattern[k] + base);
        out[k + 1] = static_cast<T>(pattern[k + 1] + base);
        out[k + 2] = static_cast<T>(pattern[k + 2] + base);
        out[k + 3] = static_cast<T>(pattern[k + 3] + base);
        out[k + 4] = static_cast<T>(pattern[k + 4] + base);
        out[k + 5] = static_cast<T>(pattern[k + 5] + base);
        out[k + 6] = static_cast<T>(pattern[k + 6] + base);
        out[k + 7] = static_cast<T>(pattern[k + 7] + base);
    }
    // Takes what does not fill a block. A one-cell pattern has 6 indices and is written entirely
    // here.
    for (; k < n; ++k)
        out[k] = static_cast<T>(pattern[k] + base);
    return out + n;
}

// Must stay the same test as the one in getIndex, because a patch that passes as unsnapped is
// drawn from the shared pattern. Undrawn neighbours have a negative level and never count as
// coarser than a drawn patch.
bool hasCoarserNeighbour(const CTerrainSceneNode::SPatch& patch)
{
    const int l = patch.CurrentLOD;
    return (patch.NeighbourLowerX && patch.NeighbourLowerX->CurrentLOD > l) ||
           (patch.NeighbourHigherX && patch.NeighbourHigherX->CurrentLOD > l) ||
           (patch.NeighbourLowerZ && patch.NeighbourLowerZ->CurrentLOD > l) ||
           (patch.NeighbourHigherZ && patch.NeighbourHigherZ->CurrentLOD > l);
}

} // namespace

// The patterns contain the grid's row stride, so they are valid for one combination of Size, patch
// size and level count and must be rebuilt when any of these changes.
void CTerrainSceneNode::calculateIndexPatterns()
{
    const int w = m_terrainData.CalcPatchSize;
    const int size = m_terrainData.Size;
    m_indexPatterns.assign(static_cast<std::size_t>(m_terrainData.MaxLOD), std::vector<std::uint32_t>());
    for (int l = 0; l < m_terrainData.MaxLOD && w >= 1 && (1 << l) <= w; ++l)
    {
        // Only levels whose step divides the patch keep every offset inside it.
        const int t = 1 << l;
        if (w % t != 0)
            continue;
        std::vector<std::uint32_t>& pattern = m_indexPatterns[static_cast<std::size_t>(l)];
        // Exactly what writePatchIndices fills for a step that divides w: at w 16 and level 2, 4 *
        // 4 * 6 = 96.
        pattern.resize(static_cast<std::size_t>(w / t) * static_cast<std::size_t>(w / t) * 6u);
        writePatchIndices(pattern.data(), w, t,
                          [&](int dz, int dx) { return static_cast<std::uint32_t>(dx * size + dz); });
    }
}

template <class T>
void CTerrainSceneNode::preRenderIndicesCalculationsDirect(T* indices)
{
    const int count = m_terrainData.PatchCount;
    const int w = m_terrainData.CalcPatchSize;
    const int size = m_terrainData.Size;
    T* out = indices;
    for (int r = 0; r < count; ++r)
        for (int s = 0; s < count; ++s)
        {
            const int patchIndex = r * count + s;
            const SPatch& patch = m_patches[static_cast<std::size_t>(patchIndex)];
            // An undrawn patch adds no indices, so the list stays packed and its length varies
            // from frame to frame.
            if (patch.CurrentLOD < 0)
                continue;
            const int t = stepOf(patch.CurrentLOD);
            const std::vector<std::uint32_t>* pattern =
                static_cast<std::size_t>(patch.CurrentLOD) < m_indexPatterns.size()
                    ? &m_indexPatterns[static_cast<std::size_t>(patch.CurrentLOD)]
                    : nullptr;
            // Levels beyond the table or without a pattern take the slower path below, where
            // getIndex clamps the overshooting offsets.
            if (pattern && !pattern->empty() && !hasCoarserNeighbour(patch))
            {
                // Nothing snaps: the patch's indices are its level's pattern moved to its corner.
                out = addToPattern(out, pattern->data(), pattern->size(),
                                   static_cast<std::uint32_t>(r * w * size + s * w));
            }
            else
                out = writePatchIndices(out, w, t,
                                        [&](int dz, int dx) {
                                            return getIndex(s, r, patchIndex, static_cast<unsigned int>(dz),
                                                            static_cast<unsigned int>(dx));
                                        });
        }
    // The pointer difference counts indices, not bytes, whichever width T has.
    m_indicesToRender = static_cast<int>(out - indices);
}

// The template's body is in this source file, so these two instantiations are what other source
// files can link against.
template void CTerrainSceneNode::preRenderIndicesCalculationsDirect<unsigned short>(unsigned short*);
template void CTerrainSceneNode::preRenderIndicesCalculationsDirect<unsigned int>(unsigned int*);

void CTerrainSceneNode::preRenderIndicesCalculations()
{
    // Taken by reference so that the count set below reaches the render buffer itself.
    video::CPrimitiveStream& primitives = m_renderBuffer->getPrimitiveStream();
    if (!primitives.IndexBuffer ||
        (primitives.IndexType != video::EIT_16BIT && primitives.IndexType != video::EIT_32BIT))
        return;
    video::SMapBufferWrite map(primitives.IndexBuffer, video::EBMA_CLIENT_WRITE);
    if (!map.Pointer)
    {
        // An index buffer without room: the terrain has no patches.
        m_indicesToRender = 0;
        primitives.IndexCount = 0;
        return;
    }
    if (primitives.IndexType == video::EIT_16BIT)
        preRenderIndicesCalculationsDirect(static_cast<unsigned short*>(map.Pointer));
    else
        preRenderIndicesCalculationsDirect(static_cast<unsigned int*>(map.Pointer));
    primitives.IndexCount = static_cast<std::uint32_t>(m_indicesToRender);
}

int CTerrainSceneNode::getIndicesForPatch(std::vector<unsigned int>& indices, int r, int s, int lod)
{
    const int count = m_terrainData.PatchCount;
    if (r < 0 || s < 0 || r >= count || s >= count || lod < -1 || lod >= m_terrainData.MaxLOD)
        return -1;
    const int patchIndex = r * count + s;
    std::vector<int> saved;
    // Levels are swapped in the shared patch list because getIndex reads them from there; they are
    // put back once the indices are written.
    if (lod != -1)
    {
        // Every patch at one level: no edge is snapped.
        getCurrentLODOfPatches(saved);
        for (SPatch& patch : m_patches)
            patch.CurrentLOD = lod;
    }
    const int current = m_patches[static_cast<std::size_t>(patchIndex)].CurrentLOD;
    // Reached only with `lod` −1, since a requested level is never negative here. Nothing was
    // overwritten in that case, so there is nothing to restore.
    if (current < 0)
        return -2;
    const std::size_t patchSize = static_cast<std::size_t>(m_terrainData.PatchSize);
    // An upper bound rather than the exact length: patch size 17 gives 1734 entries, of which
    // level 0 fills 1536. Entries past the returned count are meaningless.
    indices.resize(patchSize * patchSize * 6u);
    unsigned int* end = writePatchIndices(
        indices.data(), m_terrainData.CalcPatchSize, stepOf(current),
        [&](int dz, int dx)
        { return getIndex(s, r, patchIndex, static_cast<unsigned int>(dz), static_cast<unsigned int>(dx)); });
    if (lod != -1)
        for (std::size_t k = 0; k < m_patches.size(); ++k)
            m_patches[k].CurrentLOD = saved[k];
    return static_cast<int>(end - indices.data());
}

// Selection, registration and drawing.

void CTerrainSceneNode::preRenderLODCalculations()
{
    if (!m_sceneManager || !m_sceneManager->getActiveCamera())
        return;
    // Comes before the movement test, so the terrain is drawn in frames that keep their old levels
    // too.
    m_sceneManager->registerNodeForRendering(this, m_mesh->getMaterial(0), DrawMarker, ESNRP_AUTOMATIC,
                                             nullptr, INT_MAX);
    const ICameraSceneNode* camera = m_sceneManager->getActiveCamera();
    const core::vector3d<float> p = camera->getAbsolutePosition();
    const core::vector3d<float> look = camera->getTarget() - p;
    const float yaw =
        core::wrapDegreesUnsigned(static_cast<float>(std::atan2(look.X, look.Z) * RadiansToDegrees));
    // The arc tangent gives the angle from straight up, 0 to 180 degrees; subtracting 90 makes a
    // level view 0 and a view straight down 90 before wrapping.
    const float pitch = core::wrapDegreesUnsigned(
        static_cast<float>(std::atan2(std::sqrt(look.X * look.X + look.Z * look.Z), look.Y) *
                           RadiansToDegrees) -
        90.0f);
    const float fov = camera->getFOV();

    // The stored values change only when a selection runs, so slow motion adds up: at 4 units per
    // frame along one axis, the third frame reaches 12, passes the limit of 10 and triggers one.
    if (!m_forceRecalculation && std::fabs(pitch - m_oldCameraRotation.X) < m_cameraRotationDelta &&
        std::fabs(yaw - m_oldCameraRotation.Y) < m_cameraRotationDelta &&
        std::fabs(p.X - m_oldCameraPosition.X) < m_cameraMovementDelta &&
        std::fabs(p.Y - m_oldCameraPosition.Y) < m_cameraMovementDelta &&
        std::fabs(p.Z - m_oldCameraPosition.Z) < m_cameraMovementDelta &&
        std::fabs(fov - m_oldCameraFOV) < m_cameraFOVDelta)
        return;
    m_oldCameraRotation = core::vector3d<float>(pitch, yaw, 0.0f);
    m_oldCameraFOV = fov;
    m_oldCameraPosition = p;

    const core::aabbox3d<float>& view = camera->getViewFrustum()->BoundingBox;
    const std::vector<double>& thresholds = m_terrainData.LODDistanceThreshold;
    const std::size_t levels = thresholds.size() < static_cast<std::size_t>(m_terrainData.MaxLOD)
                                   ? thresholds.size()
                                   : static_cast<std::size_t>(m_terrainData.MaxLOD);
    for (SPatch& patch : m_patches)
    {
        // Tests against the box around the view frustum, so a patch just outside the frustum
        // itself may still get a level.
        if (!view.intersectsWithBox(patch.BoundingBox))
        {
            patch.CurrentLOD = -1;
            continue;
        }
        // With no thresholds the patch keeps its former level, which may be −1.
        if (levels == 0)
            continue;
        const double d2 = static_cast<double>((p - patch.Center).getLengthSQ());
        int lod = 0;
        // The last threshold reached wins, without an early exit, so overridden distances need not
        // be in rising order. With 289, 1156 and 4624, a distance of 50 (2500 squared) gives level
        // 1. Anything nearer than the first threshold is level 0 as well.
        for (std::size_t l = 0; l < levels; ++l)
            if (d2 >= thresholds[l])
                lod = static_cast<int>(l);
        patch.CurrentLOD = lod;
    }
}

bool CTerrainSceneNode::onRegisterSceneNode()
{
    if (m_sceneManager && m_sceneManager->getActiveCamera())
    {
        // Levels must be settled for all patches before indices are written, because snapping
        // reads the neighbours' levels. The force flag is cleared last, as the selection still
        // needs it.
        preRenderLODCalculations();
        preRenderIndicesCalculations();
        m_forceRecalculation = false;
    }
    return true;
}

void CTerrainSceneNode::render(void* data)
{
    if (!isVisible() || !m_sceneManager || !m_sceneManager->getActiveCamera() ||
        m_mesh->getMeshBufferCount() == 0)
        return;
    video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
    if (!driver)
        return;
    // The render buffer holds world positions.
    driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    // The registration passes a non-null marker; any non-null data draws.
    if (!data)
        return;
    const boost::intrusive_ptr<video::CMaterial> material = m_mesh->getMaterial(0);
    if (!material)
        return;
    const std::uint8_t technique = material->getTechnique();
    const boost::intrusive_ptr<video::CMaterialVertexAttributeMap> map =
        m_mesh->getMaterialVertexAttributeMap(0);
    driver->setMaterial(material, technique, map ? map->getMaps(technique) : nullptr);
    // A copy this time, so setting the count here leaves the render buffer's own stream unchanged.
    video::CPrimitiveStream primitives = m_renderBuffer->getPrimitiveStream();
    primitives.IndexCount = static_cast<std::uint32_t>(m_indicesToRender);
    driver->draw(m_renderBuffer->getVertexStreams(), primitives, m_renderBuffer->getDriverBindingSlot(),
                 m_renderBuffer.get());
}

} // namespace scene
} // namespace vitrel
