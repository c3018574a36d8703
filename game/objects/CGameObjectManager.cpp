/*
 * Turns a binary library into tables of component records and builds game objects from them. The
 * file overload of Load brings the bytes into memory and passes them to the stream overload, which
 * jumps to each template by offset; ReadTemplate parses one and StoreTemplate enters it in the
 * tables. CreateObject and CreateObjectFromLibrary then walk a template's map, handing records to
 * the object directly or through CComponentFactory. The records stay owned by the tables, so a
 * reload invalidates what objects and callers still point to.
 */
#include "game/objects/CGameObjectManager.h"

#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentBuiltinCover.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentMesh.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GenerateComponentTemplate.h"
#include "game/objects/IComponent.h"
#include "game/objects/IComponentBase.h"
#include "game/objects/IZone.h"

#include <memory>

using vitrel::os::Printer;

namespace
{

constexpr const char* kLibraryFile = "gol.bin";
// These numbers go unchanged to GenerateComponentTemplate and CComponentFactory and are the keys
// of a template's map, so all of them must agree on the numbering.
constexpr int kBaseType = 0;
constexpr int kMeshType = 1;
constexpr int kNoRecordType = 2;
constexpr int kCoverType = 76;
// Inclusive upper bound: ReadTemplate tries to read a record for types 0 to 76, so adding a type
// above that means raising this value too.
constexpr int kLastType = 76;

// Shared by every manager in the process, which lets the maker be installed before any manager
// exists. It must be set before CreateObject is asked for the camera template.
CGameObjectManager::ObjectMaker g_cameraMaker = nullptr;

int BytesLeft(const CMemoryStream& stream)
{
    return stream.GetSize() - stream.GetPos();
}

} // namespace

void CGameObjectManager::SetCameraMaker(ObjectMaker maker)
{
    g_cameraMaker = maker;
}

CGameObjectManager::ObjectMaker CGameObjectManager::GetCameraMaker()
{
    return g_cameraMaker;
}

CGameObjectManager::CGameObjectManager(vitrel::io::IFileSystem* fileSystem,
                                       vitrel::scene::ISceneNode* rootNode)
    : m_fileSystem(fileSystem), m_rootNode(rootNode)
{
    // The result is dropped on purpose of the design: a failed load leaves empty tables, and every
    // lookup on them still works.
    Load();
}

CGameObjectManager::~CGameObjectManager()
{
    Unload();
}

// Records are raw pointers, so clearing the map alone would leak them. Entries with a null record
// need no test, since deleting null does nothing.
void CGameObjectManager::DeleteRecords(TTemplate& components)
{
    for (auto& entry : components)
    {
        delete entry.second.m_record;
        entry.second.m_record = nullptr;
    }
    components.clear();
}

// Any record pointer obtained from GetComponentTemplateFromObject is dead after this call, and so
// after either Load, since both begin with it.
void CGameObjectManager::Unload()
{
    for (auto& entry : m_templates)
        DeleteRecords(entry.second);
    m_templates.clear();
    m_names.clear();
    m_references.clear();
}

bool CGameObjectManager::Load()
{
    Unload();
    if (m_fileSystem == nullptr)
        return false;
    vitrel::io::IReadFile* file = m_fileSystem->createAndOpenFile(kLibraryFile);
    if (file == nullptr)
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: not found; the object template library is empty", kLibraryFile);
        return false;
    }
    const long size = file->getSize();
    // The stream works with int sizes and positions, and read reports an int, so a file above the
    // largest int could not be handled in one piece.
    if (size < 0 || size > 0x7FFFFFFF)
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: unusable size %ld", kLibraryFile, size);
        file->drop();
        return false;
    }
    unsigned char* data = new unsigned char[static_cast<std::size_t>(size)];
    const int read = size > 0 ? file->read(data, static_cast<unsigned int>(size)) : 0;
    // The bytes are now in data, so the file can go before the result is checked; the failure path
    // below has only the buffer left to free.
    file->drop();
    if (read != size)
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: read %d of %ld bytes", kLibraryFile, read, size);
        delete[] data;
        return false;
    }
    CMemoryStream stream(data, static_cast<unsigned int>(size), true);
    return Load(&stream);
}

