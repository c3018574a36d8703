/*
 * Exercises shaders and their manager on a driver built by a shared test setup. The fixture
 * creates the manager and makes table shaders from fixed lists, so look-ups, sorting and
 * serialisation can be checked by index. Shaders created through the manager are found again by
 * name or id, own a cached batch baker and are dropped by the clean-up once nobody else holds
 * them. The serialisation tests write a shader into nested named groups, or build such groups by
 * hand, and read them into shaders with other values. A second shader type with one table per
 * stage shows when the fragment stage is skipped on reading.
 */
#include "engine/core/SSharedString.h"
#include "engine/io/CAttributes.h"
#include "engine/video/CGenericBaker.h"
#include "engine/video/CNullShaderManager.h"
#include "engine/video/CVertexAttributeMap.h"
#include "ShaderTestUtil.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::video;
using boost::intrusive_ptr;
using test::CTableShader;

namespace
{

class IShaderTest : public testing::Test
{
protected:
    IShaderTest() : manager(new CNullShaderManager), setup(folder, manager) {}

    // The shader takes the manager's next free id but is not registered, so the id stays free and
    // the caller's pointer keeps the shader alive. An attribute row ends in its location; a
    // parameter row has the sub id after the value type and the index last.
    intrusive_ptr<CTableShader> makeTableShader(const char* name)
    {
        return new CTableShader(manager->getNextId(), name, setup.driver.get(),
                                {{"inPosition", EVA_POSITION, 0}, {"inUV", EVA_TEXCOORD0, 3}},
                                {{"u_tint", ESPT_DIFFUSE_COLOR, ESPVT_COLORF, 255, 1, 5},
                                 {"u_wvp", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT4X4, 255, 1, 2},
                                 {"u_base", ESPT_TEXTURE, ESPVT_SAMPLER2D, 0, 1, 9},
                                 {"u_detail", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1, 1, 10}});
    }

