/*
 * Checks the registry of global shader parameters and how the null driver uses it for lights,
 * ambient light and fog. Starting a driver registers a fixed sequence of parameters and takes a
 * use on each; clearing its context data gives those uses back, after which a parameter can be
 * removed. The manager tests work on a registry of their own where they can, and cover how values
 * are laid out in one growing block, which additions are refused, when removal is refused and how
 * reference values are counted. The last tests pass definitions and values through attribute
 * containers.
 */
#include "DriverTestUtil.h"
#include "LogCapture.h"

#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/CLight.h"
#include "engine/io/CAttributes.h"
#include "engine/io/IAttributeExchangingObject.h"
#include "engine/video/CNullShaderManager.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

/// A null driver started with three dynamic lights.
class CThreeLightDriver : public CNullDriver
{
public:
    // The middle argument of init sets the dynamic light capacity to 3, which fixes the ids that
    // follow: lights take 0 to 2, so the ambient light gets 3 and fog starts at 4.
    CThreeLightDriver() : CNullDriver(static_cast<IDevice*>(nullptr), new CNullShaderManager())
    {
        init(8, 3, 8);
    }
};

TEST(GlobalParameters, InitRegistersLightsAmbientAndFogWithTheirValues)
{
    boost::intrusive_ptr<CThreeLightDriver> driver(new CThreeLightDriver());
    CGlobalMaterialParameterManager& globals = *driver->getGlobalMaterialParameterManager();
    struct Case
    {
        const char* name;
        std::uint16_t id;
        std::uint16_t type;
        std::uint8_t valueType;
        std::uint8_t subId;
    };
    // Ids follow registration order. SubID carries the light's index for dynamic lights; the other
    // rows have 255, also the fog of higher sets, so a fog set is told apart by its name and id
    // and not by SubID.
    const Case cases[] = {
        {"DynamicLight0", 0, ESPT_LIGHT, ESPVT_LIGHT, 0},
        {"DynamicLight1", 1, ESPT_LIGHT, ESPVT_LIGHT, 1},
        {"DynamicLight2", 2, ESPT_LIGHT, ESPVT_LIGHT, 2},
        {"SceneAmbientLight", 3, ESPT_SCENE_AMBIENT_LIGHT, ESPVT_COLORF, 255},
        {"FogColor0", 4, ESPT_FOG_COLOR, ESPVT_COLOR, 255},
        {"FogDensity0", 5, ESPT_FOG_DENSITY, ESPVT_FLOAT, 255},
        {"FogStartEnd0", 6, ESPT_FOG_START_END, ESPVT_FLOAT2, 255},
        {"FogColor1", 7, ESPT_FOG_COLOR, ESPVT_COLOR, 255},
        {"FogStartEnd3", 15, ESPT_FOG_START_END, ESPVT_FLOAT2, 255},
    };
    // 3 lights + 1 ambient light + 4 fog sets x 3 parameters = 16.
    EXPECT_EQ(globals.getParameterCount(), 16);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(globals.getParameterID(c.name), c.id);
        ASSERT_NE(globals.getParameterDef(c.id), nullptr);
        const SShaderParameterDef& def = *globals.getParameterDef(c.id);
        EXPECT_EQ(def.Type, c.type);
        EXPECT_EQ(def.ValueType, c.valueType);
        EXPECT_EQ(def.SubID, c.subId);
        EXPECT_EQ(def.ArraySize, 1u);
        // The registry's use and the driver's.
        EXPECT_EQ(globals.getUseCount(c.id), 2u);
    }
    EXPECT_EQ(driver->getDynamicLight0ID(), 0);
    EXPECT_EQ(driver->getSceneAmbientLightID(), 3);
    for (std::uint32_t set = 0; set < 4; ++set)
    {
        // Each set takes three ids in a row: colour, density, start and end. Set 3 therefore has 4
        // + 3 x 3 = 13, then 14 and 15.
        const std::uint16_t colour = driver->getFogColorID(set);
        EXPECT_EQ(colour, 4 + 3 * set);
        EXPECT_EQ(globals.getParameterID(("FogDensity" + std::to_string(set)).c_str()), colour + 1);
        EXPECT_EQ(globals.getParameterID(("FogStartEnd" + std::to_string(set)).c_str()), colour + 2);
        SColor fog;
        ASSERT_TRUE(globals.getParameter(colour, 0, fog));
        EXPECT_EQ(fog, SColor(255, 0, 128, 255));
        float density = 0.0f;
        ASSERT_TRUE(globals.getParameter(static_cast<std::uint16_t>(colour + 1), 0, density));
        EXPECT_EQ(density, 1.0f);
        core::vector2d<float> startEnd;
        ASSERT_TRUE(globals.getParameter(static_cast<std::uint16_t>(colour + 2), 0, startEnd));
        EXPECT_EQ(startEnd, (core::vector2d<float>(0.0f, 1.0f)));
    }
    // A light slot is never left null after start-up: without an added light it holds the driver's
    // default one.
    boost::intrusive_ptr<CLight> held;
    ASSERT_TRUE(globals.getParameter(2, 0, held));
    EXPECT_EQ(held, driver->getDefaultDynamicLight());
}

