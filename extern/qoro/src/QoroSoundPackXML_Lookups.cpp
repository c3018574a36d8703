/*
 * Answers queries about sounds, groups, banks and group masks from the loaded tables. A uid
 * doubles as the index into its table, and name overloads resolve the name to a uid, then call the
 * uid overload, which rejects the -1 of a failed search. Emitter queries also join the sound with
 * its group to supply the bus and 3D type. Returned texts and parameter arrays point into the
 * pack's own storage, so they must not be used after the definitions are discarded by another
 * load.
 */
#include "extern/qoro/src/QoroSoundPackXML.h"

namespace qoro
{

// ---- lookups ---------------------------------------------------------------------------------

const SoundXMLDef* QoroSoundPackXML::Sound(int uid) const
{
    // The range test must come first, as it guards the indexing after it. A slot whose stored uid
    // differs from its index counts as undefined: uid 7 needs at least 8 slots and a 7 stored in
    // slot 7.
    if (uid < 0 || uid >= static_cast<int>(m_sounds.size()) ||
        m_sounds[static_cast<std::size_t>(uid)].uid != uid)
        return nullptr;
    return &m_sounds[static_cast<std::size_t>(uid)];
}

// Applies the same range and stored-uid test as Sound, and must pass before m_groups is indexed
// with a sound's group.
bool QoroSoundPackXML::ValidGroup(int uid) const
{
    return uid >= 0 && uid < static_cast<int>(m_groups.size()) &&
           m_groups[static_cast<std::size_t>(uid)].uid == uid;
}

bool QoroSoundPackXML::ValidBank(int uid) const
{
    return uid >= 0 && uid < static_cast<int>(m_banks.size()) &&
           m_banks[static_cast<std::size_t>(uid)].uid == uid;
}

// Null tells the caller that the sound has no label, as opposed to an empty one.
static const char* LabelOf(const SoundXMLDef& s)
{
    return s.hasLabel ? s.label.c_str() : nullptr;
}

// An empty vector's data() need not be null, so the no-parameters case is made explicit.
static const char* const* ParamsOf(const CustomParams& c)
{
    return c.params.empty() ? nullptr : c.params.data();
}

// All outputs stay untouched when the uid is not defined. On success fileName may still be null,
// for a sound without a file name.
int QoroSoundPackXML::GetDataSourceInfo(int uid, const char*& fileName, FormatTypes& format, int& group,
                                        int& bank, QoroSourceLoadingFlags& flags)
{
    const SoundXMLDef* s = Sound(uid);
    if (!s)
        return 0;
    fileName = s->hasFileName ? s->fileName.c_str() : nullptr;
    format = static_cast<FormatTypes>(s->format);
    group = s->group;
    bank = s->bank;
    flags = s->loadingFlags;
    return 1;
}

int QoroSoundPackXML::GetDataSourceInfo(int uid, DataSourceInfoXML& info)
{
    const SoundXMLDef* s = Sound(uid);
    if (!s)
        return 0;
    // The values are matched by position, so their order must follow the fields of
    // DataSourceInfoXML.
    info = {s->uid,          LabelOf(*s),     s->hasFileName ? s->fileName.c_str() : nullptr,
            s->format,       s->group,        s->bank,
            s->loadingFlags, s->custom.count, ParamsOf(s->custom)};
    return 1;
}

int QoroSoundPackXML::GetDataSourceInfo(const char* label, DataSourceInfoXML& info)
{
    return GetDataSourceInfo(GetSoundUid(label), info);
}

int QoroSoundPackXML::GetDataSourceInfo(const char* label, int& uid, const char*& fileName,
                                        FormatTypes& format, int& group, int& bank,
                                        QoroSourceLoadingFlags& flags)
{
    // The caller's uid is overwritten even when the lookup fails, and is then -1.
    uid = GetSoundUid(label);
    return GetDataSourceInfo(uid, fileName, format, group, bank, flags);
}

int QoroSoundPackXML::GetEmitterInfo(int uid, int& priority, int& group, bool& loop, Qoro3DSoundType& type3d,
                                     const char*& bus)
{
    const SoundXMLDef* s = Sound(uid);
    if (!s)
        return 0;
    // This is written before the group is checked, so a sound with an undefined group returns 0
    // with group already changed, while priority, loop, bus and type3d are not.
    group = s->group;
    if (!GetGroupInfo(group, bus, type3d))
        return 0;
    priority = s->priority;
    loop = s->loop;
    return 1;
}

int QoroSoundPackXML::GetEmitterInfo(int uid, EmitterInfoXML& info)
{
    const SoundXMLDef* s = Sound(uid);
    // A sound alone is not enough: without a defined group there is no bus or 3D type to report,
    // so the whole query fails.
    if (!s || !ValidGroup(s->group))
        return 0;
    const GroupXMLDef& g = m_groups[static_cast<std::size_t>(s->group)];
    // Positional again, in the field order of EmitterInfoXML; several neighbours are floats, so a
    // swapped pair would still compile.
    info = {s->uid,         LabelOf(*s),    s->priority,      s->group,        s->loop,
            g.type3d,       g.bus.c_str(),  s->refDistance,   s->maxDistance,  s->rolloff,
            s->baseGain,    s->minGainMod,  s->maxGainMod,    s->gainModified, s->basePitch,
            s->minPitchMod, s->maxPitchMod, s->pitchModified, s->custom.count, ParamsOf(s->custom)};
    return 1;
}

int QoroSoundPackXML::GetEmitterInfo(const char* label, EmitterInfoXML& info)
{
    return GetEmitterInfo(GetSoundUid(label), info);
}

int QoroSoundPackXML::GetEmitterInfo(const char* label, int& uid, int& priority, int& group, bool& loop,
                                     Qoro3DSoundType& type3d, const char*& bus)
{
    uid = GetSoundUid(label);
    return GetEmitterInfo(uid, priority, group, loop, type3d, bus);
}

int QoroSoundPackXML::GetBankInfo(int uid, int& threshold, int& maximumPlaybacks,
                                  PriorityBankBehavior& behaviour)
{
    // An undefined bank returns 0 and leaves the three outputs as the caller set them.
    if (!ValidBank(uid))
        return 0;
    const BankXMLDef& b = m_banks[static_cast<std::size_t>(uid)];
    threshold = b.threshold;
    maximumPlaybacks = b.maxPlaybacks;
    behaviour = b.behaviour;
    return 1;
}

int QoroSoundPackXML::GetBankInfo(int uid, BankInfoXML& info)
{
    if (!ValidBank(uid))
        return 0;
    const BankXMLDef& b = m_banks[static_cast<std::size_t>(uid)];
    info = {b.uid, b.behaviour, b.maxPlaybacks, b.threshold, b.name.c_str()};
    return 1;
}

int QoroSoundPackXML::GetBankInfo(const char* name, BankInfoXML& info)
{
    return GetBankInfo(GetBankUid(name), info);
}

int QoroSoundPackXML::GetBankInfo(const char* name, int& uid, int& threshold, int& maximumPlaybacks,
                                  PriorityBankBehavior& behaviour)
{
    // As with sounds, uid becomes -1 for an unknown name and the call below then returns 0.
    uid = GetBankUid(name);
    return GetBankInfo(uid, threshold, maximumPlaybacks, behaviour);
}

int QoroSoundPackXML::GetGroupInfo(int uid, const char*& bus, Qoro3DSoundType& type3d)
{
    if (!ValidGroup(uid))
        return 0;
    const GroupXMLDef& g = m_groups[static_cast<std::size_t>(uid)];
    // The pointer refers to the group's own string, not to a copy.
    bus = g.bus.c_str();
    type3d = g.type3d;
    return 1;
}

int QoroSoundPackXML::GetGroupInfo(int uid, GroupInfoXML& info)
{
    if (!ValidGroup(uid))
        return 0;
    const GroupXMLDef& g = m_groups[static_cast<std::size_t>(uid)];
    info = {g.uid, g.bus.c_str(), g.name.c_str(), g.type3d};
    return 1;
}

int QoroSoundPackXML::GetGroupInfo(const char* name, GroupInfoXML& info)
{
    return GetGroupInfo(GetGroupUid(name), info);
}

int QoroSoundPackXML::GetGroupInfo(const char* name, int& uid, const char*& bus, Qoro3DSoundType& type3d)
{
    uid = GetGroupUid(name);
    return GetGroupInfo(uid, bus, type3d);
}

int QoroSoundPackXML::GetSoundCustomParam(int uid, int index, const char*& param)
{
    // Only the range is tested here, not the stored uid as in Sound. An out-of-range uid leaves
    // param untouched, whereas a bad index is handled by Get, which sets it to null.
    if (uid < 0 || uid >= static_cast<int>(m_sounds.size()))
        return 0;
    return m_sounds[static_cast<std::size_t>(uid)].custom.Get(index, param);
}

int QoroSoundPackXML::GetSoundCustomParam(const char* label, int index, const char*& param)
{
    return GetSoundCustomParam(GetSoundUid(label), index, param);
}

int QoroSoundPackXML::GetSoundUid(const char* label)
{
    // Null must be caught before the search, because the map compares keys as zero-terminated
    // texts.
    if (!label)
        return -1;
    const auto it = m_labels.find(label);
    return it == m_labels.end() ? -1 : it->second;
}

// A linear search in definition order, so the first of several banks with the same name wins.
// Unlike sound labels, the case must match.
int QoroSoundPackXML::GetBankUid(const char* name)
{
    if (name)
        for (const BankXMLDef& b : m_banks)
            if (b.name == name)
                return b.uid;
    return -1;
}

// Works as GetBankUid does, including the exact case and the first match on duplicates.
int QoroSoundPackXML::GetGroupUid(const char* name)
{
    if (name)
        for (const GroupXMLDef& g : m_groups)
            if (g.name == name)
                return g.uid;
    return -1;
}

int QoroSoundPackXML::GetGroupMask(const char* name, int& mask)
{
    // A null name goes straight to the not-found case, since a string cannot be built from a null
    // pointer.
    const auto it = name ? m_groupMasks.find(QoroString(name)) : m_groupMasks.end();
    if (it == m_groupMasks.end())
    {
        // A miss also gives a mask of 0, so the return value is what tells it from a stored mask
        // of 0.
        mask = 0;
        return 0;
    }
    mask = it->second;
    return 1;
}

} // namespace qoro
