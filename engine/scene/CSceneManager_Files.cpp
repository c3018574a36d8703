// Scene files, mesh loading and the collision manager of the scene manager.

#include "engine/io/CAttributes.h"
#include "engine/io/CXMLAttributesReader.h"
#include "engine/io/CXMLAttributesWriter.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/io/IWriteFile.h"
#include "engine/io/IXMLReader.h"
#include "engine/io/IXMLWriter.h"
#include "engine/os/Printer.h"
#include "engine/scene/CSceneCollisionManager.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/CSceneManagerRootNode.h"
#include "engine/scene/IAnimatedMesh.h"
#include "engine/scene/IMeshCache.h"
#include "engine/scene/IMeshLoader.h"
#include "engine/scene/ISceneNodeAnimator.h"
#include "engine/scene/ISceneNodeAnimatorFactory.h"
#include "engine/scene/ISceneUserDataSerializer.h"

#include <cwchar>

namespace vitrel
{
namespace scene
{

namespace
{

const wchar_t* const SceneElement = L"dud_scene";
const wchar_t* const NodeElement = L"node";
const wchar_t* const TypeAttribute = L"type";
const wchar_t* const AttributesElement = L"attributes";
const wchar_t* const MaterialsElement = L"materials";
const wchar_t* const AnimatorsElement = L"animators";
const wchar_t* const UserDataElement = L"userData";

bool named(io::IXMLReader* reader, const wchar_t* name)
{
    const wchar_t* node = reader->getNodeName();
    return node && std::wcscmp(node, name) == 0;
}

/// Reads past the end of the element the reader stands on, whatever it holds, without recursion.
/// The reader reports an end for empty elements too.
void skipElement(io::IXMLReader* reader)
{
    // Starts at 1 for the element the reader already stands on. For a node holding one empty node
    // the count goes 1, 2, 1, 0, and the reader is left on the outer end tag, so the caller's next
    // read moves on to what follows it.
    int depth = 1;
    while (depth > 0 && reader->read())
    {
        if (reader->getNodeType() == io::EXN_ELEMENT)
            ++depth;
        else if (reader->getNodeType() == io::EXN_ELEMENT_END)
            --depth;
    }
}

} // namespace

// State of one load or one save. Loading sets Reader and leaves Writer null, saving does the
// reverse. The struct owns neither: loadScene and saveScene drop them once the walk is over.
struct CSceneManager::SSceneFile
{
    CSceneManager& Manager;
    io::IXMLReader* Reader = nullptr;
    io::IXMLWriter* Writer = nullptr;
    ISceneUserDataSerializer* Serializer = nullptr;
    bool DepthLogged = false;
    /// A "dud_scene" element was found at the top.
    bool SceneFound = false;
    /// The document ended inside an element a node was read from.
    bool Unclosed = false;

    /// A new, empty container (the caller drops it).
    io::IAttributes* createAttributes() const
    {
        video::IVideoDriver* driver = Manager.getCurrentDriver();
        if (Manager.m_fileSystem)
            return Manager.m_fileSystem->createEmptyAttributes(driver);
        return new io::CAttributes(driver);
    }

    /// Fills a new container from the "attributes" element the reader stands on.
    io::IAttributes* readAttributes(bool positioned)
    {
        io::IAttributes* attributes = createAttributes();
        io::CXMLAttributesReader attributesReader(Reader, positioned, nullptr);
        attributesReader.read(attributes);
        return attributes;
    }