    test::CTempWorkingFolder folder;
    // Members are initialised in declaration order, so the folder and the manager exist before
    // setup receives them. The fixture keeps a bare pointer to reach the manager and neither
    // counts nor deletes it.
    CNullShaderManager* manager;
    test::SDriverSetup setup;
};

TEST_F(IShaderTest, DriverStartsWithMipmapOptionAndInitialisesItsManager)
{
    IVideoDriver& driver = *setup.driver;
    EXPECT_EQ(0x10u, driver.getOptions());
    // The option argument is a mask, so one call can change several bits: 0x10 gains 0x400 and
    // 0x100 and becomes 0x510. Clearing the mipmap and batching bits then leaves 0x400.
    driver.setOption(EVDO_SHADER_USE_HIGHP | EVDO_BATCHING, true);
    EXPECT_EQ(0x510u, driver.getOptions());
    driver.setOption(EVDO_MIPMAPS | EVDO_BATCHING, false);
    EXPECT_EQ(0x400u, driver.getOptions());
    EXPECT_TRUE(driver.getOption(EVDO_SHADER_USE_HIGHP));

    EXPECT_EQ(manager, driver.getShaderManager());
    EXPECT_EQ(&driver, manager->getDriver());
    // Setting up the driver has already given the manager the folder, both as its single search
    // path and as its shader directory.
    ASSERT_EQ(1u, manager->getShaderSearchPaths().size());
    EXPECT_EQ(folder.path(), manager->getShaderSearchPaths()[0].c_str());
    EXPECT_EQ(folder.path(), manager->getShaderDirectory().c_str());
}

TEST_F(IShaderTest, SearchPathsAreUniqueAndOrdered)
{
    // With true a new path goes to the front, with false to the end; a path already present keeps
    // its place. From the folder alone: a in front, b before a, c at the end, then the repeated a
    // and folder change nothing, and "a/" is appended.
    manager->addShaderSearchPath("a", true);
    manager->addShaderSearchPath("b", true);
    manager->addShaderSearchPath("c", false);
    manager->addShaderSearchPath("a", false);
    manager->addShaderSearchPath(folder.path().c_str(), true);
    manager->addShaderSearchPath("a/", false); // no normalisation: another path
    std::vector<std::string> paths;
    for (const core::stringc& path : manager->getShaderSearchPaths())
        paths.push_back(path.c_str());
    EXPECT_EQ((std::vector<std::string>{"b", "a", folder.path(), "c", "a/"}), paths);
}

TEST_F(IShaderTest, ParameterLookUps)
{
    intrusive_ptr<CTableShader> shader = makeTableShader("s");
    // Sorted: u_wvp first (automatic), then u_tint, u_base, u_detail.
    EXPECT_EQ(1, shader->getAutomaticParameterCount(ESS_VERTEX));
    // The look-up returns the first index at or after start whose type matches: the textures sit
    // at 2 and 3, so starts 0 and 2 give 2, and start 3 gives 3. A start past the last entry, such
    // as 4 or 60, gives 0xFFFF just as an absent type does.
    struct SCase
    {
        E_SHADER_PARAMETER_TYPE type;
        std::uint16_t start;
        std::uint16_t expected;
    };
    const SCase cases[] = {
        {ESPT_MODEL_VIEW_PROJECTION_MATRIX, 0, 0},
        {ESPT_TEXTURE, 0, 2},
        {ESPT_TEXTURE, 2, 2},
        {ESPT_TEXTURE, 3, 3},
        {ESPT_TEXTURE, 4, 0xFFFF},
        {ESPT_TEXTURE, 60, 0xFFFF},
        {ESPT_FOG_COLOR, 0, 0xFFFF},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.expected, shader->getParameterID(c.type, ESS_VERTEX, c.start))
            << c.type << " " << c.start;
    EXPECT_EQ(0xFFFF, shader->getParameterID(ESPT_TEXTURE, ESS_FRAGMENT, 0));

    // Look-up by name follows the same start rule: u_tint sits at 1, so it is found from 0 but not
    // from 2.
    EXPECT_EQ(1, shader->getParameterID("u_tint", ESS_VERTEX, 0));
    EXPECT_EQ(3, shader->getParameterID("u_detail", ESS_VERTEX, 1));
    EXPECT_EQ(0xFFFF, shader->getParameterID("u_tint", ESS_VERTEX, 2));
    EXPECT_EQ(0xFFFF, shader->getParameterID("u_tint", ESS_FRAGMENT, 0));
    // A stage beyond the shader's (a binding record's byte) finds nothing.
    for (const int stage : {int(ESS_COUNT), 3})
    {
        EXPECT_EQ(0xFFFF, shader->getParameterID(ESPT_TEXTURE, static_cast<E_SHADER_STAGE>(stage), 0));
        EXPECT_EQ(0xFFFF, shader->getParameterID("u_tint", static_cast<E_SHADER_STAGE>(stage), 0));
    }
    // A text nobody ever interned finds nothing and interns nothing.
    const std::size_t entries = core::detail::CSharedStringHeap::getEntryCount();
    EXPECT_EQ(0xFFFF, shader->getParameterID("never_interned_parameter_name_77", ESS_VERTEX, 0));
    // Had the failed look-up interned its text, the heap would now hold one entry more.
    EXPECT_EQ(entries, core::detail::CSharedStringHeap::getEntryCount());
    // False asks for a search without creating an entry, so an absent text gives null.
    EXPECT_EQ(nullptr, core::SSharedString::SData::get("never_interned_parameter_name_77", false));

    // Attribute indices are positions in the definition list, not attribute values. Their "not
    // found" is the 8-bit 0xFF, unlike the 0xFFFF of parameter look-ups.
    EXPECT_EQ(1, shader->getVertexAttributeDefIndex(EVA_TEXCOORD0));
    EXPECT_EQ(0xFF, shader->getVertexAttributeDefIndex(EVA_NORMAL));
}

TEST_F(IShaderTest, BatchBakerIsCachedPerRegisteredShader)
{
    intrusive_ptr<IShader> shader = manager->createShader("registered");
    ASSERT_TRUE(shader);
    intrusive_ptr<IBatchBaker> first = shader->getBatchBaker();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, shader->getBatchBaker());
    auto* generic = dynamic_cast<CGenericBaker*>(first.get());
    ASSERT_NE(nullptr, generic);
    EXPECT_EQ(shader.get(), generic->getShader());
    EXPECT_EQ(0xFFFF, generic->getBatchRendererId());
    for (std::uint32_t a = 0; a < CVertexAttributeMap::EntryCount; ++a)
        EXPECT_EQ(CVertexAttributeMap::Unmapped, generic->getVertexAttributeMap()->getEntry(a));

    shader->removeBatchBaker();
    // Removing the baker only drops the cached reference. The test still holds the object, so the
    // count falls to 1 and the baker stays alive.
    EXPECT_EQ(1, first->getReferenceCount());
    intrusive_ptr<IBatchBaker> second = shader->getBatchBaker();
    ASSERT_TRUE(second);
    // The comparison means something because first is still held: a new baker cannot have been
    // given the same address.
    EXPECT_NE(first, second);

