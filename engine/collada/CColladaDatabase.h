#pragma once

#include "engine/collada/SAnimation.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace io
{
class IReadFile;
}
namespace scene
{
class ISceneNode;
}
namespace video
{
class CMaterial;
class CMaterialRenderer;
class IVideoDriver;
} // namespace video

namespace collada
{

class CCameraSceneNode;
class CColladaFactory;
class CCoronasSceneNode;
class CLightSceneNode;
class CImage;
class CResFile;
class CRootSceneNode;
class CSceneNodeAnimator;
class IAnimationTrackEx;
class IMesh;
class IParticleSystemSceneNode;
struct SCamera;
struct SCollada;
struct SController;
struct SCoronas;
struct SEffect;
struct SEmitter;
struct SForce;
struct SGeometry;
struct SImage;
struct SInstance;
struct SInstanceEmitter;
struct SInstanceModularSkin;
struct SInstanceEntry;
struct SInstanceMaterial;
struct SLight;
struct SMaterial;
struct SNode;
struct SVNPSEmitter;
struct SVisualScene;

/// The handle through which a loaded resource file is read: a reference on one cached file and
/// the factory that builds objects from it (not owned; may be null for a handle that only reads).
/// Copies hold their own reference; when the last handle of a file goes while the cache's
/// auto-unload is on, the file is unloaded. A handle on a file whose count is already 0 (a file
/// being destroyed) takes and releases no reference. Main thread only.
class CColladaDatabase
{
public:
    /// Library bits of `find`, in the order they are tried.
    enum E_LIBRARY : unsigned int
    {
        EL_ANIMATIONS = 1,
        EL_ANIMATION_CLIPS = 2,
        EL_IMAGES = 4,
        EL_EFFECTS = 8,
        EL_MATERIALS = 16,
        EL_GEOMETRIES = 32,
        EL_CONTROLLERS = 64,
        EL_VISUAL_SCENES = 128
    };

    CColladaDatabase() = default;
    /// The file at `path` from the cache (loaded on a miss); empty when it does not load.
    CColladaDatabase(const char* path, CColladaFactory* factory);
    CColladaDatabase(io::IReadFile* file, bool inPlace, CColladaFactory* factory);
    CColladaDatabase(io::IReadFile* file, CColladaFactory* factory);
    /// The file `name` relative to the folder of `other`'s file.
    CColladaDatabase(const CColladaDatabase* other, const char* name, CColladaFactory* factory);
    /// A handle on a file already loaded.
    CColladaDatabase(CResFile* file, CColladaFactory* factory);
    CColladaDatabase(const CColladaDatabase& other);
    CColladaDatabase& operator=(const CColladaDatabase& other);
    ~CColladaDatabase();

    CResFile* getResFile() const { return File; }
    CColladaFactory* getFactory() const { return Factory; }
    /// The root record; null for an empty handle.
    SCollada* getRoot() const;
    /// The path the file is cached under; null for an empty handle.
    const char* getFileName() const;

    // Lookups by index: null outside the library.
    SAnimation* getAnimation(int index) const;
    SAnimationClip* getAnimationClip(int index) const;
    SCamera* getCamera(int index) const;
    SLight* getLight(int index) const;
    SImage* getImage(int index) const;
    SEffect* getEffect(int index) const;
    SMaterial* getMaterial(int index) const;
    SGeometry* getGeometry(int index) const;
    SController* getController(int index) const;
    SForce* getForce(int index) const;
    SEmitter* getEmitter(int index) const;
    SVNPSEmitter* getVNPSEmitter(int index) const;
    SCoronas* getCoronas(int index) const;
    SVisualScene* getVisualScene(int index) const;

