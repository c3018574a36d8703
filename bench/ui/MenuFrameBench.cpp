// A menu frame of N solid shapes loaded and drawn through the Flash front end (`Flumex`) and the
// engine's render handler, against the same triangles drawn with bare OpenGL ES calls, one draw per shape.
// The counter `vs_bare_gl` is the handler's time over the bare time (target: at most 2).
#include "bench/BaselineRatio.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/IVideoDriver.h"
#include "flashrt/character.h"
#include "flashrt/root.h"
#include "game/ui/flash/Flumex.h"
#include "game/ui/flash/SwfHostServices.h"
#include "platform/GLWindow.h"
#include "tools/TempFolder.h"
#include "tools/swf/SwfDefineWriter.h"
#include "tools/swf/SwfPlaceWriter.h"
#include "tools/swf/SwfShapeWriter.h"
#include "tools/swf/SwfWriter.h"
#include "tools/vdae/FlashEffects.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vitrel;

namespace
{

constexpr int Width = 1024;
constexpr int Height = 600;
/// Each shape is a square of this many pixels on a grid.
constexpr int Cell = 24;

struct SShape
{
    int x, y;
    std::uint8_t r, g, b;
};

std::vector<SShape> layout(int n)
{
    std::vector<SShape> shapes;
    const int columns = Width / Cell;
    for (int i = 0; i < n; ++i)
        shapes.push_back({(i % columns) * Cell, (i / columns) % (Height / Cell) * Cell,
                          static_cast<std::uint8_t>(37 * i), static_cast<std::uint8_t>(91 * i),
                          static_cast<std::uint8_t>(53 * i)});
    return shapes;
}

/// A movie of the screen's size with one DefineShape3 square per shape, each placed at its own
/// depth.
std::vector<std::uint8_t> menuMovie(const std::vector<SShape>& shapes)
{
    testsupport::SwfWriter w;
    const int side = (Cell - 2) * 20;
    for (std::size_t i = 0; i < shapes.size(); ++i)
    {
        const SShape& s = shapes[i];
        testsupport::SwfShape shape;
        shape.bounds[1] = side;
        shape.bounds[3] = side;
        testsupport::SwfFillStyle fill;
        fill.color = {s.r, s.g, s.b, 255};
        shape.fills = {fill};
        testsupport::SwfShapeRecord start = testsupport::SwfShapeRecord::styles(1, -1, -1);
        start.moveTo = true;
        shape.records = {start, testsupport::SwfShapeRecord::straight(side, 0),
                         testsupport::SwfShapeRecord::straight(0, side),
                         testsupport::SwfShapeRecord::straight(-side, 0),
                         testsupport::SwfShapeRecord::straight(0, -side)};
        const auto id = static_cast<std::uint16_t>(i + 1);
        testsupport::writeDefineShape(w, 32, id, shape);
        testsupport::SwfPlaceRecord place;
        place.depth = id;
        place.hasCharacter = true;
        place.characterId = id;
        place.hasMatrix = true;
        place.matrix.translateX = s.x * 20;
        place.matrix.translateY = s.y * 20;
        testsupport::writePlaceObject2(w, place);
    }
    testsupport::writeShowFrame(w);
    testsupport::writeEnd(w);
    testsupport::SwfHeader header;
    header.frameXMax = Width * 20;
    header.frameYMax = Height * 20;
    return testsupport::SwfWriter::makeMovie(header, w.bytes(), false);
}

const char* const BareVertex = "attribute vec2 Position;\n"
                               "attribute vec4 Colour;\n"
                               "varying vec4 vColour;\n"
                               "void main() { vColour = Colour; gl_Position = vec4(Position, 0.0, 1.0); }\n";
const char* const BareFragment = "precision mediump float;\n"
                                 "varying vec4 vColour;\n"
                                 "void main() { gl_FragColor = vColour; }\n";

/// A vertex of the bare baseline: clip-space position and colour.
struct SBareVertex
{
    float x, y;
    std::uint8_t r, g, b, a;
};

GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

/// The device with its resource cache in a temporary folder holding the Flash effect.
struct SDevice
{
    SDevice()
    {
        testsupport::TempPattern pattern{"vitrel-bench-ui-"};
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        std::FILE* config = std::fopen((folder + "/glsl.config").c_str(), "wb");
        if (config)
            std::fclose(config);
        if (!testsupport::writeFlashEffects(folder))
            return;
        video::installDeviceHooks();
        collada::installDeviceHooks();
        device = createDevice(video::EDT_OGLES2, {Width, Height});
        if (!device || !device->getVideoDriver())
            return;
        device->getFileSystem()->changeWorkingDirectoryTo(folder.c_str());
        resources = new collada::CResFileManager(device);
    }
    ~SDevice()
    {
        if (resources)
            resources->drop();
        if (device)
            device->drop();
        if (!folder.empty())
            std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string folder;
    IDevice* device = nullptr;
    collada::CResFileManager* resources = nullptr;
};

/// One menu frame through the front end.
void renderMenuFrame(video::IVideoDriver* driver, Flumex& menu)
{
    driver->beginScene();
    menu.Render();
    driver->endScene();
    glFinish();
}

/// Writes `bytes` as `path`; whether it worked.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

void menuFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    platform::GLWindow window;
    if (!window.create(Width, Height))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    SDevice device;
    if (!device.resources)
    {
        state.SkipWithError("the OpenGL ES 2 device cannot be made");
        return;
    }
    video::IVideoDriver* driver = device.device->getVideoDriver();
    const std::vector<SShape> shapes = layout(static_cast<int>(state.range(0)));
    const std::string path = device.folder + "/menu.swf";
    if (!writeFile(path, menuMovie(shapes)))
    {
        state.SkipWithError("the movie cannot be written");
        return;
    }
    SwfSetFileSystem(nullptr);
    Flumex::InitializationParameters params;
    params.videoDriver = driver;
    Flumex::Initialize(params);
    {
        Flumex menu;
        menu.Load(path.c_str(), nullptr);
        if (!menu.GetRoot())
        {
            state.SkipWithError("the movie does not load");
            Flumex::Finalize();
            return;
        }
        menu.Update(0, false);
        menu.SetViewport(0, 0, Width, Height);

        // The same squares in clip space, one bare draw each.
        const GLuint program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, BareVertex));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, BareFragment));
        glBindAttribLocation(program, 0, "Position");
        glBindAttribLocation(program, 1, "Colour");
        glLinkProgram(program);
        // Four vertices a square, in clip space, prepared once: the loop only draws.
        std::vector<SBareVertex> vertices;
        const float side = static_cast<float>(Cell - 2);
        for (const SShape& s : shapes)
            for (int corner = 0; corner < 4; ++corner)
            {
                const float px = static_cast<float>(s.x) + (corner & 1 ? side : 0.0f);
                const float py = static_cast<float>(s.y) + (corner & 2 ? side : 0.0f);
                vertices.push_back({2.0f * px / Width - 1.0f, 1.0f - 2.0f * py / Height, s.r, s.g, s.b, 255});
            }
        // The bare draws change GL state behind the driver's back: the first menu frame after them
        // has the driver send its own state again, or it would draw with the bare program.
        bool glChanged = false;
        auto bare = [&]
        {
            glChanged = true;
            // The driver leaves its own buffers and states bound.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            glViewport(0, 0, Width, Height);
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_CULL_FACE);
            glDisable(GL_DEPTH_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glUseProgram(program);
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(SBareVertex), &vertices[0].x);
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SBareVertex), &vertices[0].r);
            for (std::size_t i = 0; i < shapes.size(); ++i)
                glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(4 * i), 4);
            glFinish();
        };
        auto flash = [&]
        {
            if (glChanged)
            {
                driver->restoreShadowState();
                glChanged = false;
            }
            renderMenuFrame(driver, menu);
        };

        for (auto _ : state)
            flash();
        state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(shapes.size()));
        bench::setBaselineRatio(state, "vs_bare_gl", flash, bare);

        glDeleteProgram(program);
        menu.Unload();
    }
    Flumex::Finalize();
}

BENCHMARK(menuFrame)->Arg(50)->Arg(100)->Arg(200)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace
