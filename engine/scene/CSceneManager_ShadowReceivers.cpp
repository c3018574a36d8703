// The shadow-receiver step of the scene manager: the frame's shadow casters drawn into targets.
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/IShadowReceiverTarget.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

#include <algorithm>

namespace vitrel
{
namespace scene
{

// Targets draw in the order they were added. Null is ignored, and so is a target already listed,
// which would otherwise draw its passes twice.
void CSceneManager::addShadowReceiverTarget(const boost::intrusive_ptr<IShadowReceiverTarget>& target)
{
    if (!target || std::find(m_shadowReceiverTargets.begin(), m_shadowReceiverTargets.end(), target) !=
                       m_shadowReceiverTargets.end())
        return;
    m_shadowReceiverTargets.push_back(target);
}

void CSceneManager::removeShadowReceiverTarget(const boost::intrusive_ptr<IShadowReceiverTarget>& target)
{
    auto found = std::find(m_shadowReceiverTargets.begin(), m_shadowReceiverTargets.end(), target);
    if (found != m_shadowReceiverTargets.end())
        m_shadowReceiverTargets.erase(found);
}

// Removes at most one target, the first that has this texture, and does nothing if there is none.
void CSceneManager::removeShadowReceiverTarget(const boost::intrusive_ptr<video::ITexture>& texture)
{
    auto found = std::find_if(m_shadowReceiverTargets.begin(), m_shadowReceiverTargets.end(),
                              [&](const boost::intrusive_ptr<IShadowReceiverTarget>& target)
                              { return target->RenderTargetTexture == texture; });
    if (found != m_shadowReceiverTargets.end())
        m_shadowReceiverTargets.erase(found);
}

// Has to run before renderLists, which empties the caster list at its end. The driver's clear
// colour and the active camera are put back afterwards.
void CSceneManager::drawShadowReceivers()
{
    video::IVideoDriver* driver = m_currentDriver;
    if (m_shadowReceiverTargets.empty() || m_shadowCasterList.empty() || !driver)
        return;
    // The list may change while targets draw (a pass may add or remove targets): walk a copy.
    const std::vector<boost::intrusive_ptr<IShadowReceiverTarget>> targets = m_shadowReceiverTargets;
    ICameraSceneNode* const previousCamera = m_activeCamera;
    // The extra reference keeps the camera alive while targets make other cameras active; the drop
    // at the end balances it.
    if (previousCamera)
        previousCamera->grab();
    const video::SColor previousClearColor = driver->getClearColor();

    const std::size_t casterCount = m_shadowCasterList.size();
    for (std::size_t t = 0; t < targets.size(); ++t)
    {
        IShadowReceiverTarget& target = *targets[t];
        driver->setClearColor(target.ClearColor);
        CCameraSceneNode* camera = target.Camera.get();
        // A target without a camera makes the active camera null, and isCulled then rejects no
        // caster.
        if (camera != m_activeCamera)
            setActiveCamera(camera);
        target.beginTarget(driver);
        const int passes = target.getPassCount();
        for (int pass = 0; pass < passes; ++pass)
        {
            target.selectPass(pass);
            if (camera)
            {
                // Follows selectPass, so that a change it makes to the camera for this pass
                // reaches the matrices.
                camera->updateAbsolutePosition(false);
                camera->recalculateMatrices();
                // The camera is mirrored for the draw only: every pass and frame starts from its
                // own projection again.
                const core::CMatrix4<float> own = camera->getProjectionMatrix();
                const bool ownOrthogonal = camera->isOrthogonal();
                core::CMatrix4<float> mirrored = own;
                // Negates the four elements that produce x, so a point that would land at x = 0.3
                // lands at -0.3 and the picture is flipped left to right.
                mirrored.M[0] = -mirrored.M[0];
                mirrored.M[4] = -mirrored.M[4];
                mirrored.M[8] = -mirrored.M[8];
                mirrored.M[12] = -mirrored.M[12];
                // The elements were written directly, so a flag copied from an identity matrix
                // would be out of date.
                mirrored.setIdentityFlag(false);
                camera->setProjectionMatrix(mirrored, false);
                camera->render(nullptr);
                // Restores the orthogonal flag too, since the mirrored call passed false for it.
                camera->setProjectionMatrix(own, ownOrthogonal);
            }
            // Comes before the clear, so that the clear acts on what this pass draws into and not
            // on what was bound earlier.
            target.beginPass(driver);
            driver->clearBuffers(3);

            m_currentRenderPass = ESNRP_SHADOW_CASTER;
            // The end marker: the entry after the last is a null node.
            m_shadowCasterList.emplace_back();
            // With 3 casters the list holds 4 entries during a pass and 3 again once the marker is
            // popped, so casterCount stays right for the following passes.
            for (std::size_t i = 0; i < casterCount; ++i)
            {
                const SUnsortedNodeEntry& entry = m_shadowCasterList[i];
                if (isCulled(entry.Node))
                    continue;
                // This is the next registered caster, which may itself turn out to be culled, and
                // not necessarily the next one drawn.
                const SUnsortedNodeEntry& next = m_shadowCasterList[i + 1];
                m_currentEntry = {entry.Node, entry.RenderData, 0};
                m_nextEntry = {next.Node, next.RenderData, 0};
                entry.Node->render(entry.RenderData);
            }
            m_currentEntry = SCursorEntry();
            m_nextEntry = SCursorEntry();
            // Every target sees the same casters: they go after the last pass of the last target.
            if (t + 1 == targets.size() && pass + 1 == passes)
                m_shadowCasterList.clear();
            else
                m_shadowCasterList.pop_back();
            target.endPass(driver);
        }
    }

    driver->setClearColor(previousClearColor);
    if (m_activeCamera != previousCamera)
        setActiveCamera(previousCamera);
    if (previousCamera)
        previousCamera->drop();
}

} // namespace scene
} // namespace vitrel
