/*
 * Drives the material renderer manager through building renderers, techniques and passes, and
 * checks the finished tables together with the exact messages logged. Most cases are entries of a
 * script table: each runs on a freshly set up driver, and one parameterized test then compares the
 * whole log with the expected list. Longer cases, such as binding tables, lights, the pink
 * fallback and a full heap, have tests of their own. The normal order is beginMaterialRenderer,
 * beginTechnique, addRenderPass, endTechnique, endMaterialRenderer. A script that stops before the
 * end calls clearCreationState, since the runner requires that nothing is left under construction.
 */
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CNullShader.h"
#include "engine/video/CNullShaderManager.h"
#include "engine/video/SColor.h"
#include "FullProcessHeap.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using Manager = CMaterialRendererManager;
using TempID = CMaterialRendererManager::STemporaryID;
using boost::intrusive_ptr;

/// One shader parameter of a test shader.
struct SRow
{
    const char* Name;
    std::uint16_t Type;
    std::uint8_t ValueType;
    // Number of the light, texture, clip plane or fog the row belongs to, as the 2 in
    // LightPosition2. Rows without such a number use 255.
    std::uint8_t SubID;
    std::uint32_t ArraySize;
};

/// A null shader whose two stages come from rows, automatic parameters sorted first as a linked
/// program has them; the lowest light number is that of the vertex stage's light parameters.
class CRowShader : public CNullShader
{
public:
    // Both stages are filled first, then the lowest light number is searched among the vertex
    // rows. The builder counts lights from it: with numbers 1, 3 and 9, as in
    // MaterialAndDynamicLights, the indices are 0, 2 and 8. The range test needs the light types
    // to lie together in the enum.
    CRowShader(std::uint16_t id, const char* name, IVideoDriver* driver, const std::vector<SRow>& vertex,
               const std::vector<SRow>& fragment)
        : CNullShader(id, name, driver)
    {
        fill(ESS_VERTEX, vertex);
        fill(ESS_FRAGMENT, fragment);
        for (const SRow& row : vertex)
            if (row.Type >= ESPT_LIGHT && row.Type <= ESPT_LIGHT_CONE_ANGLES && row.SubID < LowestLightIndex)
                LowestLightIndex = row.SubID;
    }

private:
    void fill(E_SHADER_STAGE stage, const std::vector<SRow>& rows)
    {
        for (const SRow& row : rows)
            m_tables[stage].emplace_back(row.Name, row.Type, row.ValueType, row.SubID, row.ArraySize, 0);
        // Stages keeps a bare pointer into the vector, so the table must not grow after this
        // point. Each stage is filled once, from the constructor.
        Stages[stage].Parameters = m_tables[stage].empty() ? nullptr : m_tables[stage].data();
        Stages[stage].Count = static_cast<std::uint16_t>(rows.size());
        // Sorting is in place and moves automatic parameters to the front, so the positions the
        // tests bind to are those after sorting, not the order of the rows.
        Stages[stage].AutomaticCount = sortParameters(Stages[stage].Parameters, Stages[stage].Count);
    }

    std::vector<SShaderParameterDef> m_tables[ESS_COUNT];
};

using Messages = std::vector<std::pair<std::string, int>>;

// Members are public because the scripts are free lambdas that get the fixture by reference
// instead of deriving from it.
class Builder : public ::testing::Test
{
public:
    void SetUp() override
    {
        driver.reset(new CNullDriver(static_cast<IDevice*>(nullptr)));
        // Eight dynamic lights, as a real driver has.
        {
            // Setup has its own capture so that whatever init logs stays out of log, whose
            // contents are compared in full.
            test::LogCapture quiet;
            driver->init(8, 8, 0);
        }
        manager = driver->getMaterialRendererManager();
        globals = driver->getGlobalMaterialParameterManager();
    }

    /// A registered test shader.
    intrusive_ptr<IShader> shader(const char* name, const std::vector<SRow>& vertex,
                                  const std::vector<SRow>& fragment = {})
    {
        IShaderManager* shaders = driver->getShaderManager();
        // Registration is what lets the manager find the shader by id or by name. The returned
        // pointer serves the overloads that take the shader itself.
        intrusive_ptr<IShader> made(
            new CRowShader(shaders->getNextId(), name, driver.get(), vertex, fragment));
        EXPECT_TRUE(shaders->addShader(made));
        return made;
    }

    Messages messages() const
    {
        Messages out;
        for (const auto& entry : log.entries)
            out.emplace_back(entry.text, static_cast<int>(entry.level));
        return out;
    }

    // Members go away in reverse order, so log stops capturing before the driver is released.
    intrusive_ptr<CNullDriver> driver;
    Manager* manager = nullptr;
    CGlobalMaterialParameterManager* globals = nullptr;
    detail::renderpass::SRenderState state;
    test::LogCapture log;
};

// The one automatic row comes first already, so sorting leaves the positions as written:
// DiffuseColor is 1, Shininess 2 and so on to LightPosition0 at 6.
const std::vector<SRow> PlainRows = {
    {"WorldViewProjectionMatrix", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT4X4, 255, 1},
    {"DiffuseColor", ESPT_DIFFUSE_COLOR, ESPVT_FLOAT4, 255, 1},
    {"Shininess", ESPT_SHININESS, ESPVT_FLOAT, 255, 1},
    {"foo", ESPT_CONSTANT, ESPVT_UBYTE, 255, 1},
    {"Texture0", ESPT_TEXTURE, ESPVT_SAMPLER2D, 0, 1},
    {"TextureBias", ESPT_TEXTURE_BIAS, ESPVT_FLOAT, 0, 1},
    {"LightPosition0", ESPT_LIGHT_POSITION, ESPVT_FLOAT3, 0, 1}};

/// A builder script, the messages it must log in order (text, level), and checks of its result.
struct SScript
{
    // Serves the reader only. The test name uses the index, because gtest names can't contain
    // spaces or punctuation.
    const char* Name;
    std::function<void(Builder&, Manager&)> Run;
    // Compared as a whole, so an extra message fails the script as much as an absent or misplaced
    // one.
    Messages Expected;
};

