/*
 * Holds named, typed values in a tree of contexts, reached through one wide interface. Each kind
 * of value has its own adder, and its setter and getters accept either a name or a position. The
 * setters all share the name setAttribute, so the argument types at the call site decide which
 * kind is written. Two private pointers mark the place in the tree where work goes on: one to the
 * current context, one to an attribute list. They have to move together, and the contexts they
 * refer to live in or below the embedded root.
 */
#pragma once

#include "engine/io/IAttributes.h"

#include <vector>

namespace vitrel
{
namespace io
{

/// The typed attribute container. It holds a reference to the video driver it is given and hands the
/// driver to its texture and light attributes.
class CAttributes : public IAttributes
{
public:
    /// An empty container whose current context is the root; grabs the driver when not null.
    explicit CAttributes(video::IVideoDriver* driver = nullptr);
    // The members are destroyed after this body has run, and m_root last of them. Attributes still
    // held by the root at that point are therefore released by the SContext destructor, later than
    // anything the body itself lets go.
    ~CAttributes() override;

    // A memberwise copy would leave m_currentContext and m_attributes pointing into the source
    // object's tree, and would give two containers one driver reference to release. Copying is
    // therefore ruled out at compile time, and assignment with it.
    CAttributes(const CAttributes&) = delete;
    CAttributes& operator=(const CAttributes&) = delete;

    // The count is unsigned while positions elsewhere are int. In a direct comparison a negative
    // position is converted first, so with 32-bit integers -1 becomes 4294967295 and does not
    // count as below the total; test for negative values before comparing.
    unsigned int getAttributeCount() const override;
    const char* getAttributeName(int index) override;
    E_ATTRIBUTE_VALUE_TYPE getAttributeType(const char* name) override;
    E_ATTRIBUTE_VALUE_TYPE getAttributeType(int index) override;
    const wchar_t* getAttributeTypeString(const char* name) override;
    const wchar_t* getAttributeTypeString(int index) override;
    bool existsAttribute(const char* name) override;
    // The result is a position in a list, not a lasting handle. Look it up again after attributes
    // have been removed or another context has been entered, since the same number may then mean a
    // different attribute or none.
    int findAttribute(const char* name) override;
    void clear() override;
    void push(const char* name) override;
    void push(const char* name, int number) override;
    // A literal zero matches int exactly, so push(0) comes here and not to the overload taking a
    // name, although 0 could also convert to a null pointer. push(nullptr) takes the name
    // overload.
    void push(int number) override;
    void pop() override;
    // Loop with index < getGroupsCount() rather than up to the count minus one. The type is
    // unsigned, so for zero groups the subtraction wraps around to the largest value instead of
    // giving -1.
    unsigned int getGroupsCount() override;
    void setGroup(unsigned int index) override;
    const char* getGroupName() override;

