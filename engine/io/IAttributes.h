#pragma once

#include "engine/io/IAttribute.h"

namespace vitrel
{
namespace io
{

/// The engine's typed, named property bag: a tree of named contexts, each an ordered list of
/// attributes. Every operation that names or numbers an attribute works on the current context.
/// Missing values are never errors: a lookup that finds nothing answers with a fixed default per kind,
/// and a value that an attribute cannot take is ignored.
///
/// Each value family has an add (always appends, even over an existing name; the first of a name wins
/// every lookup), an add-from-text, a set by name (converts into the existing attribute, else adds one),
/// gets by name and by index, and a set by index (nothing when out of range). Names are compared byte
/// for byte. The string setters by name remove the attribute when given a null text. The bounded
/// string getters copy at most `maxSize` - 1 characters and always terminate a non-empty buffer.
class IAttributes : public IReferenceCounted
{
public:
    virtual unsigned int getAttributeCount() const = 0;
    /// The name as a string owned by the attribute; null when out of range.
    virtual const char* getAttributeName(int index) = 0;
    /// `EAVT_UNKNOWN` when there is no such attribute.
    virtual E_ATTRIBUTE_VALUE_TYPE getAttributeType(const char* name) = 0;
    virtual E_ATTRIBUTE_VALUE_TYPE getAttributeType(int index) = 0;
    /// "unknown" when there is no such attribute.
    virtual const wchar_t* getAttributeTypeString(const char* name) = 0;
    virtual const wchar_t* getAttributeTypeString(int index) = 0;
    virtual bool existsAttribute(const char* name) = 0;
    /// The index of the first attribute of that name; -1 when there is none.
    virtual int findAttribute(const char* name) = 0;
    /// Empties the whole tree and makes the root current.
    virtual void clear() = 0;
    /// Enters the first child context of that name, creating it when there is none.
    virtual void push(const char* name) = 0;
    /// Enters the child named `name` followed by the number in decimal.
    virtual void push(const char* name, int number) = 0;
    /// Enters the child named "group" followed by the number in decimal.
    virtual void push(int number) = 0;
    /// Returns to the parent context; at the root it stays at the root.
    virtual void pop() = 0;
    virtual unsigned int getGroupsCount() = 0;
    /// Enters the child at `index` (creation order); an index out of range changes nothing.
    virtual void setGroup(unsigned int index) = 0;
    /// The current context's name; empty at the root.
    virtual const char* getGroupName() = 0;
    virtual void addInt(const char* name, int value, bool flag = false) = 0;
    virtual void addStringAsInt(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, int value) = 0;
    virtual int getInt(const char* name) = 0;
    virtual int getInt(int index) = 0;
    virtual void setAttribute(int index, int value) = 0;
    virtual void addFloat(const char* name, float value, bool flag = false) = 0;
    virtual void addStringAsFloat(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, float value) = 0;
    virtual float getFloat(const char* name) = 0;
    virtual float getFloat(int index) = 0;
    virtual void setAttribute(int index, float value) = 0;
    virtual void addString(const char* name, const char* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const char* text) = 0;
    virtual core::stringc getString(const char* name) = 0;
    /// Copies the text and its terminator into `out`, which must hold them all; prefer the bounded form.
    virtual void getString(const char* name, char* out) = 0;
    virtual void getString(const char* name, char* out, int maxSize) = 0;
    virtual core::stringc getString(int index) = 0;
    virtual void setAttribute(int index, const char* text) = 0;
    virtual void addString(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const wchar_t* text) = 0;
    virtual core::stringw getStringW(const char* name) = 0;
    /// Copies the text and its terminator into `out`, which must hold them all; prefer the bounded form.
    virtual void getStringW(const char* name, wchar_t* out) = 0;
    virtual void getStringW(const char* name, wchar_t* out, int maxSize) = 0;
    virtual core::stringw getStringW(int index) = 0;
    virtual void setAttribute(int index, const wchar_t* text) = 0;
    virtual void addBinary(const char* name, void* data, int size, bool flag = false) = 0;
    virtual void addStringAsBinary(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, void* data, int size) = 0;
    virtual void getBinaryData(const char* name, void* out, int maxSize) = 0;
    virtual void getBinaryData(int index, void* out, int maxSize) = 0;
    virtual void setAttribute(int index, void* data, int size) = 0;
    virtual void addArray(const char* name, const core::stringw_vector& value, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::stringw_vector& value) = 0;
    virtual core::stringw_vector getArray(const char* name) = 0;
    virtual core::stringw_vector getArray(int index) = 0;
    virtual void setAttribute(int index, const core::stringw_vector& value) = 0;
    virtual void addBool(const char* name, bool value, bool flag = false) = 0;
    virtual void addStringAsBool(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, bool value) = 0;
    virtual bool getBool(const char* name) = 0;
    virtual bool getBool(int index) = 0;
    virtual void setAttribute(int index, bool value) = 0;
    virtual void addEnum(const char* name, const char* value, const char* const* literals,
                         bool flag = false) = 0;
    virtual void addEnum(const char* name, int value, const char* const* literals, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const char* value, const char* const* literals) = 0;
    virtual const char* getEnum(const char* name) = 0;
    virtual int getEnum(const char* name, const char* const* literals) = 0;
    virtual int getEnum(int index, const char* const* literals) = 0;
    virtual const char* getEnum(int index) = 0;
    virtual void getAttributeEnumerationLiteralsOfEnumeration(const char* name,
                                                              core::stringc_vector& out) = 0;
    virtual void getAttributeEnumerationLiteralsOfEnumeration(int index, core::stringc_vector& out) = 0;
    virtual void setAttribute(int index, const char* value, const char* const* literals) = 0;
    virtual void addColor(const char* name, video::SColor value, bool flag = false) = 0;
    virtual void addStringAsColor(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, video::SColor value) = 0;
    virtual video::SColor getColor(const char* name) = 0;
    virtual video::SColor getColor(int index) = 0;
    virtual void setAttribute(int index, video::SColor value) = 0;
    virtual void addColorf(const char* name, video::SColorf value, bool flag = false) = 0;
    virtual void addStringAsColorf(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, video::SColorf value) = 0;
    virtual video::SColorf getColorf(const char* name) = 0;
    virtual video::SColorf getColorf(int index) = 0;
    virtual void setAttribute(int index, video::SColorf value) = 0;
    virtual void addVector2di(const char* name, const core::vector2d<int>& value, bool flag = false) = 0;
    virtual void addStringAsVector2di(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::vector2d<int>& value) = 0;
    virtual core::vector2d<int> getVector2di(const char* name) = 0;
    virtual core::vector2d<int> getVector2di(int index) = 0;
    virtual void setAttribute(int index, const core::vector2d<int>& value) = 0;
    virtual void addVector3di(const char* name, const core::vector3d<int>& value, bool flag = false) = 0;
    virtual void addStringAsVector3di(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::vector3d<int>& value) = 0;
    virtual core::vector3d<int> getVector3di(const char* name) = 0;
    virtual core::vector3d<int> getVector3di(int index) = 0;
    virtual void setAttribute(int index, const core::vector3d<int>& value) = 0;
    virtual void addVector4di(const char* name, const core::vector4d<int>& value, bool flag = false) = 0;
    virtual void addStringAsVector4di(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::vector4d<int>& value) = 0;
    virtual core::vector4d<int> getVector4di(const char* name) = 0;
    virtual core::vector4d<int> getVector4di(int index) = 0;
    virtual void setAttribute(int index, const core::vector4d<int>& value) = 0;
    virtual void addVector2d(const char* name, const core::vector2d<float>& value, bool flag = false) = 0;
    virtual void addStringAsVector2d(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::vector2d<float>& value) = 0;
    virtual core::vector2d<float> getVector2d(const char* name) = 0;
    virtual core::vector2d<float> getVector2d(int index) = 0;
    virtual void setAttribute(int index, const core::vector2d<float>& value) = 0;
    virtual void addVector3d(const char* name, const core::vector3d<float>& value, bool flag = false) = 0;
    virtual void addStringAsVector3d(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::vector3d<float>& value) = 0;
    virtual core::vector3d<float> getVector3d(const char* name) = 0;
    virtual core::vector3d<float> getVector3d(int index) = 0;
    virtual void setAttribute(int index, const core::vector3d<float>& value) = 0;
    virtual void addVector4d(const char* name, const core::vector4d<float>& value, bool flag = false) = 0;
    virtual void addStringAsVector4d(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::vector4d<float>& value) = 0;
    virtual core::vector4d<float> getVector4d(const char* name) = 0;
    virtual core::vector4d<float> getVector4d(int index) = 0;
    virtual void setAttribute(int index, const core::vector4d<float>& value) = 0;
    virtual void addPosition2d(const char* name, const core::position2d<int>& value, bool flag = false) = 0;
    virtual void addStringAsPosition2d(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::position2d<int>& value) = 0;
    virtual core::position2d<int> getPosition2d(const char* name) = 0;
    virtual core::position2d<int> getPosition2d(int index) = 0;
    virtual void setAttribute(int index, const core::position2d<int>& value) = 0;
    virtual void addRect(const char* name, const core::rect<int>& value, bool flag = false) = 0;
    virtual void addStringAsRect(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::rect<int>& value) = 0;
    virtual core::rect<int> getRect(const char* name) = 0;
    virtual core::rect<int> getRect(int index) = 0;
    virtual void setAttribute(int index, const core::rect<int>& value) = 0;
    virtual void addMatrix(const char* name, const core::CMatrix4<float>& value, bool flag = false) = 0;
    virtual void addStringAsMatrix(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::CMatrix4<float>& value) = 0;
    virtual core::CMatrix4<float> getMatrix(const char* name) = 0;
    virtual core::CMatrix4<float> getMatrix(int index) = 0;
    virtual void setAttribute(int index, const core::CMatrix4<float>& value) = 0;
    virtual void addQuaternion(const char* name, const core::quaternion& value, bool flag = false) = 0;
    virtual void addStringAsQuaternion(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::quaternion& value) = 0;
    virtual core::quaternion getQuaternion(const char* name) = 0;
    virtual core::quaternion getQuaternion(int index) = 0;
    virtual void setAttribute(int index, const core::quaternion& value) = 0;
    virtual void addBox3d(const char* name, const core::aabbox3d<float>& value, bool flag = false) = 0;
    virtual void addStringAsBox3d(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::aabbox3d<float>& value) = 0;
    virtual core::aabbox3d<float> getBox3d(const char* name) = 0;
    virtual core::aabbox3d<float> getBox3d(int index) = 0;
    virtual void setAttribute(int index, const core::aabbox3d<float>& value) = 0;
    virtual void addPlane3d(const char* name, const core::plane3d<float>& value, bool flag = false) = 0;
    virtual void addStringAsPlane3d(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::plane3d<float>& value) = 0;
    virtual core::plane3d<float> getPlane3d(const char* name) = 0;
    virtual core::plane3d<float> getPlane3d(int index) = 0;
    virtual void setAttribute(int index, const core::plane3d<float>& value) = 0;
    virtual void addTriangle3d(const char* name, const core::triangle3d<float>& value, bool flag = false) = 0;
    virtual void addStringAsTriangle3d(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::triangle3d<float>& value) = 0;
    virtual core::triangle3d<float> getTriangle3d(const char* name) = 0;
    virtual core::triangle3d<float> getTriangle3d(int index) = 0;
    virtual void setAttribute(int index, const core::triangle3d<float>& value) = 0;
    virtual void addLine2d(const char* name, const core::line2d<float>& value, bool flag = false) = 0;
    virtual void addStringAsLine2d(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::line2d<float>& value) = 0;
    virtual core::line2d<float> getLine2d(const char* name) = 0;
    virtual core::line2d<float> getLine2d(int index) = 0;
    virtual void setAttribute(int index, const core::line2d<float>& value) = 0;
    virtual void addLine3d(const char* name, const core::line3d<float>& value, bool flag = false) = 0;
    virtual void addStringAsLine3d(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const core::line3d<float>& value) = 0;
    virtual core::line3d<float> getLine3d(const char* name) = 0;
    virtual core::line3d<float> getLine3d(int index) = 0;
    virtual void setAttribute(int index, const core::line3d<float>& value) = 0;
    virtual void addTexture(const char* name, const boost::intrusive_ptr<video::ITexture>& value,
                            bool flag = false) = 0;
    virtual void addStringAsTexture(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const boost::intrusive_ptr<video::ITexture>& value) = 0;
    virtual boost::intrusive_ptr<video::ITexture> getTexture(const char* name) = 0;
    virtual boost::intrusive_ptr<video::ITexture> getTexture(int index) = 0;
    virtual void setAttribute(int index, const boost::intrusive_ptr<video::ITexture>& value) = 0;
    virtual void addLight(const char* name, const boost::intrusive_ptr<video::CLight>& value,
                          bool flag = false) = 0;
    virtual void addStringAsLight(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, const boost::intrusive_ptr<video::CLight>& value) = 0;
    virtual boost::intrusive_ptr<video::CLight> getLight(const char* name) = 0;
    virtual boost::intrusive_ptr<video::CLight> getLight(int index) = 0;
    virtual void setAttribute(int index, const boost::intrusive_ptr<video::CLight>& value) = 0;
    virtual void addUserPointer(const char* name, void* value, bool flag = false) = 0;
    virtual void addStringAsUserPointer(const char* name, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* name, void* value) = 0;
    virtual void* getUserPointer(const char* name) = 0;
    virtual void* getUserPointer(int index) = 0;
    virtual void setAttribute(int index, void* value) = 0;
};

} // namespace io
} // namespace vitrel