const SScript Scripts[] = {
    {"ending with a technique still open: it gets the pink pass when none was completed, else it is "
     "dropped",
     [](Builder& b, Manager& m)
     {
         intrusive_ptr<IShader> s = b.shader("s", {});
         // No technique is completed here, so the open one is kept and a pink pass is added after
         // its own pass, which makes two.
         m.beginMaterialRenderer("OnlyOpen", true);
         m.beginTechnique("open", true);
         m.addRenderPass(s, b.state);
         intrusive_ptr<CMaterialRenderer> only = m.get(m.endMaterialRenderer());
         ASSERT_TRUE(only);
         ASSERT_EQ(only->getTechniqueCount(), 1);
         EXPECT_STREQ(only->getTechnique(0)->Name.c_str(), "open");
         ASSERT_EQ(only->getTechnique(0)->PassCount, 2);
         EXPECT_EQ(only->getTechnique(0)->Passes[0].Shader, s);
         EXPECT_EQ(only->getTechnique(0)->Passes[1].Shader->getName(), "Pink Bad Shader");

         // A completed technique exists now, so the open one is discarded with its pass instead of
         // being repaired, and only done remains.
         m.beginMaterialRenderer("OneDone", true);
         m.beginTechnique("done", true);
         m.addRenderPass(s, b.state);
         m.endTechnique(false);
         m.beginTechnique("open", true);
         m.addRenderPass(s, b.state);
         intrusive_ptr<CMaterialRenderer> done = m.get(m.endMaterialRenderer());
         ASSERT_TRUE(done);
         ASSERT_EQ(done->getTechniqueCount(), 1);
         EXPECT_STREQ(done->getTechnique(0)->Name.c_str(), "done");
         EXPECT_EQ(done->getTechnique(0)->PassCount, 1);
     },
     {{"Trying to create a technique while already creating one", 3}}},
    {"a second renderer while building is refused",
     [](Builder&, Manager& m)
     {
         EXPECT_TRUE(m.beginMaterialRenderer("R", true));
         EXPECT_FALSE(m.beginMaterialRenderer("S", true));
         // The refusal leaves the first renderer under construction, so the script has to clear it
         // itself.
         EXPECT_TRUE(m.isCreatingMaterialRenderer());
         m.clearCreationState();
     },
     {{"Trying to create a newly material renderer while already creating one", 3}}},
    {"a registered unique name leaves its id pending for the end",
     [](Builder&, Manager& m)
     {
         m.beginMaterialRenderer("A", true);
         const std::uint16_t a = m.endMaterialRenderer();
         const std::uint16_t count = m.size();
         // begin answers false, yet the matching end returns the id of the registered renderer. A
         // caller may thus skip the building steps and still call end to learn the id. The
         // unchanged size shows that nothing new was registered.
         EXPECT_FALSE(m.beginMaterialRenderer("A", true));
         EXPECT_FALSE(m.isCreatingMaterialRenderer());
         EXPECT_EQ(m.endMaterialRenderer(), a);
         EXPECT_EQ(m.size(), count);
         // Consumed: a further end has nothing to close.
         EXPECT_EQ(m.endMaterialRenderer(), 0xFFFF);
     },
     {{"Material renderer name exists already: A", 1}}},
    {"free renderer names grow a carried suffix",
     [](Builder&, Manager& m)
     {
         // A null name falls back to the base MaterialRenderer, which is allowed because a unique
         // name is not demanded.
         EXPECT_TRUE(m.beginMaterialRenderer(nullptr, false));
         EXPECT_STREQ(m.get(m.endMaterialRenderer())->getName(), "MaterialRenderer");
         EXPECT_TRUE(m.beginMaterialRenderer(nullptr, false));
         EXPECT_STREQ(m.get(m.endMaterialRenderer())->getName(), "MaterialRendererA");
         std::string last;
         // M, MA .. MZ are taken after 27 renderers; then come MAA .. MAZ, then MBAA.
         for (int i = 0; i < 2 + 26 + 26; ++i)
         {
             // The loop makes 54 rounds: i = 0 takes M, 1 to 26 take MA to MZ, 27 to 52 take MAA
             // to MAZ, and i = 53 takes MBAA. The name after MAZ is thus one letter longer, not
             // MBA.
             m.beginMaterialRenderer("M", false);
             last = m.get(m.endMaterialRenderer())->getName();
             if (i == 27)
             {
                 EXPECT_EQ(last, "MAA");
             }
         }
         EXPECT_EQ(last, "MBAA");
     },
     {}},
    {"a base the name buffer cannot hold, or a null unique name, finds no free name",
     [](Builder&, Manager& m)
     {
         // 1014 characters is the longest base accepted and 1015 the first refused. Neither
         // refusal leaves anything under construction, so the script has no state to clear at its
         // end.
         const std::string longest(1014, 'x');
         EXPECT_TRUE(m.beginMaterialRenderer(longest.c_str(), false));
         const std::uint16_t made = m.endMaterialRenderer();
         EXPECT_EQ(made, m.getId(longest.c_str())) << std::strlen(m.get(made)->getName());
         EXPECT_FALSE(m.beginMaterialRenderer(std::string(1015, 'x').c_str(), false));
         EXPECT_FALSE(m.beginMaterialRenderer(nullptr, true));
         EXPECT_FALSE(m.isCreatingMaterialRenderer());
     },
     {{"Could not generate a unique material name", 3}, {"Could not generate a unique material name", 3}}},
    {"technique refusals in order, and 8 techniques at most",
     [](Builder& b, Manager& m)
     {
         intrusive_ptr<IShader> s = b.shader("s", {});
         EXPECT_FALSE(m.beginTechnique("t", true));
         m.beginMaterialRenderer("R", true);
         // With no technique open the argument is logged as the message. Further down, with one
         // open, the text "unused" is not.
         EXPECT_FALSE(m.isCreatingTechnique("no technique"));
         EXPECT_FALSE(m.beginTechnique("", true));
         for (int i = 0; i < 8; ++i)
         {
             // Null with no demand for uniqueness takes the base Technique and then adds suffixes,
             // so the eight names run from Technique and TechniqueA to TechniqueG.
             EXPECT_TRUE(m.beginTechnique(nullptr, false));
             if (i == 0)
             {
                 EXPECT_FALSE(m.beginTechnique("u", true));
             }
             EXPECT_TRUE(m.isCreatingTechnique("unused"));
             // Each technique needs a pass, since endTechnique refuses an empty one and drops it.
             m.addRenderPass(s, b.state);
             EXPECT_TRUE(m.endTechnique(false));
         }
         EXPECT_TRUE(m.getTechniqueID("Technique"));
         EXPECT_TRUE(m.getTechniqueID("TechniqueG"));
         EXPECT_FALSE(m.beginTechnique("Ninth", true));
         m.clearCreationState();
         m.beginMaterialRenderer("S", true);
         EXPECT_TRUE(m.beginTechnique("t", true));
         m.addRenderPass(s, b.state);
         m.endTechnique(false);
         EXPECT_FALSE(m.beginTechnique("t", true));
         // Null is refused once uniqueness is demanded, whereas null with false was given
         // generated names above.
         EXPECT_FALSE(m.beginTechnique(nullptr, true));
         m.clearCreationState();
     },
     {{"Trying to create a technique with no renderer in construction", 3},
      {"no technique", 3},
      {"Empty technique name", 3},
      {"Trying to create a technique while already creating one", 3},
      {"creating material renderer R: can not add technique Ninth, maximum number of techniques reached (8)",
       5},
      {"Technique name exists already in material renderer under construction", 3},
      {"Could not generate a unique technique name within material renderer under construction", 3}}},
    {"passes: outside a technique, missing shaders become pink passes, 255 at most",
     [](Builder& b, Manager& m)
     {
         intrusive_ptr<IShader> s = b.shader("s", {});
         // The shader is looked up first, whether or not a pass can be added.
         EXPECT_FALSE(m.addRenderPass(std::uint16_t(999), b.state));
         m.beginMaterialRenderer("R", true);
         EXPECT_FALSE(m.addRenderPass(s, b.state));
         EXPECT_FALSE(m.addRenderPass(std::uint16_t(999), b.state));
         EXPECT_FALSE(m.endTechnique(false));
         m.beginTechnique("t", true);
         // Ending a technique without passes fails without a message and discards it, which frees
         // the name t for the second attempt.
         EXPECT_FALSE(m.endTechnique(false));
         EXPECT_FALSE(m.getTechniqueID("t"));
         m.beginTechnique("t", true);
         // Each of these returns false but still adds a pink pass, at positions 0, 1 and 2. The
         // result tells that the wanted shader was not there, not that the pass count is
         // unchanged. Three calls give only two log lines.
         EXPECT_FALSE(m.addRenderPass(intrusive_ptr<IShader>(), b.state));
         EXPECT_FALSE(m.addRenderPass(std::uint16_t(999), b.state));
         EXPECT_FALSE(m.addRenderPass("nothing", b.state));
         EXPECT_TRUE(m.addRenderPass(s->getID(), b.state));
         EXPECT_TRUE(m.addRenderPass("s", b.state));
         // Five passes exist by now, so 250 more reach 255 and the next is refused.
         for (int i = 5; i < 255; ++i)
             EXPECT_TRUE(m.addRenderPass(s, b.state));
         EXPECT_FALSE(m.addRenderPass(s, b.state));
         Manager::STechniqueRecord* t = m.getTechnique(m.endTechnique(false));
         ASSERT_NE(t, nullptr);
         ASSERT_EQ(t->PassCount, 255);
         EXPECT_EQ(t->Passes[0].Pass.Shader->getName(), "Pink Bad Shader");
         EXPECT_EQ(t->Passes[0].Pass.RenderState.Word0, 0x18FF0001u);
         EXPECT_EQ(t->Passes[0].Pass.RenderState.Word1, 0x00185007u);
         EXPECT_EQ(t->Passes[2].Pass.Shader->getName(), "Pink Bad Shader");
         EXPECT_EQ(t->Passes[3].Pass.Shader, s);
         EXPECT_EQ(t->Passes[4].Pass.Shader, s);
         m.clearCreationState();
     },
     {{"could not find shader", 3},
      {"Adding a renderpass outside of technique definition", 3},
      {"could not find shader", 3},
      {"Adding a renderpass outside of technique definition", 3},
      {"Ending a technique when none is begun", 3},
      {"could not find shader", 3},
      {"could not find shader", 3},
      {"creating material renderer R: can not add render pass, maximum number of passes reached (255)", 3}}},
    {"parameter refusals",
     [](Builder&, Manager& m)
     {
         const core::SSharedString p("p");
         EXPECT_FALSE(m.addParameterInternal(p, 0, 255, -1, false));
         m.beginMaterialRenderer("R", true);
         // A texture type and a sampler value type have to come together, so either half alone
         // gives the same message.
         EXPECT_FALSE(m.addParameterInternal(p, ESPT_CONSTANT, ESPVT_SAMPLER2D, 1, false));
         EXPECT_FALSE(m.addParameterInternal(p, ESPT_TEXTURE, ESPVT_FLOAT, 1, false));
         EXPECT_FALSE(m.addParameterInternal(p, ESPT_LIGHT_DIRECTION, 255, -1, false));
         EXPECT_FALSE(m.addParameterInternal(p, ESPT_TIME, 255, -1, false));
         EXPECT_FALSE(m.addParameterInternal(p, ESPT_TEXTURE_BIAS, 255, -1, false));
         // 255 as value type and -1 as array size leave both open for later.
         const TempID first = m.addParameterInternal(p, ESPT_TEXTURE, 255, -1, false);
         ASSERT_TRUE(first);
         // With false the existing id comes back and the definition stays as it was, here a
         // texture although a colour was asked for. With true the same name is a logged refusal.
         EXPECT_EQ(m.addParameterInternal(p, ESPT_COLOR, ESPVT_COLOR, 1, false), first);
         EXPECT_FALSE(m.addParameterInternal(p, ESPT_COLOR, ESPVT_COLOR, 1, true));
         EXPECT_EQ(m.getParameterIDInternal(p), first);
         EXPECT_EQ(m.getParameterDef(first)->Type, ESPT_TEXTURE);
         EXPECT_FALSE(m.getParameterIDInternal(core::SSharedString("q")));
         m.clearCreationState();
         // Temporary ids hold only during construction, and after clearing they resolve to null.
         EXPECT_EQ(m.getParameterDef(first), nullptr);
     },
     {{"texture parameter type and value type mismatch", 3},
      {"texture parameter type and value type mismatch", 3},
      {"Light parameter subtypes not allowed in materials, only in shaders.", 3},
      {"Can not add automatic parameters to materials.", 3},
      {"Can not add automatically bound parameters to materials.", 3},
      {"Duplicate parameter name : p", 3}}},
    {"binding checks in order",
     [](Builder& b, Manager& m)
     {
         intrusive_ptr<IShader> s = b.shader("s", PlainRows);
         // Vertex table after sorting: 0 matrix (automatic), 1 DiffuseColor, 2 Shininess, 3 foo,
         // 4 Texture0, 5 TextureBias, 6 LightPosition0.
         m.beginMaterialRenderer("R", true);
         m.beginTechnique("t", true);
         m.addRenderPass(s, b.state);
         const TempID t = m.endTechnique(false);
         // 255 for a type and -1 for a size mean open, to be deduced from what the parameter is
         // bound to.
         auto add = [&](const char* name, std::uint16_t type, std::uint8_t valueType, std::int32_t size)
         { return m.addParameterInternal(core::SSharedString(name), type, valueType, size, false); };
         const TempID diffuse = add("d", ESPT_DIFFUSE_COLOR, ESPVT_FLOAT4, 1);
         const TempID open = add("o", 255, 255, -1);
         // After the technique come the pass and the position in the sorted table. Position 7 is
         // one past the last, 0 is the automatic matrix, and pass 1 does not exist. Then a colour
         // meets a texture, a declared diffuse colour is bound as ambient, and TextureBias is
         // refused even to a parameter with an open type.
         EXPECT_FALSE(m.bindParameter(diffuse, ESPT_DIFFUSE_COLOR, t, 0, 7, 0));
         EXPECT_FALSE(m.bindParameter(diffuse, ESPT_DIFFUSE_COLOR, t, 0, 0, 0));
         EXPECT_FALSE(m.bindParameter(diffuse, ESPT_DIFFUSE_COLOR, t, 1, 1, 0));
         EXPECT_FALSE(m.bindParameter(diffuse, ESPT_DIFFUSE_COLOR, t, 0, 4, 0));
         EXPECT_FALSE(m.bindParameter(diffuse, ESPT_AMBIENT_COLOR, t, 0, 1, 0));
         EXPECT_FALSE(m.bindParameter(open, 255, t, 0, 5, 0));
         // "foo" names no type, so its type cannot be replaced.
         EXPECT_FALSE(m.bindParameter(diffuse, ESPT_DIFFUSE_COLOR, t, 0, 3, 0));
         // Here the types agree and the later checks decide: a float against the ubyte of foo,
         // then two elements against the one of DiffuseColor.
         EXPECT_FALSE(m.bindParameter(add("f", ESPT_CONSTANT, ESPVT_FLOAT, -1), ESPT_CONSTANT, t, 0, 3, 0));
         EXPECT_FALSE(m.bindParameter(add("a", ESPT_DIFFUSE_COLOR, 255, 2), ESPT_DIFFUSE_COLOR, t, 0, 1, 0));
         // The earlier refusals have not touched diffuse or position 1, so the proper binding
         // still works. An empty id on the next line fails without a message.
         EXPECT_TRUE(m.bindParameter(diffuse, ESPT_DIFFUSE_COLOR, t, 0, 1, 0));
         EXPECT_FALSE(m.bindParameter(TempID(), ESPT_DIFFUSE_COLOR, t, 0, 1, 0));
         // A light takes its fields; the shader's Shininess takes the type of what binds it.
         EXPECT_TRUE(m.bindParameter(add("L", ESPT_LIGHT, ESPVT_LIGHT, -1), ESPT_LIGHT_POSITION, t, 0, 6, 0));
         EXPECT_TRUE(m.bindParameter(add("c", ESPT_CONSTANT, ESPVT_FLOAT, 1), ESPT_CONSTANT, t, 0, 2, 0));
         // The new type is written into the shader itself, so it is seen by whatever uses this
         // shader later.
         EXPECT_EQ(s->getParameter(ESS_VERTEX, 2).Type, ESPT_CONSTANT);
         // Globals.
         const std::uint16_t fog = b.driver->getFogColorID(0);
         const std::uint16_t light = b.globals->getParameterID("DynamicLight0");
         // Each refusal spoils one argument: an unknown global, an empty technique id, a pass that
         // does not exist. The shorter overload carries no type and is tried the same way, with
         // position 7 as its third case.
         EXPECT_FALSE(m.bindGlobalParameter(0x7000, ESPT_FOG_COLOR, t, 0, 1, 0));
         EXPECT_FALSE(m.bindGlobalParameter(fog, ESPT_FOG_COLOR, TempID(), 0, 1, 0));
         EXPECT_FALSE(m.bindGlobalParameter(fog, ESPT_FOG_COLOR, t, 1, 1, 0));
         EXPECT_FALSE(m.bindGlobalParameter(0x7000, t, 0, 1, 0));
         EXPECT_FALSE(m.bindGlobalParameter(light, TempID(), 0, 6, 0));
         EXPECT_FALSE(m.bindGlobalParameter(light, t, 0, 7, 0));
         EXPECT_TRUE(m.bindGlobalParameter(light, t, 0, 6, 0));
         m.clearCreationState();
     },
     {{"invalid shader parameter id", 3},
      {"invalid shader parameter id", 3},
      {"invalid pass", 3},
      {"texture parameter type mismatch", 3},
      {"invalid subtype", 3},
      {"parameter type is not bindable", 3},
      {"subtype mismatch with shader parameter type", 3},
      {"parameter value type mismatch", 3},
      {"parameter array size mismatch", 3},
      {"invalid global parameter", 3},
      {"invalid technique", 3},
      {"invalid pass", 3},
      {"invalid global parameter", 3},
      {"invalid technique", 3},
      {"invalib global bind parameters", 3}}},
    {"use counts: a global replaces a parameter, a repeated binding counts once, unused are dropped",
     [](Builder& b, Manager& m)
     {
         intrusive_ptr<IShader> s =
             b.shader("s", {{"DiffuseColor", ESPT_DIFFUSE_COLOR, ESPVT_FLOAT4, 255, 1},
                            {"SpecularColor", ESPT_SPECULAR_COLOR, ESPVT_FLOAT4, 255, 1}});
         m.beginMaterialRenderer("R", true);
         m.beginTechnique("t", true);
         m.addRenderPass(s, b.state);
         const TempID t = m.endTechnique(false);
         const TempID dropped =
             m.addParameterInternal(core::SSharedString("dropped"), ESPT_DIFFUSE_COLOR, 255, -1, false);
         // Added with everything open. The binding to SpecularColor gives it its type, as checked
         // at the end.
         const TempID kept = m.addParameterInternal(core::SSharedString("kept"), 255, 255, -1, false);
         EXPECT_TRUE(m.bindParameter(dropped, ESPT_DIFFUSE_COLOR, t, 0, 0, 0));
         EXPECT_TRUE(m.bindParameter(kept, 255, t, 0, 1, 0));
         // The same binding twice still counts one use. Counting it twice would keep a parameter
         // alive after its last binding is replaced.
         EXPECT_TRUE(m.bindParameter(kept, 255, t, 0, 1, 0));
         EXPECT_EQ(m.getParameterDef(kept)->UseCount, 1u);
         EXPECT_EQ(m.getParameterDef(dropped)->SubID, 255);
         // Position 0 now belongs to the global, so dropped loses its only use and goes from 1 to
         // 0, which is what removes it at the end.
         EXPECT_TRUE(m.bindGlobalParameter(b.driver->getFogColorID(1), t, 0, 0, 0));
         EXPECT_EQ(m.getParameterDef(dropped)->UseCount, 0u);
         intrusive_ptr<CMaterialRenderer> r = m.get(m.endMaterialRenderer());
         ASSERT_NE(r, nullptr);
         ASSERT_EQ(r->getParameterCount(), 1);
         // Final ids are given after the unused are dropped: kept was added second but ends at 0,
         // and so table[1] holds 0. In table[0] bit 15 tells a global id from a parameter id.
         EXPECT_STREQ(r->getParameterDef(0)->Name.c_str(), "kept");
         EXPECT_EQ(r->getParameterDef(0)->Type, ESPT_SPECULAR_COLOR);
         const std::uint16_t* table = r->getTechnique(0)->Passes[0].BindingTable;
         EXPECT_EQ(table[0], 0x8000 | b.driver->getFogColorID(1));
         EXPECT_EQ(table[1], 0);
     },
     {{"finalizing renderer R: unused parameter: dropped", 2}}},
    {"deduction keeps the first answer and reports the others",
     [](Builder& b, Manager& m)
     {
         // The two rows differ in type, value type and array size, so each of the three deductions
         // meets a conflict.
         intrusive_ptr<IShader> s =
             b.shader("s", {{"DiffuseColor", ESPT_DIFFUSE_COLOR, ESPVT_FLOAT4, 255, 1},
                            {"AmbientColor", ESPT_AMBIENT_COLOR, ESPVT_COLORF, 255, 2}});
         m.beginMaterialRenderer("R", true);
         m.beginTechnique("t", true);
         m.addRenderPass(s, b.state);
         const TempID t = m.endTechnique(false);
         const TempID p = m.addParameterInternal(core::SSharedString("p"), 255, 255, -1, false);
         EXPECT_TRUE(m.bindParameter(p, 255, t, 0, 0, 0));
         // A conflict is a warning and not a refusal: the binding succeeds and p keeps the diffuse
         // colour and float4 of the first row. Type and value type are compared while binding, the
         // array size not until the renderer is finalized.
         EXPECT_TRUE(m.bindParameter(p, 255, t, 0, 1, 0));
         intrusive_ptr<CMaterialRenderer> r = m.get(m.endMaterialRenderer());
         ASSERT_NE(r, nullptr);
         const SShaderParameterDef* def = r->getParameterDef(0);
         EXPECT_EQ(def->Type, ESPT_DIFFUSE_COLOR);
         EXPECT_EQ(def->ValueType, ESPVT_FLOAT4);
         EXPECT_EQ(def->ArraySize, 1u);
         EXPECT_EQ(r->getValueBlockSize(), 16u);
     },
     {{"parameter type deduction ambiguous", 2},
      {"parameter value type deduction ambiguous", 2},
      {"finalizing renderer R: parameter p array size deduction ambiguous", 2}}},
    {"left unbound: reported, then bound by name with everything deduced; lights, clip planes and fog "
     "are not reported",
     [](Builder& b, Manager& m)
     {
         intrusive_ptr<IShader> s =
             b.shader("s", {{"DiffuseColor", ESPT_DIFFUSE_COLOR, ESPVT_FLOAT4, 255, 3},
                            {"ClipPlane0", ESPT_CLIP_PLANE, ESPVT_FLOAT4, 0, 1},
                            {"FogColor9", ESPT_FOG_COLOR, ESPVT_FLOAT4, 9, 1},
                            {"LightPosition2", ESPT_LIGHT_POSITION, ESPVT_FLOAT3, 2, 1}});
         m.beginMaterialRenderer("R", true);
         m.beginTechnique("t", true);
         m.addRenderPass(s, b.state);
         // false leaves the rows unbound, so endMaterialRenderer has to bind them, and that is
         // what gets reported. With true, endTechnique does the binding by name, and
         // TablesAndOffsetsOfTwoTechniquesOfTwoPasses expects no message for it.
         m.endTechnique(false);
         intrusive_ptr<CMaterialRenderer> r = m.get(m.endMaterialRenderer());
         ASSERT_NE(r, nullptr);
         ASSERT_EQ(r->getParameterCount(), 1);
         const SShaderParameterDef* def = r->getParameterDef(0);
         EXPECT_STREQ(def->Name.c_str(), "DiffuseColor");
         EXPECT_EQ(def->Type, ESPT_DIFFUSE_COLOR);
         EXPECT_EQ(def->ValueType, ESPVT_FLOAT4);
         EXPECT_EQ(def->ArraySize, 3u);
         const std::uint16_t* table = r->getTechnique(0)->Passes[0].BindingTable;
         // A clip plane and a fog beyond the fourth bind nothing; the light (index 0 of the shader)
         // binds the first dynamic light.
         EXPECT_EQ(table[0], 0);
         EXPECT_EQ(table[1], 0xFFFF);
         EXPECT_EQ(table[2], 0xFFFF);
         EXPECT_EQ(table[3], 0x8000 | b.globals->getParameterID("DynamicLight0"));
     },
     {{"unbound parameter DiffuseColor for shader s", 2}}},
    {"an empty renderer is one pink technique; a pink shader with a diffuse colour gets its colour",
     [](Builder& b, Manager& m)
     {
         // Registered before the manager needs a pink shader, so the fallback uses this one, and
         // its diffuse colour row makes the fallback create a parameter for the colour.
         b.shader("Pink Bad Shader",
                  {{"WorldViewProjectionMatrix", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT4X4, 255, 1},
                   {"DiffuseColor", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 255, 1}});
         m.beginMaterialRenderer("R", true);
         intrusive_ptr<CMaterialRenderer> r = m.get(m.endMaterialRenderer());
         ASSERT_NE(r, nullptr);
         ASSERT_EQ(r->getTechniqueCount(), 1);
         EXPECT_STREQ(r->getTechnique(0)->Name.c_str(), "**invalid**");
         ASSERT_EQ(r->getTechnique(0)->PassCount, 1);
         const SRenderPass& pass = r->getTechnique(0)->Passes[0];
         EXPECT_EQ(pass.Shader->getName(), "Pink Bad Shader");
         EXPECT_EQ(pass.RenderState.Word1, 0x00185007u);
         const std::uint16_t pink = r->getParameterID("invalid pink stuff");
         ASSERT_EQ(pink, 0);
         EXPECT_EQ(r->getParameterDef(pink)->Type, ESPT_DIFFUSE_COLOR);
         SColor colour;
         EXPECT_TRUE(r->getParameter(pink, 0u, colour));
         EXPECT_EQ(colour, SColor(204, 76, 127, 255));
         // The automatic matrix binds nothing, and the colour row points to the parameter made for
         // it.
         EXPECT_EQ(pass.BindingTable[0], 0xFFFF);
         EXPECT_EQ(pass.BindingTable[1], pink);
     },
     {}},
    {"a binding re-types the shader's parameter before its value type and array size are checked",
     [](Builder& b, Manager& m)
     {
         intrusive_ptr<IShader> s = b.shader("s", {{"DiffuseColor", ESPT_DIFFUSE_COLOR, ESPVT_FLOAT4, 255, 1},
                                                   {"Shininess", ESPT_SHININESS, ESPVT_FLOAT, 255, 1}});
         m.beginMaterialRenderer("R", true);
         m.beginTechnique("t", true);
         m.addRenderPass(s, b.state);
         const TempID t = m.endTechnique(false);
         auto add = [&](const char* name, std::uint16_t type, std::uint8_t valueType, std::int32_t size)
         { return m.addParameterInternal(core::SSharedString(name), type, valueType, size, false); };
         // Refused on its array size, the binding still leaves Shininess a constant, so a later
         // binding as Shininess is a subtype mismatch.
         EXPECT_FALSE(m.bindParameter(add("c", ESPT_CONSTANT, ESPVT_FLOAT, 2), ESPT_CONSTANT, t, 0, 1, 0));
         EXPECT_EQ(s->getParameter(ESS_VERTEX, 1).Type, ESPT_CONSTANT);
         EXPECT_FALSE(m.bindParameter(add("h", ESPT_SHININESS, ESPVT_FLOAT, 1), ESPT_SHININESS, t, 0, 1, 0));
         // A light bound with a light field to DiffuseColor: re-typed to Light Position first, the
         // parameter takes the light value type.
         EXPECT_TRUE(m.bindParameter(add("L", ESPT_LIGHT, ESPVT_LIGHT, -1), ESPT_LIGHT_POSITION, t, 0, 0, 0));
         EXPECT_EQ(s->getParameter(ESS_VERTEX, 0).Type, ESPT_LIGHT_POSITION);
         m.clearCreationState();
     },
     {{"parameter array size mismatch", 3}, {"subtype mismatch with shader parameter type", 3}}},
};

