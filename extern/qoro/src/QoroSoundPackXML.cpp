/*
 * Loads a sound pack description from an XML file into tables indexed by uid. LoadXML reads the
 * whole file into memory, parses it and hands each section to its reader; apart from the group
 * masks, which are keyed by label, a reader sizes its table from the section's size attribute and
 * fills the records whose uid fits. A record that no element selects keeps its default values.
 * Sounds are also indexed by label through pointers into their own label strings, so the sounds
 * table must not be resized while that index is in use.
 */
#include "extern/qoro/src/QoroSoundPackXML.h"

#include "extern/qoro/src/FileInterface.h"
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace qoro
{

namespace
{

struct Keyword
{
    const char* text;
    int value;
};

const Keyword kFormats[] = {{"pcm", FORMAT_WAV},    {"adpcm", FORMAT_WAV}, {"ogg", FORMAT_OGG},
                            {"mpc", FORMAT_MPC},    {"mpc8", FORMAT_MPC},  {"qrn", FORMAT_QRN},
                            {"bcwav", FORMAT_BCWAV}};
// Indexed by the format value, so the order has to follow the FORMAT_ constants.
const char* const kExtensions[] = {nullptr, ".wav", ".ogg", ".mpc", ".qrn", ".bcwav"};
const Keyword kLoadingFlags[] = {{"none", QORO_SOURCE_STREAMED},
                                 {"load to ram", QORO_SOURCE_LOAD_TO_RAM},
                                 {"load and decode", QORO_SOURCE_LOAD_AND_DECODE}};
const Keyword kBehaviours[] = {{"steal oldest", PRIORITY_BANK_STEAL_OLDEST},
                               {"steal lowest priority", PRIORITY_BANK_STEAL_LOWEST},
                               {"steal low. prio. or old. same prio", PRIORITY_BANK_STEAL_LOWEST_OR_EQUAL}};
const Keyword kEventKinds[] = {{"random", 0}, {"playlist", 1}, {"pl_random", 2}};

/// The keyword's value, or `fallback` when the text is missing or not a keyword (case matters).
template <std::size_t N>
int Lookup(const Keyword (&table)[N], const char* text, int fallback)
{
    if (text)
        for (const Keyword& k : table)
            if (std::strcmp(k.text, text) == 0)
                return k.value;
    return fallback;
}

// A missing or malformed attribute leaves the field at the value it had, so a record's default
// stands.
void ReadFloat(TiXmlElement* e, const char* name, float& field)
{
    double v;
    if (e->QueryDoubleAttribute(name, &v) == TIXML_SUCCESS)
        field = static_cast<float>(v);
}

void ReadInt(TiXmlElement* e, const char* name, int32_t& field)
{
    int v;
    if (e->QueryIntAttribute(name, &v) == TIXML_SUCCESS)
        field = v;
}

// A missing attribute reads as an empty string, so callers cannot tell the two apart.
QoroString Text(TiXmlElement* e, const char* name)
{
    const char* v = e->Attribute(name);
    return QoroString(v ? v : "");
}

/// Most definitions a section may hold: far more than any pack of this game, and small enough that
/// a hostile "size" cannot ask for gigabytes of tables.
constexpr int kMaxSectionSize = 1 << 16;

/// The section's count: its "size" attribute (and `extra` more); 0, logged, for a size below 0 or
/// above `kMaxSectionSize`.
int SectionCount(TiXmlElement* section, const char* name, int extra)
{
    if (!section)
        return 0;
    int size = 0;
    section->QueryIntAttribute("size", &size);
    if (size < 0 || size > kMaxSectionSize)
    {
        QORO_PRINT(2, "Sound pack section %s has size %d: section ignored\n", name, size);
        return 0;
    }
    // With extra at 1 a size of 8 gives 9 records, so uids 0 to 8 are accepted. A missing size
    // counts as 0 and leaves just the extra record.
    return size + extra;
}

/// The element's "uid" when it selects one of `count` records; −1 otherwise.
int SelectedUid(TiXmlElement* e, int count)
{
    int uid = -1;
    if (e->QueryIntAttribute("uid", &uid) != TIXML_SUCCESS || uid < 0 || uid >= count)
        return -1;
    return uid;
}

} // namespace

bool c8stringcomp::operator()(const char* a, const char* b) const
{
    // Letter case is ignored, so Click and click count as the same key in a container ordered by
    // this.
    return strcasecmp(a, b) < 0;
}

bool stringcomp::operator()(const QoroString& a, const QoroString& b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void CustomParams::Set(const char* value, int wanted)
{
    // Also set when the value is missing, which is why Get checks the index against the pieces
    // held as well.
    count = wanted;
    params.clear();
    text.clear();
    if (!value || wanted <= 0)
        return;
    // Copied before any pointer is taken, because params points into this string; changing or
    // moving the text afterwards would leave those pointers stale.
    text = value;
    params.assign(static_cast<std::size_t>(wanted), nullptr);
    // Each piece starts after the next ";", which becomes its predecessor's terminator; pieces
    // the text does not have stay null.
    std::size_t at = 0;
    // With 3 pieces wanted, a;b gives a, b and null. With 2 wanted, a;b;c gives a and b;c, because
    // the last piece is not cut.
    for (int i = 0; i < wanted; ++i)
    {
        params[static_cast<std::size_t>(i)] = &text[at];
        if (i + 1 == wanted)
            break;
        const std::size_t semicolon = text.find(';', at);
        if (semicolon == QoroString::npos)
            break;
        text[semicolon] = '\0';
        at = semicolon + 1;
    }
}

int CustomParams::Get(int index, const char*& param) const
{
    if (index >= 0 && index < count && static_cast<std::size_t>(index) < params.size())
    {
        param = params[static_cast<std::size_t>(index)];
        return param ? 1 : 0;
    }
    param = nullptr;
    return 0;
}

QoroSoundPackXML::QoroSoundPackXML(const char* fileName)
{
    LoadXML(fileName);
}

void QoroSoundPackXML::Clear()
{
    m_labels.clear();
    m_sounds.clear();
    m_groups.clear();
    m_banks.clear();
    m_events.clear();
}

int QoroSoundPackXML::LoadXML(const char* fileName)
{
    // Done before anything can fail, so a failed load does not leave the previous sounds in place.
    Clear();
    FileSystemInterface* fileSystem = FileSystemInterface::GetInstance();
    if (!fileSystem || !fileName)
        return 0;
    FileInterface* file = fileSystem->OpenFile(fileName, QORO_FILE_RB);
    if (!file)
        return 0;
    file->Seek(0, QORO_SEEK_END);
    const int size = file->Tell();
    file->Seek(0, QORO_SEEK_SET);
    // One byte more than the file, for the terminator that Parse relies on. A negative size takes
    // the same exit as a failed allocation.
    char* buffer = size >= 0
                       ? static_cast<char*>(QoroAlloc(static_cast<unsigned>(size) + 1, QORO_MEM_DEFAULT))
                       : nullptr;
    if (!buffer)
    {
        fileSystem->CloseFile(file);
        return 0;
    }
    buffer[size] = '\0';
    // The file is asked for as one item of the whole size, and only a result of exactly 1 goes on
    // to the parser.
    const int items = file->Read(buffer, size, 1);
    fileSystem->CloseFile(file);
    if (items != 1)
    {
        QoroFree(buffer);
        return 0;
    }
    TiXmlDocument document;
    document.Parse(buffer);
    // A parse error skips the sections but the result is still 1, which means only that the file
    // was read.
    if (!document.Error())
    {
        // A handle carries a missing element along as null, so each reader has to accept a null
        // section.
        TiXmlHandle root = TiXmlHandle(&document).FirstChild("soundpack");
        ReadSounds(root.FirstChild("sounds").Element());
        ReadGroups(root.FirstChild("groups").Element());
        ReadGroupMasks(root.FirstChild("groupmasks").Element());
        ReadBanks(root.FirstChild("banks").Element());
        ReadEvents(root.FirstChild("events").Element());
    }
    QoroFree(buffer);
    return 1;
}

void QoroSoundPackXML::ReadSounds(TiXmlElement* section)
{
    const int count = SectionCount(section, "sounds", 0);
    m_sounds.assign(static_cast<std::size_t>(count), SoundXMLDef());
    PackVector<int32_t> order;
    for (TiXmlElement* e = section && count ? section->FirstChildElement("sound") : nullptr; e;
         e = e->NextSiblingElement("sound"))
    {
        const int uid = SelectedUid(e, count);
        if (uid < 0)
            continue;
        // A uid that appears twice writes to the same record; number fields missing from the later
        // element keep the earlier element's values.
        SoundXMLDef& s = m_sounds[static_cast<std::size_t>(uid)];
        s.uid = uid;
        int value;
        // Only the low 8 bits are kept and read as signed: 255 becomes -1 and 200 becomes -56.
        if (e->QueryIntAttribute("bank", &value) == TIXML_SUCCESS)
            s.bank = static_cast<int8_t>(static_cast<uint8_t>(value));
        if (e->QueryIntAttribute("group", &value) == TIXML_SUCCESS)
            s.group = static_cast<int8_t>(static_cast<uint8_t>(value));
        ReadInt(e, "priority", s.priority);
        const char* loop = e->Attribute("loop");
        s.loop = loop && loop[0] == 'y';
        s.label = Text(e, "label");
        s.hasLabel = true;
        s.format = static_cast<int8_t>(Lookup(kFormats, e->Attribute("format"), s.format));
        s.loadingFlags = static_cast<QoroSourceLoadingFlags>(
            Lookup(kLoadingFlags, e->Attribute("loadingflags"), s.loadingFlags));
        // Needs the label and format read above: without a filename attribute, the label door in
        // ogg format gives door.ogg.
        if (const char* name = e->Attribute("filename"))
        {
            s.fileName = name;
            s.hasFileName = true;
        }
        else if (s.format >= FORMAT_WAV && s.format <= FORMAT_BCWAV)
        {
            s.fileName = s.label + kExtensions[s.format];
            s.hasFileName = true;
        }
        else
        {
            s.fileName.clear();
            s.hasFileName = false;
        }
        ReadFloat(e, "refdistance", s.refDistance);
        ReadFloat(e, "maxdistance", s.maxDistance);
        ReadFloat(e, "rolloff", s.rolloff);
        ReadFloat(e, "basegain", s.baseGain);
        ReadFloat(e, "mingainmod", s.minGainMod);
        ReadFloat(e, "maxgainmod", s.maxGainMod);
        // Set when either bound differs from 1, so equal bounds of 0.5 count as well.
        s.gainModified = s.gainModified || s.minGainMod != 1.0f || s.maxGainMod != 1.0f;
        ReadFloat(e, "basepitch", s.basePitch);
        ReadFloat(e, "minpitchmod", s.minPitchMod);
        ReadFloat(e, "maxpitchmod", s.maxPitchMod);
        s.pitchModified = s.pitchModified || s.minPitchMod != 1.0f || s.maxPitchMod != 1.0f;
        if (const char* custom = e->Attribute("customparam"))
        {
            // A missing quantity stays 0, and Set then holds no pieces at all.
            int quantity = 0;
            e->QueryIntAttribute("customparamqty", &quantity);
            s.custom.Set(custom, quantity);
        }
        order.push_back(uid);
    }
    // The index keys point at the labels; they are entered once every label has its final text,
    // in element order, so that a later sound with the same label takes the entry over.
    for (int32_t uid : order)
        m_labels[m_sounds[static_cast<std::size_t>(uid)].label.c_str()] = uid;
}

void QoroSoundPackXML::ReadGroups(TiXmlElement* section)
{
    const int count = SectionCount(section, "groups", 1);
    m_groups.assign(static_cast<std::size_t>(count), GroupXMLDef());
    for (TiXmlElement* e = section && count ? section->FirstChildElement("group") : nullptr; e;
         e = e->NextSiblingElement("group"))
    {
        const int uid = SelectedUid(e, count);
        if (uid < 0)
            continue;
        GroupXMLDef& g = m_groups[static_cast<std::size_t>(uid)];
        g.uid = uid;
        const char* pos3d = e->Attribute("pos3d");
        // Only the first letter counts, so yes and y mean the same; other text falls back to no
        // 3D.
        g.type3d = !pos3d            ? QORO_3D_NONE
                   : pos3d[0] == 'y' ? QORO_3D_WORLD
                   : pos3d[0] == 'r' ? QORO_3D_LISTENER_RELATIVE
                                     : QORO_3D_NONE;
        g.bus = Text(e, "bus");
        g.name = Text(e, "name");
    }
}

void QoroSoundPackXML::ReadGroupMasks(TiXmlElement* section)
{
    for (TiXmlElement* e = section ? section->FirstChildElement("groupmask") : nullptr; e;
         e = e->NextSiblingElement("groupmask"))
    {
        const char* label = e->Attribute("label");
        int mask;
        if (!label || e->QueryIntAttribute("mask", &mask) != TIXML_SUCCESS)
            continue;
        const QoroString key(label);
        // Erased first so that the stored key is replaced along with the mask; assigning alone
        // would keep the old key text.
        m_groupMasks.erase(key);
        m_groupMasks[key] = mask;
    }
}

void QoroSoundPackXML::ReadBanks(TiXmlElement* section)
{
    const int count = SectionCount(section, "banks", 1);
    m_banks.assign(static_cast<std::size_t>(count), BankXMLDef());
    for (TiXmlElement* e = section && count ? section->FirstChildElement("bank") : nullptr; e;
         e = e->NextSiblingElement("bank"))
    {
        const int uid = SelectedUid(e, count);
        if (uid < 0)
            continue;
        BankXMLDef& b = m_banks[static_cast<std::size_t>(uid)];
        b.uid = uid;
        ReadInt(e, "maxplaybacks", b.maxPlaybacks);
        ReadInt(e, "threshold", b.threshold);
        b.name = Text(e, "name");
        // A missing or unknown behaviour becomes refuse, whatever default the record had.
        b.behaviour = static_cast<PriorityBankBehavior>(
            Lookup(kBehaviours, e->Attribute("behaviour"), PRIORITY_BANK_REFUSE));
    }
}

void QoroSoundPackXML::ReadEvents(TiXmlElement* section)
{
    const int count = SectionCount(section, "events", 0);
    m_events.assign(static_cast<std::size_t>(count), EventXMLDef());
    for (TiXmlElement* e = section && count ? section->FirstChildElement("event") : nullptr; e;
         e = e->NextSiblingElement("event"))
    {
        const int uid = SelectedUid(e, count);
        if (uid < 0)
            continue;
        EventXMLDef& ev = m_events[static_cast<std::size_t>(uid)];
        ev.uid = uid;
        ev.label = Text(e, "label");
        ev.hasLabel = true;
        ev.kind = static_cast<int16_t>(Lookup(kEventKinds, e->Attribute("type"), ev.kind));
        if (const char* value = e->Attribute("value"))
        {
            // strtok writes terminators into its argument, so it works on a copy. Runs of spaces
            // and commas count as one separator: 3, 7,12 gives 3, 7 and 12, and a piece that is no
            // number gives 0.
            QoroString copy(value);
            for (char* piece = std::strtok(&copy[0], " ,"); piece; piece = std::strtok(nullptr, " ,"))
                ev.sounds.push_back(std::atoi(piece));
        }
        if (const char* params = e->Attribute("params"))
        {
            QoroString copy(params);
            char* first = std::strtok(&copy[0], " ;");
            char* second = first ? std::strtok(nullptr, " ;") : nullptr;
            // Needs the sounds read above: with 2 sounds, params of 3;150 give a window of 2 and,
            // after the cap below, a probability of 100.
            if (first)
                ev.window = static_cast<int16_t>(
                    std::min<long>(std::atoi(first), static_cast<long>(ev.sounds.size())));
            if (second)
            {
                const int probability = std::atoi(second);
                if (probability == 0)
                    QORO_PRINT(3, "Playback probability of %s is 0\n", ev.label.c_str());
                ev.probability = static_cast<int16_t>(std::max(-32768, std::min(probability, 100)));
            }
        }
        if (const char* custom = e->Attribute("customparam"))
        {
            int quantity = 0;
            e->QueryIntAttribute("customparamqty", &quantity);
            ev.custom.Set(custom, quantity);
        }
        // A pl_random event starts at a random index from 0 to n - 1, the other kinds at n, one
        // past the last sound.
        const int n = static_cast<int>(ev.sounds.size());
        // An empty "pl_random" pool starts at 0 rather than dividing by zero.
        ev.cursor = static_cast<int16_t>(ev.kind == 2 ? (n > 0 ? std::rand() % n : 0) : n);
    }
}

} // namespace qoro
