#pragma once

// The game scene manager on a recording null driver, with the scene tests' logging nodes.

#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "tests/engine/scene/SceneManagerTestSupport.h"

#include <gtest/gtest.h>

namespace fxtest
{

/// Opens the light list and the light filter to the tests.
class TestVeshSceneManager : public CVeshSceneManager
{
public:
    using CVeshSceneManager::CVeshSceneManager;
    using CVeshSceneManager::filterLights;
    std::vector<SDistanceNodeEntry>& lights() { return getLightList(); }
};

class VeshFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver.reset(new scenetest::RecordingDriver(&log));
        driver->m_logTransforms = false;
        manager = new TestVeshSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
        m_savedManager = g_sceneManager;
        g_sceneManager = manager;
        m_savedLight = vitrel::scene::m_zor_DisableLight;
        vitrel::scene::m_zor_DisableLight = 0;
    }
    void TearDown() override
    {
        vitrel::scene::m_zor_DisableLight = m_savedLight;
        manager->drop();
        g_sceneManager = m_savedManager;
    }

    /// A logging node under `parent` (the global root when null); the parent holds it.
    scenetest::RenderNode* addNode(const std::string& name, vitrel::scene::ISceneNode* parent = nullptr,
                                   const scenetest::vector3df& position = scenetest::vector3df(0, 0, 0))
    {
        auto* node = new scenetest::RenderNode(name, &log, position);
        (parent ? parent : manager->getGlobalRoot())->addChild(node);
        node->drop();
        node->updateAbsolutePosition();
        return node;
    }

    scenetest::Log log;
    boost::intrusive_ptr<scenetest::RecordingDriver> driver;
    TestVeshSceneManager* manager = nullptr;

private:
    CVeshSceneManager* m_savedManager = nullptr;
    std::uint8_t m_savedLight = 0;
};

} // namespace fxtest
