/*
 * Writes shaders to ".shd" files in a temporary folder and loads them back through a null shader
 * manager, checking what gets registered, refused and logged. The fixture builds shaders with
 * known tables, the manager serializes them, and loading starts from a blank shader that has the
 * same attribute and parameter names. A value that differs from the blank one must therefore have
 * come from the file. Tests that expect a refusal also check the log and the number of registered
 * shaders.
 */
#include "engine/video/CNullShaderManager.h"
#include "LogCapture.h"
#include "ShaderTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using namespace vitrel;
using namespace vitrel::video;
using boost::intrusive_ptr;
using test::CTableShader;

namespace
{

const std::vector<CTableShader::SAttribute> Attributes = {{"aPos", EVA_POSITION, 0},
                                                          {"aNormal", EVA_NORMAL, 1}};

/// A null shader manager whose empty shaders have the tables of the shaders the tests write, with
/// blank values, so that reading a file fills them.
class CShapedShaderManager : public CNullShaderManager
{
public:
    intrusive_ptr<IShader> createEmptyShader(const char*) override
    {
        // The names match those in writtenShader(), but aNormal starts with semantic 0 and
        // location 0, and matWorld with sub id 0. The expected location 1 and sub id 255 can thus
        // only come from loading.
        return new CTableShader(0, "", Driver, {{"aPos", 0, 0}, {"aNormal", 0, 0}},
                                {{"lightPos1", 0, 0, 0, 1, 0}, {"matWorld", 0, 0, 0, 1, 0}});
    }
};

// Members are built in declaration order, so folder and manager must stay above setup, whose
// constructor takes both. The fixture itself never deletes the raw manager pointer.
class ShaderManagerShd : public testing::Test
{
protected:
    ShaderManagerShd() : manager(new CShapedShaderManager), setup(folder, manager) {}

    intrusive_ptr<IShader> writtenShader(const char* name)
    {
        return new CTableShader(0, name, setup.driver.get(), Attributes,
                                {{"lightPos1", ESPT_LIGHT_POSITION, ESPVT_FLOAT3, 1, 1, 3},
                                 {"matWorld", ESPT_MODEL_MATRIX, ESPVT_FLOAT4X4, 255, 1, 7}});
    }

    // ASSERT_EQ needs a void function and leaves only this helper: after a failed mkdir the test
    // is marked failed but its body runs on.
    void makeFolder(const std::string& name)
    {
        ASSERT_EQ(0, mkdir((folder.path() + "/" + name).c_str(), 0700));
    }

