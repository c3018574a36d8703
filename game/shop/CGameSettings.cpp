/*
 * Turns the settings into one flat run of bytes and back, in a field order that writing and
 * reading must share. Serialize appends the values through RawWriter and Save hands the result to
 * the save-file writer; Load takes them out in the same sequence through RawReader. Nothing in the
 * bytes names a field, so position alone decides what a value is. Load checks version and length
 * before it assigns the first member, then passes some values through TakeChecked. The language
 * and the collision debug switch are fetched from and handed to shell functions, not kept in
 * members here.
 */
#include "game/shop/CGameSettings.h"

#include "engine/io/CMemoryStream.h"
#include "engine/io/SaveFile.h"
#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Common/ZentraFilePath.h"
#include "game/shop/ShopShellServices.h"

#include <cmath>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the settings file stores values as they lie in memory, which must be little-endian");

CGameSettings* CGameSettings::Singleton = nullptr;

namespace
{

const char kFileName[] = "settings.dat";
const int kLastLanguage = 11;

// Raw little-endian appends, as the values lie in memory.
class RawWriter
{
public:
    // Keeps a reference, so the vector must outlive the writer.
    explicit RawWriter(std::vector<unsigned char>& out) : m_out(out) {}
    template <class T>
    void Put(T value)
    {
        // The value is copied byte for byte and appended without padding or alignment:
        // Put<int>(51) adds 33 00 00 00 in hexadecimal.
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        m_out.insert(m_out.end(), bytes, bytes + sizeof(T));
    }
    // A plain bool argument picks this overload over the template, so a flag takes exactly one
    // byte, 0 or 1. Calls that name the type, such as Put<int>(x), go to the template instead.
    void Put(bool value) { m_out.push_back(value ? 1 : 0); }

private:
    std::vector<unsigned char>& m_out;
};

// Raw reads from a buffer whose size was checked beforehand; still bounded by the stream.
class RawReader
{
public:
    explicit RawReader(CMemoryStream& stream) : m_stream(stream) {}
    template <class T>
    T Get()
    {
        // Starts at zero, so a read that delivers nothing yields 0 and not an indeterminate value.
        T value{};
        m_stream.ReadData(&value, sizeof(T));
        return value;
    }
    // Reads a byte and compares it with 0 instead of copying it into a bool, because a bool
    // holding a byte other than 0 or 1 is undefined behaviour. A stored 7 therefore reads as true.
    bool GetBool() { return Get<unsigned char>() != 0; }

private:
    CMemoryStream& m_stream;
};

// std::isfinite is overloaded and cannot be deduced as the Valid argument of TakeChecked; this
// wrapper gives it one plain function to take.
bool IsFinite(float v)
{
    return std::isfinite(v);
}

// A value that is not a number, or that would index a table out of range, takes its default with
// a log line. Other values are taken as stored.
template <class T, class Valid>
void TakeChecked(T& field, T loaded, T fallback, const char* name, Valid valid)
{
    if (valid(loaded))
    {
        field = loaded;
        return;
    }
    vitrel::os::Printer::logf(vitrel::ELL_WARNING, "settings.dat: %s out of range, the default is used",
                              name);
    field = fallback;
}

} // namespace

CGameSettings::CGameSettings()
{
    Singleton = this;
}

CGameSettings::~CGameSettings()
{
    // Clears the pointer only if it still names this object. If A is built, then B, and A is
    // destroyed, Singleton goes on pointing to B.
    if (Singleton == this)
        Singleton = nullptr;
}

