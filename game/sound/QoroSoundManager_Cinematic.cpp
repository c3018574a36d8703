#include "game/sound/QoroSoundManager.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"

void QoroSoundManager::OnStartCinematic()
{
    m_cinematicLabels.clear();
    m_inCinematic = true;
}

void QoroSoundManager::OnSkipCinematic()
{
    // TEMP_PLACEHOLDER: the recorded sounds are stopped, kept or replaced with the cinematic work.
    m_inCinematic = false;
}

void QoroSoundManager::OnStopCinematic()
{
    OnSkipCinematic();
    m_cinematicLabels.clear();
    m_inCinematic = false;
}

void QoroSoundManager::Save(CMemoryStream& stream)
{
    // TEMP_PLACEHOLDER: the playing music and named sounds are written with the checkpoint work.
    stream.WriteInt(kSavedSoundsEnd);
}

bool QoroSoundManager::SkipSavedSounds(CMemoryStream& stream)
{
    for (int records = 0;; ++records)
    {
        int uid = 0;
        if (!stream.Read(uid))
            return false;
        if (uid == kSavedSoundsEnd)
            return true;
        if (records == kMaxSavedSounds)
        {
            vitrel::os::Printer::log("saved sounds: more than 128 records", vitrel::ELL_ERROR);
            return false;
        }
        float value = 0.0f;
        for (int i = 0; i < 4; ++i)
            if (!stream.Read(value))
                return false;
        // The music state: text up to its 0 byte.
        unsigned char c = 1;
        while (c != 0)
            if (!stream.Read(c))
                return false;
    }
}

bool QoroSoundManager::Load(CMemoryStream& stream)
{
    // TEMP_PLACEHOLDER: the saved sounds are restarted, paused, with the checkpoint work.
    const bool loaded = SkipSavedSounds(stream);
    soundsResumed = false;
    return loaded;
}
