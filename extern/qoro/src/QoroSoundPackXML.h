#pragma once

#include "extern/qoro/src/DataObj.h"
#include "extern/qoro/src/PriorityBankManager.h"
#include "extern/qoro/src/QoroString.h"
#include "extern/qoro/src/SAllocator.h"

#include <cstdint>
#include <map>
#include <vector>

class TiXmlElement;

namespace qoro
{

/// A sound's file format, equal to the decoder type that loads it.
enum FormatTypes
{
    FORMAT_UNKNOWN = -1,
    FORMAT_WAV = 1,
    FORMAT_OGG = 2,
    FORMAT_MPC = 3,
    FORMAT_QRN = 4,
    FORMAT_BCWAV = 5
};

/// How a group's sounds are positioned: 0 not in 3D, 1 in the world, 2 relative to the listener.
enum Qoro3DSoundType
{
    QORO_3D_NONE = 0,
    QORO_3D_WORLD = 1,
    QORO_3D_LISTENER_RELATIVE = 2
};

template <class T>
using PackVector = std::vector<T, SAllocator<T>>;

/// Custom parameters: one owned copy of the attribute text, cut at its ";", and a pointer to each
/// piece (null for pieces the text does not have).
struct CustomParams
{
    int32_t count = 0;
    QoroString text;
    PackVector<const char*> params;
    /// Splits `value` into `count` pieces (none for a count of 0 or less).
    void Set(const char* value, int wanted);
    /// Piece `index`: 1 and the piece for 0 ≤ index < count, else 0 and null.
    int Get(int index, const char*& param) const;
};

struct SoundXMLDef
{
    int32_t uid = 0;
    int32_t priority = 0;
    QoroString label;
    bool hasLabel = false;
    QoroString fileName;
    bool hasFileName = false;
    QoroSourceLoadingFlags loadingFlags = QORO_SOURCE_STREAMED;
    int8_t format = FORMAT_UNKNOWN;
    int8_t bank = 0;
    int8_t group = 0;
    bool loop = false;
    float refDistance = 100.0f;
    float maxDistance = 5000.0f;
    float rolloff = 1.0f;
    float baseGain = 1.0f;
    float minGainMod = 1.0f;
    float maxGainMod = 1.0f;
    bool gainModified = false;
    float basePitch = 1.0f;
    float minPitchMod = 1.0f;
    float maxPitchMod = 1.0f;
    bool pitchModified = false;
    CustomParams custom;
};

struct GroupXMLDef
{
    int32_t uid = 0;
    QoroString bus;
    QoroString name;
    Qoro3DSoundType type3d = QORO_3D_NONE;
};

struct BankXMLDef
{
    int32_t uid = 0;
    PriorityBankBehavior behaviour = PRIORITY_BANK_REFUSE;
    int32_t maxPlaybacks = 2147483647;
    int32_t threshold = -2147483647;
    QoroString name;
};

struct EventXMLDef
{
    int32_t uid = 0;
    QoroString label;
    bool hasLabel = false;
    /// Kind 0: the sounds chosen most recently, oldest first, kept out of the pool.
    PackVector<int32_t> recent;
    /// The pool: the sounds that can be chosen now.
    PackVector<int32_t> sounds;
    /// −1 no rule, 0 "random", 1 "playlist", 2 "pl_random".
    int16_t kind = -1;
    int16_t window = 0;
    int16_t probability = 100;
    int16_t cursor = -1;
    CustomParams custom;
};

struct DataSourceInfoXML
{
    int32_t uid;
    const char* label;
    const char* fileName;
    int32_t format;
    int32_t group;
    int32_t bank;
    QoroSourceLoadingFlags loadingFlags;
    int32_t customParamCount;
    const char* const* customParams;
};

struct EmitterInfoXML
{
    int32_t uid;
    const char* label;
    int32_t priority;
    int32_t group;
    bool loop;
    Qoro3DSoundType type3d;
    const char* bus;
    float refDistance;
    float maxDistance;
    float rolloff;
    float baseGain;
    float minGainMod;
    float maxGainMod;
    bool gainModified;
    float basePitch;
    float minPitchMod;
    float maxPitchMod;
    bool pitchModified;
    int32_t customParamCount;
    const char* const* customParams;
};

struct BankInfoXML
{
    int32_t uid;
    PriorityBankBehavior behaviour;
    int32_t maxPlaybacks;
    int32_t threshold;
    const char* name;
};

struct GroupInfoXML
{
    int32_t uid;
    const char* bus;
    const char* name;
    Qoro3DSoundType type3d;
};

struct EventInfoXML
{
    int32_t uid;
    const char* label;
    /// The event's pool itself: it shows the current pool.
    const PackVector<int32_t>* sounds;
    int32_t kind;
    int16_t window;
    int16_t probability;
    int32_t customParamCount;
    const char* const* customParams;
};

/// Pointers into an event: the caller may change its sounds and rule in place.
struct EventXmlEditable
{
    PackVector<int32_t>* sounds;
    int16_t* kind;
    int16_t* window;
    int16_t* probability;
};

/// Case-insensitive order of zero-terminated texts.
struct c8stringcomp
{
    bool operator()(const char* a, const char* b) const;
};

/// Case-insensitive order of strings.
struct stringcomp
{
    bool operator()(const QoroString& a, const QoroString& b) const;
};

/// A sound pack: every sound, group, group mask, priority bank and event the game can use, read
/// once from XML through the audio file system, then looked up by uid and by name. Event selection
/// draws from the process-wide `rand`. No lock: used on the game thread only.
class QoroSoundPackXML
{
public:
    QoroSoundPackXML() = default;
    /// An empty pack, then `LoadXML(fileName)`.
    explicit QoroSoundPackXML(const char* fileName);
    QoroSoundPackXML(const QoroSoundPackXML&) = delete;
    QoroSoundPackXML& operator=(const QoroSoundPackXML&) = delete;