bool CGameObjectManager::Load(CMemoryStream* stream)
{
    Unload();
    if (stream == nullptr)
        return false;
    stream->SetPos(0);
    const short magic = stream->ReadShort();
    const short version = stream->ReadShort();
    // The error flag is tested along with the values because a stream too short for the header
    // gives no meaningful magic or version.
    if (stream->HasError() || magic != kMagic || version != kVersion)
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: not an object template library of version %d", kLibraryFile,
                      kVersion);
        return false;
    }
    const int count = stream->ReadInt();
    // Each offset takes four bytes, so with 40 bytes left a count of 10 passes and 11 is refused.
    // This also keeps a corrupt count from causing a huge allocation below.
    if (stream->HasError() || count < 0 || count > BytesLeft(*stream) / 4)
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: template count %d does not fit in the file", kLibraryFile,
                      count);
        return false;
    }
    std::vector<int> offsets(static_cast<std::size_t>(count));
    for (int& offset : offsets)
        offset = stream->ReadInt();
    for (int offset : offsets)
    {
        // An offset equal to the size is refused as well, because nothing can be read there: in a
        // file of 100 bytes, 0 to 99 are accepted.
        if (offset < 0 || offset >= stream->GetSize())
        {
            Printer::logf(vitrel::ELL_ERROR, "%s: template offset %d lies outside the file of %d bytes",
                          kLibraryFile, offset, stream->GetSize());
            Unload();
            return false;
        }
        stream->SetPos(offset);
        // Only Damaged ends the load. After Stopped the loop goes on, since the next template is
        // found by its own offset and not by where this one ended.
        if (ReadTemplate(*stream) == EReadResult::Damaged)
        {
            Printer::logf(vitrel::ELL_ERROR, "%s: the template at offset %d is damaged; the library is empty",
                          kLibraryFile, offset);
            // Templates before this one are already stored, so they have to be removed to leave
            // the library empty instead of half filled.
            Unload();
            return false;
        }
    }
    return true;
}

// Reads in file order: id, reference count, references, component count, name, the list of types
// with their flags, and then the records in the order of that list. Nothing reaches the manager's
// tables until StoreTemplate, so a Damaged return leaves them as they were.
CGameObjectManager::EReadResult CGameObjectManager::ReadTemplate(CMemoryStream& stream)
{
    const int id = stream.ReadInt();
    const int referenceCount = stream.ReadInt();
    if (stream.HasError() || referenceCount < 0 || referenceCount > BytesLeft(stream) / 4)
        return EReadResult::Damaged;
    std::vector<int> references(static_cast<std::size_t>(referenceCount));
    for (int& reference : references)
        reference = stream.ReadInt();
    const short componentCount = stream.ReadShort();
    vitrel::core::stringc name;
    stream.ReadString(name);
    // Checked after the name, so the bytes left are those that follow it. A list entry is two
    // shorts, hence four bytes for each component.
    if (stream.HasError() || componentCount < 0 || componentCount > BytesLeft(stream) / 4)
        return EReadResult::Damaged;

    std::vector<std::pair<int, bool>> list(static_cast<std::size_t>(componentCount));
    for (auto& entry : list)
    {
        // The type is a signed short widened to int, so it can be negative; that is why the range
        // tests below check both ends.
        entry.first = stream.ReadShort();
        entry.second = stream.ReadShort() != 0;
    }
    if (stream.HasError())
        return EReadResult::Damaged;

    TTemplate components;
    EReadResult result = EReadResult::Complete;
    for (const auto& entry : list)
    {
        const int type = entry.first;
        IComponentBase* record = nullptr;
        if (type >= 0 && type <= kLastType)
            record = GenerateComponentTemplate(type, &stream);
        if (stream.HasError())
        {
            // This record is not in the map yet, so DeleteRecords would miss it. It has to be
            // deleted separately.
            delete record;
            DeleteRecords(components);
            return EReadResult::Damaged;
        }
        if (type < 0 || type > kLastType)
        {
            // Types outside the known range have no record in the file: nothing is read, and the
            // template goes on with a null record under that type.
            Printer::logf(vitrel::ELL_WARNING,
                          "%s: template %d (\"%s\") names component type %d, which is outside the known "
                          "range; it gets no record",
                          kLibraryFile, id, name.c_str(), type);
        }
        else if (record == nullptr && type != kNoRecordType)
        {
            // Records carry no length, so nothing after an unreadable one can be found.
            Printer::logf(vitrel::ELL_ERROR,
                          "%s: template %d (\"%s\") names component type %d without a known record; its "
                          "later components are left out",
                          kLibraryFile, id, name.c_str(), type);
            // Leaving the loop still reaches StoreTemplate, so the components read so far are
            // kept. Type 2 does not come here, because a null record is normal for it.
            result = EReadResult::Stopped;
            break;
        }
        TObjectData& data = components[type];
        // A type listed twice keeps its last record; the earlier one must not leak.
        delete data.m_record;
        data.m_record = record;
        data.m_fixed = entry.second;
    }
    StoreTemplate(id, components, references, name);
    return result;
}

