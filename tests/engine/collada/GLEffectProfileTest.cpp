#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tools/vdae/VdaeEffects.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using collada::CColladaDatabase;
using testsupport::VdaeBind;
using testsupport::VdaeEffect;
using testsupport::VdaePass;
using testsupport::VdaeValue;

const char* const VertexSource = "attribute vec3 Position;\n"
                                 "uniform mat4 WorldViewProjectionMatrix;\n"
                                 "uniform vec3 LightPos;\n"
                                 "void main()\n"
                                 "{\n"
                                 "    gl_Position = WorldViewProjectionMatrix * vec4(Position, 1.0);\n"
                                 // A branch on the uniform keeps it active.
                                 "    if (LightPos.x > 1.0e30)\n"
                                 "        gl_Position = vec4(0.0);\n"
                                 "}\n";
const char* const FragmentSource = "precision mediump float;\n"
                                   "uniform vec4 DiffuseColor;\n"
                                   "uniform vec4 AmbientColor;\n"
                                   "void main() { gl_FragColor = DiffuseColor + AmbientColor; }\n";

/// Adds the effect "more" of the same file to every effect's renderer.
class CAdditionalEffectFactory : public collada::CColladaFactory
{
public:
    void getAdditionalEffects(const CColladaDatabase& database, collada::SEffect*,
                              collada::SEffectList& list) override
    {
        list.push_back({database, database.getEffect("more")});
    }
};

VdaeBind local(const char* symbol, std::uint32_t param)
{
    VdaeBind bind;
    bind.symbol = symbol;
    bind.paramIndex = param;
    return bind;
}

class GLEffectProfileTest : public test::GLEffectFixture
{
protected:
    /// "fx": technique "t" binding the diffuse colour to its red default, a symbol the program
    /// lacks, the light uniform to the global "MyLight" and the ambient colour to a parameter
    /// index the effect lacks. "more": technique "t" again (two passes), binding the ambient
    /// colour to its green default.
    CColladaDatabase open(collada::CColladaFactory* factory)
    {
        WriteFile("fx.vsh", VertexSource);
        WriteFile("fx.fsh", FragmentSource);
        VdaePass pass;
        pass.vertexShader = "fx.vsh";
        pass.fragmentShader = "fx.fsh";
        VdaeEffect fx;
        fx.id = "fx";
        VdaePass first = pass;
        VdaeBind light;
        light.symbol = "LightPos";
        light.global = true;
        light.globalName = "MyLight";
        VdaeBind unnamed = light;
        unnamed.globalName = "";
        first.binds = {local("DiffuseColor", 0), local("Nope", 0), unnamed, light, local("AmbientColor", 9)};
        fx.gles2Techniques = {{"t", {first}}};
        fx.gles2Params = {{"DiffuseColor", ESPT_DIFFUSE_COLOR, 1, VdaeValue::floats(7, {1, 0, 0, 1})}};
        VdaeEffect more;
        more.id = "more";
        VdaePass second = pass;
        second.binds = {local("AmbientColor", 0)};
        more.gles2Techniques = {{"t", {second, second}}};
        more.gles2Params = {{"AmbientColor", ESPT_AMBIENT_COLOR, 1, VdaeValue::floats(7, {0, 1, 0, 0})}};

        testsupport::VdaeWriter w;
        w.refStr(w.root(), "0,0,0,777");
        testsupport::writeEffects(w, {fx, more});
        const std::vector<std::uint8_t> bytes = w.build();
        WriteFile("fx.vdae", std::string(bytes.begin(), bytes.end()));
        return CColladaDatabase("fx.vdae", factory);
    }

    SColor draw(const boost::intrusive_ptr<CMaterialRenderer>& renderer)
    {
        const SColor corners[4] = {SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu),
                                   SColor(0xFFFFFFFFu)};
        driver()->beginScene();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer, "m", 0);
        driver()->setMaterial(material, 0, nullptr);
        driver()->drawFullScreenQuad(corners);
        driver()->flush();
        return pixel();
    }
};

TEST_F(GLEffectProfileTest, BindsByNameDeclareMissingGlobalsAndReportMissingSymbols)
{
    CColladaDatabase db = open(&CColladaDatabase::DefaultFactory);
    ASSERT_TRUE(db.getResFile());
    test::LogCapture log;
    boost::intrusive_ptr<CMaterialRenderer> renderer = db.constructEffect(driver(), "fx", nullptr);
    ASSERT_TRUE(renderer);
    EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                            [](const test::LogCapture::SEntry& e) {
                                return e.text == "fx/t: invalid bind symbol: Nope" && e.level == ELL_WARNING;
                            }));
    // A global binding of the empty name declares nothing (the globals refuse the name), so the
    // binding of no global is refused; the named one that follows binds the light.
    EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                            [](const test::LogCapture::SEntry& e) {
                                return e.text == "addParameter: invalid parameter name" &&
                                       e.level == ELL_ERROR;
                            }));
    EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                            [](const test::LogCapture::SEntry& e)
                            { return e.text == "invalid global parameter" && e.level == ELL_ERROR; }));
    // A binding naming a declared parameter the effect does not have is skipped.
    EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                            [](const test::LogCapture::SEntry& e) {
                                return e.text == "fx/t: a binding names no declared parameter and is skipped";
                            }));

    // The light uniform's global is declared as a whole light.
    CGlobalMaterialParameterManager& globals = *driver()->getGlobalMaterialParameterManager();
    const std::uint16_t global = globals.getParameterID("MyLight");
    ASSERT_NE(global, 0xFFFF);
    EXPECT_EQ(globals.getParameterDef(global)->Type, ESPT_LIGHT);
    EXPECT_EQ(globals.getParameterDef(global)->ValueType, ESPVT_LIGHT);

    // The diffuse colour is the renderer's parameter with its red default; the ambient colour,
    // bound by nothing, is left to the automatic rules.
    const std::uint16_t tint = renderer->getParameterID("DiffuseColor");
    ASSERT_NE(tint, 0xFFFF);
    float value[4] = {};
    ASSERT_TRUE(renderer->getParameterCvt(tint, 0u, ESPVT_FLOAT4, value));
    EXPECT_EQ(value[0], 1.0f);
    expectNear(draw(renderer), 255, 0, 0);
}

TEST_F(GLEffectProfileTest, AnAdditionalEffectBindsIntoTheRepeatedTechniqueAndMergesItsDefaults)
{
    CAdditionalEffectFactory factory;
    CColladaDatabase db = open(&factory);
    ASSERT_TRUE(db.getResFile());
    test::LogCapture log;
    boost::intrusive_ptr<CMaterialRenderer> renderer = db.constructEffect(driver(), "fx", nullptr);
    ASSERT_TRUE(renderer);
    // The repeated technique keeps its one pass; the binding of its second pass is skipped.
    ASSERT_EQ(renderer->getTechniqueCount(), 1);
    EXPECT_EQ(renderer->getTechnique(0)->PassCount, 1);
    EXPECT_TRUE(
        std::any_of(log.entries.begin(), log.entries.end(),
                    [](const test::LogCapture::SEntry& e)
                    { return e.text.find("bindings of a pass the technique lacks") != std::string::npos; }));
    const std::uint16_t extra = renderer->getParameterID("AmbientColor");
    ASSERT_NE(extra, 0xFFFF);
    float value[4] = {};
    ASSERT_TRUE(renderer->getParameterCvt(extra, 0u, ESPVT_FLOAT4, value));
    EXPECT_EQ(value[1], 1.0f);
    // Red from the primary effect's default plus green from the additional one's.
    expectNear(draw(renderer), 255, 255, 0);
}

} // namespace
