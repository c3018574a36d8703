#pragma once

#include "engine/scene/CSceneManager.h"
#include "engine/scene/SViewFrustum.h"

#include <vector>

class CGlobalRootSceneNode;

namespace vitrel
{
namespace collada
{
class CCameraSceneNode;
}
} // namespace vitrel

/// The game's scene manager, which the game's engine factory makes in place of the engine's. It
/// culls against the frustum list that the global root or a zone node sets for the nodes being
/// registered, keeps nodes of rendering layer 10000 (refraction objects) for a pass drawn after the
/// level's post effects, filters the light list down to the nearest static light and every dynamic
/// light (layer 20000), draws a level frame inside the level's post-effect frame, feeds the zones'
/// visibility update from the camera step, and switches between the game camera and cinematic
/// cameras. It owns the global root "GlobalRoot" and registers the game's node factory.
/// Game thread only.
class CVeshSceneManager : public vitrel::scene::CSceneManager
{
public:
    /// The rendering layer of refraction objects.
    static constexpr int REFRACTION_LAYER = 10000;
    /// The rendering layer of dynamic lights.
    static constexpr int DYNAMIC_LIGHT_LAYER = 20000;

    /// The engine manager's construction, then the global root (id 0, "GlobalRoot") under the
    /// engine root and the game's node factory registered.
    CVeshSceneManager(vitrel::video::IVideoDriver* driver,
                      const boost::intrusive_ptr<vitrel::io::IFileSystem>& fileSystem,
                      vitrel::gui::ICursorControl* cursorControl, vitrel::scene::IMeshCache* meshCache,
                      vitrel::gui::IGUIEnvironment* guiEnvironment);
    ~CVeshSceneManager() override;

    /// Layer-10000 nodes registering for passes 3, 4 or 8 go to the refraction lists (pass 3 as
    /// solid while compiling, else as transparent), each entry holding a reference to its node
    /// until the lists are emptied; every other registration is the engine's.
    bool registerNodeForRendering(vitrel::scene::ISceneNode* node,
                                  const boost::intrusive_ptr<vitrel::video::CMaterial>& material,
                                  void* renderData, vitrel::scene::E_SCENE_NODE_RENDER_PASS pass,
                                  const vitrel::core::vector3d<float>* position = nullptr,
                                  int renderingLayer = 0x7FFFFFFF) override;
    /// The depth-first registration walk over `start` (the engine root when null), culled by
    /// `isCulled`.
    void registerSceneNodes(vitrel::scene::ISceneNode* start = nullptr) override;
    using vitrel::scene::CSceneManager::registerSceneNodes;
    /// Without a current level, the engine's frame. Otherwise camera, registration, the lists
    /// inside the level's post-effect frame (unless it skips the scene), then the refraction pass.
    void drawAll(vitrel::scene::ISceneNode* start = nullptr) override;
    using vitrel::scene::CSceneManager::drawAll;
    /// Registers the active camera, takes its position and updates the zones' visibility from its
    /// frustum.
    void setupCamera() override;
    /// Filters the light list (see the class comment), then the engine's lists.
    void renderLists(vitrel::video::IVideoDriver* driver) override;
    /// Empties the global root, runs the engine's clear and puts the global root back.
    void clear() override;

    /// The culling test against the current frustum list (or the camera frustum while none is set).
    bool isCulled(const vitrel::scene::ISceneNode* node) const;
    /// True when either refraction list holds an entry.
    bool hasRefractionObjects() const;
    /// Draws the refraction lists when `draw`, and always empties them.
    void drawAllRefraction(bool draw);
    /// Makes `camera` active; "Camera_shot01-camera" gets a near value of 50.
    void switchToCinematicCamera(vitrel::collada::CCameraSceneNode* camera);
    /// Gives the view back to the level's game camera.
    void switchToNormalCamera();
    bool isCinematicCameraActive() const { return m_cinematicCameraActive; }

    CGlobalRootSceneNode* getGlobalRoot() const { return m_globalRoot; }
    /// The list culling uses now (not owned); null until first set.
    void setCurrentFrustumList(std::vector<vitrel::scene::SViewFrustum>* frustums)
    {
        m_currentFrustums = frustums;
    }
    std::vector<vitrel::scene::SViewFrustum>* getCurrentFrustumList() const { return m_currentFrustums; }

    std::size_t getRefractionSolidCount() const { return m_refractionSolid.size(); }
    std::size_t getRefractionTransparentCount() const { return m_refractionTransparent.size(); }

protected:
    /// Keeps the nearest light that is not dynamic and every dynamic light, dynamic ones after (their
    /// distance raised past every other light's), sorted by distance; empties the list while lights
    /// are disabled. A list of fewer than two entries is left as it is.
    void filterLights();

private:
    /// Empties both refraction lists (storage kept), dropping the node reference each entry holds.
    void releaseRefractionLists();
    /// Draws `list` entry by entry as `pass` with the engine's end-marker protocol.
    template <class Entry>
    void drawRefractionList(std::vector<Entry>& list, vitrel::scene::E_SCENE_NODE_RENDER_PASS pass);

    CGlobalRootSceneNode* m_globalRoot = nullptr;
    std::vector<vitrel::scene::SViewFrustum>* m_currentFrustums = nullptr;
    std::vector<SSolidNodeEntry> m_refractionSolid;
    std::vector<SDefaultNodeEntry> m_refractionTransparent;
    bool m_cinematicCameraActive = false;
};

/// The process-wide game scene manager, set while the device's scene manager is one.
extern CVeshSceneManager* g_sceneManager;
