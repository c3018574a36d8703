#pragma once

#include "engine/collada/File.h"
#include "engine/core/IReferenceCounted.h"
#include "engine/core/vitrelString.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace vitrel
{
namespace io
{
class IReadFile;
}
namespace video
{
class IBuffer;
}

namespace collada
{

struct SCollada;
struct SGeometry;
struct SMesh;

/// One loaded resource file: its relocated image, the path it is cached under and, for files
/// relocated in place, the read file that held them. The count starts at 1 (the creator's).
/// Main thread only.
class CResFile : public IReferenceCounted
{
public:
    /// Loads `file`: in place when `inPlace` and the whole file lies in memory (the file is then
    /// kept), else streamed through the cache's `getReadFile` (a zip archive's member). Whether
    /// the load succeeded is `isLoaded`.
    CResFile(const char* path, io::IReadFile* file, bool inPlace);
    /// Detaches what was built from the image (`releaseObjects`), releases the files it keeps and
    /// frees the image.
    ~CResFile() override;

    CResFile(const CResFile&) = delete;
    CResFile& operator=(const CResFile&) = delete;

    bool isLoaded() const { return m_file.isLoaded(); }
    /// The absolute path the file is cached under.
    const core::stringc& getPath() const { return m_path; }
    res::File& getFile() { return m_file; }
    const res::File& getFile() const { return m_file; }
    /// The root record; null when not loaded.
    SCollada* getRoot() const { return m_file.getRoot(); }
    /// The read file held by an in-place file; null otherwise.
    io::IReadFile* getHeldFile() const { return m_heldFile; }
    /// The full path kept for the streamed animation data (root word 4); null when none.
    const core::stringc* getFullPath() const;
    /// Whether the animation library names a stream file of its own (an external animation file)
    /// rather than keeping its key data in this file.
    bool namesStreamFile() const { return m_namesStreamFile; }
    void setNamesStreamFile(bool names) { m_namesStreamFile = names; }

    /// Keeps `other` loaded while this file lives: records of this file point into it (an effect
    /// of an external file, a material handed out for this file's scenes). Once per file.
    void keepFile(CResFile* other);

    /// Detaches the textures, vertex-attribute maps, geometry buffers and shared mesh buffers built
    /// from this file's records.
    void releaseObjects();
    /// Detaches `buffer` from the image: a buffer also held elsewhere forgets the image memory
    /// first (keeping its size when it asks to); then the field is cleared.
    static void releaseBuffer(boost::intrusive_ptr<video::IBuffer>& buffer);
    /// Makes `buffer` independent of the image: a buffer that keeps its size forgets the memory,
    /// one owning its data stays, any other takes its own copy (logged).
    static void releaseRemovableBuffer(boost::intrusive_ptr<video::IBuffer>& buffer);
    /// For a file with on-demand blocks: with bit 0 of `mask` the geometry buffers, with bit 1 the
    /// skin buffers, become independent of the image (and the geometry records forget their
    /// vertex and index data); then frees the blocks whose flag word shares a bit with `mask` (all
    /// of them when the blocks share one buffer). Files without blocks are left alone.
    void releaseRemovableBuffer(unsigned char mask);

private:
    /// Loads the image from `file` (in place when asked and the file lies in memory).
    void load(io::IReadFile* file, bool inPlace);
    /// Clears the cells that hold this process's run-time state, whatever the file stored there.
    void clearRunTimeCells();
    /// The geometry's mesh when its records (mesh, groups, vertex records) lie in the file.
    SMesh* meshRecordsInFile(const SGeometry& geometry) const;
    /// `releaseBuffer` for the buffer this file keeps in `slot`; the slot is emptied.
    /// The removable-buffer rule on the buffer stored in `slot`, which keeps it.
    void makeSlotIndependent(res::ObjectSlot<video::IBuffer>& slot);
    void detachBuffer(res::ObjectSlot<video::IBuffer>& slot);

    io::IReadFile* m_heldFile = nullptr;
    bool m_namesStreamFile = false;
    core::stringc m_path;
    res::File m_file;
    std::vector<CResFile*> m_keptFiles;
};

} // namespace collada
} // namespace vitrel