std::vector<unsigned char> CGameSettings::Serialize() const
{
    std::vector<unsigned char> bytes;
    // One allocation is enough: 137 fixed bytes plus one byte per flag, so three flags make 140.
    bytes.reserve(FILE_FIXED_SIZE + m_Flags.size());
    RawWriter w(bytes);
    // The version comes first because Load reads it before it relies on the rest of the layout.
    // Adding, removing or moving a field here needs the same change in Load, a new
    // FILE_FIXED_SIZE, and a new VERSION so that files with the former layout are rejected.
    w.Put<int>(VERSION);
    w.Put<int>(m_iOrientation);
    w.Put(m_bAutoRotate);
    w.Put(m_bGodMode);
    w.Put(m_bInfiniteAmmo);
    w.Put<int>(m_iReserved0);
    w.Put<unsigned char>(m_reservedByte0);
    // The count precedes the flags so that Load can tell where the volumes begin. It must stay at
    // byte 16, where Load looks for it directly.
    w.Put<int>(static_cast<int>(m_Flags.size()));
    for (bool bit : m_Flags)
        w.Put(bit);
    // The file order is effects, voice, music, master, which differs from the order of the members
    // in the class.
    w.Put<float>(m_fSfxVolume);
    w.Put<float>(m_fVoiceVolume);
    w.Put<float>(m_fMusicVolume);
    w.Put<float>(m_fMasterVolume);
    w.Put(m_bAutoLevel);
    w.Put<unsigned char>(m_reservedByte1);
    w.Put(m_bAimAssist);
    for (int reserved : m_iReserved1)
        w.Put<int>(reserved);
    w.Put(m_bLeftHanded);
    w.Put(m_bInvertLook);
    w.Put<float>(m_fSensitivity);
    w.Put<int>(m_iDifficulty);
    w.Put(m_bHardcoreUnlocked);
    w.Put<int>(SHOP_GetLanguage());
    w.Put<unsigned char>(m_reservedByte2);
    w.Put(m_bReviewIgnored);
    w.Put(m_bReviewGiven);
    w.Put<int>(m_iCompletedLevels);
    w.Put<int>(m_iCompletedMatches);
    w.Put<unsigned char>(m_reservedByte3);
    w.Put(m_bGyroscope);
    w.Put(m_bKillCam);
    w.Put(SHOP_GetDebugCollision());
    for (int value : {m_iOnlineMap, m_iOnlineGameType, m_iOnlineTimeLimit, m_iOnlineScoreLimit,
                      m_iOnlinePlayerLimit, m_iOnlineAimAssist, m_iOnlineFriendsOnly})
        w.Put<int>(value);
    for (int value : {m_iCreateMap, m_iCreateTimeLimit, m_iCreateGameType, m_iCreateScoreLimit,
                      m_iCreatePlayerLimit, m_iCreateFriendlyFire, m_iCreateAimAssist})
        w.Put<int>(value);
    return bytes;
}

bool CGameSettings::Save()
{
    char name[256];
    GetSaveFilePath(name, kFileName);
    const std::vector<unsigned char> bytes = Serialize();
    return vitrel::io::writeSaveFile(name, bytes.data(), bytes.size());
}

bool CGameSettings::Delete()
{
    char name[256];
    GetSaveFilePath(name, kFileName);
    return vitrel::io::removeSaveFile(name);
}