    // Lookups by id: the first record whose id equals `id`; null when none. A null id reads "".
    SAnimation* getAnimation(const char* id) const;
    SAnimationClip* getAnimationClip(const char* id) const;
    SCamera* getCamera(const char* id) const;
    SLight* getLight(const char* id) const;
    SImage* getImage(const char* id) const;
    SEffect* getEffect(const char* id) const;
    SMaterial* getMaterial(const char* id) const;
    SGeometry* getGeometry(const char* id) const;
    /// Compared on the controller's id (its second word).
    SController* getController(const char* id) const;
    SForce* getForce(const char* id) const;
    SEmitter* getEmitter(const char* id) const;
    SVNPSEmitter* getVNPSEmitter(const char* id) const;
    SCoronas* getCoronas(const char* id) const;
    SVisualScene* getVisualScene(const char* id) const;

    const char* getVersion() const;
    /// The scene's instance list.
    res::vector<SInstanceEntry>* getScene() const;
    SLibraryAnimationClips* getAnimationClipLibrary() const;
    /// The first segment with start ≤ time < end, else the last; null when there are none.
    SAnimationSegment* getAnimationSegment(int time) const;
    /// Puts `record` at the head of the root's list of bound materials.
    void linkInstanceMaterial(SInstanceMaterial* record) const;

    /// The first record with `id` among the libraries whose bits `mask` holds, tried in the
    /// order of `E_LIBRARY`; on a hit `mask` becomes that library's bit alone.
    void* find(const char* id, unsigned int& mask) const;
    /// The node with `id` in the first visual scene (pre-order), or null.
    SNode* getNode(const char* id) const;
    /// The node with `id` in the subtree from `from` (itself included), pre-order, or null.
    SNode* getNode(const char* id, SNode& from) const;

    /// The first animation whose channel targets `target` and passes the type test: 1–4 accept
    /// 1–4; 5 and 9 accept 5 and 9; 87–91 and 256 accept 87–91; others the same type and
    /// sub-index.
    SAnimation* getAnimation(const char* target, SChannel::Type type, unsigned char subIndex) const;
    /// The first animation with exactly `type`, the parameter `parameter` (ignoring case) and the
    /// target `target`.
    SAnimation* getAnimation(const char* target, SChannel::Type type, const char* parameter) const;
    SAnimation* getBlendableAnimation(const SChannel* channel) const;
    SAnimation* getBlendableAnimation(const SAnimation* animation) const;

    /// The material `id` of the file `file`, relative to this file's folder; null when either is
    /// missing. This file keeps the other one loaded while it lives, so the record stays valid.
    SMaterial* getMaterial(const char* file, const char* id) const;

    /// 1 with `out` at the bind-pose value of the channel `type` of `target`; 0 with null.
    /// `extra` is the channel's sub-index word (a morph target's number in its first byte).
    int getDefaultValue(const char* target, SChannel::Type type, void** out, void* extra) const;
    int getDefaultValue(const SChannel* channel, void** out) const;
    int getDefaultValue(const SAnimation* animation, void** out) const;

    /// A new image object (count 1, the caller's) for `record` with its texture and a copy of
    /// this handle; null for a null record. `root` is not used.
    CImage* constructImage(SImage* record, CRootSceneNode* root) const;
    CImage* constructImage(int index, CRootSceneNode* root) const;
    CImage* constructImage(const char* id, CRootSceneNode* root) const;

    // Geometry. Meshes come with one reference held by the returned pointer.

    /// The factory's mesh for `geometry`; null for a null record or one whose mesh lies in
    /// another file.
    boost::intrusive_ptr<IMesh> constructGeometry(video::IVideoDriver* driver, SGeometry* geometry) const;
    boost::intrusive_ptr<IMesh> constructGeometry(video::IVideoDriver* driver, int index) const;
    boost::intrusive_ptr<IMesh> constructGeometry(video::IVideoDriver* driver, const char* id) const;
    /// The geometry `id` of the file `file`, fetched relative to this file's folder and built with
    /// this handle's factory; null with "File not found" or "Geometry not found" logged.
    boost::intrusive_ptr<IMesh> constructGeometry(video::IVideoDriver* driver, const char* file,
                                                  const char* id) const;
    /// The mesh of a geometry instance with its bound materials and their vertex-attribute maps.
    boost::intrusive_ptr<IMesh> constructGeometry(video::IVideoDriver* driver, SInstance* instance,
                                                  CRootSceneNode* root) const;

