/*
 * Checks how a technique map document becomes byte tables, and how those tables change the
 * technique a material reports. The tests pass XML text through load() into the renderer manager,
 * then look up names, read a table back by map and group, or search the captured log. The
 * fixture's three renderers have their slices side by side in a table, so a check of the whole
 * table shows both the bytes a rule changes and the neighbours it must leave alone. Technique
 * numbers in a table are local to their renderer: 1 means B in the slice of R as well as in that
 * of S.
 */
#include "engine/io/CMemoryReadFile.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CNullShaderManager.h"
#include "FullProcessHeap.h"
#include "tests/engine/video/LogCapture.h"
#include "tests/support/video/TechniqueMapWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::TechniqueMapWriter;

/// Renderers "R" (techniques A, B, C), "S" (A, B) and "U" (A only) registered in that order
/// (ids 0, 1, 2); in name order their slices start at 0, 3 and 5 (T = 6).
class TechniqueMapsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver.reset(new CNullDriver(static_cast<IDevice*>(nullptr)));
        manager = driver->getMaterialRendererManager();
        shader = static_cast<CNullShaderManager*>(driver->getShaderManager())->createShader("s");
        // The ids are asserted because the material test later fetches S with get(1). A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_EQ(manager->insert(renderer(0, "R", {"A", "B", "C"})), 0);
        ASSERT_EQ(manager->insert(renderer(1, "S", {"A", "B"})), 1);
        ASSERT_EQ(manager->insert(renderer(2, "U", {"A"})), 2);
    }
    void TearDown() override
    {
        // The manager is a raw pointer obtained from the driver, so it is cleared along with it.
        // The shader is released while the driver that made it still exists.
        manager = nullptr;
        shader.reset();
        driver.reset();
    }

    // Builds a renderer whose techniques have one pass each, all with the default render state and
    // the shared shader, since the tests tell techniques apart by name and position alone.
    boost::intrusive_ptr<CMaterialRenderer> renderer(std::uint16_t id, const char* name,
                                                     const std::vector<const char*>& techniques)
    {
        std::vector<CMaterialRenderer::STechniqueDesc> descs;
        for (const char* t : techniques)
            descs.push_back({t, {{detail::renderpass::SRenderState(), shader}}});
        return CMaterialRenderer::allocate(driver.get(), id, name, descs);
    }

    bool load(const std::string& text)
    {
        // The cast is needed because the constructor takes a mutable buffer. The bytes remain the
        // property of `text`, which outlives the file.
        auto* file = new io::CMemoryReadFile(const_cast<char*>(text.data()), static_cast<long>(text.size()),
                                             "maps.xml", false);
        // The result is kept first so that the file can be dropped on success and failure alike.
        const bool loaded = manager->loadMaterialTechniqueMaps(file, nullptr);
        file->drop();
        return loaded;
    }

    // Copies a table into ints, so that it compares with a plain list and prints as numbers
    // instead of characters. A missing table gives an empty vector.
    std::vector<int> table(const char* map, const char* group)
    {
        // The second argument of getNameID selects the kind of name: 0 for maps, 1 for groups.
        const std::uint8_t* t =
            manager->getTechniqueMapTable(manager->getNameID(map, 0), manager->getNameID(group, 1));
        if (!t)
            return {};
        return std::vector<int>(t, t + manager->getTechniqueMapTechniqueCount());
    }

    // Looks for a part of an entry, so the expected messages may leave out whatever surrounds
    // them.
    static bool logged(const test::LogCapture& log, const std::string& text)
    {
        for (const test::LogCapture::SEntry& entry : log.entries)
            if (entry.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    boost::intrusive_ptr<CNullDriver> driver;
    CMaterialRendererManager* manager = nullptr;
    boost::intrusive_ptr<IShader> shader;
};

TEST_F(TechniqueMapsTest, DocumentsWithoutRootOrNodesFail)
{
    // One capture serves both loads. The two expected messages differ, so an entry left by the
    // first load cannot satisfy the second check.
    test::LogCapture log;
    EXPECT_FALSE(load("<?xml version=\"1.0\"?><OTHER><map id=\"x\"/></OTHER>"));
    EXPECT_TRUE(logged(log, "not a Vitrel Technique Maps file"));
    EXPECT_FALSE(load(""));
    EXPECT_TRUE(logged(log, "empty document"));
}

TEST_F(TechniqueMapsTest, GroupsWithoutAMapLeaveNoTables)
{
    TechniqueMapWriter w;
    // The load succeeds, yet neither the group's own name nor "default" is registered, since no
    // map needs them.
    w.open("group", {{"id", "g"}}).close();
    EXPECT_TRUE(load(w.text()));
    EXPECT_EQ(manager->getNameID("g", 1), -1);
    EXPECT_EQ(manager->getNameID("default", 1), -1);
}

TEST_F(TechniqueMapsTest, ADeclaredMapHasTheIdentityTableOfTheDefaultGroup)
{
    TechniqueMapWriter w;
    w.open("map", {{"id", "low"}}).close();
    EXPECT_TRUE(load(w.text()));
    EXPECT_EQ(manager->getNameID("low", 0), 0);
    EXPECT_EQ(manager->getNameID("default", 1), 0);
    // Three techniques of R, two of S and one of U make six.
    EXPECT_EQ(manager->getTechniqueMapTechniqueCount(), 6u);
    // Identity means that every technique maps to its own local number: 0, 1, 2 for R, then 0, 1
    // for S and 0 for U.
    EXPECT_EQ(table("low", "default"), (std::vector<int>{0, 1, 2, 0, 1, 0}));
}

TEST_F(TechniqueMapsTest, RulesChangeTheirRenderersSlices)
{
    struct Case
    {
        const char* what;
        const char* renderer;
        const char* from;
        const char* to;
        std::vector<int> expected;
    };
    // In the first case A is byte 0 of R's slice and B is number 1, so that byte turns from 0 to
    // 1. The wildcard writes C's number 2 into all three bytes of R. With every renderer, bytes 0
    // and 3, the A entries of R and S, become 1.
    const Case cases[] = {
        {"one rule, one byte", "R", "A", "B", {1, 1, 2, 0, 1, 0}},
        {"from * fills the slice", "R", "*", "C", {2, 2, 2, 0, 1, 0}},
        // U lacks B: silently left alone; R and S have both.
        {"every renderer", "*", "A", "B", {1, 1, 2, 1, 1, 0}},
    };
    // The cases share one manager, so a load must replace the tables of the one before: the third
    // case expects 1, 1, 2 in R's slice, where the second had 2, 2, 2.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        TechniqueMapWriter w;
        w.open("map", {{"id", "low"}}).open("group", {{"ref", "g"}}).open("renderer", {{"ref", c.renderer}});
        w.rule(c.from, c.to);
        EXPECT_TRUE(load(w.text()));
        EXPECT_EQ(table("low", "g"), c.expected);
        // Rules of group g must not reach the default group of the same map.
        EXPECT_EQ(table("low", "default"), (std::vector<int>{0, 1, 2, 0, 1, 0}));
        // The streamed text is evaluated only on failure, that is when there is a first entry to
        // show.
        EXPECT_TRUE(log.entries.empty()) << log.entries.front().text;
    }
}