    // Default arguments of virtual functions are taken from the static type of the call, not from
    // the object. The default for flag here must stay equal to the one in IAttributes, or the same
    // call would pass different values through the two types. The setters have no such parameter,
    // so flag can be given only when adding.
    void addInt(const char* name, int value, bool flag = false) override;
    void addStringAsInt(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, int value) override;
    int getInt(const char* name) override;
    // getInt(0) selects this overload, because the literal is an int before it is a null pointer.
    // The same holds for the other getters and setters that come in a name and an index form.
    int getInt(int index) override;
    void setAttribute(int index, int value) override;
    void addFloat(const char* name, float value, bool flag = false) override;
    void addStringAsFloat(const char* name, const wchar_t* text, bool flag = false) override;
    // Pass a real float, as in 1.5f. The literal 1.5 is a double, which converts equally well to
    // int, float and bool, so the call is ambiguous and does not compile; an unsigned int argument
    // fails for the same reason.
    void setAttribute(const char* name, float value) override;
    float getFloat(const char* name) override;
    float getFloat(int index) override;
    void setAttribute(int index, float value) override;
    void addString(const char* name, const char* text, bool flag = false) override;
    // This overload also keeps text away from the bool setter: without it a narrow string literal
    // would decay to a pointer and could convert to bool. A bare nullptr is ambiguous, since it
    // fits the narrow, wide and void pointer forms equally well.
    void setAttribute(const char* name, const char* text) override;
    core::stringc getString(const char* name) override;
    // The call carries no buffer size, so the caller has to provide enough room beforehand. Use
    // the overload with maxSize when the length of the text is not known, or the one returning
    // core::stringc to avoid a buffer altogether.
    void getString(const char* name, char* out) override;
    void getString(const char* name, char* out, int maxSize) override;
    core::stringc getString(int index) override;
    void setAttribute(int index, const char* text) override;
    void addString(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const wchar_t* text) override;
    core::stringw getStringW(const char* name) override;
    void getStringW(const char* name, wchar_t* out) override;
    void getStringW(const char* name, wchar_t* out, int maxSize) override;
    core::stringw getStringW(int index) override;
    void setAttribute(int index, const wchar_t* text) override;
    void addBinary(const char* name, void* data, int size, bool flag = false) override;
    void addStringAsBinary(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, void* data, int size) override;
    // Nothing is returned, so a caller that needs the number of bytes must know it from elsewhere;
    // maxSize states only the room available in out.
    void getBinaryData(const char* name, void* out, int maxSize) override;
    void getBinaryData(int index, void* out, int maxSize) override;
    void setAttribute(int index, void* data, int size) override;
    // Arrays have no adder that starts from text, unlike most other kinds here, so the elements
    // must already be split into a core::stringw_vector.
    void addArray(const char* name, const core::stringw_vector& value, bool flag = false) override;
    void setAttribute(const char* name, const core::stringw_vector& value) override;
    core::stringw_vector getArray(const char* name) override;
    core::stringw_vector getArray(int index) override;
    void setAttribute(int index, const core::stringw_vector& value) override;
    void addBool(const char* name, bool value, bool flag = false) override;
    void addStringAsBool(const char* name, const wchar_t* text, bool flag = false) override;
    // A pointer to a const object other than character text ends up here: it cannot become void*
    // without losing const, but it does convert to bool. Such a call compiles and passes true for
    // any non-null pointer, so cast explicitly when the pointer itself is meant.
    void setAttribute(const char* name, bool value) override;
    bool getBool(const char* name) override;
    bool getBool(int index) override;
    void setAttribute(int index, bool value) override;
    // No count accompanies literals, so the end of the list has to be recognisable from the array
    // itself. The value may be given as text here or as a number in the next overload; a literal 0
    // selects the number, nullptr the text.
    void addEnum(const char* name, const char* value, const char* const* literals,
                 bool flag = false) override;
    void addEnum(const char* name, int value, const char* const* literals, bool flag = false) override;
    void setAttribute(const char* name, const char* value, const char* const* literals) override;
    // Without literals the result is text, with them it is a number. The text comes back as a
    // plain pointer and not as an owned string, so copy it if it is needed after the attribute
    // changes or is removed.
    const char* getEnum(const char* name) override;
    int getEnum(const char* name, const char* const* literals) override;
    int getEnum(int index, const char* const* literals) override;
    const char* getEnum(int index) override;
    void getAttributeEnumerationLiteralsOfEnumeration(const char* name, core::stringc_vector& out) override;
    void getAttributeEnumerationLiteralsOfEnumeration(int index, core::stringc_vector& out) override;
    void setAttribute(int index, const char* value, const char* const* literals) override;
    void addColor(const char* name, video::SColor value, bool flag = false) override;
    void addStringAsColor(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, video::SColor value) override;
    video::SColor getColor(const char* name) override;
    video::SColor getColor(int index) override;
    void setAttribute(int index, video::SColor value) override;
    void addColorf(const char* name, video::SColorf value, bool flag = false) override;
    void addStringAsColorf(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, video::SColorf value) override;
    video::SColorf getColorf(const char* name) override;
    video::SColorf getColorf(int index) override;
    void setAttribute(int index, video::SColorf value) override;
    void addVector2di(const char* name, const core::vector2d<int>& value, bool flag = false) override;
    void addStringAsVector2di(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::vector2d<int>& value) override;
    core::vector2d<int> getVector2di(const char* name) override;
    core::vector2d<int> getVector2di(int index) override;
    void setAttribute(int index, const core::vector2d<int>& value) override;
    void addVector3di(const char* name, const core::vector3d<int>& value, bool flag = false) override;
    void addStringAsVector3di(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::vector3d<int>& value) override;
    core::vector3d<int> getVector3di(const char* name) override;
    core::vector3d<int> getVector3di(int index) override;
    void setAttribute(int index, const core::vector3d<int>& value) override;
    void addVector4di(const char* name, const core::vector4d<int>& value, bool flag = false) override;
    void addStringAsVector4di(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::vector4d<int>& value) override;
    core::vector4d<int> getVector4di(const char* name) override;
    core::vector4d<int> getVector4di(int index) override;
    void setAttribute(int index, const core::vector4d<int>& value) override;
    void addVector2d(const char* name, const core::vector2d<float>& value, bool flag = false) override;
    void addStringAsVector2d(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::vector2d<float>& value) override;
    core::vector2d<float> getVector2d(const char* name) override;
    core::vector2d<float> getVector2d(int index) override;
    void setAttribute(int index, const core::vector2d<float>& value) override;
    void addVector3d(const char* name, const core::vector3d<float>& value, bool flag = false) override;
    void addStringAsVector3d(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::vector3d<float>& value) override;
    core::vector3d<float> getVector3d(const char* name) override;
    core::vector3d<float> getVector3d(int index) override;
    void setAttribute(int index, const core::vector3d<float>& value) override;
    void addVector4d(const char* name, const core::vector4d<float>& value, bool flag = false) override;
    void addStringAsVector4d(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::vector4d<float>& value) override;
    core::vector4d<float> getVector4d(const char* name) override;
    core::vector4d<float> getVector4d(int index) override;
    void setAttribute(int index, const core::vector4d<float>& value) override;
    // position2d<int> and vector2d<int> must remain distinct types. If one became an alias of the
    // other, their setAttribute overloads would have identical signatures and the class would no
    // longer compile.
    void addPosition2d(const char* name, const core::position2d<int>& value, bool flag = false) override;
    void addStringAsPosition2d(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::position2d<int>& value) override;
    core::position2d<int> getPosition2d(const char* name) override;
    core::position2d<int> getPosition2d(int index) override;
    void setAttribute(int index, const core::position2d<int>& value) override;
    void addRect(const char* name, const core::rect<int>& value, bool flag = false) override;
    void addStringAsRect(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::rect<int>& value) override;
    core::rect<int> getRect(const char* name) override;
    core::rect<int> getRect(int index) override;
    void setAttribute(int index, const core::rect<int>& value) override;
    void addMatrix(const char* name, const core::CMatrix4<float>& value, bool flag = false) override;
    void addStringAsMatrix(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::CMatrix4<float>& value) override;
    // The matrix is returned by value, as are the vectors and other shapes. Changing the result
    // leaves the stored attribute as it was; write it back with setAttribute to keep the change.
    core::CMatrix4<float> getMatrix(const char* name) override;
    core::CMatrix4<float> getMatrix(int index) override;
    void setAttribute(int index, const core::CMatrix4<float>& value) override;
    void addQuaternion(const char* name, const core::quaternion& value, bool flag = false) override;
    void addStringAsQuaternion(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::quaternion& value) override;
    core::quaternion getQuaternion(const char* name) override;
    core::quaternion getQuaternion(int index) override;
    void setAttribute(int index, const core::quaternion& value) override;
    void addBox3d(const char* name, const core::aabbox3d<float>& value, bool flag = false) override;
    void addStringAsBox3d(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::aabbox3d<float>& value) override;
    core::aabbox3d<float> getBox3d(const char* name) override;
    core::aabbox3d<float> getBox3d(int index) override;
    void setAttribute(int index, const core::aabbox3d<float>& value) override;
    void addPlane3d(const char* name, const core::plane3d<float>& value, bool flag = false) override;
    void addStringAsPlane3d(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::plane3d<float>& value) override;
    core::plane3d<float> getPlane3d(const char* name) override;
    core::plane3d<float> getPlane3d(int index) override;
    void setAttribute(int index, const core::plane3d<float>& value) override;
    void addTriangle3d(const char* name, const core::triangle3d<float>& value, bool flag = false) override;
    void addStringAsTriangle3d(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::triangle3d<float>& value) override;
    core::triangle3d<float> getTriangle3d(const char* name) override;
    core::triangle3d<float> getTriangle3d(int index) override;
    void setAttribute(int index, const core::triangle3d<float>& value) override;
    // A further kind of value needs its functions in IAttributes too, because override makes the
    // compiler reject any signature that has no virtual counterpart in the base.
    void addLine2d(const char* name, const core::line2d<float>& value, bool flag = false) override;
    void addStringAsLine2d(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::line2d<float>& value) override;
    core::line2d<float> getLine2d(const char* name) override;
    core::line2d<float> getLine2d(int index) override;
    void setAttribute(int index, const core::line2d<float>& value) override;
    void addLine3d(const char* name, const core::line3d<float>& value, bool flag = false) override;
    void addStringAsLine3d(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const core::line3d<float>& value) override;
    core::line3d<float> getLine3d(const char* name) override;
    core::line3d<float> getLine3d(int index) override;
    void setAttribute(int index, const core::line3d<float>& value) override;
    void addTexture(const char* name, const boost::intrusive_ptr<video::ITexture>& value,
                    bool flag = false) override;
    void addStringAsTexture(const char* name, const wchar_t* text, bool flag = false) override;
    // Pass an intrusive_ptr, not a raw ITexture*. A raw pointer converts to void* by a built-in
    // conversion, which ranks ahead of constructing an intrusive_ptr, so the call would go to the
    // user pointer setter. The light setter is subject to the same rule.
    void setAttribute(const char* name, const boost::intrusive_ptr<video::ITexture>& value) override;
    boost::intrusive_ptr<video::ITexture> getTexture(const char* name) override;
    boost::intrusive_ptr<video::ITexture> getTexture(int index) override;
    void setAttribute(int index, const boost::intrusive_ptr<video::ITexture>& value) override;
    void addLight(const char* name, const boost::intrusive_ptr<video::CLight>& value,
                  bool flag = false) override;
    void addStringAsLight(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, const boost::intrusive_ptr<video::CLight>& value) override;
    boost::intrusive_ptr<video::CLight> getLight(const char* name) override;
    boost::intrusive_ptr<video::CLight> getLight(int index) override;
    void setAttribute(int index, const boost::intrusive_ptr<video::CLight>& value) override;
    // A void* carries neither a type nor a reference count. The caller must keep the pointed-to
    // object alive while the pointer is in use and cast the result of getUserPointer back to the
    // type that was put in.
    void addUserPointer(const char* name, void* value, bool flag = false) override;
    void addStringAsUserPointer(const char* name, const wchar_t* text, bool flag = false) override;
    void setAttribute(const char* name, void* value) override;
    void* getUserPointer(const char* name) override;
    void* getUserPointer(int index) override;
    void setAttribute(int index, void* value) override;