    // Scene construction. Nodes come with one reference for the caller; the factory decides the
    // classes.

    /// The root of the file's scene after `onPostLoad` and `resolveURLs`; null for an empty handle.
    CRootSceneNode* constructScene(video::IVideoDriver* driver) const;
    /// The same; with `withAnimator` the file's animator (when it has one) is added to the root.
    CRootSceneNode* constructScene(video::IVideoDriver* driver, bool withAnimator) const;
    /// The factory's animator for the file's animations, with one binding per animation that has a
    /// track and an events manager over the file's event table; null (count 1 otherwise, the
    /// caller's) when the file has no animations, no image-list images and no events.
    CSceneNodeAnimator* constructAnimator() const;
    /// Builds one visual scene's top nodes under `root` (a new one when null); null for a null
    /// record.
    CRootSceneNode* constructVisualScene(video::IVideoDriver* driver, SVisualScene* scene,
                                         CRootSceneNode* root) const;
    CRootSceneNode* constructVisualScene(video::IVideoDriver* driver, int index, CRootSceneNode* root) const;
    CRootSceneNode* constructVisualScene(video::IVideoDriver* driver, const char* id,
                                         CRootSceneNode* root) const;
    /// The scene node for `node` with its instances and subtree; null for a null record.
    scene::ISceneNode* constructNode(video::IVideoDriver* driver, SNode* node, CRootSceneNode* root) const;
    /// A new root holding `node`'s tree, after `onPostLoad`.
    CRootSceneNode* constructNode(video::IVideoDriver* driver, SNode* node) const;
    CRootSceneNode* constructNode(video::IVideoDriver* driver, const char* id) const;
    /// The factory's camera, recorded by `root`; null for a null record.
    CCameraSceneNode* constructCamera(SCamera* camera, CRootSceneNode* root) const;
    /// Null for an instance camera record: cameras are built from the nodes that hold them.
    CCameraSceneNode* constructCamera(SInstance* instance, CRootSceneNode* root) const;
    CCameraSceneNode* constructCamera(int index, CRootSceneNode* root) const;
    CCameraSceneNode* constructCamera(const char* id, CRootSceneNode* root) const;
    /// The factory's light, recorded by `root`; null for a null record and while lights are
    /// disabled.
    CLightSceneNode* constructLight(SLight* light, CRootSceneNode* root) const;
    CLightSceneNode* constructLight(int index, CRootSceneNode* root) const;
    CLightSceneNode* constructLight(const char* id, CRootSceneNode* root) const;
    /// The factory's material for the record, with the folder of this file mounted while it is
    /// built (texture names resolve against it); null for a null record.
    boost::intrusive_ptr<video::CMaterial> constructMaterial(video::IVideoDriver* driver, SMaterial* material,
                                                             CRootSceneNode* root) const;
    boost::intrusive_ptr<video::CMaterial> constructMaterial(video::IVideoDriver* driver, int index,
                                                             CRootSceneNode* root) const;
    boost::intrusive_ptr<video::CMaterial> constructMaterial(video::IVideoDriver* driver, const char* id,
                                                             CRootSceneNode* root) const;
    /// The factory's renderer for the effect; a missing effect gives the pink wire-frame renderer
    /// (logged). Must not be called on a handle without file.
    boost::intrusive_ptr<video::CMaterialRenderer>
    constructEffect(video::IVideoDriver* driver, SEffect* effect, CRootSceneNode* root) const;
    boost::intrusive_ptr<video::CMaterialRenderer> constructEffect(video::IVideoDriver* driver, int index,
                                                                   CRootSceneNode* root) const;
    boost::intrusive_ptr<video::CMaterialRenderer>
    constructEffect(video::IVideoDriver* driver, const char* id, CRootSceneNode* root) const;