    // An unregistered shader, even one carrying a registered shader's id, has no baker.
    intrusive_ptr<IShader> empty = manager->createEmptyShader("ignored");
    // Id 0 is also the id of the first registered shader, so an id alone cannot decide who owns a
    // baker. The name passed in is not kept.
    EXPECT_EQ(0, empty->getID());
    EXPECT_EQ(shader->getID(), empty->getID());
    EXPECT_EQ("", std::string(empty->getName().c_str()));
    EXPECT_FALSE(empty->getBatchBaker());
    // This must not remove the baker of the registered shader with the same id, which the next
    // check confirms.
    empty->removeBatchBaker();
    EXPECT_EQ(second, shader->getBatchBaker());

    // The baker goes with the registry entry.
    intrusive_ptr<IBatchBaker> held = shader->getBatchBaker();
    // Both resets are needed: the shader must have no holder besides the manager to count as
    // unused, and second would otherwise keep the baker's count above 1.
    shader.reset();
    second.reset();
    EXPECT_EQ(1, manager->removeUnusedShaders());
    EXPECT_EQ(1, held->getReferenceCount());
}

TEST_F(IShaderTest, NullShadersByName)
{
    intrusive_ptr<IShader> a = manager->createShader("a");
    intrusive_ptr<IShader> b = manager->createShader("b");
    ASSERT_TRUE(a && b);
    // A name that is already registered returns the existing shader instead of a second one.
    EXPECT_EQ(a, manager->createShader("a"));
    auto* nullShader = static_cast<CNullShader*>(b.get());
    EXPECT_EQ(1u, nullShader->getVertexAttributeMask());
    // The hash value of a null shader equals its id, here 1 because b was created second.
    EXPECT_EQ(1u, nullShader->getHashValue());
    EXPECT_EQ(0u, nullShader->getShaderSize());
    EXPECT_EQ(1, b->getID());
    EXPECT_EQ(b, manager->get(1));

    // A shader another holder keeps survives the clean-up.
    intrusive_ptr<IShader> c = manager->createShader("c");
    c.reset();
    a.reset();
    // a and c have lost their outside holders, so both are removed and counted. b is still held
    // and stays reachable by name.
    EXPECT_EQ(2, manager->removeUnusedShaders());
    EXPECT_EQ(1, manager->size());
    EXPECT_EQ(b, manager->get(manager->getId("b")));
}

TEST_F(IShaderTest, DestroyedShaderIsForgottenByTheDriver)
{
    intrusive_ptr<IShader> committed = manager->createShader("committed");
    intrusive_ptr<IShader> other(new CNullShader(setup.driver.get()));
    setup.driver->setLastCommittedShader(committed.get());
    // Destroying a shader that is not the committed one must leave the driver's record alone.
    other.reset();
    EXPECT_EQ(committed.get(), setup.driver->getLastCommittedShader());
    // The manager still holds the shader after this reset, so it dies in the clean-up below. The
    // driver hands out a bare pointer, which would dangle if the destruction did not clear it.
    committed.reset();
    manager->removeUnusedShaders();
    EXPECT_EQ(nullptr, setup.driver->getLastCommittedShader());
}

TEST_F(IShaderTest, ClearingDriverResourcesVisitsShadersInNameOrder)
{
    std::vector<std::string> releases;
    for (const char* name : {"mid", "Alpha", "zeta"})
    {
        // Each shader is registered before the next id is asked for; otherwise the same free id
        // would be handed out again.
        intrusive_ptr<CTableShader> shader(new CTableShader(manager->getNextId(), name, setup.driver.get()));
        shader->releases = &releases;
        ASSERT_TRUE(manager->addShader(shader));
    }
    manager->clearDriverSpecificResources();
    // The shaders were added as mid, Alpha, zeta, so neither insertion order nor id order would
    // give this list.
    EXPECT_EQ((std::vector<std::string>{"Alpha", "mid", "zeta"}), releases);
    // Releasing driver resources does not unregister anything.
    EXPECT_EQ(3, manager->size());
}