bool CGameSettings::Load()
{
    char name[256];
    GetSaveFilePath(name, kFileName);
    std::vector<unsigned char> bytes;
    if (!vitrel::io::readSaveFile(SHOP_GetFileSystem(), name, bytes))
        return false;
    CMemoryStream stream(bytes.data(), static_cast<unsigned int>(bytes.size()), false);
    RawReader r(stream);
    // The version takes four bytes, so a shorter file is turned away before the first read. Unlike
    // a file of another version, it is not deleted.
    if (bytes.size() < 4)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "settings.dat: %u bytes, too short; the defaults stay",
                                  static_cast<unsigned>(bytes.size()));
        return false;
    }
    if (r.Get<int>() != VERSION)
    {
        // Any other number, lower or higher, discards the file, as there is no conversion between
        // layouts. The next Load then finds no file, provided the removal succeeded; the result
        // here is false either way.
        Delete();
        return false;
    }
    // The bit count decides where everything after it lies: the file must hold at least that much
    // before anything is read or allocated. A negative count reads no bits; bytes after the last
    // field are not read.
    int count = -1;
    // Peeks at the count without moving the stream, which stands just after the version. Its
    // offset is 4 (version) + 4 (orientation) + 3 (flags) + 4 + 1 (reserved) = 16, so 20 bytes
    // must be present.
    if (bytes.size() >= 20)
        std::memcpy(&count, bytes.data() + 16, sizeof count);
    const int bits = count < 0 ? 0 : count;
    // The sum is done in long long because a count near the int maximum plus 137 would overflow an
    // int. With a count of 3, a file of 139 bytes is refused and one of 140 is accepted.
    if (bytes.size() < 20 ||
        static_cast<long long>(bytes.size()) < FILE_FIXED_SIZE + static_cast<long long>(bits))
    {
        vitrel::os::Printer::logf(
            vitrel::ELL_ERROR, "settings.dat: %u bytes are too few for a list of %d bits; the defaults stay",
            static_cast<unsigned>(bytes.size()), count);
        return false;
    }

    // From here on members are overwritten and there is no further failure return, which is why
    // the checks above must come first.
    m_iOrientation = r.Get<int>();
    m_bAutoRotate = r.GetBool();
    m_bGodMode = r.GetBool();
    m_bInfiniteAmmo = r.GetBool();
    m_iReserved0 = r.Get<int>();
    m_reservedByte0 = r.Get<unsigned char>();
    // Read only to move the stream past these four bytes; without it each later field would be
    // taken from the wrong place.
    r.Get<int>(); // the bit count, checked above
    // Emptied first, so loading a second time replaces the flags instead of appending to them.
    m_Flags.clear();
    for (int i = 0; i < bits; ++i)
        m_Flags.push_back(r.GetBool());
    // The value is read from the stream before it is judged, so a rejected one still uses up its
    // four bytes and the next field stays aligned. Only NaN and the infinities are replaced here;
    // a finite volume such as 5.0 is kept.
    TakeChecked(m_fSfxVolume, r.Get<float>(), DEFAULT_VOLUME, "effects volume", IsFinite);
    TakeChecked(m_fVoiceVolume, r.Get<float>(), DEFAULT_VOLUME, "voice volume", IsFinite);
    TakeChecked(m_fMusicVolume, r.Get<float>(), DEFAULT_VOLUME, "music volume", IsFinite);
    TakeChecked(m_fMasterVolume, r.Get<float>(), DEFAULT_MASTER_VOLUME, "master volume", IsFinite);
    m_bAutoLevel = r.GetBool();
    m_reservedByte1 = r.Get<unsigned char>();
    m_bAimAssist = r.GetBool();
    for (int& reserved : m_iReserved1)
        reserved = r.Get<int>();
    m_bLeftHanded = r.GetBool();
    m_bInvertLook = r.GetBool();
    TakeChecked(m_fSensitivity, r.Get<float>(), DEFAULT_SENSITIVITY, "sensitivity", IsFinite);
    auto isDifficulty = [](int v) { return v >= 0 && v <= 3; };
    TakeChecked(m_iDifficulty, r.Get<int>(), DEFAULT_DIFFICULTY, "difficulty", isDifficulty);
    m_bHardcoreUnlocked = r.GetBool();
    int language = -1;
    // Accepts -1 to 11. The -1 is a legal stored value as well as the fallback, so it passes
    // without a log line.
    auto isLanguage = [](int v) { return v >= -1 && v <= kLastLanguage; };
    TakeChecked(language, r.Get<int>(), -1, "language", isLanguage);
    SHOP_SetLanguage(language);
    m_reservedByte2 = r.Get<unsigned char>();
    m_bReviewIgnored = r.GetBool();
    m_bReviewGiven = r.GetBool();
    m_iCompletedLevels = r.Get<int>();
    m_iCompletedMatches = r.Get<int>();
    m_reservedByte3 = r.Get<unsigned char>();
    m_bGyroscope = r.GetBool();
    m_bKillCam = r.GetBool();
    SHOP_SetDebugCollision(r.GetBool());
    // The pointers must stand in the same order as the values in Serialize; all are ints, so a
    // swapped pair would compile and silently exchange two settings.
    for (int* field : {&m_iOnlineMap, &m_iOnlineGameType, &m_iOnlineTimeLimit, &m_iOnlineScoreLimit,
                       &m_iOnlinePlayerLimit, &m_iOnlineAimAssist, &m_iOnlineFriendsOnly})
        *field = r.Get<int>();
    for (int* field : {&m_iCreateMap, &m_iCreateTimeLimit, &m_iCreateGameType, &m_iCreateScoreLimit,
                       &m_iCreatePlayerLimit, &m_iCreateFriendlyFire, &m_iCreateAimAssist})
        *field = r.Get<int>();

    // Runs after the last field is read, so the shell acts on the loaded settings and not on the
    // previous ones.
    SHOP_UpdateLeftHanded();
    SHOP_SetOrientation(m_iOrientation);
    return true;
}