// Kept apart from Builder so that the TEST_F cases can use Builder without a parameter.
class BuilderScripts : public Builder, public ::testing::WithParamInterface<SScript>
{
};

TEST_P(BuilderScripts, LogsExactlyTheExpectedMessages)
{
    // A failed ASSERT inside a script only leaves the lambda, so the log and the construction
    // state are checked all the same.
    GetParam().Run(*this, *manager);
    EXPECT_EQ(messages(), GetParam().Expected);
    EXPECT_FALSE(manager->isCreatingMaterialRenderer());
}

// Names follow the position in Scripts, so an entry put in the middle renames the later tests.
INSTANTIATE_TEST_SUITE_P(Scripts, BuilderScripts, ::testing::ValuesIn(Scripts),
                         [](const ::testing::TestParamInfo<SScript>& info)
                         { return "Script" + std::to_string(info.index); });

// Two techniques of two passes: parameters packed in insertion order with reference cells
// pointer-aligned, each pass's table one entry per shader parameter (automatic ones binding
// nothing), texture biases following their textures, globals with bit 15.
TEST_F(Builder, TablesAndOffsetsOfTwoTechniquesOfTwoPasses)
{
    // The ids of one fog follow each other: fog2 is the colour, fog2 + 1 the density and fog2 + 2
    // the start and end. tableB below rests on that.
    const std::uint16_t ambient = driver->getSceneAmbientLightID();
    const std::uint16_t fog2 = driver->getFogColorID(2);
    // The matrix is second in the rows but sorts to position 0. TextureBias2 is there without a
    // Texture2, to show a bias with nothing to follow.
    intrusive_ptr<IShader> a =
        shader("a",
               {{"Flag", ESPT_CONSTANT, ESPVT_UBYTE, 255, 1},
                {"WorldViewProjectionMatrix", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT4X4, 255, 1},
                {"Weight", ESPT_CONSTANT, ESPVT_FLOAT, 255, 1}},
               {{"Texture1", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1, 1},
                {"TextureBias1", ESPT_TEXTURE_BIAS, ESPVT_FLOAT, 1, 1},
                {"TextureBias2", ESPT_TEXTURE_BIAS, ESPVT_FLOAT, 2, 1},
                {"AmbientLight", ESPT_SCENE_AMBIENT_LIGHT, ESPVT_COLORF, 255, 1}});
    // Weight occurs in a and b, and both rows share one renderer parameter, so three parameters
    // serve all four passes.
    intrusive_ptr<IShader> b = shader("b", {{"Weight", ESPT_CONSTANT, ESPVT_FLOAT, 255, 1},
                                            {"FogDensity2", ESPT_FOG_DENSITY, ESPVT_FLOAT, 2, 1},
                                            {"FogStartEnd2", ESPT_FOG_START_END, ESPVT_FLOAT2, 2, 1},
                                            {"FogColor2", ESPT_FOG_COLOR, ESPVT_COLOR, 2, 1}});
    // Taken before building because the check is on the difference, whatever uses the driver
    // already holds.
    const std::uint32_t ambientUses = globals->getUseCount(ambient);
    const std::uint32_t fogUses = globals->getUseCount(fog2 + 1);

    ASSERT_TRUE(manager->beginMaterialRenderer("R", true));
    for (const char* name : {"first", "second"})
    {
        manager->beginTechnique(name, true);
        manager->addRenderPass(a, state);
        manager->addRenderPass(b, state);
        ASSERT_TRUE(manager->endTechnique(true));
    }
    const std::uint16_t id = manager->endMaterialRenderer();
    ASSERT_NE(id, 0xFFFF);
    EXPECT_EQ(messages(), Messages());
    intrusive_ptr<CMaterialRenderer> r = manager->get(id);
    EXPECT_EQ(r->getID(), id);

    // Flag (ubyte) at 0, Weight (float) at 1, Texture1 at the next pointer boundary.
    ASSERT_EQ(r->getParameterCount(), 3);
    EXPECT_STREQ(r->getParameterDef(0)->Name.c_str(), "Flag");
    EXPECT_EQ(r->getParameterDef(0)->Offset, 0u);
    EXPECT_STREQ(r->getParameterDef(1)->Name.c_str(), "Weight");
    EXPECT_EQ(r->getParameterDef(1)->Offset, 1u);
    EXPECT_STREQ(r->getParameterDef(2)->Name.c_str(), "Texture1");
    EXPECT_EQ(r->getParameterDef(2)->Type, ESPT_TEXTURE);
    EXPECT_EQ(r->getParameterDef(2)->ValueType, ESPVT_SAMPLER2D);
    // Weight ends at byte 5. On a 64-bit build the texture cell is moved up to 8 and the block
    // ends at 16, while Weight itself stays unaligned at 1.
    EXPECT_EQ(r->getParameterDef(2)->Offset, sizeof(void*));
    EXPECT_EQ(r->getValueBlockSize(), 2 * sizeof(void*));

    // Vertex stage sorted: matrix, Flag, Weight; fragment: Texture1, TextureBias1, TextureBias2,
    // AmbientLight.
    const std::vector<std::uint16_t> tableA = {0xFFFF, 0, 1, 2, 2, 0xFFFF, std::uint16_t(0x8000 | ambient)};
    const std::vector<std::uint16_t> tableB = {1, std::uint16_t(0x8000 | (fog2 + 1)),
                                               std::uint16_t(0x8000 | (fog2 + 2)),
                                               std::uint16_t(0x8000 | fog2)};
    ASSERT_EQ(r->getTechniqueCount(), 2);
    for (std::uint8_t t = 0; t < 2; ++t)
    {
        const CMaterialRenderer::STechnique* technique = r->getTechnique(t);
        ASSERT_EQ(technique->PassCount, 2);
        EXPECT_EQ(std::vector<std::uint16_t>(technique->Passes[0].BindingTable,
                                             technique->Passes[0].BindingTable + tableA.size()),
                  tableA);
        EXPECT_EQ(std::vector<std::uint16_t>(technique->Passes[1].BindingTable,
                                             technique->Passes[1].BindingTable + tableB.size()),
                  tableB);
        EXPECT_EQ(r->getBindedLightCount(t, 0), 0);
    }
    EXPECT_STREQ(r->getTechnique(1)->Name.c_str(), "second");
    // The binding list keeps the entries that bind nothing with the globals, as they are.
    const SRenderPass& first = r->getTechnique(0)->Passes[0];
    // The list holds pairs of shader position and bound id. Two material pairs and two per-draw
    // pairs take the first eight values, so the global pairs start at 8.
    EXPECT_EQ(first.MaterialBindingCount, 2);
    EXPECT_EQ(first.PerDrawBindingCount, 2);
    // In a pair bit 15 belongs to the position and marks the fragment stage: 0x8002 is
    // TextureBias2 and 0x8003 AmbientLight. The id beside it is the plain global id, unlike in the
    // binding table.
    const std::vector<std::uint16_t> globalPairs = {0, 0xFFFF, 0x8002, 0xFFFF, 0x8003, ambient};
    EXPECT_EQ(std::vector<std::uint16_t>(first.BindingList + 8, first.BindingList + 14), globalPairs);

    // Every global entry holds one use while the renderer lives; the entries binding nothing
    // hold none.
    EXPECT_EQ(globals->getUseCount(ambient), ambientUses + 2);
    EXPECT_EQ(globals->getUseCount(fog2 + 1), fogUses + 2);
    // The local reference has to go first. While r holds the renderer, remove could not destroy it
    // and the uses would remain.
    r.reset();
    EXPECT_TRUE(manager->remove(id));
    EXPECT_EQ(globals->getUseCount(ambient), ambientUses);
    EXPECT_EQ(globals->getUseCount(fog2 + 1), fogUses);
}

