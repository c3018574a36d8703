#pragma once

#include "engine/io/TextureReference.h"
#include "engine/video/ITexture.h"
#include "engine/video/CNullDriver.h"

#include <map>
#include <string>

namespace attrtest
{

/// A driver that draws nothing; the attributes only hold references to it.
class CTestDriver : public vitrel::video::CNullDriver
{
public:
    CTestDriver() : CNullDriver(static_cast<vitrel::IDevice*>(nullptr)) {}
};

class CTestTexture : public vitrel::video::ITexture
{
public:
    CTestTexture(const char* name, std::uint16_t id) : ITexture(name, nullptr, vitrel::video::STextureDesc())
    {
        setID(id);
    }

protected:
    bool bindImpl(bool) override { return false; }
    void unbindImpl() override {}
    void* mapImpl(std::uint8_t, vitrel::video::E_TEXTURE_CUBE_MAP_FACE, std::uint8_t) override
    {
        return nullptr;
    }
    void unmapImpl() const override {}
    void* getMappedPtr() const override { return nullptr; }
    void generateMipmapsImpl() override {}
};

/// A texture registry standing in for the driver's texture manager: ids with recorded paths, and
/// textures by name. Installed for the lifetime of the object.
class CTestResolver : public vitrel::io::ITextureReferenceResolver
{
public:
    CTestResolver() { vitrel::io::setTextureReferenceResolver(this); }
    ~CTestResolver() override { vitrel::io::setTextureReferenceResolver(nullptr); }

    bool getRecordedPath(vitrel::video::IVideoDriver*, std::uint16_t id, vitrel::core::stringc& path) override
    {
        auto it = Paths.find(id);
        if (it == Paths.end())
            return false;
        path = it->second.c_str();
        return true;
    }

    boost::intrusive_ptr<vitrel::video::ITexture> getTexture(vitrel::video::IVideoDriver*, const char* path,
                                                             const char* name) override
    {
        LastPath = path;
        auto it = ByName.find(name);
        return it == ByName.end() ? nullptr : it->second;
    }

    std::map<std::uint16_t, std::string> Paths;
    std::map<std::string, boost::intrusive_ptr<vitrel::video::ITexture>> ByName;
    std::string LastPath;
};

} // namespace attrtest
