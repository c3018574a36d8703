#pragma once

#include "engine/core/vitrelString.h"
#include "engine/video/IBatchBaker.h"
#include "engine/video/IShader.h"
#include "engine/video/SIDedCollection.h"

#include <boost/core/noncopyable.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <vector>

namespace vitrel
{

/// Process-wide map from a 32-bit key to a batch baker; the renderer manager's removal of all batch
/// bakers drops what it holds and empties it.
extern std::map<std::uint32_t, video::IBatchBaker*> BakerMap;

namespace video
{

class IVideoDriver;

namespace detail
{
namespace shadermanager
{

/// What the shader registry keeps beside each shader: its batch baker, made on first request.
struct SShaderProperties
{
    boost::intrusive_ptr<IBatchBaker> BatchBaker;

    template <typename TCollection, typename TId>
    void onRemove(TCollection&, TId)
    {
    }
};

} // namespace shadermanager
} // namespace detail

/// The video driver's registry of shader programs: every shader a pass uses is registered here
/// under its unique name and a 16-bit id. Also keeps the search paths and directory of ".shd"
/// shader files and makes batch bakers. Owned by the driver; render thread only.
class IShaderManager
    : public core::detail::SIDedCollection<
          boost::intrusive_ptr<IShader>, std::uint16_t, detail::shadermanager::SShaderProperties,
          core::detail::sidedcollection::SValueTraits<boost::intrusive_ptr<IShader>>>,
      private boost::noncopyable
{
public:
    using string_vector = std::vector<core::stringc>;

    IShaderManager();
    virtual ~IShaderManager();

    /// Called once by the driver's constructor: keeps the driver, makes the file system's working
    /// directory the shader directory and, with `addWorkingDirectory`, appends it to the search
    /// paths unless listed.
    virtual void init(IVideoDriver* driver, bool addWorkingDirectory);
    /// Removes every shader nothing else references; returns how many.
    virtual std::uint16_t removeUnusedShaders();
    /// Releases the driver objects of every registered shader, in name order.
    virtual void clearDriverSpecificResources();
    /// A new shader of the manager's kind with no tables, id 0 and an empty name.
    virtual boost::intrusive_ptr<IShader> createEmptyShader(const char* name) = 0;
    /// A new batch baker for `shader`.
    virtual boost::intrusive_ptr<IBatchBaker> createBatchBaker(const IShader* shader) const;

    /// Adds `path` unless an equal path is listed: at the front with `first`, else at the end.
    void addShaderSearchPath(const char* path, bool first);
    const string_vector& getShaderSearchPaths() const { return SearchPaths; }
    const core::stringc& getShaderDirectory() const { return ShaderDirectory; }

    /// Registers `shader` under its own name (the text stays the shader's); the name must be free.
    /// The shader takes the id it is registered under. False when the registry is full.
    bool addShader(const boost::intrusive_ptr<IShader>& shader);
    /// Registers `shader` under a copy of `name` owned by the registry; as above otherwise.
    bool addShader(const char* name, const boost::intrusive_ptr<IShader>& shader);

    /// Reads a shader from the ".shd" file `fileName` found in the search paths (the file under the
    /// last path that holds it) and registers it; false on any failure.
    bool loadShader(const char* fileName);
    /// Writes `shader` as "<shader directory>/<name>[.shd]"; false on any failure.
    bool serializeShader(boost::intrusive_ptr<IShader> shader, const char* name);

    IVideoDriver* getDriver() const { return Driver; }

protected:
    IVideoDriver* Driver = nullptr;
    string_vector SearchPaths;
    core::stringc ShaderDirectory;
};

} // namespace video
} // namespace vitrel