// Lights: with one material light the first distinct light name becomes a renderer parameter;
// the others bind the dynamic lights numbered by light index minus 1, clamped to the last one.
TEST_F(Builder, MaterialAndDynamicLights)
{
    intrusive_ptr<IShader> s = shader("lit", {{"LightPosition1", ESPT_LIGHT_POSITION, ESPVT_FLOAT3, 1, 1},
                                              {"LightColor1", ESPT_LIGHT_DIFFUSE_COLOR, ESPVT_FLOAT4, 1, 1},
                                              {"LightPosition3", ESPT_LIGHT_POSITION, ESPVT_FLOAT3, 3, 1},
                                              {"LightPosition9", ESPT_LIGHT_POSITION, ESPVT_FLOAT3, 9, 1},
                                              {"LightPosition10", ESPT_LIGHT_POSITION, ESPVT_FLOAT3, 10, 1},
                                              {"LightPosition11", ESPT_LIGHT_POSITION, ESPVT_FLOAT3, 11, 1}});
    // Gives the table entry for dynamic light n, its global id with bit 15 set, so the expected
    // tables read by light number.
    auto light = [&](unsigned n)
    { return std::uint16_t(0x8000 | globals->getParameterID(("DynamicLight" + std::to_string(n)).c_str())); };

    manager->beginMaterialRenderer("R", true);
    manager->beginTechnique("t", true);
    manager->addRenderPass(s, state);
    // The second argument is the number of lights the material supplies itself.
    manager->endTechnique(true, 1);
    intrusive_ptr<CMaterialRenderer> r = manager->get(manager->endMaterialRenderer());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->getParameterCount(), 1);
    EXPECT_STREQ(r->getParameterDef(0)->Name.c_str(), "light1");
    EXPECT_EQ(r->getParameterDef(0)->Type, ESPT_LIGHT);
    EXPECT_EQ(r->getParameterDef(0)->ValueType, ESPVT_LIGHT);
    EXPECT_EQ(r->getParameterDef(0)->ArraySize, 1u);
    // Light indices 0, 0, 2, 8, 9, 10 (lowest light number 1). The first light takes the one
    // material light, so a further field of it is a dynamic light below the material count;
    // dynamic numbers 1, 7, 8 and 9, the last two clamped to 7.
    const std::vector<std::uint16_t> expected = {0, light(0), light(1), light(7), light(7), light(7)};
    const std::uint16_t* table = r->getTechnique(0)->Passes[0].BindingTable;
    EXPECT_EQ(std::vector<std::uint16_t>(table, table + expected.size()), expected);
    // Dynamic lights do not add to this count, which covers the material light alone.
    EXPECT_EQ(r->getBindedLightCount(0, 0), 1);
    // LightPosition9 reaches dynamic light 7 exactly and is not reported. Numbers 10 and 11 ask
    // for 8 and 9, past the eight lights, and so are logged.
    EXPECT_EQ(
        messages(),
        (Messages{{"LightColor1: binding dynamic light with ID value less than IDs of lights in material "
                   "instance",
                   2},
                  {"LightPosition10: light ID exceeds max dynamic light count", 2},
                  {"LightPosition11: light ID exceeds max dynamic light count", 2}}));

    // With two material lights, a light below that count that finds its material parameters taken
    // binds dynamic light 0 with a warning.
    log.entries.clear();
    intrusive_ptr<IShader> three =
        shader("three", {{"LightPosition0", ESPT_LIGHT_POSITION, ESPVT_FLOAT3, 0, 1},
                         {"LightPosition1", ESPT_LIGHT_POSITION, ESPVT_FLOAT3, 1, 1},
                         {"LightDirection1", ESPT_LIGHT_DIRECTION, ESPVT_FLOAT3, 1, 1}});
    manager->beginMaterialRenderer("S", true);
    manager->beginTechnique("t", true);
    manager->addRenderPass(three, state);
    // One material light is passed here. LightPosition0 has index 0 and takes it. Both rows of
    // light 1 have index 1, and 1 - 1 gives dynamic light 0 for them, with nothing logged.
    manager->endTechnique(true, 1);
    r = manager->get(manager->endMaterialRenderer());
    ASSERT_NE(r, nullptr);
    table = r->getTechnique(0)->Passes[0].BindingTable;
    EXPECT_EQ(std::vector<std::uint16_t>(table, table + 3),
              (std::vector<std::uint16_t>{0, light(0), light(0)}));
    EXPECT_EQ(messages(), Messages());

    log.entries.clear();
    manager->beginMaterialRenderer("T", true);
    manager->beginTechnique("t", true);
    manager->addRenderPass(three, state);
    const TempID t = manager->endTechnique(false);
    // Bound by the client to a renderer light first; the client can then rebind it.
    manager->addParameterInternal(core::SSharedString("light0"), ESPT_LIGHT, ESPVT_LIGHT, -1, false);
    manager->addParameterInternal(core::SSharedString("light1"), ESPT_LIGHT, ESPVT_LIGHT, -1, false);
    // Called directly on the technique record. Although light0 exists, LightPosition0 does not
    // take it but goes to dynamic light 0 with a warning. The use count of light0 stays 0, so it
    // is dropped as unused at the end, as is light1.
    EXPECT_EQ(manager->autoAddAndBindParameter(manager->getTechnique(t), 0, 0, 0, 2, 2), 2);
    EXPECT_EQ(
        manager->getParameterDef(manager->getParameterIDInternal(core::SSharedString("light0")))->UseCount,
        0u);
    r = manager->get(manager->endMaterialRenderer());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(
        messages(),
        (Messages{{"LightPosition0: binding dynamic light with ID value less than IDs of lights in material "
                   "instance",
                   2},
                  {"finalizing renderer T: unused parameter: light0", 2},
                  {"finalizing renderer T: unused parameter: light1", 2}}));
    table = r->getTechnique(0)->Passes[0].BindingTable;
    EXPECT_EQ(table[0], light(0));
}

