#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CResFactory.h"
#include "engine/collada/IAnimationTrackEx.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SCollada.h"
#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>
#include <memory>

namespace vitrel
{
namespace collada
{

namespace
{

const char* const ExpectedVersion = "0,0,0,777";

/// Replaces the image index in a sampler's image slot by the image it names: −1 and indices
/// outside the library give null.
void resolveSampler(void* value, const res::vector<SImage>& images)
{
    SSamplerValue* sampler = static_cast<SSamplerValue*>(value);
    SImageSlot* slot = sampler ? sampler->Slot.get() : nullptr;
    if (!slot)
        return;
    const std::int32_t index = slot->Image.index();
    slot->Image.set(index >= 0 && static_cast<std::uint32_t>(index) < images.size() ? &images[index]
                                                                                    : nullptr);
}

/// Runs `body` with the log level raised to errors only, so that texture loading stays quiet.
template <class F>
void quietly(F&& body)
{
    const ELOG_LEVEL saved = os::Printer::getLogLevel();
    os::Printer::setLogLevel(ELL_ERROR);
    body();
    os::Printer::setLogLevel(saved);
}

} // namespace

int CResFileManager::postLoadProcess(CResFile* resFile, io::IReadFile* readFile)
{
    SCollada* root = resFile ? resFile->getRoot() : nullptr;
    if (!root)
        return 0;
    if (root->PostProcessed)
    {
        updateExternalResources(resFile, readFile);
        return 0;
    }
    res::File& file = resFile->getFile();
    // The handles opened here never unload anything, whoever calls.
    SScopedAutoUnloadOff off(*this);
    CColladaDatabase database(resFile, nullptr);

    const char* version = root->Version.c_str();
    if (!version || std::strcmp(version, ExpectedVersion) != 0)
    {
        os::Printer::log("- Error - Collada binary version check failed -----", ELL_WARNING);
        os::Printer::log("- Expected versions : 0,0,0,777", ELL_WARNING);
        os::Printer::log(resFile->getPath().c_str(), ELL_WARNING);
        os::Printer::log(version ? version : "", ELL_WARNING);
        os::Printer::log("- The file will be loaded\t\t\t\t\t\t\t -", ELL_WARNING);
        os::Printer::log("- see CColladaDatabase::setVersionCheckBehavior(...) -", ELL_WARNING);
        os::Printer::log("------------------------------------------------------", ELL_WARNING);
    }

    // The path the animation streaming opens its stream file by; owned by the file. A library
    // that names a stream file (the cell holds a string reference in the file) streams from it;
    // otherwise the key data trails the image, which is then reopened by its own path.
    res::String named;
    named.setRaw(root->FullPath.raw());
    const char* streamName = res::text(named);
    resFile->setNamesStreamFile(streamName[0] != '\0');
    if (streamName[0] != '\0')
        file.setObject(root->FullPath, std::make_unique<core::stringc>(streamName));
    else if (file.getTrailingSize() != 0 && readFile)
        file.setObject(root->FullPath, std::make_unique<core::stringc>(readFile->getFullPath()));
    else
        file.setObject(root->FullPath, std::unique_ptr<core::stringc>());

    for (SAnimation& animation : root->Animations)
        file.setObject(animation.Track, CColladaDatabase::getAnimationTrackEx(&animation));

    io::IFileSystem* fileSystem = Device ? Device->getFileSystem().get() : nullptr;
    video::IVideoDriver* driver = Device ? Device->getVideoDriver() : nullptr;
    video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    const core::stringc folder = fileSystem ? fileSystem->getFileDir(resFile->getPath()) : core::stringc();
    for (SImage& image : root->Images)
    {
        if (image.Kind != SImage::EK_TEXTURE)
            continue;
        boost::intrusive_ptr<video::ITexture> texture;
        quietly([&] { texture = Factory->getTexture(resFile, folder, readFile, textures, &image); });
        if (texture)
            file.setObject(image.Texture, texture.get());
    }

    const std::uint32_t effectCount = root->Effects.size();
    for (SMaterial& material : root->Materials)
    {
        const std::int32_t index = material.Effect.index();
        if (index != -1 && (index < 0 || static_cast<std::uint32_t>(index) >= effectCount))
        {
            material.Effect.set(nullptr);
            continue;
        }
        for (SParam& param : material.Params)
            if (SParam::isSampler(param.Type))
                resolveSampler(param.Value.get(), root->Images);
        if (index >= 0)
        {
            material.Effect.set(&root->Effects[index]);
            continue;
        }
        SEffect* effect = nullptr;
        if (const char* external = material.ExternalFile.c_str())
        {
            // By its name as given, not relative to this file's folder.
            CColladaDatabase other(external, nullptr);
            if (other.getResFile())
            {
                const char* url = material.EffectURL.c_str();
                effect = url && *url ? other.getEffect(url + 1) : nullptr;
                // This file points into the other one: keep it loaded as long as this one.
                if (effect)
                    resFile->keepFile(other.getResFile());
            }
            else
                os::Printer::logf(ELL_ERROR, "File : [%s] not found", external);
        }
        material.Effect.set(effect);
    }

    for (SEffect& effect : root->Effects)
        for (int list = 0; list < 4; ++list)
            for (SNewParam& param : effect.getParamList(list))
                if (SParam::isSampler(param.Type))
                    resolveSampler(param.Value.get(), root->Images);

    const std::uint32_t geometryCount = root->Geometries.size();
    for (SController& controller : root->Controllers)
    {
        SMorph* morph = controller.getMorph();
        // A target array that does not lie in the file is left as it is; the morphing mesh
        // checks it again before reading.
        if (!morph || !morph->Targets || !res::holds(morph->Targets, morph->TargetCount))
            continue;
        res::RelPtr<SGeometry>* targets = morph->Targets.get();
        for (std::uint32_t i = 0; i < morph->TargetCount; ++i)
        {
            const std::int32_t index = targets[i].index();
            targets[i].set(index >= 0 && static_cast<std::uint32_t>(index) < geometryCount
                               ? &root->Geometries[index]
                               : nullptr);
        }
    }

    // The emitters are rewritten in place: a library or shape record that does not lie in the file
    // is left alone (the emitter construction refuses it later, with its own log line).
    const std::uint32_t emitterCount = res::holds(root->Emitters) ? root->Emitters.size() : 0;
    for (std::uint32_t i = 0; i < emitterCount; ++i)
    {
        SEmitter& emitter = root->Emitters[i];
        if (emitter.MeshSource != SEmitter::EMS_SCENE_NODE || !emitter.Shape || !res::holds(emitter.Shape, 1))
            continue;
        SEmitterShape* shape = emitter.Shape.get();
        const char* url = shape->NodeURL.c_str();
        SNode* node = url && *url ? database.getNode(url + 1) : nullptr;
        shape->MeshInstance.set(node && !node->Instances.empty() ? node->Instances[0].get<SInstance>()
                                                                 : nullptr);
    }

    root->PostProcessed = 1;
    return 0;
}

void CResFileManager::updateExternalResources(CResFile* resFile, io::IReadFile* readFile)
{
    SCollada* root = resFile ? resFile->getRoot() : nullptr;
    if (!root)
        return;
    io::IFileSystem* fileSystem = Device ? Device->getFileSystem().get() : nullptr;
    video::IVideoDriver* driver = Device ? Device->getVideoDriver() : nullptr;
    video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    const core::stringc folder = fileSystem ? fileSystem->getFileDir(resFile->getPath()) : core::stringc();
    for (SImage& image : root->Images)
    {
        boost::intrusive_ptr<video::ITexture> texture;
        quietly([&] { texture = Factory->getTexture(resFile, folder, readFile, textures, &image); });
        resFile->getFile().setObject(image.Texture, texture.get());
    }
}

} // namespace collada
} // namespace vitrel