void CGameObjectManager::StoreTemplate(int id, TTemplate& components, std::vector<int>& references,
                                       const vitrel::core::stringc& name)
{
    auto existing = m_templates.find(id);
    if (existing != m_templates.end())
    {
        // The old records must be deleted before the swap below, which would otherwise move the
        // only pointers to them into the caller's map. The old names go too, or a former name
        // would lead to the new template.
        Printer::logf(vitrel::ELL_WARNING, "%s: template %d appears again; the later one replaces it",
                      kLibraryFile, id);
        DeleteRecords(existing->second);
        for (auto it = m_names.begin(); it != m_names.end();)
            it = it->second == id ? m_names.erase(it) : std::next(it);
    }
    m_templates[id].swap(components);
    m_references[id].swap(references);
    // When two ids share a name, the later one takes it over; the earlier template can still be
    // found by id.
    m_names[name] = id;
}

// Null can mean an unknown template, a component it does not list, or a listed component without a
// record; callers cannot tell these apart. Using find keeps a lookup from adding empty entries.
IComponentBase* CGameObjectManager::GetComponentTemplateFromObject(int templateId, int type) const
{
    auto found = m_templates.find(templateId);
    if (found == m_templates.end())
        return nullptr;
    auto component = found->second.find(type);
    return component != found->second.end() ? component->second.m_record : nullptr;
}

