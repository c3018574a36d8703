#pragma once

#include "engine/io/CFileSystem.h"

#include <vector>

class CCustomPakReader;

/// The game's file system: the engine file system with the game's own archives asked first, in
/// mounting order, and texture names rewritten to the one texture format the game ships (".pvr").
/// The engine's `clear` leaves the game archives mounted. Main thread only.
class CCustomFileSystem : public vitrel::io::CFileSystem
{
public:
    CCustomFileSystem() = default;
    /// Drops every game archive, then everything the engine file system holds.
    ~CCustomFileSystem() override;

    /// Rewrites a texture name (".psd", ".tga", ".TGA", ".dds", ".pvx", the first of these found, and
    /// the rest of the name become ".pvr") and looks up only the rewritten name.
    vitrel::io::IReadFile* createAndOpenFile(const char* fileName) override;
    /// Game archives are matched first, from the last mounted, by their archive file's name.
    bool removeFileArchive(const char* fileName) override;
    vitrel::core::stringc getAbsolutePath(const vitrel::core::stringc& fileName) const override;
    /// True when a game archive holds the name (no texture rewriting here), else the engine's answer.
    bool existFile(const char* fileName) const override;
    using vitrel::io::CFileSystem::existFile;

    /// Opens `fileName` through `createAndOpenFile` and mounts it as a game archive behind the ones
    /// already mounted. False only when the file cannot be opened; an archive that turns out to be
    /// damaged is mounted with no entries.
    virtual bool addCustomPakArchive(const char* fileName, bool ignoreCase, bool ignorePaths);

    /// The look-up without texture rewriting: the game archives in mounting order, then the engine's.
    vitrel::io::IReadFile* customCreateAndOpenFile(const char* fileName);

    /// `fileName` with a texture extension replaced by ".pvr", or unchanged.
    static vitrel::core::stringc rewriteTextureName(const char* fileName);

private:
    std::vector<CCustomPakReader*> m_customArchives;
};