TEST_F(IShaderTest, AttributeFormRoundTripsIntoTablesOfTheSameShape)
{
    intrusive_ptr<CTableShader> source = makeTableShader("source");
    // False makes the pointer take over the new object without adding a reference.
    intrusive_ptr<io::CAttributes> attributes(new io::CAttributes(nullptr), false);
    source->serializeAttributes(attributes.get());

    EXPECT_STREQ("source", attributes->getString("Name").c_str());
    // The two declared attributes set one bit each, 1 and 2, which add up to 3.
    EXPECT_EQ(3, attributes->getInt("VertexAttributeMask"));
    // Reads apply to the group entered last. Three pushes lead to u_tint and three pops lead back
    // to the root, where "Stage 1" and the later deserialisation have to start.
    attributes->push("Stage 0");
    EXPECT_EQ(4, attributes->getInt("ParameterCount"));
    attributes->push("Parameters");
    attributes->push("u_tint");
    EXPECT_STREQ("Diffuse Color", attributes->getEnum("Type"));
    EXPECT_STREQ("colorf", attributes->getEnum("ValueType"));
    EXPECT_EQ(5, attributes->getInt("Index"));
    attributes->pop();
    attributes->pop();
    attributes->pop();
    attributes->push("Stage 1");
    EXPECT_EQ(0, attributes->getInt("ParameterCount"));
    attributes->pop();

    // A target of the same shape with other values reads types, sub ids, attributes and locations.
    intrusive_ptr<CTableShader> target(new CTableShader(
        0, "target", setup.driver.get(), {{"inPosition", EVA_NORMAL, 9}, {"inUV", EVA_COLOR0, 9}},
        {{"u_tint", ESPT_CONSTANT, ESPVT_FLOAT, 9, 1, 0},
         {"u_wvp", ESPT_CONSTANT, ESPVT_FLOAT, 9, 1, 0},
         {"u_base", ESPT_CONSTANT, ESPVT_FLOAT, 9, 1, 0},
         {"u_detail", ESPT_CONSTANT, ESPVT_FLOAT, 9, 1, 0}}));
    // The target's types, sub ids, attributes and locations all differ from the source's, so a
    // field that matches the source afterwards was really read.
    target->deserializeAttributes(attributes.get());
    EXPECT_STREQ("source", target->getName().c_str());
    EXPECT_EQ(3u, target->getVertexAttributeMask());
    EXPECT_EQ(EVA_POSITION, target->getVertexAttributeDef(0).Attribute);
    EXPECT_EQ(0, target->getVertexAttributeDef(0).Location);
    EXPECT_EQ(EVA_TEXCOORD0, target->getVertexAttributeDef(1).Attribute);
    EXPECT_EQ(3, target->getVertexAttributeDef(1).Location);
    struct SExpected
    {
        const char* name;
        std::uint16_t type;
        std::uint8_t subId;
    };
    const SExpected expected[] = {{"u_tint", ESPT_DIFFUSE_COLOR, 255},
                                  {"u_wvp", ESPT_MODEL_VIEW_PROJECTION_MATRIX, 255},
                                  {"u_base", ESPT_TEXTURE, 0},
                                  {"u_detail", ESPT_TEXTURE, 1}};
    for (const SExpected& e : expected)
    {
        // The index is looked up by name because the target's table was sorted with other types
        // and need not have the source's order.
        const std::uint16_t index = target->getParameterID(e.name, ESS_VERTEX, 0);
        ASSERT_NE(0xFFFF, index) << e.name;
        EXPECT_EQ(e.type, target->getParameter(ESS_VERTEX, index).Type) << e.name;
        EXPECT_EQ(e.subId, target->getParameter(ESS_VERTEX, index).SubID) << e.name;
        // Value type, size and offset are not read.
        EXPECT_EQ(ESPVT_FLOAT, target->getParameter(ESS_VERTEX, index).ValueType) << e.name;
    }
    EXPECT_EQ(target->getID(), static_cast<CNullShader*>(target.get())->getHashValue());
}

