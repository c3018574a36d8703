#pragma once

#include "engine/video/CNullDriver.h"
#include "engine/video/ITexture.h"

#include <map>

namespace vitrel
{
namespace test
{

/// A null driver that makes every texture type at any size (like a driver with cube maps, volumes,
/// non-square and non-power-of-two textures), with settable feature bits. It can stand for a driver
/// that replaces formats it lacks (`Substitutes`) and, with `UploadsSucceed`, for one whose uploads
/// work: a bound texture records the client data it uploaded from and lets the copy go when asked.
class CTextureTestDriver : public video::CNullDriver
{
public:
    class CTexture : public video::ITexture
    {
    public:
        CTexture(const char* name, IVideoDriver* driver, const video::STextureDesc& desc)
            : ITexture(name, driver, desc)
        {
        }
        const std::uint8_t* UploadedFrom = nullptr;
        int Uploads = 0;

    protected:
        bool bindImpl(bool releaseClientData) override
        {
            if (!static_cast<CTextureTestDriver*>(m_driver)->UploadsSucceed)
            {
                m_dirty &= static_cast<std::uint16_t>(~(EDF_DATA | EDF_LEVELS_REGENERATED));
                return false;
            }
            ++Uploads;
            UploadedFrom = m_data;
            m_status |= ETS_BOUND;
            m_dirty = 0;
            if (releaseClientData && m_data)
            {
                if (m_status & ETS_OWNS_DATA)
                    delete[] m_data;
                m_data = nullptr;
            }
            return true;
        }
        void unbindImpl() override { m_status &= static_cast<std::uint8_t>(~ETS_BOUND); }
        void* mapImpl(std::uint8_t, video::E_TEXTURE_CUBE_MAP_FACE, std::uint8_t) override { return nullptr; }
        void unmapImpl() const override {}
        void* getMappedPtr() const override { return nullptr; }
        void generateMipmapsImpl() override {}
    };

    CTextureTestDriver() : CNullDriver(static_cast<IDevice*>(nullptr))
    {
        Features |= (1u << video::EVDF_TEXTURE_CUBEMAP) | (1u << video::EVDF_TEXTURE_3D) |
                    (1u << video::EVDF_TEXTURE_NSQUARE) | (1u << video::EVDF_TEXTURE_NPOT);
    }
    void setFeature(video::E_VIDEO_DRIVER_FEATURE feature, bool on)
    {
        if (on)
            Features |= 1u << feature;
        else
            Features &= ~(1u << feature);
    }

    boost::intrusive_ptr<video::ITexture> createTextureImpl(const char* name,
                                                            const video::STextureDesc& desc) override
    {
        video::STextureDesc actual = desc;
        const auto substitute = Substitutes.find(desc.PixelFormat);
        if (substitute != Substitutes.end())
            actual.PixelFormat = substitute->second;
        return boost::intrusive_ptr<video::ITexture>(new CTexture(name, this, actual), false);
    }

    std::map<video::E_PIXEL_FORMAT, video::E_PIXEL_FORMAT> Substitutes;
    bool UploadsSucceed = false;
};

} // namespace test
} // namespace vitrel
