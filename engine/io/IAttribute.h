#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/aabbox3d.h"
#include "engine/core/line2d.h"
#include "engine/core/line3d.h"
#include "engine/core/matrix4.h"
#include "engine/core/plane3d.h"
#include "engine/core/position2d.h"
#include "engine/core/quaternion.h"
#include "engine/core/rect.h"
#include "engine/core/triangle3d.h"
#include "engine/core/vector2d.h"
#include "engine/core/vector3d.h"
#include "engine/io/EAttributes.h"
#include "engine/io/stringw_vector.h"
#include "engine/core/vector4d.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace video
{
class ITexture;
class CLight;
class IVideoDriver;
} // namespace video

namespace io
{

/// One named value of a typed attribute container. Every typed question is answered by converting the
/// value or, when the class cannot, with a fixed neutral answer; every typed value handed in is
/// converted or ignored. Only the container creates and holds these objects.
class IAttribute : public IReferenceCounted
{
public:
    IAttribute(const char* name, bool flag) : m_name(name ? name : ""), m_flag(flag) {}
    ~IAttribute() override;

    virtual int getInt() { return 0; }
    virtual float getFloat() { return 0.0f; }
    virtual video::SColorf getColorf() { return video::SColorf(1.0f, 1.0f, 1.0f, 1.0f); }
    virtual video::SColor getColor() { return video::SColor(255, 255, 255, 255); }
    /// Narrow text: the narrowed wide text unless the class has its own form.
    virtual core::stringc getString();
    virtual core::stringw getStringW() { return core::stringw(); }
    virtual core::stringw_vector getArray() { return core::stringw_vector(); }
    virtual bool getBool() { return false; }
    /// Writes at most `maxSize` bytes into `out`.
    virtual void getBinary(void* out, int maxSize) {}
    virtual core::vector3d<float> getVector3d() { return core::vector3d<float>(); }
    virtual core::vector4d<float> getVector4d() { return core::vector4d<float>(); }
    virtual core::position2d<int> getPosition() { return core::position2d<int>(); }
    virtual core::rect<int> getRect() { return core::rect<int>(); }
    virtual core::quaternion getQuaternion() { return core::quaternion(0, 0, 0, 1); }
    virtual core::CMatrix4<float> getMatrix() { return core::CMatrix4<float>(); }
    virtual core::triangle3d<float> getTriangle() { return core::triangle3d<float>(); }
    virtual core::vector2d<float> getVector2d() { return core::vector2d<float>(); }
    virtual core::vector2d<int> getVector2di() { return core::vector2d<int>(); }
    virtual core::vector3d<int> getVector3di() { return core::vector3d<int>(); }
    virtual core::vector4d<int> getVector4di() { return core::vector4d<int>(); }
    virtual core::line2d<float> getLine2d() { return core::line2d<float>(0, 0, 1, 1); }
    virtual core::line3d<float> getLine3d() { return core::line3d<float>(0, 0, 0, 1, 1, 1); }
    virtual core::aabbox3d<float> getBBox()
    {
        return core::aabbox3d<float>(core::vector3d<float>(-1, -1, -1), core::vector3d<float>(1, 1, 1));
    }
    virtual core::plane3d<float> getPlane()
    {
        return core::plane3d<float>(core::vector3d<float>(0, 1, 0), 0.0f);
    }
    virtual boost::intrusive_ptr<video::ITexture> getTexture();
    virtual boost::intrusive_ptr<video::CLight> getLight();
    /// The enumeration value as a string owned by the attribute; null for other classes.
    virtual const char* getEnum() { return nullptr; }
    virtual void* getUserPointer() { return nullptr; }

    virtual void setInt(int value) {}
    virtual void setFloat(float value) {}
    virtual void setString(const char* text) {}
    /// Narrows the text and hands it to the narrow setter unless the class keeps wide text.
    virtual void setString(const wchar_t* text);
    virtual void setArray(const core::stringw_vector& value) {}
    virtual void setColor(video::SColorf color) {}
    virtual void setColor(video::SColor color) {}
    virtual void setBool(bool value) {}
    virtual void setBinary(const void* data, int size) {}
    virtual void setVector2d(const core::vector2d<float>& v) {}
    virtual void setVector3d(const core::vector3d<float>& v) {}
    virtual void setVector4d(const core::vector4d<float>& v) {}
    virtual void setPosition(const core::position2d<int>& v) {}
    virtual void setRect(const core::rect<int>& v) {}
    virtual void setQuaternion(const core::quaternion& v) {}
    virtual void setMatrix(const core::CMatrix4<float>& v) {}
    virtual void setTriangle(const core::triangle3d<float>& v) {}
    virtual void setVector2di(const core::vector2d<int>& v) {}
    virtual void setVector3di(const core::vector3d<int>& v) {}
    virtual void setVector4di(const core::vector4d<int>& v) {}
    virtual void setLine2d(const core::line2d<float>& v) {}
    virtual void setLine3d(const core::line3d<float>& v) {}
    virtual void setBBox(const core::aabbox3d<float>& v) {}
    virtual void setPlane(const core::plane3d<float>& v) {}
    virtual void setUserPointer(void* value) {}
    /// Literals: a null-terminated list, or null.
    virtual void setEnum(const char* value, const char* const* literals) {}
    virtual void setTexture(const boost::intrusive_ptr<video::ITexture>& texture) {}
    virtual void setLight(boost::intrusive_ptr<video::CLight> light) {}

    virtual E_ATTRIBUTE_VALUE_TYPE getType() const = 0;
    virtual const wchar_t* getTypeString() const = 0;

    const core::stringc& getName() const { return m_name; }

protected:
    core::stringc m_name;
    // The last argument of the add operation that made the attribute; never read back.
    bool m_flag;
};

} // namespace io
} // namespace vitrel