TEST(GlobalParameters, DynamicLightsFillUpToTheCapacityAndGoBackToTheDefault)
{
    boost::intrusive_ptr<CThreeLightDriver> driver(new CThreeLightDriver());
    boost::intrusive_ptr<CLight> lights[4] = {CLight::allocate(), CLight::allocate(), CLight::allocate(),
                                              CLight::allocate()};
    for (const auto& light : lights)
        driver->addDynamicLight(light);
    // The fourth found no room.
    EXPECT_EQ(driver->getDynamicLightCount(), 3);
    // Just the reference in the local array. A light that is turned away must not be kept by the
    // driver.
    EXPECT_EQ(lights[3]->getReferenceCount(), 1);
    EXPECT_EQ(driver->getDynamicLight(0), lights[0]);
    EXPECT_EQ(driver->getDynamicLight(2), lights[2]);
    EXPECT_EQ(driver->getDynamicLight(3), nullptr);
    // The local array and the driver's slot each hold one reference.
    EXPECT_EQ(lights[0]->getReferenceCount(), 2);

    driver->deleteAllDynamicLights();
    EXPECT_EQ(driver->getDynamicLightCount(), 0);
    EXPECT_EQ(driver->getDynamicLight(0), nullptr);
    EXPECT_EQ(lights[0]->getReferenceCount(), 1);
    boost::intrusive_ptr<CLight> held;
    // Slot 1 held lights[1] before. The parameter is reset to the default light, whereas
    // getDynamicLight gives null because it checks against the number of added lights.
    driver->getGlobalMaterialParameterManager()->getParameter(1, 0, held);
    EXPECT_EQ(held, driver->getDefaultDynamicLight());
}

TEST(GlobalParameters, ClearingTheContextDataGivesTheUsesBackAndReleasesTheLights)
{
    boost::intrusive_ptr<CThreeLightDriver> driver(new CThreeLightDriver());
    CGlobalMaterialParameterManager& globals = *driver->getGlobalMaterialParameterManager();
    // Taken while the three slots still hold the default light, so the count after clearing must
    // be lower by exactly 3.
    const int defaultReferences = driver->getDefaultDynamicLight()->getReferenceCount();
    driver->initImplementationDependentData();
    driver->clearImplementationDependentData();
    // The use that is left is the registry's own.
    for (std::uint16_t id = 0; id < 16; ++id)
        EXPECT_EQ(globals.getUseCount(id), 1u) << id;
    // 0xFFFF stands for no id. The driver forgets its ids together with its uses, so it cannot go
    // on addressing parameters that may now be removed.
    EXPECT_EQ(driver->getDynamicLight0ID(), 0xFFFF);
    EXPECT_EQ(driver->getSceneAmbientLightID(), 0xFFFF);
    EXPECT_EQ(driver->getFogColorID(0), 0xFFFF);
    // The three dynamic-light slots let go of the default light.
    EXPECT_EQ(driver->getDefaultDynamicLight()->getReferenceCount(), defaultReferences - 3);
    // Now unused, the parameters can be removed.
    EXPECT_TRUE(globals.remove(0));
}

