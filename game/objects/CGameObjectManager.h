#pragma once

#include "engine/core/vitrelString.h"

#include <map>
#include <vector>

class CGameObject;
class CMemoryStream;
class IComponentBase;
class IZone;

namespace vitrel
{
namespace io
{
class IFileSystem;
} // namespace io
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// The object template library and the factory of game objects. Reads "gol.bin" at construction:
/// numbered templates, each a set of component template records keyed by component type, with the
/// template's name and the ids of the templates it refers to. Objects are made from a template and
/// either per-instance data from a level stream (`CreateObject`) or the template alone
/// (`CreateObjectFromLibrary`). The manager owns the records and must outlive every object made
/// from it. Main thread only.
class CGameObjectManager
{
public:
    /// One component of a template. A fixed component's record serves every object unchanged, and a
    /// level record carries no data for it.
    struct TObjectData
    {
        bool m_fixed = false;
        /// Owned by the manager; null for type 2, which has no record.
        IComponentBase* m_record = nullptr;
    };
    /// A template's components by ascending component type.
    using TTemplate = std::map<int, TObjectData>;

    /// The template that makes the game camera.
    static constexpr int kGameCameraTemplateId = 13535;
    static constexpr short kMagic = 0x474F;
    static constexpr short kVersion = 3;

    /// Makes an object of a kind that lives above the object model (the game camera).
    using ObjectMaker = CGameObject* (*)();
    /// Installs the maker of the game camera (null removes it). Without one, the camera template
    /// makes a plain game object.
    static void SetCameraMaker(ObjectMaker maker);
    /// The installed maker of the game camera, or null.
    static ObjectMaker GetCameraMaker();

    /// Reads "gol.bin" through `fileSystem` (null: the library stays empty). `rootNode`, when given,
    /// receives the scene nodes of objects created without a zone; it is not owned.
    explicit CGameObjectManager(vitrel::io::IFileSystem* fileSystem,
                                vitrel::scene::ISceneNode* rootNode = nullptr);
    virtual ~CGameObjectManager();

    CGameObjectManager(const CGameObjectManager&) = delete;
    CGameObjectManager& operator=(const CGameObjectManager&) = delete;

    /// Replaces the library with the one in "gol.bin". A missing file, or one with another magic or
    /// version, leaves the library empty; so does a damaged one (an offset, count or string that
    /// does not fit in the file, a record cut off), with a logged error. A template that names a
    /// component type without a known record stops at that component (logged): what follows cannot
    /// be found. False when the library could not be read.
    bool Load();
    /// The same from a stream holding the library's bytes; offsets count from the stream's byte 0.
    bool Load(CMemoryStream* stream);
    /// Deletes every record and empties every table.
    void Unload();

    /// The record of component `type` in template `templateId`, or null when there is none.
    IComponentBase* GetComponentTemplateFromObject(int templateId, int type) const;

    /// A new object of template `templateId` (the caller owns it). Every component the template
    /// does not mark fixed reads its per-instance record from `stream`, in ascending type; fixed
    /// ones use the library's record. With a zone the object joins it and takes it as its home
    /// zone; without one its scene node goes under the root node. A template the library does not
    /// hold gives an object without components and reads nothing. Null (logged) when the
    /// per-instance data is cut off or cannot be read; the stream's position is then undefined.
    CGameObject* CreateObject(int templateId, CMemoryStream* stream, IZone* zone);
    /// A new object from the template alone (the caller owns it). `meshFile`, when not null,
    /// replaces the mesh record's file name for this object only. Null for a negative id.
    CGameObject* CreateObjectFromLibrary(int templateId, IZone* zone, const char* meshFile);

    const std::map<int, TTemplate>& GetTemplates() const { return m_templates; }
    /// The template ids each template refers to, as read.
    const std::map<int, std::vector<int>>& GetReferences() const { return m_references; }
    /// Template ids by template name.
    const std::map<vitrel::core::stringc, int>& GetNames() const { return m_names; }

private:
    enum class EReadResult
    {
        Complete,
        /// Stopped at a component whose record cannot be read; the components before it are kept.
        Stopped,
        /// The file is damaged: nothing of it can be trusted.
        Damaged
    };

    EReadResult ReadTemplate(CMemoryStream& stream);
    /// Replaces any template of the same id, deleting its records and forgetting its names.
    void StoreTemplate(int id, TTemplate& components, std::vector<int>& references,
                       const vitrel::core::stringc& name);
    static void DeleteRecords(TTemplate& components);

    std::map<int, TTemplate> m_templates;
    std::map<int, std::vector<int>> m_references;
    std::map<vitrel::core::stringc, int> m_names;
    vitrel::io::IFileSystem* m_fileSystem;
    vitrel::scene::ISceneNode* m_rootNode;
};
