/*
 * Builds the demo's particle effects and the two textures they use, and writes them as two files
 * into the data folder. System() turns one emitter and its affectors into a serialized particle
 * system, DemoEffects() groups such systems under effect names, and WriteEffects() stores them as
 * the library and then packs the textures. The systems refer to their textures only by name, so
 * the archive has to hold files under the same kFlashTexture and kSmokeTexture names. The library
 * is written first, so a failure while building the archive leaves a new library beside whatever
 * archive was there before.
 */
#include "tools/demodata/sound/EffectsLibrary.h"

#include "game/fx/CFpsParticleBoxEmitter.h"
#include "game/fx/CFpsParticleFadeOutAffector.h"
#include "game/fx/CFpsParticleGravityAffector.h"
#include "game/fx/CFpsParticleSizeAffector.h"
#include "tools/pvr/PvrWriter.h"
#include "tools/demodata/sound/RunCommand.h"
#include "tools/fpsfx/FpsFxWriter.h"
#include "tools/qvapack/CQvaPacker.h"

#include <cmath>
#include <cstdio>

namespace demodata
{

namespace
{

using vitrel::core::aabbox3d;
using vitrel::core::vector3d;
using vitrel::video::SColor;

// Built-in material types, found by their names: glowing flashes add to what is behind them,
// smoke and blood cover it.
constexpr const char* kAdditive = "Unlit Textured Additive Blend No Depth No Culling";
constexpr const char* kBlended = "Unlit Textured Blend";
// PowerVR pixel type of uncompressed 8-bit RGBA, and the flag saying the alpha is used.
constexpr std::uint32_t kPvrRgba8888 = 18;
constexpr std::uint32_t kPvrHasAlpha = 0x8000;

/// The box emitter's settings that differ between the demo systems. World units are centimetres,
/// times milliseconds, speeds centimetres per millisecond; the world's up axis is Z.
struct SEmission
{
    // Half the edge of the cubic box around the system's origin: 25 gives a cube 50 cm wide.
    float halfBox;
    // The length is the speed: 0.08 along Z is 80 cm per second upwards, and a zero vector gives
    // the particles no speed of their own.
    vector3d<float> direction;
    unsigned ratePerSecond;
    float size;
    SColor colour;
    unsigned minLife;
    unsigned maxLife;
    int spreadDegrees;
};

// Passes the same value for the lower and upper limit of rate, size and colour, so among these
// settings only the particles' lifetime has a range. The affectors are borrowed for the call and
// recorded in the order given.
fpsfx::Bytes System(const std::string& name, const SEmission& emission, int systemLifeMs, bool global,
                    const char* texture, const char* material,
                    const std::vector<const IFpsParticleAffector*>& affectors)
{
    const float h = emission.halfBox;
    const CFpsParticleBoxEmitter emitter(aabbox3d<float>(-h, -h, -h, h, h, h), emission.direction, 30,
                                         emission.ratePerSecond, emission.ratePerSecond, emission.size,
                                         emission.size, 20, emission.colour, emission.colour,
                                         emission.minLife, emission.maxLife, emission.spreadDegrees,
                                         emission.spreadDegrees, emission.spreadDegrees, 0, 360);
    fpsfx::SParticleSystemRecord record;
    record.name = name;
    record.particlesAreGlobal = global ? 1 : 0;
    // Equal limits give the system one fixed lifetime instead of a range.
    record.sysMinLifeTime = systemLifeMs;
    record.sysMaxLifeTime = systemLifeMs;
    record.emitterRecord = fpsfx::EmitterRecord(emitter);
    for (const IFpsParticleAffector* affector : affectors)
        record.affectors.push_back(fpsfx::AffectorEntry(*affector));
    record.textureName = texture;
    record.effectName = material;
    return fpsfx::WriteParticleSystem(record);
}

std::vector<fpsfx::SEffectEntry> DemoEffects()
{
    const CFpsParticleFadeOutAffector fadeOut(SColor(0, 0, 0, 0), 0.3f, 1.0f);
    // Z points up, so the negative component pulls particles down.
    const CFpsParticleGravityAffector fall(vector3d<float>(0.0f, 0.0f, -0.002f), 0.0f, 1.0f);
    const CFpsParticleSizeAffector grow(90.0f, 90.0f, 20, 0.0f, 1.0f);

    // A short glow at the muzzle that moves with the weapon.
    const fpsfx::Bytes flash = System(
        "flash", {2.0f, vector3d<float>(0.0f, 0.0f, 0.0f), 300, 14.0f, SColor(255, 220, 140, 255), 40, 70, 0},
        60, false, kFlashTexture, kAdditive, {&fadeOut});
    // Dust thrown off the hit surface.
    const fpsfx::Bytes dust = System(
        "dust",
        {2.0f, vector3d<float>(0.0f, 0.0f, 0.08f), 120, 10.0f, SColor(170, 160, 140, 200), 250, 450, 60}, 120,
        true, kSmokeTexture, kBlended, {&fall, &fadeOut});
    // Blood has no texture of its own: it is the dust's smoke blot and affectors, coloured dark
    // red.
    const fpsfx::Bytes blood =
        System("blood",
               {3.0f, vector3d<float>(0.0f, 0.0f, 0.06f), 150, 8.0f, SColor(150, 10, 10, 230), 250, 400, 50},
               150, true, kSmokeTexture, kBlended, {&fall, &fadeOut});
    // Fire and smoke become two systems of one effect. The smoke's system lasts 800 ms against
    // 400, and its particles live 1200 to 2000 ms against 300 to 600, so smoke remains after the
    // flames are gone.
    const fpsfx::Bytes fire = System(
        "fire",
        {25.0f, vector3d<float>(0.0f, 0.0f, 0.1f), 200, 60.0f, SColor(255, 150, 40, 255), 300, 600, 45}, 400,
        true, kFlashTexture, kAdditive, {&fadeOut});
    const fpsfx::Bytes smoke = System(
        "smoke",
        {30.0f, vector3d<float>(0.0f, 0.0f, 0.05f), 60, 40.0f, SColor(60, 60, 60, 180), 1200, 2000, 30}, 800,
        true, kSmokeTexture, kBlended, {&grow, &fadeOut});

    // Each name is given twice, as the entry's name and inside the effect data, so a rename has to
    // change both.
    return {{"muzzle_flash", fpsfx::WriteEffectData("muzzle_flash", {flash})},
            {"bullet_impact", fpsfx::WriteEffectData("bullet_impact", {dust})},
            {"blood", fpsfx::WriteEffectData("blood", {blood})},
            {"barrel_explosion", fpsfx::WriteEffectData("barrel_explosion", {fire, smoke})}};
}

} // namespace

// Fills the picture row by row with four equal bytes per pixel; 32 x 32 pixels give 4096 bytes.
// `size` has to be positive, as it is cast to the header's unsigned fields.
std::vector<std::uint8_t> RadialTexture(int size, double falloff)
{
    vitrel::test::SPvrWriter pvr;
    pvr.Width = static_cast<std::uint32_t>(size);
    pvr.Height = static_cast<std::uint32_t>(size);
    pvr.Flags = kPvrRgba8888 | kPvrHasAlpha;
    pvr.BitCount = 32;
    const double half = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Samples at pixel centres, which keeps the picture symmetric: with size 32, x = 0
            // gives -0.96875 and x = 31 gives 0.96875.
            const double dx = (x + 0.5 - half) / half;
            const double dy = (y + 0.5 - half) / half;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Corners lie beyond r = 1, where 1 - r is negative and a fractional power of it would
            // be NaN, so they are set to 0 first. Next to the centre of a 32-pixel texture r is
            // about 0.044, which with falloff 1.5 gives 0.934 and the byte 238.
            const double value = r >= 1.0 ? 0.0 : std::pow(1.0 - r, falloff);
            pvr.Face.insert(pvr.Face.end(), 4, static_cast<std::uint8_t>(std::lround(value * 255.0)));
        }
    return pvr.write();
}

bool WriteEffects(const std::string& dataDir)
{
    const fpsfx::Bytes library = fpsfx::WriteEffectsLibrary(DemoEffects());
    if (!WriteWholeFile(dataDir + "/" + kEffectsLibraryFile, std::string(library.begin(), library.end())))
        return false;

    // The archive is built whole in memory before its file is touched, so a failed build leaves an
    // earlier archive as it was.
    CQvaPacker packer;
    for (const auto& texture : {std::make_pair(kFlashTexture, RadialTexture(32, 1.5)),
                                std::make_pair(kSmokeTexture, RadialTexture(32, 2.0))})
        packer.addFile(texture.first, std::string(texture.second.begin(), texture.second.end()));
    std::string archive;
    std::string error;
    if (!packer.build(archive, error))
    {
        std::fprintf(stderr, "demodata: cannot build %s: %s\n", kParticleArchiveFile, error.c_str());
        return false;
    }
    return WriteWholeFile(dataDir + "/" + kParticleArchiveFile, archive);
}

} // namespace demodata