TEST(GlobalParameters, SharingDriverTakesTheIdsOfTheRealOne)
{
    boost::intrusive_ptr<CThreeLightDriver> real(new CThreeLightDriver());
    // Constructed from another driver, it shares that driver's parameter manager and looks the ids
    // up instead of registering a second set.
    boost::intrusive_ptr<CNullDriver> recorder(new CNullDriver(static_cast<IVideoDriver*>(real.get())));
    EXPECT_EQ(recorder->getGlobalMaterialParameterManager(), real->getGlobalMaterialParameterManager());
    EXPECT_EQ(recorder->getDynamicLight0ID(), 0);
    EXPECT_EQ(recorder->getSceneAmbientLightID(), 3);
    EXPECT_EQ(recorder->getFogColorID(3), 13);
    // Without this flag the recorder does not count as owner of the shared manager, which is why
    // it can be destroyed first.
    EXPECT_FALSE(recorder->getInternalFlags() & IVideoDriver::EIF_OWNS_TEXTURES_AND_GLOBALS);
    // The recorder owns nothing of the real driver's: destroying it first leaves them intact.
    recorder.reset();
    EXPECT_EQ(real->getGlobalMaterialParameterManager()->getParameterCount(), 16);
}

TEST(GlobalParameterManager, BlockGrowsByDoublingAndRefusalsLeaveItAlone)
{
    test::LogCapture log;
    CGlobalMaterialParameterManager globals(nullptr);
    // A float2 takes 8 bytes, and the first block is made just that large.
    EXPECT_EQ(globals.addParameter("Fog", ESPT_FOG_START_END, ESPVT_FLOAT2, 1, 255), 0);
    EXPECT_EQ(globals.getParameterDef(0)->Offset, 0u);
    EXPECT_EQ(globals.getValueBlockCapacity(), 8u);
    EXPECT_EQ(globals.addParameter("Tint", ESPT_FOG_COLOR, ESPVT_COLORF, 1, 255), 1);
    EXPECT_EQ(globals.getParameterDef(1)->Offset, 8u);
    EXPECT_EQ(globals.getValueBlockSize(), 24u);
    // The colour's 16 bytes end at 8 + 16 = 24. Doubling goes from 8 to 16, which is too small,
    // and then to 32.
    EXPECT_EQ(globals.getValueBlockCapacity(), 32u);
    EXPECT_TRUE(log.entries.empty());

    struct Case
    {
        const char* name;
        std::uint32_t type, valueType, arraySize;
        const char* message;
        ELOG_LEVEL level;
        std::uint16_t result;
    };
    // Refusals return 0xFFFF, except for the duplicate name: it gives the id of the existing
    // parameter, here 1, with a warning instead of an error. Callers can thus use the result of a
    // repeated registration.
    const Case refusals[] = {
        {"", ESPT_FOG_COLOR, ESPVT_COLOR, 1, "addParameter: invalid parameter name", ELL_ERROR, 0xFFFF},
        {"Tint", ESPT_FOG_COLOR, ESPVT_COLOR, 1, "Global parameter exists already: Tint", ELL_WARNING, 1},
        {"A", ESPT_UNKNOWN, ESPVT_COLOR, 1, "A: unknown parameter type", ELL_ERROR, 0xFFFF},
        {"B", ESPT_FOG_COLOR, ESPVT_UNKNOWN, 1, "B: unknown parameter value type", ELL_ERROR, 0xFFFF},
        {"C", ESPT_FOG_COLOR, ESPVT_COLOR, 0, "C: null array size", ELL_ERROR, 0xFFFF},
        // 0xFFFFFFFF float4 elements overflow 32 bits; 2^27 of them (2^31 bytes) after the 24 used
        // bytes would need a 2^32-byte block.
        {"D", ESPT_FOG_COLOR, ESPVT_FLOAT4, 0xFFFFFFFFu, "D: parameter too large", ELL_ERROR, 0xFFFF},
        {"E", ESPT_FOG_COLOR, ESPVT_FLOAT4, 0x08000000u, "E: parameter too large", ELL_ERROR, 0xFFFF},
    };
    for (const Case& c : refusals)
    {
        // Emptied for each row, so that the count of 1 below belongs to this refusal alone.
        log.entries.clear();
        EXPECT_EQ(globals.addParameter(c.name, static_cast<E_SHADER_PARAMETER_TYPE>(c.type),
                                       static_cast<E_SHADER_PARAMETER_VALUE_TYPE>(c.valueType), c.arraySize,
                                       255),
                  c.result);
        ASSERT_EQ(log.entries.size(), 1u) << c.message;
        EXPECT_EQ(log.entries[0].text, c.message);
        EXPECT_EQ(log.entries[0].level, c.level);
    }
    // Seven refusals later the two parameters and their 24 bytes are unchanged; checks have to
    // come before space is reserved.
    EXPECT_EQ(globals.getParameterCount(), 2);
    EXPECT_EQ(globals.getValueBlockSize(), 24u);

    // Typed access checks the value type and the element.
    EXPECT_TRUE(globals.setParameter(0, 0, core::vector2d<float>(2.0f, 3.0f)));
    // Element 1 is out of range for an array size of 1. The next two calls fail on a float given
    // for a float2 and on an id that was not registered.
    EXPECT_FALSE(globals.setParameter(0, 1, core::vector2d<float>(2.0f, 3.0f)));
    EXPECT_FALSE(globals.setParameter(0, 0, 1.0f));
    EXPECT_FALSE(globals.setParameter(9, 0, 1.0f));

    // After a removal packing stops for good.
    EXPECT_TRUE(globals.remove(1));
    globals.pack();
    // Fog's 8 bytes are what is still in use, but the capacity stays at 32 and the offset does not
    // move.
    EXPECT_EQ(globals.getValueBlockCapacity(), 32u);
    EXPECT_EQ(globals.getParameterDef(0)->Offset, 0u);
}

TEST(GlobalParameterManager, AParameterTheRegistryRefusesLeavesTheBlockAlone)
{
    CGlobalMaterialParameterManager globals(nullptr);
    // Ids are 16 bits wide and 0xFFFF means no id, so 0 to 65534 can be handed out. This loop uses
    // up all 65535.
    for (unsigned i = 0; i < 65535; ++i)
        ASSERT_EQ(
            globals.addParameter(("P" + std::to_string(i)).c_str(), ESPT_FOG_START_END, ESPVT_FLOAT, 1, 255),
            i);
    const std::uint32_t used = globals.getValueBlockSize();
    const std::uint32_t capacity = globals.getValueBlockCapacity();
    EXPECT_EQ(used, 65535u * 4u);
    test::LogCapture log;
    // 100000 x 16 = 1600000 bytes, far more than the 262140 in use. Had the block been grown
    // before the id was found missing, the capacity check below would show it.
    EXPECT_EQ(globals.addParameter("Big", ESPT_FOG_COLOR, ESPVT_FLOAT4, 100000, 255), 0xFFFF);
    EXPECT_EQ(log.only(), "Big: no parameter id left");
    EXPECT_EQ(globals.getValueBlockSize(), used);
    EXPECT_EQ(globals.getValueBlockCapacity(), capacity);
    EXPECT_EQ(globals.getParameterID("Big"), 0xFFFF);
}