    /// 1 once the file was read into memory (also when its text does not parse: the pack is then
    /// empty); 0 without a file system, when the file does not open, memory runs out or the read
    /// fails. Earlier definitions are discarded first; group masks of earlier loads stay.
    int LoadXML(const char* fileName);

    int GetDataSourceInfo(int uid, const char*& fileName, FormatTypes& format, int& group, int& bank,
                          QoroSourceLoadingFlags& flags);
    int GetDataSourceInfo(int uid, DataSourceInfoXML& info);
    int GetDataSourceInfo(const char* label, DataSourceInfoXML& info);
    int GetDataSourceInfo(const char* label, int& uid, const char*& fileName, FormatTypes& format, int& group,
                          int& bank, QoroSourceLoadingFlags& flags);
    int GetEmitterInfo(int uid, int& priority, int& group, bool& loop, Qoro3DSoundType& type3d,
                       const char*& bus);
    int GetEmitterInfo(int uid, EmitterInfoXML& info);
    int GetEmitterInfo(const char* label, EmitterInfoXML& info);
    int GetEmitterInfo(const char* label, int& uid, int& priority, int& group, bool& loop,
                       Qoro3DSoundType& type3d, const char*& bus);
    int GetBankInfo(int uid, int& threshold, int& maximumPlaybacks, PriorityBankBehavior& behaviour);
    int GetBankInfo(int uid, BankInfoXML& info);
    int GetBankInfo(const char* name, BankInfoXML& info);
    int GetBankInfo(const char* name, int& uid, int& threshold, int& maximumPlaybacks,
                    PriorityBankBehavior& behaviour);
    int GetGroupInfo(int uid, const char*& bus, Qoro3DSoundType& type3d);
    int GetGroupInfo(int uid, GroupInfoXML& info);
    int GetGroupInfo(const char* name, GroupInfoXML& info);
    int GetGroupInfo(const char* name, int& uid, const char*& bus, Qoro3DSoundType& type3d);
    int GetSoundCustomParam(int uid, int index, const char*& param);
    int GetSoundCustomParam(const char* label, int index, const char*& param);

    /// −1 when the label is not a sound's (case-insensitive).
    int GetSoundUid(const char* label);
    /// The number of bank definitions (uids 0 to the count − 1).
    int GetBankCount() const { return static_cast<int>(m_banks.size()); }
    /// Exact, case-sensitive names; −1 when none.
    int GetBankUid(const char* name);
    int GetGroupUid(const char* name);
    /// 1 and the mask when the name is a group mask (case-insensitive); 0 and 0 otherwise.
    int GetGroupMask(const char* name, int& mask);

    /// Events: selection, reset and information.
    int GetEventUid(const char* name);
    int GetEventSoundUid(int uid, int& soundUid);
    int GetEventSoundUid(const char* name, int& soundUid);
    int ResetEvent(int uid);
    int ResetEvent(const char* name);
    int GetEventInfo(int uid, EventInfoXML& info);
    int GetEventInfo(const char* name, EventInfoXML& info);
    int GetEventSize(int uid);
    int GetEventSize(const char* name);
    int GetEventCustomParam(int uid, int index, const char*& param);
    int GetEventCustomParam(const char* name, int index, const char*& param);
    int GetEventEditableParam(int uid, EventXmlEditable& editable);
    int GetEventEditableParam(const char* name, EventXmlEditable& editable);
    /// A sound label's emitter information, or that of the sound an event chooses now.
    int GetEmitterInfoFromSoundOrEvent(const char* name, EmitterInfoXML& info);

private:
    void Clear();
    void ReadSounds(TiXmlElement* section);
    void ReadGroups(TiXmlElement* section);
    void ReadGroupMasks(TiXmlElement* section);
    void ReadBanks(TiXmlElement* section);
    void ReadEvents(TiXmlElement* section);
    const SoundXMLDef* Sound(int uid) const;
    bool ValidGroup(int uid) const;
    bool ValidBank(int uid) const;
    bool EventInRange(int uid) const { return uid >= 0 && uid < static_cast<int>(m_events.size()); }

    PackVector<SoundXMLDef> m_sounds;
    PackVector<GroupXMLDef> m_groups;
    PackVector<BankXMLDef> m_banks;
    PackVector<EventXMLDef> m_events;
    std::map<const char*, int32_t, c8stringcomp, SAllocator<std::pair<const char* const, int32_t>>> m_labels;
    std::map<QoroString, int32_t, stringcomp, SAllocator<std::pair<const QoroString, int32_t>>> m_groupMasks;
};

} // namespace qoro
