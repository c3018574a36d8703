/*
 * Checks that a level's fog colour, near distance and far distance end up the same in the level
 * and in the global material parameters of a null video driver. One test sends the values through
 * a level file written to a temporary folder, the other through a saved block that a second level
 * reads back. The level reaches the driver through the shell services, so the fixture installs
 * services that return its own driver and puts the previous ones back afterwards.
 */
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/CNullDriver.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CComponentLevelProperties.h"
#include "game/objects/CGameObject.h"
#include "tools/TempFolder.h"
#include "tools/lvc/LvcWriter.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// The shell service is the free function below, which has no fixture to ask, so it finds the
// fixture's driver through this pointer. It is null between tests.
vitrel::video::IVideoDriver* s_driver = nullptr;
vitrel::video::IVideoDriver* Driver()
{
    return s_driver;
}

class PlayerLevel : public CLevel
{
public:
    using CLevel::m_fogColor;
    using CLevel::m_fogFar;
    using CLevel::m_fogNear;
    using CLevel::m_player;
};

/// The level's fog as the level keeps it and as the driver's fog parameters of set 0 hold it.
class LevelFogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_driver.reset(new vitrel::video::CNullDriver(static_cast<vitrel::IDevice*>(nullptr)));
        s_driver = m_driver.get();
        m_savedShell = LEVEL_GetShellServices();
        SLevelShellServices shell;
        shell.getVideoDriver = &Driver;
        LEVEL_InstallShellServices(shell);
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
    }
    void TearDown() override
    {
        // The earlier services go back before the pointer is cleared, so `Driver` is no longer
        // installed once it would return null.
        LEVEL_InstallShellServices(m_savedShell);
        s_driver = nullptr;
        // `rmdir` removes only an empty folder, so the level file goes first. The checkpoint test
        // writes no such file, and the failed removal is ignored.
        std::remove((std::string(m_folder) + "/level.lvc").c_str());
        rmdir(m_folder);
    }

    vitrel::video::SColor DriverFogColor() const
    {
        vitrel::video::SColor colour;
        m_driver->getGlobalMaterialParameterManager()->getParameter(m_driver->getFogColorID(0), 0, colour);
        return colour;
    }
    vitrel::core::vector2d<float> DriverFogRange() const
    {
        vitrel::core::vector2d<float> range;
        // Near and far are one two-component parameter, whose id lies two above the id of the same
        // set's fog colour.
        const std::uint16_t id = static_cast<std::uint16_t>(m_driver->getFogColorID(0) + 2);
        m_driver->getGlobalMaterialParameterManager()->getParameter(id, 0, range);
        return range;
    }

    boost::intrusive_ptr<vitrel::video::CNullDriver> m_driver;
    SLevelShellServices m_savedShell;
    testsupport::TempPattern m_folder{"fog-test-"};
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
};

TEST_F(LevelFogTest, TheLevelPropertiesSetTheFog)
{
    lvc::LevelProperties properties;
    properties.fog[0] = 10;
    properties.fog[1] = 20;
    properties.fog[2] = 30;
    properties.fog[3] = 200;
    properties.fogStart = 150.0f;
    properties.fogEnd = 2500.0f;
    ASSERT_TRUE(lvc::WriteFile(std::string(m_folder) + "/level.lvc",
                               lvc::LvcWriter().Properties(properties).Write()));
    CLevel level;
    level.SetLoadingSources(m_fileSystem.get(), nullptr);
    ASSERT_EQ(level.InitLoading("level.lvc"), 1);
    EXPECT_EQ(level.LoadStep(), 0);
    ASSERT_NE(level.GetLevelProperties(), nullptr);
    const vitrel::video::SColor expected = level.GetLevelProperties()->m_fogColor;
    // Had the colour stayed at its default, the comparisons below could pass on two untouched
    // values.
    EXPECT_NE(expected, vitrel::video::SColor());
    EXPECT_EQ(level.GetFogColor(), expected);
    EXPECT_EQ(level.GetFogNear(), 150.0f);
    EXPECT_EQ(level.GetFogFar(), 2500.0f);
    EXPECT_EQ(DriverFogColor(), expected);
    EXPECT_EQ(DriverFogRange(), vitrel::core::vector2d<float>(150.0f, 2500.0f));
}

TEST_F(LevelFogTest, LoadingACheckpointPutsItsFogIntoTheDriver)
{
    std::vector<unsigned char> block;
    {
        PlayerLevel saved;
        saved.m_player = new CGameObject(0);
        saved.m_fogColor = vitrel::video::SColor(40, 10, 20, 30);
        saved.m_fogNear = 5.5f;
        saved.m_fogFar = 99.25f;
        CMemoryStream stream(256);
        ASSERT_TRUE(saved.Save(&stream));
        // The bytes are copied out because the stream and the level that wrote them end with this
        // scope.
        block.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    }
    PlayerLevel level;
    level.m_player = new CGameObject(0);
    CMemoryStream stream(block.data(), static_cast<unsigned>(block.size()), false);
    ASSERT_TRUE(level.Load(&stream));
    EXPECT_EQ(level.GetFogColor(), vitrel::video::SColor(40, 10, 20, 30));
    EXPECT_EQ(DriverFogColor(), vitrel::video::SColor(40, 10, 20, 30));
    EXPECT_EQ(DriverFogRange(), vitrel::core::vector2d<float>(5.5f, 99.25f));
}

} // namespace
