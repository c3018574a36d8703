#include "game/sound/QoroSoundManager.h"

#include "engine/io/CFileSystem.h"
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroUtils.h"

#include <string>
#include <unistd.h>

QoroSoundManager* QoroSoundManager::Singleton = nullptr;

static_assert(sizeof(CustomEmitterHandle) == sizeof(qoro::EmitterHandle),
              "the engine fills arrays of the manager's handles as arrays of its own");

QoroSoundManager::QoroSoundManager()
{
    Singleton = this;
    m_engine = qoro::QoroEngine::GetQoroEngine();
    if (m_engine)
        m_engine->Initialize();
    m_maxEmitters = kEmitterSlots;
}

QoroSoundManager::~QoroSoundManager()
{
    if (Singleton == this)
        Singleton = nullptr;
    // The engine goes first, its threads joined; the cached handles then see it gone and only
    // forget their objects.
    qoro::QoroEngine::DestroyQoroEngine();
    m_engine = nullptr;
    m_cinematicLabels.clear();
    m_dataHandles.clear();
}

namespace
{

/// The data folder as an absolute path ending with '/': the file system's data folder when it has
/// one, else the working directory (the data folder while the game starts).
std::string AbsoluteDataFolder()
{
    std::string folder = vitrel::io::CFileSystem::DataFolder.c_str();
    if (folder.empty() || folder[0] != '/')
    {
        char cwd[4096] = {};
        if (!::getcwd(cwd, sizeof cwd))
            return std::string();
        folder = folder.empty() ? std::string(cwd) : std::string(cwd) + "/" + folder;
    }
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

void QoroSoundManager::Init()
{
    qoro::FileSystemInterface* fileSystem = qoro::FileSystemInterface::GetInstance();
    if (fileSystem)
    {
        // Saves change the process's folder for a moment while the engine's thread may open
        // files: every name the engine opens is made absolute through the directory stack.
        const std::string folder = AbsoluteDataFolder();
        if (!folder.empty())
            fileSystem->PushDirectory(folder.c_str());
        fileSystem->SetArchive(kArchiveFile, true, true, false);
    }
    if (InitSoundPack())
        InitBanks();
}

int QoroSoundManager::InitSoundPack()
{
    m_pack.LoadXML(kSoundPackFile);
    return 1;
}

int QoroSoundManager::InitBanks()
{
    const int count = m_pack.GetBankCount();
    // Bank 0 is the engine's own default and is never handed over.
    for (int bank = 1; bank < count; ++bank)
    {
        int threshold = 0;
        int maximumPlaybacks = 0;
        qoro::PriorityBankBehavior behaviour{};
        if (!m_pack.GetBankInfo(bank, threshold, maximumPlaybacks, behaviour))
            return 0;
        if (m_engine)
            m_engine->SetPriorityBank(bank, threshold, maximumPlaybacks, behaviour);
    }
    return 1;
}

int QoroSoundManager::GetDataHandle(qoro::DataHandle& out, int uid)
{
    const auto cached = m_dataHandles.find(uid);
    if (cached != m_dataHandles.end())
    {
        out = cached->second;
        return 1;
    }
    if (!LoadDataSourceFromUID(out, uid))
        return 0;
    out = m_dataHandles.emplace(uid, out).first->second;
    return 1;
}

int QoroSoundManager::LoadDataSourceFromUID(qoro::DataHandle& out, int uid)
{
    const char* fileName = nullptr;
    qoro::FormatTypes format = qoro::FORMAT_UNKNOWN;
    int group = 0;
    int bank = 0;
    qoro::QoroSourceLoadingFlags flags = qoro::QORO_SOURCE_STREAMED;
    if (!m_engine || !m_pack.GetDataSourceInfo(uid, fileName, format, group, bank, flags))
        return 0;
    out = qoro::QoroUtils::LoadDataSourceFromFileEx(fileName, format, flags, group);
    m_engine->SetPriorityBankId(out, bank);
    m_engine->SetUid(out, uid);
    return 1;
}

void QoroSoundManager::SuspendEngine()
{
    if (m_engine)
        m_engine->SuspendEngine();
}

void QoroSoundManager::ResumeEngine()
{
    if (m_engine)
        m_engine->ResumeEngine();
}

bool QoroSoundManager::IsEngineSuspended()
{
    return !m_engine || m_engine->IsEngineSuspended();
}

void QoroSoundManager::SetListenerPos(const vitrel::core::vector3d<float>& position,
                                      const vitrel::core::vector3d<float>& at,
                                      const vitrel::core::vector3d<float>& up)
{
    if (!m_engine)
        return;
    m_engine->Set3DListenerPosition(position.X, position.Y, position.Z);
    m_engine->Set3DListenerOrientation(at.X, at.Y, at.Z, up.X, up.Y, up.Z);
}

int QoroSoundManager::UidOf(const char* label)
{
    // A null label (scripts can pass one) is not in the pack.
    return label != nullptr ? m_pack.GetSoundUid(label) : -1;
}

unsigned QoroSoundManager::MaskOf(const char* name)
{
    int mask = 0;
    // A name the pack lacks leaves the mask 0, which selects no group.
    if (name == nullptr || !m_pack.GetGroupMask(name, mask))
        return 0;
    return static_cast<unsigned>(mask);
}