    /// Kind 0: `constructSkin`; kind 1: `constructMorph`; other kinds and null records: null.
    boost::intrusive_ptr<IMesh> constructController(video::IVideoDriver* driver, SController* controller,
                                                    CRootSceneNode* root) const;
    boost::intrusive_ptr<IMesh> constructController(video::IVideoDriver* driver, int index,
                                                    CRootSceneNode* root) const;
    boost::intrusive_ptr<IMesh> constructController(video::IVideoDriver* driver, const char* id,
                                                    CRootSceneNode* root) const;
    /// The instance's skin or morph: bound materials set, `init(driver, initFlag)`, then each
    /// material again with the factory's vertex-attribute map. Null when the controller is
    /// missing, of another kind or builds nothing.
    boost::intrusive_ptr<IMesh> constructController(video::IVideoDriver* driver, SInstance* instance,
                                                    CRootSceneNode* root, bool initFlag) const;
    /// The factory's skin, handed to `root`'s `attachSkin`.
    boost::intrusive_ptr<IMesh> constructSkin(video::IVideoDriver* driver, SController* controller,
                                              CRootSceneNode* root) const;
    /// The factory's `createModularSkin` for the instance record.
    boost::intrusive_ptr<IMesh> constructModularSkin(SInstanceModularSkin* instance,
                                                     CRootSceneNode* root) const;
    /// The factory's morphing mesh, handed to `root`'s `addMorphingMesh`.
    boost::intrusive_ptr<IMesh> constructMorph(video::IVideoDriver* driver, SController* controller,
                                               CRootSceneNode* root) const;
    /// The factory's corona node for the record; null for a null record.
    CCoronasSceneNode* constructCoronas(SCoronas* coronas, video::IVideoDriver* driver,
                                        CRootSceneNode* root) const;
    CCoronasSceneNode* constructCoronas(const char* id, video::IVideoDriver* driver,
                                        CRootSceneNode* root) const;
    /// The corona of the instance's URL; each bound material that `root` gives replaces the
    /// node's material, so the last one wins.
    CCoronasSceneNode* constructCoronas(SInstance* instance, video::IVideoDriver* driver,
                                        CRootSceneNode* root) const;

    // Particle systems. The factory's node for an emitter record (null for a null record or when
    // the factory builds none), with `forceUIDs` as its list of force names; the node holds the
    // creator's reference.
    IParticleSystemSceneNode* constructEmitter(SEmitter* emitter, video::IVideoDriver* driver,
                                               res::vector<res::String>* forceUIDs,
                                               CRootSceneNode* root) const;
    IParticleSystemSceneNode* constructEmitter(int index, video::IVideoDriver* driver,
                                               res::vector<res::String>* forceUIDs,
                                               CRootSceneNode* root) const;
    IParticleSystemSceneNode* constructEmitter(const char* id, video::IVideoDriver* driver,
                                               res::vector<res::String>* forceUIDs,
                                               CRootSceneNode* root) const;
    /// The node of the instance's emitter with the instance's force names, and the materials of
    /// its bound materials (made by the root the node keeps); its rendering layer and `init` are
    /// left to the caller.
    IParticleSystemSceneNode* constructEmitter(SInstanceEmitter* instance, video::IVideoDriver* driver,
                                               CRootSceneNode* root) const;
    IParticleSystemSceneNode* constructVNPSEmitter(SVNPSEmitter* emitter, video::IVideoDriver* driver,
                                                   res::vector<res::String>* forceUIDs,
                                                   CRootSceneNode* root) const;
    IParticleSystemSceneNode* constructVNPSEmitter(int index, video::IVideoDriver* driver,
                                                   res::vector<res::String>* forceUIDs,
                                                   CRootSceneNode* root) const;
    IParticleSystemSceneNode* constructVNPSEmitter(const char* id, video::IVideoDriver* driver,
                                                   res::vector<res::String>* forceUIDs,
                                                   CRootSceneNode* root) const;
    IParticleSystemSceneNode* constructVNPSEmitter(SInstanceEmitter* instance, video::IVideoDriver* driver,
                                                   CRootSceneNode* root) const;
    /// The force node of a force record by its kind: gravity (0), wind (1) or deflector (2);
    /// null (logged) for other kinds, null for a null record. The root is not used.
    scene::ISceneNode* constructForce(SForce* force, CRootSceneNode* root) const;
    scene::ISceneNode* constructForce(int index, CRootSceneNode* root) const;
    scene::ISceneNode* constructForce(const char* id, CRootSceneNode* root) const;
    /// The force node of the force the instance's URL names.
    scene::ISceneNode* constructForce(SInstance* instance, CRootSceneNode* root) const;