// Closing with nothing under construction answers no id; the pink renderer is made once per name.
TEST_F(Builder, EndingWithNothingToCloseAndThePinkRendererByName)
{
    EXPECT_EQ(manager->endMaterialRenderer(), 0xFFFF);
    // A pink technique needs a renderer under construction to go into, so without one the returned
    // id is empty. The call for a whole pink renderer works without one.
    EXPECT_EQ(manager->createPinkWireFrameTechnique("x").Pointer, nullptr);
    intrusive_ptr<CMaterialRenderer> pink = manager->createPinkWireFrameMaterialRenderer("pink");
    ASSERT_NE(pink, nullptr);
    EXPECT_STREQ(pink->getTechnique(0)->Name.c_str(), "invalid");
    EXPECT_EQ(pink->getTechnique(0)->Passes[0].Shader->getName(), "Pink Bad Shader");
    EXPECT_EQ(manager->createPinkWireFrameMaterialRenderer("pink"), pink);
}

// A result the registry refuses (its name taken while it was built) is replaced by the pink
// renderer of that name, which here is the one already registered: no endless replacement.
TEST_F(Builder, AnInvalidResultIsReplacedByThePinkRendererOfItsName)
{
    intrusive_ptr<IShader> s = shader("s", {{"DiffuseColor", ESPT_DIFFUSE_COLOR, ESPVT_FLOAT4, 255, 1}});
    // X is free at this point, so the builder accepts the name. The clash arises only when insert
    // registers another X before the end.
    ASSERT_TRUE(manager->beginMaterialRenderer("X", true));
    manager->beginTechnique("t", true);
    manager->addRenderPass(s, state);
    manager->endTechnique(true);
    const std::uint16_t other = manager->insert(CMaterialRenderer::allocate(
        driver.get(), 0, "X", {{"only", {{detail::renderpass::SRenderState(), s}}}}));
    ASSERT_NE(other, 0xFFFF);
    const std::uint32_t uses = globals->getUseCount(driver->getFogColorID(0));
    // The caller gets the id of the renderer that took the name. The id is valid but leads to the
    // technique named "only", not to the one built here.
    EXPECT_EQ(manager->endMaterialRenderer(), other);
    EXPECT_EQ(messages(), (Messages{{"MaterialRenderer is not valid, using pink wireframe.", 3},
                                    {"Material renderer name exists already: X", 1}}));
    EXPECT_FALSE(manager->isCreatingMaterialRenderer());
    EXPECT_EQ(globals->getUseCount(driver->getFogColorID(0)), uses);
}