// An unknown type name is read as 0xFFFF, and shifting a mask bit by that much would be undefined
// behaviour. The mask therefore has to be the stored number as it stands, while the location
// beside the unknown type is still read.
TEST_F(IShaderTest, ReadingKeepsTheWrittenMaskAndNeverShiftsByAnUnknownType)
{
    intrusive_ptr<io::CAttributes> attributes(new io::CAttributes(nullptr), false);
    attributes->addString("Name", "odd");
    attributes->push("Vertex Attributes");
    attributes->push("inPosition");
    // The null pointer is never followed; its type selects the overload that returns the names of
    // that enumeration.
    attributes->addEnum("Type", "NoSuchAttribute",
                        getStringsInternal(static_cast<E_VERTEX_ATTRIBUTE*>(nullptr)));
    attributes->addInt("Index", 4);
    attributes->pop();
    attributes->push("inUV");
    attributes->addEnum("Type", "TexCoord2", getStringsInternal(static_cast<E_VERTEX_ATTRIBUTE*>(nullptr)));
    attributes->addInt("Index", 6);
    attributes->pop();
    attributes->pop();
    // The two pops before this line left "inUV" and then "Vertex Attributes", so the mask lands at
    // the root beside "Name".
    attributes->addInt("VertexAttributeMask", 0x20001);

    intrusive_ptr<CTableShader> shader(new CTableShader(
        0, "x", setup.driver.get(), {{"inPosition", EVA_POSITION, 0}, {"inUV", EVA_TEXCOORD0, 0}}));
    shader->deserializeAttributes(attributes.get());
    EXPECT_EQ(0xFFFF, shader->getVertexAttributeDef(0).Attribute);
    EXPECT_EQ(4, shader->getVertexAttributeDef(0).Location);
    EXPECT_EQ(EVA_TEXCOORD2, shader->getVertexAttributeDef(1).Attribute);
    EXPECT_EQ(0x20001u, shader->getVertexAttributeMask());
}

} // namespace

namespace
{

// A shader whose tables are given per stage, either of them possibly absent.
class CTwoStageShader : public CNullShader
{
public:
    // The stage tables point at members of this object, which are complete by the time the body
    // runs, so they live exactly as long as the shader. Without the vertex stage its entry stays
    // as the base class set it.
    CTwoStageShader(IVideoDriver* driver, bool withVertexStage)
        : CNullShader(0, "two", driver), m_vertex("u_vertex", ESPT_CONSTANT, ESPVT_FLOAT, 255, 1, 0),
          m_fragment("u_fragment", ESPT_CONSTANT, ESPVT_FLOAT, 255, 1, 0)
    {
        if (withVertexStage)
        {
            Stages[ESS_VERTEX].Parameters = &m_vertex;
            Stages[ESS_VERTEX].Count = 1;
        }
        Stages[ESS_FRAGMENT].Parameters = &m_fragment;
        Stages[ESS_FRAGMENT].Count = 1;
    }
    void releaseDriverSpecificResources() override {}

private:
    // One definition for each stage, matching the count of 1 given to a stage that has a table.
    SShaderParameterDef m_vertex;
    SShaderParameterDef m_fragment;
};

TEST_F(IShaderTest, StagesAreReadOnlyWhenTheVertexStageHasATable)
{
    intrusive_ptr<io::CAttributes> attributes(new io::CAttributes(nullptr), false);
    const char* const* typeNames = getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr));
    const struct
    {
        const char* group;
        const char* parameter;
    } written[] = {{"Stage 0", "u_vertex"}, {"Stage 1", "u_fragment"}};
    for (const auto& w : written)
    {
        attributes->push(w.group);
        attributes->push("Parameters");
        attributes->push(w.parameter);
        attributes->addEnum("Type", "Fog Color", typeNames);
        // 0x103 is 259 and the sub id has 8 bits, so 3 is what arrives.
        attributes->addInt("SubID", 0x103);
        attributes->pop();
        attributes->pop();
        attributes->pop();
    }

    // In the second case the fragment entry keeps the constant type and 255 from its constructor
    // although "Stage 1" was written: a missing vertex table skips both stages.
    const struct
    {
        bool withVertexStage;
        std::uint16_t fragmentType;
        std::uint8_t fragmentSubId;
    } cases[] = {{true, ESPT_FOG_COLOR, 3}, {false, ESPT_CONSTANT, 255}};
    for (const auto& c : cases)
    {
        intrusive_ptr<CTwoStageShader> shader(new CTwoStageShader(setup.driver.get(), c.withVertexStage));
        shader->deserializeAttributes(attributes.get());
        EXPECT_EQ(c.fragmentType, shader->getParameter(ESS_FRAGMENT, 0).Type) << c.withVertexStage;
        EXPECT_EQ(c.fragmentSubId, shader->getParameter(ESS_FRAGMENT, 0).SubID) << c.withVertexStage;
        if (c.withVertexStage)
        {
            EXPECT_EQ(ESPT_FOG_COLOR, shader->getParameter(ESS_VERTEX, 0).Type);
            EXPECT_EQ(3, shader->getParameter(ESS_VERTEX, 0).SubID);
        }
    }
}

} // namespace