    /// Forwarded to the factory.
    scene::ISceneNode* getExternalLightSceneNode(const boost::intrusive_ptr<const video::CMaterial>& material,
                                                 unsigned short parameterId, unsigned int arrayIndex,
                                                 const char* url) const;
    scene::ISceneNode*
    getExternalLightSceneNode(const boost::intrusive_ptr<const video::CMaterialRenderer>& renderer,
                              unsigned short parameterId, unsigned int arrayIndex, const char* url) const;

    // File-level forms: the file is loaded through the cache with auto-unload off while they
    // run (it stays cached); a null factory means `DefaultFactory` except for `constructNode`.
    static CRootSceneNode* constructScene(video::IVideoDriver* driver, const char* path,
                                          CColladaFactory* factory);
    /// The file's scene with its animator whenever it has one.
    static CRootSceneNode* constructScene(video::IVideoDriver* driver, const char* path, bool withAnimator,
                                          CColladaFactory* factory);
    static CRootSceneNode* constructScene(video::IVideoDriver* driver, io::IReadFile* file, bool withAnimator,
                                          bool inPlace, CColladaFactory* factory);
    static CRootSceneNode* constructScene(video::IVideoDriver* driver, io::IReadFile* file, bool withAnimator,
                                          CColladaFactory* factory);
    /// The file's animator (count 1, the caller's), or null.
    static CSceneNodeAnimator* constructAnimator(const char* path, CColladaFactory* factory);
    static CSceneNodeAnimator* constructAnimator(io::IReadFile* file, bool inPlace, CColladaFactory* factory);
    static CSceneNodeAnimator* constructAnimator(io::IReadFile* file, CColladaFactory* factory);
    /// A new root holding the tree of the node `id`, after `onPostLoad`; the factory must not be
    /// null.
    static CRootSceneNode* constructNode(video::IVideoDriver* driver, const char* path, const char* id,
                                         CColladaFactory* factory);
    /// The same from an open file, loaded in place when `inPlace` is set and it is all in memory.
    static CRootSceneNode* constructNode(video::IVideoDriver* driver, io::IReadFile* file, const char* id,
                                         bool inPlace, CColladaFactory* factory);
    static CRootSceneNode* constructNode(video::IVideoDriver* driver, io::IReadFile* file, const char* id,
                                         CColladaFactory* factory);

    /// The factory of callers that have none of their own.
    static CColladaFactory DefaultFactory;

    /// The track singleton for `animation`; null for a null animation or one no track serves.
    static IAnimationTrackEx* getAnimationTrackEx(const SAnimation* animation);

private:
    void attach(CResFile* file);
    /// The material record a bound material names: the external file's material by URL, else
    /// this file's material at the bound record's index; null when absent.
    SMaterial* getBoundMaterial(const SInstanceMaterial& bound) const;
    /// Gives `mesh` each bound material k of `instance` as its material k, with the factory's
    /// vertex-attribute map for it.
    /// Whether the instance's bound-material list lies in the file; logged when not.
    bool holdsBoundMaterials(const SInstance& instance) const;
    /// The emitter instance's force names when the list lies in the file; null (logged) when not.
    res::vector<res::String>* forceNamesOf(SInstanceEmitter& instance) const;
    /// Appends the materials of the instance's bound materials to `node`'s list (made by the
    /// root `node` keeps); `node`, which may be null.
    IParticleSystemSceneNode* withEmitterMaterials(IParticleSystemSceneNode* node,
                                                   video::IVideoDriver* driver,
                                                   SInstanceEmitter& instance) const;
    void bindMaterials(video::IVideoDriver* driver, SInstance& instance,
                       const boost::intrusive_ptr<IMesh>& mesh, CRootSceneNode* root) const;

    CResFile* File = nullptr;
    CColladaFactory* Factory = nullptr;
};

} // namespace collada
} // namespace vitrel