// The load state and its tables live in scratch memory, which may spill into the general heap.
TEST_F(TechniqueMapsTest, ALoadWorksWithAFullScratchHeap)
{
    TechniqueMapWriter w;
    w.open("map", {{"id", "low"}}).open("group", {{"ref", "g"}}).open("renderer", {{"ref", "S"}});
    w.rule("A", "B");
    // The text is built before the heap is filled, so that the load is what has to cope with the
    // full heap.
    const std::string text = w.text();
    test::FullProcessHeap full;
    ASSERT_TRUE(full.isFull());
    EXPECT_TRUE(load(text));
    // S starts at byte 3, so its rule from A to B changes that byte to 1.
    EXPECT_EQ(table("low", "g"), (std::vector<int>{0, 1, 2, 1, 1, 0}));
}

TEST_F(TechniqueMapsTest, ScopeAndNameErrorsAreLoggedAndTheLoadGoesOn)
{
    struct Case
    {
        const char* what;
        std::string document;
        const char* message;
    };
    // The unknown technique is logged here because the rule names renderer U directly; under the
    // wildcard renderer the same lack passes without a message.
    const Case cases[] = {
        {"rule straight in a map",
         TechniqueMapWriter()
             .open("map", {{"id", "low"}})
             .open("renderer", {{"ref", "R"}})
             .rule("A", "B")
             .text(),
         "rule: presence in wrong scope"},
        {"default group after a map",
         TechniqueMapWriter()
             .open("map", {{"id", "low"}})
             .close()
             .open("default_group", {{"id", "base"}})
             .text(),
         "default_group: misplaced default_group"},
        {"wildcard default group", TechniqueMapWriter().open("default_group", {{"id", "*"}}).text(),
         "wildcard not allowed"},
        {"unknown technique",
         TechniqueMapWriter()
             .open("map", {{"id", "low"}})
             .open("group", {{"ref", "g"}})
             .open("renderer", {{"ref", "U"}})
             .rule("A", "B")
             .text(),
         "rule: unknown technique name:B in renderer U"},
        {"unknown renderer",
         TechniqueMapWriter()
             .open("map", {{"id", "low"}})
             .open("group", {{"ref", "g"}})
             .open("renderer", {{"ref", "Q"}})
             .text(),
         "renderer: renderer not found:Q"},
        {"rule without to",
         TechniqueMapWriter()
             .open("map", {{"id", "low"}})
             .open("group", {{"ref", "g"}})
             .open("renderer", {{"ref", "R"}})
             .open("rule", {{"from", "A"}})
             .text(),
         "missing rule attribute:to"},
        {"map in a map", TechniqueMapWriter().open("map", {{"id", "a"}}).open("map", {{"id", "b"}}).text(),
         "map: presence in wrong scope"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        EXPECT_TRUE(load(c.document));
        // The first entry helps to explain a mismatch; the check for an empty log is needed
        // because front() requires an element.
        EXPECT_TRUE(logged(log, c.message)) << (log.entries.empty() ? "" : log.entries.front().text);
    }
}

TEST_F(TechniqueMapsTest, ADefaultGroupFirstRenamesGroupZero)
{
    TechniqueMapWriter w;
    // The leading default_group gives group 0 its name, and "default" is then not registered in
    // addition.
    w.empty("default_group", {{"id", "base"}}).open("map", {{"id", "low"}}).close();
    EXPECT_TRUE(load(w.text()));
    EXPECT_EQ(manager->getNameID("base", 1), 0);
    EXPECT_EQ(manager->getNameID("default", 1), -1);
}

TEST_F(TechniqueMapsTest, AnErrorInAnEmptyElementEndsWithIt)
{
    // The empty group has no "ref": its error must not swallow the next group's opening.
    TechniqueMapWriter w;
    w.open("map", {{"id", "low"}})
        .empty("group", {})
        .open("group", {{"ref", "g"}})
        .open("renderer", {{"ref", "R"}});
    w.rule("A", "C");
    test::LogCapture log;
    EXPECT_TRUE(load(w.text()));
    EXPECT_TRUE(logged(log, "group: missing ref attribute"));
    // Byte 0 holds C's number 2, which shows that the group after the faulty one was opened and
    // its rule applied.
    EXPECT_EQ(table("low", "g"), (std::vector<int>{2, 1, 2, 0, 1, 0}));
}

TEST_F(TechniqueMapsTest, AMaterialDrawsTheMappedTechniqueOnceItsMapIsCurrent)
{
    TechniqueMapWriter w;
    // Map "low" sends A to B for S in the default group, while "high" has no rules and so keeps
    // the identity table.
    w.open("map", {{"id", "low"}}).open("group", {{"ref", "default"}}).open("renderer", {{"ref", "S"}});
    w.rule("A", "B");
    // Closes renderer, group and map, because a map inside a map would be refused as wrong scope.
    w.close().close().close().open("map", {{"id", "high"}}).close();
    ASSERT_TRUE(load(w.text()));
    const boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(manager->get(1), "m", 0);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getTechnique(), 0); // no map current after a load
    EXPECT_TRUE(manager->setCurrentTechniqueMap(manager->getNameID("low", 0)));
    // The base technique 0 of S is looked up at byte 3 + 0, where the rule has put 1.
    EXPECT_EQ(material->getTechnique(), 1);
    // A group without a table in the map keeps the base technique.
    material->getState().TechniqueMapGroup = 5;
    EXPECT_EQ(material->getTechnique(), 0);
    // Back to the default group, so that the next result depends on the map alone.
    material->getState().TechniqueMapGroup = 0;
    EXPECT_TRUE(manager->setCurrentTechniqueMap(manager->getNameID("high", 0)));
    EXPECT_EQ(material->getTechnique(), 0);
    EXPECT_FALSE(manager->setCurrentTechniqueMap(7));
    EXPECT_EQ(material->getTechnique(), 0);
    // A new load makes no map current.
    manager->setCurrentTechniqueMap(0);
    ASSERT_TRUE(load(w.text()));
    EXPECT_EQ(material->getTechnique(), 0);
}

} // namespace