    /// A named context: its attributes and children are held by one reference each; the parent is not
    /// counted.
    struct SContext : public IReferenceCounted
    {
        core::stringc Name;
        // The elements are raw pointers, so the vector's own destructor frees only its storage.
        // The references have to be dropped by clear() before the vector goes away.
        std::vector<IAttribute*, core::SAllocator<IAttribute*, 0>> Attributes;
        // Holding pointers rather than contexts keeps each child at a fixed address. When this
        // vector grows only the pointers move, so m_currentContext, m_attributes and the Parent
        // links of grandchildren remain valid.
        std::vector<SContext*, core::SAllocator<SContext*, 0>> Children;
        // Stays null until set from outside, as the constructor takes no parent. Counting this
        // link would form a cycle in which parent and child keep each other alive; uncounted, it
        // does not keep the parent alive and must not be followed once the parent is gone.
        SContext* Parent = nullptr;

        // A null name is turned into an empty string before Name is built from it, so Name always
        // starts from a real string.
        explicit SContext(const char* name) : Name(name ? name : "") {}
        // Clearing here takes the whole subtree down. If the root holds A and A holds B, dropping
        // the last reference to A runs this destructor for A, which in turn drops B.
        ~SContext() override { clear(); }
        /// Drops every child and attribute; name and parent stay.
        void clear();
    };

private:
    // Hands out a modifiable attribute even though the method is const, since constness stops at
    // the pointers held by the container. The result is a raw pointer: do not keep it past the
    // attribute's removal without taking a reference of your own.
    IAttribute* getAttributeP(const char* name) const;
    IAttribute* getAttributeP(int index) const;
    /// Appends to the current list and returns the attribute.
    IAttribute* appendAttribute(IAttribute* attribute);
    // m_currentContext and m_attributes must change in the same step. If only one moved,
    // navigation would refer to one context while additions went into the list of another.
    void enterContext(SContext* context);
    // Removal must both give up the reference held by the list and take the pointer out of it;
    // doing only the first would leave a dangling entry, doing only the second would leak the
    // attribute.
    void removeAttribute(const char* name);

    // Embedded by value, so it lives exactly as long as the container whatever its reference count
    // says; a drop that brought the count to zero would try to delete a part of this object. Being
    // declared first, it is constructed before the pointers that refer to it.
    SContext m_root;
    // A plain pointer into the tree under m_root. Before a context is cleared, this must not point
    // to one of its descendants, because dropping them could leave it dangling.
    SContext* m_currentContext;
    // Points to the vector object, not to its elements, so it stays usable when the vector
    // reallocates. Its type has to match SContext::Attributes exactly, allocator included.
    std::vector<IAttribute*, core::SAllocator<IAttribute*, 0>>* m_attributes;
    // May be null, as the constructor's default argument shows, so check it before use. It is a
    // raw pointer, which means the reference taken at construction has to be released by hand.
    video::IVideoDriver* m_driver;
};

} // namespace io
} // namespace vitrel