TEST(GlobalParameterManager, RemovalIsRefusedWhileARendererBindsTheParameter)
{
    boost::intrusive_ptr<CThreeLightDriver> driver(new CThreeLightDriver());
    CGlobalMaterialParameterManager& globals = *driver->getGlobalMaterialParameterManager();
    const std::uint16_t env = globals.addParameter("Env", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1, 255);
    ASSERT_NE(env, 0xFFFF);
    boost::intrusive_ptr<ITexture> texture = test::makeFixtureTexture();
    ASSERT_TRUE(globals.setParameter(env, 0, texture));
    // One reference is the local pointer, the other is the parameter's cell.
    EXPECT_EQ(texture->getReferenceCount(), 2);
    {
        // The inner scope limits the life of the renderer, whose destruction gives its use of the
        // parameter back.
        boost::intrusive_ptr<IShader> shader(new test::CStageShader(1, 0, 1));
        // The pass binds the global parameter by its id with bit 15 set; an id of 16, for example,
        // is passed as 0x8010. Building the renderer takes a use on it, next to the registry's
        // own.
        boost::intrusive_ptr<CMaterialRenderer> renderer =
            test::CMaterialRendererBuilder()
                .technique("t")
                .pass(shader, {static_cast<std::uint16_t>(0x8000 | env)})
                .build(driver.get());
        ASSERT_TRUE(renderer);
        EXPECT_EQ(globals.getUseCount(env), 2u);
        // A refused removal must leave the value alone too, hence the unchanged texture count.
        EXPECT_FALSE(globals.remove(env));
        EXPECT_EQ(texture->getReferenceCount(), 2);
    }
    EXPECT_TRUE(globals.remove(env));
    // Removal destroys the cell's value, so the texture loses the reference the parameter held.
    EXPECT_EQ(texture->getReferenceCount(), 1);
    EXPECT_EQ(globals.getParameterDef(env), nullptr);
}

TEST(GlobalParameterManager, ReferenceCellsArePointerAligned)
{
    CGlobalMaterialParameterManager globals(nullptr);
    EXPECT_EQ(globals.addParameter("Scale", ESPT_CONSTANT, ESPVT_FLOAT, 1, 255), 0);
    EXPECT_EQ(globals.addParameter("Key", ESPT_LIGHT, ESPVT_LIGHT, 2, 255), 1);
    // The small float before the references forces padding. With 8-byte pointers, Scale is at 0,
    // Key at 8 instead of 4, and Bias at 8 + 2 x 8 = 24.
    EXPECT_EQ(globals.addParameter("Bias", ESPT_CONSTANT, ESPVT_FLOAT, 1, 255), 2);
    EXPECT_EQ(globals.getParameterDef(1)->Offset % alignof(void*), 0u);
    EXPECT_EQ(globals.getParameterDef(2)->Offset, globals.getParameterDef(1)->Offset + 2 * sizeof(void*));
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    const boost::intrusive_ptr<CLight> lights[2] = {light, light};
    ASSERT_TRUE(globals.setParameter(1, lights, 0));
    // One for the local pointer, two for the local array, two for the parameter's cells. Clearing
    // the parameters gives back the last two.
    EXPECT_EQ(light->getReferenceCount(), 1 + 2 + 2);
    globals.clearParameters();
    EXPECT_EQ(light->getReferenceCount(), 1 + 2);
}

/// The names of the groups directly inside the container's current group.
std::vector<std::string> groupNames(io::CAttributes& attributes)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < attributes.getGroupsCount(); ++i)
    {
        // Enters group i; the pop below returns to the parent, without which the next index would
        // count inside this group.
        attributes.setGroup(i);
        names.push_back(attributes.getGroupName());
        attributes.pop();
    }
    return names;
}