// A driver kind without a pink program: the fallbacks add a pass without shader, once, with a log
// line, and such a pass takes no global binding.
class CNoPinkDriver : public CNullDriver
{
public:
    CNoPinkDriver() : CNullDriver(static_cast<IDevice*>(nullptr)) {}
    // The driver type is what tells the manager which pink program to make, and for 2 there is
    // none.
    std::uint32_t getDriverType() const override { return 2; }
};

TEST(BuilderWithoutPinkShader, FallbacksAddAPassWithoutShader)
{
    intrusive_ptr<CNoPinkDriver> driver(new CNoPinkDriver);
    Manager& manager = *driver->getMaterialRendererManager();
    test::LogCapture log;
    EXPECT_EQ(manager.createPinkWireFrameShader(), nullptr);
    ASSERT_TRUE(manager.beginMaterialRenderer("R", true));
    manager.beginTechnique("t", true);
    // Returns false, as in the script on passes, but a pass is added all the same, this time with
    // a null shader. endTechnique therefore finds one pass and accepts the technique.
    EXPECT_FALSE(manager.addRenderPass(intrusive_ptr<IShader>(), detail::renderpass::SRenderState()));
    const TempID t = manager.endTechnique(true);
    ASSERT_TRUE(t);
    EXPECT_EQ(manager.getTechnique(t)->PassCount, 1);
    // Without a shader there is no parameter to bind, which is logged, and the finished pass has a
    // null binding table. Code that walks the passes has to check for that.
    EXPECT_FALSE(manager.bindGlobalParameter(driver->getFogColorID(0), t, 0, 0, 0));
    const std::uint16_t id = manager.endMaterialRenderer();
    ASSERT_NE(id, 0xFFFF);
    const CMaterialRenderer::STechnique* technique = manager.get(id)->getTechnique(0);
    ASSERT_EQ(technique->PassCount, 1);
    EXPECT_EQ(technique->Passes[0].Shader, nullptr);
    EXPECT_EQ(technique->Passes[0].BindingTable, nullptr);
    std::vector<std::string> texts;
    for (const auto& entry : log.entries)
        texts.push_back(entry.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"no pink wire-frame shader for this driver: adding a pass without "
                                        "shader",
                                        "no shader in render pass"}));
}

// The creation state comes from the process-buffer heap without excess: a full heap refuses the
// renderer, while the names (taken with excess) never fail for lack of room.
TEST(BuilderHeap, AFullHeapRefusesTheCreationState)
{
    intrusive_ptr<CNullDriver> driver(new CNullDriver(static_cast<IDevice*>(nullptr)));
    Manager& manager = *driver->getMaterialRendererManager();
    test::LogCapture log;
    {
        // The heap is full for this block only, so begin fails for lack of room and then works
        // again below.
        test::FullProcessHeap full;
        EXPECT_FALSE(manager.beginMaterialRenderer(nullptr, false));
        EXPECT_FALSE(manager.isCreatingMaterialRenderer());
    }
    EXPECT_EQ(log.only(), "Could not allocate the material renderer creation state");
    // A refused begin leaves the manager usable. The renderer ended right away has no technique of
    // its own, and it is still valid because it gets the pink one.
    EXPECT_TRUE(manager.beginMaterialRenderer(nullptr, false));
    EXPECT_NE(manager.endMaterialRenderer(), 0xFFFF);
}

} // namespace