CGameObject* CGameObjectManager::CreateObject(int templateId, CMemoryStream* stream, IZone* zone)
{
    CGameObject* object = nullptr;
    if (templateId == kGameCameraTemplateId && g_cameraMaker != nullptr)
        object = g_cameraMaker();
    // Also reached when the camera maker returns null, so object is never null from here on.
    if (object == nullptr)
        object = new CGameObject(static_cast<short>(templateId));

    auto found = m_templates.find(templateId);
    if (found != m_templates.end())
    {
        // An error from before this call is remembered so that the checks further down blame this
        // object only for an error that arises while it is being built.
        const bool streamHadError = stream != nullptr && stream->HasError();
        // Doubles as the failure flag: any text set here ends the loop and makes the code after it
        // delete the object and return null.
        const char* failure = nullptr;
        // The map runs in ascending type, and the level stream must hold its records in that
        // order. If types 0 and 5 are not fixed and type 1 is, the stream holds the record of 0
        // followed directly by that of 5.
        for (const auto& entry : found->second)
        {
            const int type = entry.first;
            const TObjectData& data = entry.second;
            const bool fromStream = !data.m_fixed;
            // A null stream is fine as long as every component that would read from it is fixed;
            // otherwise the object could not be completed.
            if (fromStream && stream == nullptr &&
                (type == kBaseType || type == kMeshType || type == kCoverType ||
                 CComponentFactory::IsComponentKind(type)))
            {
                failure = "no level stream for its per-instance data";
                break;
            }
            if (type == kMeshType)
            {
                if (!fromStream)
                {
                    // A fixed component reads nothing from the stream, so continue may pass over
                    // the stream check at the end of the loop.
                    object->InitComponentMesh(static_cast<CComponentMesh*>(data.m_record));
                    continue;
                }
                CComponentMesh mesh;
                if (!mesh.Load(stream))
                {
                    failure = "its mesh record is cut off";
                    break;
                }
                // The mesh is a local that ends with this block, so InitComponentMesh must take
                // what it needs during the call and not keep the pointer.
                object->InitComponentMesh(&mesh);
            }
            else if (type == kCoverType)
            {
                if (!fromStream)
                {
                    object->InitComponentCover(static_cast<CComponentBuiltinCover*>(data.m_record));
                    continue;
                }
                CComponentBuiltinCover cover;
                if (!cover.Load(stream))
                {
                    failure = "its cover record is cut off";
                    break;
                }
                object->InitComponentCover(&cover);
            }
            else if (type == kBaseType)
            {
                if (!fromStream)
                {
                    // False marks the record as the library's, which the object must not delete.
                    // The stream branch below passes true with a base allocated for this object
                    // alone.
                    object->InitComponentBase(static_cast<CComponentBase*>(data.m_record), false);
                    continue;
                }
                CComponentBase* base = new CComponentBase();
                if (!base->Load(stream))
                {
                    // The object has not received this base yet, so deleting the object would not
                    // free it.
                    delete base;
                    failure = "its base record is cut off";
                    break;
                }
                object->InitComponentBase(base, true);
            }
            else
            {
                IComponent* component = CComponentFactory::CreateComponent(type, object, data.m_record);
                if (component != nullptr)
                {
                    // What Load returns is not looked at here; a record that ends too early is
                    // noticed by the stream check at the end of the loop.
                    component->Load(fromStream ? stream : nullptr);
                    object->AddComponent(component);
                }
                else if (fromStream && CComponentFactory::IsComponentKind(type))
                {
                    // The level stream holds this component's record even though no component
                    // of its kind can be made; pass over it so the records after it stay in step.
                    std::unique_ptr<IComponentBase> skipped(GenerateComponentTemplate(type, stream));
                    // Without a reader the length of the record is unknown, so the start of the
                    // next one cannot be found and the object has to be given up.
                    if (!skipped)
                    {
                        failure = "a component record it holds cannot be read";
                        break;
                    }
                    Printer::logf(vitrel::ELL_WARNING,
                                  "CreateObject: template %d: no component of kind %d can be made; its "
                                  "record is skipped",
                                  templateId, type);
                }
            }
            if (stream != nullptr && !streamHadError && stream->HasError())
            {
                failure = "its per-instance data is cut off";
                break;
            }
        }
        if (failure == nullptr && stream != nullptr && !streamHadError && stream->HasError())
            failure = "its per-instance data is cut off";
        if (failure != nullptr)
        {
            Printer::logf(vitrel::ELL_ERROR, "CreateObject: object of template %d not made: %s", templateId,
                          failure);
            // The object has not been given a zone or put under the root node yet, so nothing set
            // up by this method refers to it.
            delete object;
            return nullptr;
        }
    }

    if (zone != nullptr)
    {
        object->SetZone(zone);
        object->SetHomeZone(zone);
    }
    else if (object->GetSceneNode() != nullptr && m_rootNode != nullptr)
    {
        m_rootNode->addChild(object->GetSceneNode());
    }
    return object;
}

// Ignores the fixed flag and uses the library's record for every component, so no stream is
// needed. Unlike CreateObject it does not call the camera maker, set a home zone or attach the
// scene node to the root node.
CGameObject* CGameObjectManager::CreateObjectFromLibrary(int templateId, IZone* zone, const char* meshFile)
{
    if (templateId < 0)
        return nullptr;
    CGameObject* object = new CGameObject(static_cast<short>(templateId));
    auto found = m_templates.find(templateId);
    if (found != m_templates.end())
    {
        for (const auto& entry : found->second)
        {
            const int type = entry.first;
            IComponentBase* record = entry.second.m_record;
            if (type == kBaseType)
            {
                object->InitComponentBase(static_cast<CComponentBase*>(record), false);
            }
            else if (type == kMeshType)
            {
                auto* mesh = static_cast<CComponentMesh*>(record);
                if (meshFile != nullptr && mesh != nullptr)
                {
                    // The record is shared by every object of this template, so the file name is
                    // changed in a copy; writing to the record itself would change the mesh of
                    // objects made later.
                    CComponentMesh copy(*mesh);
                    copy.m_meshFile = meshFile;
                    object->InitComponentMesh(&copy);
                }
                else
                {
                    object->InitComponentMesh(mesh);
                }
            }
            else if (IComponent* component = CComponentFactory::CreateComponent(type, object, record))
            {
                component->Load(nullptr);
                object->AddComponent(component);
            }
        }
    }
    if (zone != nullptr)
        object->SetZone(zone);
    return object;
}
