/*
 * Takes a test from a plain description of images, effects and materials to an open database. The
 * description is serialised to bytes, stored under a file name and then loaded by that name, so
 * the effects go through the same loading as a file on disk.
 */
#pragma once

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "tests/engine/collada/ResCacheFixture.h"
#include "tools/vdae/VdaeEffects.h"

#include <string>
#include <vector>

namespace vitrel
{
namespace test
{

/// A null-driver device (from `ResCacheFixture`) with helpers that write a file of effects,
/// materials and images and open it through the cache.
class EffectFixture : public ResCacheFixture
{
protected:
    struct SFile
    {
        std::vector<testsupport::VdaeImage> images;
        std::vector<testsupport::VdaeEffect> effects;
        std::vector<testsupport::VdaeMaterial> materials;
    };

    static std::vector<std::uint8_t> build(const SFile& file)
    {
        testsupport::VdaeWriter w;
        w.refStr(w.root(), "0,0,0,777");
        // Images are written only when there are some, whereas the effect and material lists are
        // written even when empty.
        if (!file.images.empty())
            testsupport::writeImages(w, file.images);
        testsupport::writeEffects(w, file.effects);
        testsupport::writeMaterials(w, file.materials);
        return w.build();
    }

    collada::CColladaDatabase open(const SFile& file, const std::string& name = "fx.vdae")
    {
        writeBytes(name, build(file));
        // The default factory is passed because tests construct renderers from the database.
        return collada::CColladaDatabase(name.c_str(), &collada::CColladaDatabase::DefaultFactory);
    }

    video::IVideoDriver* driver() const { return m_device->getVideoDriver(); }

    static testsupport::VdaePass pass() { return testsupport::VdaePass(); }
    static testsupport::VdaeTechnique technique(const std::string& name, std::size_t passes)
    {
        // The passes are value-initialised, for a test to change one by one.
        return {name, std::vector<testsupport::VdaePass>(passes)};
    }
};

} // namespace test
} // namespace vitrel