    // Handles the element the reader stands on and everything up to its end tag, recursing for
    // nested nodes. A null parent means that no scene node encloses this element: then only a
    // dud_scene element yields a node, and for anything else node stays null.
    void readSceneNode(ISceneNode* parent, int depth)
    {
        ISceneNode* node = nullptr;
        if (parent)
        {
            if (named(Reader, NodeElement))
            {
                const core::stringc typeName =
                    core::stringw2stringc(Reader->getAttributeValueSafe(TypeAttribute));
                // On an unknown type node stays null and is handed on as the parent, so node
                // elements nested in it create nothing either. Their tags are still consumed, and
                // the siblings that follow load normally.
                node = Manager.addSceneNode(typeName.c_str(), parent);
                if (!node)
                    os::Printer::log("Could not create scene node of unknown type", typeName.c_str(),
                                     ELL_INFORMATION);
            }
        }
        else if (named(Reader, SceneElement) && Reader->getNodeType() == io::EXN_ELEMENT)
        {
            // The existing root is reused and not emptied, so loaded nodes are added to whatever
            // the scene already holds.
            node = Manager.getRootSceneNode();
            SceneFound = true;
        }

        // Levels count the elements a node is read from: a header or text before the top element
        // adds none.
        const int childDepth = Reader->getNodeType() == io::EXN_ELEMENT ? depth + 1 : depth;
        bool closed = false;
        while (Reader->read())
        {
            const io::E_XML_NODE_TYPE type = Reader->getNodeType();
            if (type == io::EXN_ELEMENT)
            {
                if (named(Reader, AttributesElement))
                {
                    io::IAttributes* attributes = readAttributes(true);
                    if (node)
                        node->deserializeAttributes(attributes, nullptr);
                    attributes->drop();
                }
                else if (named(Reader, MaterialsElement))
                    readMaterials();
                else if (named(Reader, AnimatorsElement))
                    readAnimators(node);
                else if (named(Reader, UserDataElement))
                    readUserData(node);
                else if (named(Reader, NodeElement) || named(Reader, SceneElement))
                {
                    // The root sits at depth 0 and its direct nodes at 1, so a node at
                    // MaxSceneFileDepth is still read and its child nodes are not. The limit
                    // bounds the recursion, whose depth the file would otherwise decide.
                    if (childDepth > MaxSceneFileDepth)
                    {
                        if (!DepthLogged)
                            os::Printer::logf(ELL_ERROR,
                                              "Scene file nests nodes deeper than %d levels; the deeper "
                                              "content is skipped",
                                              MaxSceneFileDepth);
                        DepthLogged = true;
                        // The whole subtree has to go: a nested end tag left unread would be taken
                        // for the end of the current node.
                        skipElement(Reader);
                    }
                    else
                        readSceneNode(node, childDepth);
                }
                else
                {
                    // Only the tag itself is passed over, not its content: a node inside an
                    // unknown element is read as a direct child of the current node, and the
                    // unknown end tag is ignored by the test below.
                    const core::stringc name = core::stringw2stringc(Reader->getNodeName());
                    os::Printer::log("Found unknown element in vitrel scene file", name.c_str(),
                                     ELL_INFORMATION);
                }
            }
            else if (type == io::EXN_ELEMENT_END &&
                     (named(Reader, NodeElement) || named(Reader, SceneElement)))
            {
                closed = true;
                break;
            }
        }
        // The node test leaves out a call that began on a header or on text: it runs to the end of
        // the document without an end tag of its own, which is normal.
        if (!closed && node)
            Unclosed = true;
        // Comes after the loop, so the node already has its attributes, animators, user data and
        // children. Children are therefore announced before their parent, and the root last.
        if (node && Serializer)
            Serializer->nodeCreated(node);
    }

    /// Reads up to the end of `element`, handing each "attributes" block inside to `use`.
    template <class Use>
    void readBlocks(const wchar_t* element, Use use)
    {
        // Leaves the reader on the element's end tag, which readSceneNode then passes over. If the
        // document ends first the loop just stops, and the caller's own read fails next and marks
        // its node as unclosed.
        while (Reader->read())
        {
            if (Reader->getNodeType() == io::EXN_ELEMENT && named(Reader, AttributesElement))
            {
                io::IAttributes* attributes = readAttributes(false);
                use(attributes);
                attributes->drop();
            }
            else if (Reader->getNodeType() == io::EXN_ELEMENT_END && named(Reader, element))
                return;
        }
    }

    // The element is read through rather than left to readSceneNode, which would take the
    // attributes blocks inside for the node's own and deserialize them into it.
    void readMaterials()
    {
        // Materials are not restored from scene files.
        readBlocks(MaterialsElement, [](io::IAttributes*) {});
    }

    void readAnimators(ISceneNode* node)
    {
        readBlocks(AnimatorsElement,
                   [&](io::IAttributes* attributes)
                   {
                       if (!node)
                           return;
                       // writeSceneNode stores the type under the same key; the two strings have
                       // to match.
                       const core::stringc typeName = attributes->getString("Type");
                       // The factories are asked in list order and the first that returns an
                       // animator ends the search. If none knows the type, the block is passed
                       // over without a message.
                       for (ISceneNodeAnimatorFactory* factory : Manager.m_animatorFactories)
                           if (ISceneNodeAnimator* animator =
                                   factory->createSceneNodeAnimator(typeName.c_str(), node))
                           {
                               animator->deserializeAttributes(attributes, nullptr);
                               animator->drop();
                               break;
                           }
                   });
    }

