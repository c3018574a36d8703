#pragma once

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{

class IDevice;
struct SEvent;

namespace io
{
class IFileSystem;
class IReadFile;
class IWriteFile;
} // namespace io
namespace video
{
class IVideoDriver;
class C2DDriver;
class CMaterial;
class CMaterialRenderer;
} // namespace video
namespace gui
{
class ICursorControl;
class IGUIEnvironment;
} // namespace gui
namespace scene
{
class CSceneManager;
class IMeshLoader;
class ISceneNode;
} // namespace scene
namespace collada
{
class CResFileManager;
class CAnimationStreamingManager;
class CColladaFactory;
class CRootSceneNode;
} // namespace collada

/// How the device, which lives below them, makes, uses and releases the parts that live in the
/// libraries above it (files, video, scene, assets). Each of those libraries fills its own entries
/// at start-up (for video and files: `vitrel::video::installDeviceHooks`); an empty entry means
/// that part is not available, and the device goes on without it.
struct SDeviceHooks
{
    /// The engine's own file system, for the default factory.
    io::IFileSystem* (*createFileSystem)() = nullptr;

    /// Driver type 0; one reference for the device.
    video::IVideoDriver* (*createNullDriver)(IDevice* device) = nullptr;
    /// Driver type 1; null when its set-up fails.
    video::IVideoDriver* (*createOpenGLES2Driver)(IDevice* device) = nullptr;
    void (*dropVideoDriver)(video::IVideoDriver* driver) = nullptr;
    /// Draws the driver's pending batch.
    void (*flushVideoDriver)(video::IVideoDriver* driver) = nullptr;

    video::C2DDriver* (*create2DDriver)(video::IVideoDriver* driver) = nullptr;
    void (*drop2DDriver)(video::C2DDriver* driver) = nullptr;

    /// The engine's scene manager, for the default factory; one reference for the caller.
    scene::CSceneManager* (*createSceneManager)(video::IVideoDriver* driver,
                                                const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                                gui::ICursorControl* cursor,
                                                gui::IGUIEnvironment* gui) = nullptr;
    void (*dropSceneManager)(scene::CSceneManager* manager) = nullptr;
    /// The last link of the device's receiver chain.
    bool (*postEventToSceneManager)(scene::CSceneManager* manager, const SEvent& event) = nullptr;

    /// The scene manager's first mesh loader (resource files); one reference for the caller.
    scene::IMeshLoader* (*createColladaMeshLoader)(
        scene::CSceneManager* manager, const boost::intrusive_ptr<io::IFileSystem>& fileSystem) = nullptr;

    /// Builds the renderers of the effects `names` (`count` entries; null entries are skipped)
    /// of the resource file `path` for `driver` into `renderers` with `factory` (the default
    /// factory when null), opening the file once. False when the file cannot be opened (nothing
    /// is built then).
    bool (*constructEffects)(video::IVideoDriver* driver, const char* path, const char* const* names,
                             unsigned count, boost::intrusive_ptr<video::CMaterialRenderer>* renderers,
                             collada::CColladaFactory* factory) = nullptr;

    /// Builds the materials at `indices` (`count` entries) of the material library of the resource
    /// read from `file` into `materials`, with `factory` (the default factory when null) and `root`.
    /// Answers 0 when built, 1 when the resource does not load and 2, building nothing, when an
    /// index lies outside the library.
    int (*constructBatchMaterials)(video::IVideoDriver* driver, io::IReadFile* file,
                                   const unsigned short* indices, unsigned count,
                                   boost::intrusive_ptr<video::CMaterial>* materials,
                                   collada::CRootSceneNode* root,
                                   collada::CColladaFactory* factory) = nullptr;
    /// Writes the material library of a batch-mesh file set: `materials[i]` becomes entry i of a
    /// resource's material library, naming its effect in the loaded resource file that holds it.
    /// False, writing nothing, when a material's effect lies in no loaded resource file.
    bool (*writeBatchMaterials)(const boost::intrusive_ptr<video::CMaterial>* materials, unsigned count,
                                io::IWriteFile* file) = nullptr;
    collada::CResFileManager* (*createResFileManager)(IDevice* device) = nullptr;
    void (*dropResFileManager)(collada::CResFileManager* manager) = nullptr;
    collada::CAnimationStreamingManager* (*createAnimationStreamingManager)() = nullptr;
    void (*deleteAnimationStreamingManager)(collada::CAnimationStreamingManager* manager) = nullptr;

    /// Drops the billboard geometry each particle kind shares (the scene manager's teardown).
    void (*deleteParticleSharedBuffers)() = nullptr;

    /// The scene-node factory's "particleSystem" kind: a new classic particle-system node (one
    /// reference for the caller, no emitter).
    scene::ISceneNode* (*createParticleSystemSceneNode)() = nullptr;
};

/// The process-wide hooks; all empty until the upper libraries install theirs. Main thread only.
SDeviceHooks& getDeviceHooks();

} // namespace vitrel