TEST(GlobalParameterManager, AttributeFormsCarryDefinitionsAndValues)
{
    CGlobalMaterialParameterManager source(nullptr);
    source.addParameter("Tint", ESPT_FOG_COLOR, ESPVT_COLORF, 1, 255);
    source.addParameter("Fog", ESPT_FOG_START_END, ESPVT_FLOAT2, 2, 255);
    ASSERT_TRUE(source.setParameter(0, 0, SColorf(0.25f, 0.5f, 0.75f, 1.0f)));
    // Sets the second element, so the round trip also proves that arrays are carried beyond
    // element 0.
    ASSERT_TRUE(source.setParameter(1, 1, core::vector2d<float>(3.0f, 9.0f)));

    io::CAttributes full;
    source.serializeAttributes(&full);
    EXPECT_EQ(groupNames(full), (std::vector<std::string>{"Definitions", "Content"}));
    full.push("Definitions");
    EXPECT_EQ(full.getInt("ParameterCount"), 2);
    full.push("Param_0");
    // Name order: "Fog" before "Tint".
    EXPECT_EQ(std::string(full.getString("Name").c_str()), "Fog");
    EXPECT_EQ(full.getInt("ArraySize"), 2);
    // Two pops lead back to the top level, where deserializeAttributes looks for the Definitions
    // and Content groups.
    full.pop();
    full.pop();

    CGlobalMaterialParameterManager copy(nullptr);
    // Registered beforehand to create a clash: the definition is skipped with a warning, yet the
    // stored value is still applied to the existing parameter, as the 0.75 below shows.
    copy.addParameter("Tint", ESPT_FOG_COLOR, ESPVT_COLORF, 1, 255);
    {
        test::LogCapture log;
        copy.deserializeAttributes(&full);
        EXPECT_EQ(log.only(), "Global parameter exists already: Tint");
    }
    ASSERT_EQ(copy.getParameterCount(), 2);
    SColorf tint;
    ASSERT_TRUE(copy.getParameter(copy.getParameterID("Tint"), 0, tint));
    EXPECT_EQ(tint.b, 0.75f);
    core::vector2d<float> fog;
    ASSERT_TRUE(copy.getParameter(copy.getParameterID("Fog"), 1, fog));
    EXPECT_EQ(fog.Y, 9.0f);

    // Option flag 2: the value groups alone, at the current level.
    io::SAttributeReadWriteOptions valuesOnly;
    valuesOnly.Flags = 2;
    io::CAttributes values;
    source.serializeAttributes(&values, &valuesOnly);
    EXPECT_EQ(groupNames(values), (std::vector<std::string>{"Fog", "Tint"}));
    // Overwritten so that the 0.5 read back can come from nowhere but the attributes.
    ASSERT_TRUE(source.setParameter(0, 0, SColorf(0, 0, 0, 0)));
    source.deserializeAttributes(&values, &valuesOnly);
    ASSERT_TRUE(source.getParameter(0, 0, tint));
    EXPECT_EQ(tint.g, 0.5f);
}

TEST(GlobalParameterManager, UnknownTypeTextsSkipTheDefinition)
{
    io::CAttributes attributes;
    attributes.push("Definitions");
    attributes.addInt("ParameterCount", 1);
    attributes.push("Param_0");
    attributes.addString("Name", "Odd");
    attributes.addString("Type", "No Such Type");
    // A valid value type, so the refusal can be put down to the type text alone.
    attributes.addString("ValueType", "float");
    attributes.addInt("ArraySize", 1);
    attributes.pop();
    attributes.pop();
    CGlobalMaterialParameterManager globals(nullptr);
    test::LogCapture log;
    globals.deserializeAttributes(&attributes);
    EXPECT_EQ(log.only(), "Odd: unknown parameter type");
    EXPECT_EQ(globals.getParameterCount(), 0);
}

} // namespace