    test::CTempWorkingFolder folder;
    CShapedShaderManager* manager;
    test::SDriverSetup setup;
};

// A shader written to a ".shd" file in the shader directory and read back through the search
// paths is registered under its written name with the written types, sub ids and attributes.
TEST_F(ShaderManagerShd, WrittenShaderReadsBack)
{
    ASSERT_TRUE(manager->serializeShader(writtenShader("lit"), "lit"));
    const std::string written = folder.read("lit.shd");
    ASSERT_NE("<missing>", written);
    // The writer stores wide characters; their low bytes hold the text.
    std::string text = written;
    // The three-argument remove only shifts the kept bytes forward, so erase has to cut off the
    // tail.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    EXPECT_NE(std::string::npos, text.find("<enum name=\"Type\" value=\"Light Position\" />"));
    // With the extension given, the same file is written.
    ASSERT_EQ(0, std::remove((folder.path() + "/lit.shd").c_str()));
    // The first file was deleted, so the text compared next can only stem from this second write.
    ASSERT_TRUE(manager->serializeShader(writtenShader("lit"), "lit.shd"));
    EXPECT_EQ(written, folder.read("lit.shd"));

    manager->createShader("taken first"); // the loaded shader gets id 1
    ASSERT_TRUE(manager->loadShader("lit.shd"));
    const std::uint16_t id = manager->getId("lit");
    ASSERT_EQ(1, id);
    const intrusive_ptr<IShader>& loaded = manager->get(id);
    EXPECT_EQ(id, loaded->getID());
    EXPECT_EQ(id, static_cast<CNullShader*>(loaded.get())->getHashValue());
    // 0x20001 has bits 0 and 17 set, one for each of the two written attributes.
    EXPECT_EQ(0x20001u, loaded->getVertexAttributeMask());
    EXPECT_EQ(EVA_NORMAL, loaded->getVertexAttributeDef(1).Attribute);
    EXPECT_EQ(1, loaded->getVertexAttributeDef(1).Location);
    const SShaderParameterDef& light =
        loaded->getParameter(ESS_VERTEX, loaded->getParameterID("lightPos1", ESS_VERTEX));
    EXPECT_EQ(ESPT_LIGHT_POSITION, light.Type);
    EXPECT_EQ(1, light.SubID);
    const SShaderParameterDef& world =
        loaded->getParameter(ESS_VERTEX, loaded->getParameterID("matWorld", ESS_VERTEX));
    EXPECT_EQ(ESPT_MODEL_MATRIX, world.Type);
    EXPECT_EQ(255, world.SubID);
    // Registered under its own id, the loaded shader's baker is its own.
    intrusive_ptr<IBatchBaker> baker = loaded->getBatchBaker();
    ASSERT_TRUE(baker);
    EXPECT_NE(baker, manager->get(0)->getBatchBaker());
}

// Both files have the same file name but hold differently named shaders, so the registered name
// tells which folder was searched first. getId() answers 0xFFFF for a name that is not registered.
TEST_F(ShaderManagerShd, TheLaterSearchPathWins)
{
    makeFolder("first");
    makeFolder("second");
    manager->serializeShader(writtenShader("in first"), "first/same.shd");
    manager->serializeShader(writtenShader("in second"), "second/same.shd");
    manager->addShaderSearchPath((folder.path() + "/first").c_str(), false);
    manager->addShaderSearchPath((folder.path() + "/second").c_str(), false);
    ASSERT_TRUE(manager->loadShader("same.shd"));
    EXPECT_NE(0xFFFF, manager->getId("in second"));
    EXPECT_EQ(0xFFFF, manager->getId("in first"));
}

TEST_F(ShaderManagerShd, RefusesFilesWithoutTheExtensionOrNotFound)
{
    manager->serializeShader(writtenShader("plain"), "plain.shd");
    // The copies hold valid shader text, so a refusal can only be due to the file name; "shd"
    // lacks the dot.
    folder.write("plain.xml", folder.read("plain.shd"));
    folder.write("shd", folder.read("plain.shd"));
    test::LogCapture log;
    for (const char* name : {"plain.xml", "shd", "missing.shd", ""})
        EXPECT_FALSE(manager->loadShader(name)) << name;
    EXPECT_EQ(0, manager->size());
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(ShaderManagerShd, RefusesOverLongPaths)
{
    // "<folder>/" + name must stay below 250 characters.
    const std::size_t room = 249 - (folder.path().size() + 1);
    const std::string fits = std::string(room - 4, 'f') + ".shd";
    const std::string tooLong = std::string(room - 3, 'g') + ".shd";
    EXPECT_TRUE(manager->serializeShader(writtenShader("fits"), fits.c_str()));
    EXPECT_TRUE(manager->loadShader(fits.c_str()));
    // Capturing starts after the accepted calls, so each of the two refusals accounts for one
    // entry.
    test::LogCapture log;
    EXPECT_FALSE(manager->serializeShader(writtenShader("long"), tooLong.c_str()));
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ(ELL_ERROR, log.entries[0].level);
    EXPECT_NE(std::string::npos, log.entries[0].text.find("longer than 249"));
    EXPECT_FALSE(manager->loadShader(tooLong.c_str()));
    EXPECT_EQ(2u, log.entries.size());
}

// The clash is between the name stored in the file and a registered shader. Unlike a missing file,
// it is logged once, and the shader registered first stays in place.
TEST_F(ShaderManagerShd, RefusesANameThatIsTaken)
{
    manager->serializeShader(writtenShader("dup"), "dup.shd");
    intrusive_ptr<IShader> existing = manager->createShader("dup");
    test::LogCapture log;
    EXPECT_FALSE(manager->loadShader("dup.shd"));
    EXPECT_EQ(1u, log.entries.size());
    EXPECT_EQ(1, manager->size());
    EXPECT_EQ(existing, manager->get(manager->getId("dup")));
}

} // namespace