    void readUserData(ISceneNode* node)
    {
        readBlocks(UserDataElement,
                   [&](io::IAttributes* attributes)
                   {
                       // Without a serializer the block is still consumed, so a scene saved with
                       // user data also loads where none is supplied.
                       if (node && Serializer)
                           Serializer->userDataRead(node, attributes);
                   });
    }

    void writeBlock(io::IAttributes* attributes)
    {
        // Without a header of its own: an XML declaration inside the document would make it malformed.
        io::CXMLAttributesWriter attributesWriter(Writer, false, nullptr);
        attributesWriter.write(attributes);
    }

    // Writes one node and its subtree in the order attributes, materials, animators, user data,
    // children. Since readSceneNode works in document order, a node has its own attributes again
    // before its children are created under it.
    void writeSceneNode(ISceneNode* node)
    {
        if (!Writer || !node || node->isDebugObject())
            return;
        const wchar_t* element = SceneElement;
        if (node == Manager.getRootSceneNode())
            Writer->writeElement(SceneElement, false);
        else
        {
            element = NodeElement;
            const char* typeName = Manager.getSceneNodeTypeName(node->getType());
            const core::stringw wideType = core::stringc2stringw(typeName ? typeName : "");
            Writer->writeElement(NodeElement, false, TypeAttribute, wideType.c_str());
        }
        Writer->writeLineBreak();
        Writer->writeLineBreak();

        // One container serves the node's attributes and then each animator in turn; the recursion
        // below makes its own, so levels do not mix.
        io::IAttributes* attributes = createAttributes();
        node->serializeAttributes(attributes, nullptr);
        if (attributes->getAttributeCount() != 0)
        {
            writeBlock(attributes);
            Writer->writeLineBreak();
        }

        if (node->getMaterialCount() != 0 && Manager.getCurrentDriver())
        {
            Writer->writeElement(MaterialsElement, false);
            Writer->writeLineBreak();
            Writer->writeClosingTag(MaterialsElement);
            Writer->writeLineBreak();
        }

        if (!node->getAnimators().empty())
        {
            Writer->writeElement(AnimatorsElement, false);
            Writer->writeLineBreak();
            for (ISceneNodeAnimator* animator : node->getAnimators())
            {
                attributes->clear();
                const char* typeName = Manager.getAnimatorTypeName(animator->getType());
                attributes->addString("Type", typeName ? typeName : "");
                animator->serializeAttributes(attributes, nullptr);
                writeBlock(attributes);
            }
            Writer->writeClosingTag(AnimatorsElement);
            Writer->writeLineBreak();
        }

        if (Serializer)
            if (io::IAttributes* userData = Serializer->userDataToWrite(node))
            {
                Writer->writeLineBreak();
                Writer->writeElement(UserDataElement, false);
                Writer->writeLineBreak();
                writeBlock(userData);
                Writer->writeClosingTag(UserDataElement);
                Writer->writeLineBreak();
                Writer->writeLineBreak();
                userData->drop();
            }

        for (auto it = node->getChildren().begin(); it != node->getChildren().end(); ++it)
            writeSceneNode(const_cast<ISceneNode*>(&*it));

        attributes->drop();
        Writer->writeClosingTag(element);
        Writer->writeLineBreak();
        Writer->writeLineBreak();
    }
};

bool CSceneManager::loadScene(const char* fileName, ISceneUserDataSerializer* serializer)
{
    io::IReadFile* file = m_fileSystem && fileName ? m_fileSystem->createAndOpenFile(fileName) : nullptr;
    if (!file)
    {
        os::Printer::log("Unable to open scene file", fileName ? fileName : "", ELL_ERROR);
        return false;
    }
    const bool result = loadScene(file, serializer);
    file->drop();
    return result;
}

// The caller keeps ownership of the file. False means that there was no file or no reader; a
// document that is cut short or lacks the scene element is only warned about and still returns
// true.
bool CSceneManager::loadScene(io::IReadFile* file, ISceneUserDataSerializer* serializer)
{
    if (!file)
    {
        os::Printer::log("Unable to open scene file", ELL_ERROR);
        return false;
    }
    io::IXMLReader* reader = m_fileSystem ? m_fileSystem->createXMLReader(file) : nullptr;
    if (!reader)
    {
        os::Printer::log("Scene is not a valid XML file", file->getFileName(), ELL_ERROR);
        return false;
    }
    SSceneFile sceneFile{*this, reader, nullptr, serializer};
    // With an XML header the first call starts on the header and meets dud_scene inside its own
    // loop; without one it starts on dud_scene itself. The outer loop picks up what follows the
    // top element.
    while (reader->read())
        sceneFile.readSceneNode(nullptr, 0);
    reader->drop();
    // What was read stays; the file is reported but loading is not undone.
    if (!sceneFile.SceneFound)
        os::Printer::log("Scene file has no dud_scene element", file->getFileName(), ELL_WARNING);
    else if (sceneFile.Unclosed)
        os::Printer::log("Scene file ends inside an unclosed element", file->getFileName(), ELL_WARNING);
    return true;
}

bool CSceneManager::saveScene(const char* fileName, ISceneUserDataSerializer* serializer)
{
    io::IWriteFile* file =
        m_fileSystem && fileName ? m_fileSystem->createAndWriteFile(fileName, false) : nullptr;
    if (!file)
        return false;
    const bool result = saveScene(file, serializer);
    file->drop();
    return result;
}

// Writes the header and then the tree from the root. True means that a writer could be created;
// errors during writing do not show in the result.
bool CSceneManager::saveScene(io::IWriteFile* file, ISceneUserDataSerializer* serializer)
{
    io::IXMLWriter* writer = file && m_fileSystem ? m_fileSystem->createXMLWriter(file) : nullptr;
    if (!writer)
        return false;
    writer->writeXMLHeader();
    SSceneFile sceneFile{*this, nullptr, writer, serializer};
    sceneFile.writeSceneNode(getRootSceneNode());
    writer->drop();
    return true;
}

// No mesh writer is available here: the result is null for every type, so callers must test it.
IMeshWriter* CSceneManager::createMeshWriter(std::uint32_t)
{
    return nullptr;
}

ISceneCollisionManager* CSceneManager::getSceneCollisionManager() const
{
    return m_collisionManager;
}

boost::intrusive_ptr<IAnimatedMesh> CSceneManager::getMesh(const char* fileName)
{
    if (!fileName)
        return nullptr;
    if (m_meshCache)
        if (boost::intrusive_ptr<IAnimatedMesh> cached = m_meshCache->getMeshByFilename(fileName))
            return cached;
    io::IReadFile* file = m_fileSystem ? m_fileSystem->createAndOpenFile(fileName) : nullptr;
    if (!file)
    {
        os::Printer::log("Could not load mesh, because file could not be opened.", fileName, ELL_ERROR);
        return nullptr;
    }
    boost::intrusive_ptr<IAnimatedMesh> mesh = loadMesh(file, fileName);
    file->drop();
    return mesh;
}

// On a cache hit only the file's name is used; otherwise loadMesh moves its read position. The
// caller keeps its reference and drops the file.
boost::intrusive_ptr<IAnimatedMesh> CSceneManager::getMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    const char* name = file->getFileName() ? file->getFileName() : "";
    if (m_meshCache)
        if (boost::intrusive_ptr<IAnimatedMesh> cached = m_meshCache->getMeshByFilename(name))
            return cached;
    return loadMesh(file, name);
}

// Stores the mesh in the cache under the name as given, which is also the name both getMesh
// overloads look up; storing it under the lower-case copy could make later lookups miss.
boost::intrusive_ptr<IAnimatedMesh> CSceneManager::loadMesh(io::IReadFile* file, const char* name)
{
    // The lower-case copy only serves the loaders' extension tests.
    core::stringc lowerName(name);
    // Changes ASCII letters only, whatever the locale: 'X' is 88, so 88 - 65 + 97 gives 120, which
    // is 'x'. Other bytes, such as parts of a UTF-8 name, pass unchanged.
    for (char& c : lowerName)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    boost::intrusive_ptr<IAnimatedMesh> mesh;
    // Goes from the end of the list to its start, so of two loaders that accept an extension the
    // one added further back is tried first. A loader that returns null does not end the search.
    for (auto it = m_meshLoaders.rbegin(); it != m_meshLoaders.rend() && !mesh; ++it)
    {
        if (!(*it)->isALoadableFileExtension(lowerName.c_str()))
            continue;
        // An earlier loader may have read from the file before giving up, so each one starts at
        // the beginning.
        file->seek(0, false);
        // A loader's new mesh comes with its creation reference, which the pointer takes over.
        mesh = boost::intrusive_ptr<IAnimatedMesh>((*it)->createMesh(file), false);
        if (mesh && m_meshCache)
            m_meshCache->addMesh(name, mesh);
    }
    if (mesh)
        os::Printer::log("Loaded mesh", name, ELL_INFORMATION);
    else
        os::Printer::log("Could not load mesh, file format seems to be unsupported", name, ELL_ERROR);
    return mesh;
}

} // namespace scene
} // namespace vitrel
