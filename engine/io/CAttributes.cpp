/*
 * Keeps named, typed values in a tree of groups and reads or writes them by name or by index.
 * `m_currentContext` and `m_attributes` name the current group and its list; `push`, `setGroup`,
 * `pop` and `clear` move both through `enterContext`, and lookups see that one list, not parents
 * or children. The `add` methods append without searching, setting by name changes the first match
 * or adds a new attribute, and setting by index changes only what exists. Conversion between types
 * is left to the attribute, so a value may be written as one type and read as another.
 */
#include "engine/io/CAttributes.h"

#include "engine/io/CAttributeImpl.h"
#include "engine/io/fast_atof.h"
#include "engine/video/CLight.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace vitrel
{
namespace io
{

// Gives back the references held on child groups and attributes. Both lists are emptied
// afterwards, so no dropped pointer stays reachable and a second call finds nothing to drop.
void CAttributes::SContext::clear()
{
    for (SContext* child : Children)
        child->drop();
    Children.clear();
    for (IAttribute* attribute : Attributes)
        attribute->drop();
    Attributes.clear();
}

// Starts with the root as the current group. The root is a member, not a heap object, so both
// pointers point into this very object and the root itself is never dropped.
CAttributes::CAttributes(video::IVideoDriver* driver)
    : m_root(""), m_currentContext(&m_root), m_attributes(&m_root.Attributes), m_driver(driver)
{
    // The driver is optional. It is held here because texture and light attributes added later are
    // handed this pointer.
    if (m_driver)
        m_driver->grab();
}

CAttributes::~CAttributes()
{
    // Members are destroyed only after this body ends, so the tree is emptied by hand first;
    // otherwise its textures and lights would outlast the container's reference on the driver.
    m_root.clear();
    if (m_driver)
        m_driver->drop();
}

// The one place that changes the current group. `m_attributes` is a shortcut to the list inside
// `m_currentContext`; the two must move together, or attributes would be written to one group
// while `push` and `pop` work from another.
void CAttributes::enterContext(SContext* context)
{
    m_currentContext = context;
    m_attributes = &context->Attributes;
}

// Searches the current group from the front, so among attributes of equal name the one added first
// is found. A null name finds nothing. The cost grows with the number of attributes, which matters
// to callers that read many names from a large group.
IAttribute* CAttributes::getAttributeP(const char* name) const
{
    if (!name)
        return nullptr;
    const std::size_t length = std::strlen(name);
    for (IAttribute* attribute : *m_attributes)
    {
        const core::stringc& attributeName = attribute->getName();
        // Lengths are compared first, so a name never matches a longer one that merely begins with
        // it, and `memcmp` stays within both texts.
        if (attributeName.size() == length && std::memcmp(attributeName.data(), name, length) == 0)
            return attribute;
    }
    return nullptr;
}

IAttribute* CAttributes::getAttributeP(int index) const
{
    // The cast folds the check for negative indexes into the upper bound: -1 becomes 4294967295,
    // which is beyond the list.
    if (m_attributes->empty() || static_cast<unsigned int>(index) >= m_attributes->size())
        return nullptr;
    return (*m_attributes)[static_cast<unsigned int>(index)];
}

// Takes over the creator's reference without a further `grab`; `removeAttribute` or
// `SContext::clear` drops it later. The pointer is returned so that callers can create an
// attribute and fill it in one statement.
IAttribute* CAttributes::appendAttribute(IAttribute* attribute)
{
    m_attributes->push_back(attribute);
    return attribute;
}

// Removes the first attribute of that name from the current group; an unknown name changes
// nothing. A later attribute with the same name then becomes the one that lookups find, and the
// indexes of all attributes behind the removed one fall by one.
void CAttributes::removeAttribute(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    if (!attribute)
        return;
    for (auto it = m_attributes->begin(); it != m_attributes->end(); ++it)
    {
        if (*it == attribute)
        {
            // Erasing invalidates the iterator, so the loop has to end here.
            m_attributes->erase(it);
            break;
        }
    }
    // The drop may destroy the attribute, so it comes after the list has let go of the pointer.
    attribute->drop();
}

// Counts the current group's own attributes; those in child groups are not included. Indexes run
// from 0 to one less than this.
unsigned int CAttributes::getAttributeCount() const
{
    return static_cast<unsigned int>(m_attributes->size());
}

// Returns null for an index outside the list. The text belongs to the attribute, so a caller that
// keeps the name past a removal or `clear` needs its own copy.
const char* CAttributes::getAttributeName(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getName().c_str() : nullptr;
}

E_ATTRIBUTE_VALUE_TYPE CAttributes::getAttributeType(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // `EAVT_UNKNOWN` stands for a missing attribute here.
    return attribute ? attribute->getType() : EAVT_UNKNOWN;
}

E_ATTRIBUTE_VALUE_TYPE CAttributes::getAttributeType(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getType() : EAVT_UNKNOWN;
}

const wchar_t* CAttributes::getAttributeTypeString(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // Never null: a missing attribute answers with a literal text that callers can compare or
    // print directly.
    return attribute ? attribute->getTypeString() : L"unknown";
}

const wchar_t* CAttributes::getAttributeTypeString(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getTypeString() : L"unknown";
}

// Looks in the current group only. It is the way to tell a missing attribute from one that holds
// its type's fallback value, since the getters answer both alike.
bool CAttributes::existsAttribute(const char* name)
{
    return getAttributeP(name) != nullptr;
}

// Gives the index for use with the index overloads, or -1 when the name is unknown. The index
// holds only for the current group and only until an attribute in front of it is removed.
int CAttributes::findAttribute(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    if (!attribute)
        return -1;
    // The pointer came from this same list, so this second pass merely turns it into a position.
    for (std::size_t i = 0; i < m_attributes->size(); ++i)
    {
        if ((*m_attributes)[i] == attribute)
            return static_cast<int>(i);
    }
    return -1;
}

void CAttributes::clear()
{
    m_root.clear();
    // The current group may have been one of the children just dropped; without the return to the
    // root both pointers could name a group that is gone.
    enterContext(&m_root);
}

// Enters the child group of that name and creates it if there is none. Pushing the same name twice
// from the same parent therefore reaches the same group, with the attributes written there before.
// A null name counts as the empty name. Each `push` is to be matched by a `pop`.
void CAttributes::push(const char* name)
{
    const char* wanted = name ? name : "";
    for (SContext* child : m_currentContext->Children)
    {
        if (child->Name == wanted)
        {
            enterContext(child);
            return;
        }
    }
    SContext* child = new SContext(wanted);
    // `pop` finds its way back through `Parent`, so it is set before the child becomes current.
    child->Parent = m_currentContext;
    // The parent's list keeps the reference from `new`; `SContext::clear` drops it.
    m_currentContext->Children.push_back(child);
    enterContext(child);
}

// Appends the number in decimal to the name, so ("layer", 3) enters "layer3". Nothing separates
// the two parts: ("a1", 2) and ("a", 12) both lead to "a12".
void CAttributes::push(const char* name, int number)
{
    core::stringc full(name ? name : "");
    full += core::int2stringc(number);
    push(full.c_str());
}

void CAttributes::push(int number)
{
    // `push(4)` enters the group "group4", the same one that `push("group4")` reaches.
    push("group", number);
}

void CAttributes::pop()
{
    // The root has no parent: a stray pop leaves the root current.
    if (m_currentContext->Parent)
        enterContext(m_currentContext->Parent);
}

// Counts direct children only, and so bounds the index that `setGroup` accepts.
unsigned int CAttributes::getGroupsCount()
{
    return static_cast<unsigned int>(m_currentContext->Children.size());
}

// Enters a child by position, in the order of creation. An index out of range leaves the current
// group as it is, so a `pop` written to match the call would then climb one level too far; check
// against `getGroupsCount` first.
void CAttributes::setGroup(unsigned int index)
{
    if (index < m_currentContext->Children.size())
        enterContext(m_currentContext->Children[index]);
}

const char* CAttributes::getGroupName()
{
    // The text belongs to the group and must not be used after `clear` has dropped it.
    return m_currentContext->Name.c_str();
}

// Strings, narrow and wide.

namespace
{

// The unnamed second parameter only selects the overload: `copyText` passes a value of its
// character type and gets the text of matching width.
core::stringc textOf(IAttribute& attribute, char)
{
    return attribute.getString();
}

core::stringw textOf(IAttribute& attribute, wchar_t)
{
    return attribute.getStringW();
}

/// Copies the text of `attribute` (none: the empty text) into `out` with its terminator; at most
/// `maxSize` - 1 characters when `maxSize` is not negative.
template <class Char>
void copyText(IAttribute* attribute, Char* out, int maxSize)
{
    // Written first, so a missing attribute leaves a valid empty text rather than old buffer
    // contents.
    out[0] = 0;
    if (!attribute)
        return;
    const auto text = textOf(*attribute, Char());
    std::size_t count = text.size();
    // One place is reserved for the terminator: with `maxSize` 4, "hello" is cut to "hel" plus the
    // terminator. `maxSize` must not be 0 here, because -1 as an unsigned size would be no limit
    // at all; the bounded callers reject it beforehand.
    if (maxSize >= 0 && count > static_cast<std::size_t>(maxSize - 1))
        count = static_cast<std::size_t>(maxSize - 1);
    std::copy(text.data(), text.data() + count, out);
    out[count] = 0;
}

/// Setting a string by name: null text removes the attribute, else the existing attribute takes
/// the text or a new one is added.
template <class Char, class Remove, class Add>
void setText(IAttribute* attribute, const Char* text, Remove remove, Add add)
{
    // Null is tested first, so it means removal whether or not the attribute exists. The two
    // callables let one template serve both character types while each caller picks its own
    // `addString` overload.
    if (!text)
        remove();
    else if (attribute)
        attribute->setString(text);
    else
        add();
}

} // namespace

// Appends without looking for the name. A second attribute of the same name is stored but stays
// hidden from lookups by name until the first is removed; it can be reached by index.
void CAttributes::addString(const char* name, const char* text, bool flag)
{
    appendAttribute(new CStringAttribute(name, text, flag));
}

void CAttributes::addString(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CStringAttribute(name, text, flag));
}

// An existing attribute keeps its type and reads the text in its own way: "12" set on an integer
// attribute stores the number 12. Only a new attribute becomes a string.
void CAttributes::setAttribute(const char* name, const char* text)
{
    setText(
        getAttributeP(name), text, [&] { removeAttribute(name); }, [&] { addString(name, text, false); });
}

void CAttributes::setAttribute(const char* name, const wchar_t* text)
{
    setText(
        getAttributeP(name), text, [&] { removeAttribute(name); }, [&] { addString(name, text, false); });
}

// Any attribute type may be asked for its text. A missing attribute gives an empty string, the
// same answer as an attribute holding an empty text.
core::stringc CAttributes::getString(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getString() : core::stringc();
}

core::stringw CAttributes::getStringW(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getStringW() : core::stringw();
}

// Copies without a limit, as the -1 says: the caller must provide room for the whole text and its
// terminator. A null buffer is ignored.
void CAttributes::getString(const char* name, char* out)
{
    if (out)
        copyText(getAttributeP(name), out, -1);
}

void CAttributes::getStringW(const char* name, wchar_t* out)
{
    if (out)
        copyText(getAttributeP(name), out, -1);
}

void CAttributes::getString(const char* name, char* out, int maxSize)
{
    // With no room even for a terminator nothing is written, so the buffer then keeps its former
    // contents.
    if (out && maxSize > 0)
        copyText(getAttributeP(name), out, maxSize);
}

// `maxSize` counts wide characters, not bytes: 16 stands for a buffer of 64 bytes and at most 15
// characters of text.
void CAttributes::getStringW(const char* name, wchar_t* out, int maxSize)
{
    if (out && maxSize > 0)
        copyText(getAttributeP(name), out, maxSize);
}

core::stringc CAttributes::getString(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getString() : core::stringc();
}

core::stringw CAttributes::getStringW(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getStringW() : core::stringw();
}

// Unlike the overload by name, null does not remove the attribute here but is handed to it: an
// integer becomes 0 and a boolean false. An index outside the list is ignored.
void CAttributes::setAttribute(int index, const char* text)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setString(text);
}

void CAttributes::setAttribute(int index, const wchar_t* text)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setString(text);
}

// Binary data.

void CAttributes::addBinary(const char* name, void* data, int size, bool flag)
{
    // `size` is in the same unit that `setBinary` takes later and is passed on unchecked.
    appendAttribute(new CBinaryAttribute(name, data, size, flag));
}

void CAttributes::addStringAsBinary(const char* name, const wchar_t* text, bool flag)
{
    // The attribute starts with no data, and its own `setString` turns the text into bytes. The
    // other `addStringAs` methods follow the same two steps, so each text format is defined in the
    // attribute class, not here.
    appendAttribute(new CBinaryAttribute(name, nullptr, 0, flag))->setString(text);
}

// Replaces the data of an existing attribute or adds a new one. With null data the attribute is
// not removed, in contrast to setting a null text by name.
void CAttributes::setAttribute(const char* name, void* data, int size)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setBinary(data, size);
    else
        addBinary(name, data, size, false);
}

// When the attribute is missing, `out` is left untouched, with no sign of it to the caller. The
// text getters write an empty text in that case; here the buffer has to be initialised beforehand.
void CAttributes::getBinaryData(const char* name, void* out, int maxSize)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->getBinary(out, maxSize);
}

void CAttributes::getBinaryData(int index, void* out, int maxSize)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->getBinary(out, maxSize);
}

void CAttributes::setAttribute(int index, void* data, int size)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setBinary(data, size);
}

// Wide string arrays.

void CAttributes::addArray(const char* name, const core::stringw_vector& value, bool flag)
{
    // The attribute stores its own copy of the list, so later changes to `value` do not reach it.
    appendAttribute(new CStringWArrayAttribute(name, value, flag));
}

void CAttributes::setAttribute(const char* name, const core::stringw_vector& value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setArray(value);
    else
        addArray(name, value, false);
}

// Returns a copy: editing the result changes nothing until it is given back with `setAttribute`.
// An empty list may mean a missing attribute or one with no strings.
core::stringw_vector CAttributes::getArray(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getArray() : core::stringw_vector();
}

core::stringw_vector CAttributes::getArray(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getArray() : core::stringw_vector();
}

void CAttributes::setAttribute(int index, const core::stringw_vector& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setArray(value);
}

// Enumerations.

void CAttributes::addEnum(const char* name, const char* value, const char* const* literals, bool flag)
{
    // `literals` must end with a null pointer. The attribute copies the texts, so the array need
    // not outlive the call.
    appendAttribute(new CEnumAttribute(name, value, literals, flag));
}

// Chooses the value by its position among the literals. With "off" and "on", 1 stores "on", while
// 2 or a negative number leaves the text empty.
void CAttributes::addEnum(const char* name, int value, const char* const* literals, bool flag)
{
    addEnum(name, "", literals, flag);
    // The literals have to be in place before `setInt` can look one up, hence the two steps.
    // `back()` is the attribute just appended, even if an older one has the same name.
    m_attributes->back()->setInt(value);
}

void CAttributes::setAttribute(const char* name, const char* value, const char* const* literals)
{
    // The literals travel with the value, because an existing attribute takes both through
    // `setEnum`.
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setEnum(value, literals);
    else
        addEnum(name, value, literals, false);
}

// Returns null when the attribute is missing. For an enumeration the pointer leads into the stored
// value, so setting or removing the attribute may invalidate it.
const char* CAttributes::getEnum(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getEnum() : nullptr;
}

namespace
{

// Finds `value` in the caller's null-terminated table: with "low" and "high", "high" gives 1.
// Upper and lower case must agree, unlike in `CEnumAttribute::getInt`, which also searches the
// attribute's own literals instead of the caller's.
int literalPosition(const char* value, const char* const* literals)
{
    // A null `value` is the ordinary result of asking for a missing attribute, so it counts as not
    // found.
    if (!literals || !value)
        return -1;
    for (int i = 0; literals[i]; ++i)
    {
        if (std::strcmp(literals[i], value) == 0)
            return i;
    }
    return -1;
}

} // namespace

// Answers with a position in the caller's table, which may be ordered differently from the
// literals stored in the attribute. -1 covers a missing attribute, a text not in the table and a
// null table alike.
int CAttributes::getEnum(const char* name, const char* const* literals)
{
    return literals ? literalPosition(getEnum(name), literals) : -1;
}

int CAttributes::getEnum(int index, const char* const* literals)
{
    return literals ? literalPosition(getEnum(index), literals) : -1;
}

const char* CAttributes::getEnum(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getEnum() : nullptr;
}

// Replaces the contents of `out` with a copy of the literals. If the attribute is missing or not
// an enumeration, `out` keeps what it had.
void CAttributes::getAttributeEnumerationLiteralsOfEnumeration(const char* name, core::stringc_vector& out)
{
    IAttribute* attribute = getAttributeP(name);
    // The type test is what makes the downcast valid: `getLiterals` exists only on
    // `CEnumAttribute`.
    if (attribute && attribute->getType() == EAVT_ENUM)
        out = static_cast<CEnumAttribute*>(attribute)->getLiterals();
}

void CAttributes::getAttributeEnumerationLiteralsOfEnumeration(int index, core::stringc_vector& out)
{
    IAttribute* attribute = getAttributeP(index);
    if (attribute && attribute->getType() == EAVT_ENUM)
        out = static_cast<CEnumAttribute*>(attribute)->getLiterals();
}

void CAttributes::setAttribute(int index, const char* value, const char* const* literals)
{
    // Passes value and literals on together; an index outside the list changes nothing.
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setEnum(value, literals);
}

// The remaining families differ only in their value type and attribute class.

void CAttributes::addInt(const char* name, int value, bool flag)
{
    // The constructor's 0 is a placeholder that the setter replaces at once. The numeric and
    // geometric families below are all added this way, so adding and later setting share the same
    // code path.
    appendAttribute(new CIntAttribute(name, 0, flag))->setInt(value);
}

void CAttributes::addStringAsInt(const char* name, const wchar_t* text, bool flag)
{
    // The text is parsed on entry: the attribute holds a number afterwards, not the text it came
    // from.
    appendAttribute(new CIntAttribute(name, 0, flag))->setString(text);
}

// The type of an existing attribute wins over the type of the argument. Setting 3 stores 3.0 in a
// float attribute, true in a boolean one, which then reads back as 1, and the fourth literal in an
// enumeration.
void CAttributes::setAttribute(const char* name, int value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setInt(value);
    else
        addInt(name, value, false);
}

// The result 0 may be a stored zero or a missing attribute. Other types answer in their own way: a
// boolean as 0 or 1, an enumeration with the position of its value.
int CAttributes::getInt(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getInt() : 0;
}

int CAttributes::getInt(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getInt() : 0;
}

void CAttributes::setAttribute(int index, int value)
{
    // The attribute keeps its name, type and place in the list; only the value changes.
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setInt(value);
}

// The value is stored as given. Only the text form is shortened, to six significant digits, so
// reading it as a float returns more than reading it as text.
void CAttributes::addFloat(const char* name, float value, bool flag)
{
    appendAttribute(new CFloatAttribute(name, 0.0f, flag))->setFloat(value);
}

void CAttributes::addStringAsFloat(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CFloatAttribute(name, 0.0f, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, float value)
{
    // On an existing integer attribute the fraction is lost, since `CIntAttribute::setFloat`
    // truncates; the attribute does not turn into a float one.
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setFloat(value);
    else
        addFloat(name, value, false);
}

// An integer attribute is converted to single precision, which is exact only up to 2^24: 16777217
// comes back as 16777216.
float CAttributes::getFloat(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getFloat() : 0.0f;
}

float CAttributes::getFloat(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getFloat() : 0.0f;
}

void CAttributes::setAttribute(int index, float value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setFloat(value);
}

void CAttributes::addBool(const char* name, bool value, bool flag)
{
    appendAttribute(new CBoolAttribute(name, false, flag))->setBool(value);
}

void CAttributes::addStringAsBool(const char* name, const wchar_t* text, bool flag)
{
    // Only the exact text "true" gives true; any other text gives false and is not reported.
    appendAttribute(new CBoolAttribute(name, false, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, bool value)
{
    // An existing integer or float attribute receives the boolean through its own `setBool`, so
    // its type remains what it was.
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setBool(value);
    else
        addBool(name, value, false);
}

// For a number any value other than zero counts as true. False is also the answer for a missing
// attribute, so an option that defaults to true needs `existsAttribute` first.
bool CAttributes::getBool(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getBool() : false;
}

bool CAttributes::getBool(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getBool() : false;
}

void CAttributes::setAttribute(int index, bool value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setBool(value);
}

void CAttributes::addColor(const char* name, video::SColor value, bool flag)
{
    // `setColor` is overloaded for both colour types; the argument selects the version, here the
    // `SColor` one.
    appendAttribute(new CColorAttribute(name, flag))->setColor(value);
}

void CAttributes::addStringAsColor(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CColorAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, video::SColor value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setColor(value);
    else
        addColor(name, value, false);
}

video::SColor CAttributes::getColor(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // All four components are 0 in this fallback, whereas `getColorf` answers a missing attribute
    // with 1 as its last component. The two fallbacks are not conversions of each other.
    return attribute ? attribute->getColor() : video::SColor(0, 0, 0, 0);
}

video::SColor CAttributes::getColor(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getColor() : video::SColor(0, 0, 0, 0);
}

void CAttributes::setAttribute(int index, video::SColor value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setColor(value);
}

void CAttributes::addColorf(const char* name, video::SColorf value, bool flag)
{
    appendAttribute(new CColorfAttribute(name, flag))->setColor(value);
}

void CAttributes::addStringAsColorf(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CColorfAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, video::SColorf value)
{
    // An existing `SColor` attribute is not replaced by a floating-point one; it receives the
    // value through its `SColorf` overload of `setColor`.
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setColor(value);
    else
        addColorf(name, value, false);
}

video::SColorf CAttributes::getColorf(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // Must stay equal to the fallback of the index overload, so that a missing colour looks the
    // same whichever way it is asked for.
    return attribute ? attribute->getColorf() : video::SColorf(0, 0, 0, 1);
}

video::SColorf CAttributes::getColorf(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getColorf() : video::SColorf(0, 0, 0, 1);
}

void CAttributes::setAttribute(int index, video::SColorf value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setColor(value);
}

void CAttributes::addVector2di(const char* name, const core::vector2d<int>& value, bool flag)
{
    // Integer and float vectors have separate setters, `setVector2di` and `setVector2d`, and the
    // add method has to pair the class with the matching one.
    appendAttribute(new CVector2DIAttribute(name, flag))->setVector2di(value);
}

void CAttributes::addStringAsVector2di(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CVector2DIAttribute(name, flag))->setString(text);
}

// The component type of the argument chooses between this overload and the float one, and with it
// the class of a newly added attribute.
void CAttributes::setAttribute(const char* name, const core::vector2d<int>& value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setVector2di(value);
    else
        addVector2di(name, value, false);
}

core::vector2d<int> CAttributes::getVector2di(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // The fallback is a default-constructed vector, built anew for each call; the caller never
    // gets access to the stored one.
    return attribute ? attribute->getVector2di() : core::vector2d<int>();
}

core::vector2d<int> CAttributes::getVector2di(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getVector2di() : core::vector2d<int>();
}

void CAttributes::setAttribute(int index, const core::vector2d<int>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setVector2di(value);
}

void CAttributes::addVector3di(const char* name, const core::vector3d<int>& value, bool flag)
{
    appendAttribute(new CVector3DIAttribute(name, flag))->setVector3di(value);
}

void CAttributes::addStringAsVector3di(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CVector3DIAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::vector3d<int>& value)
{
    // Tests for the attribute once and uses the pointer directly, which avoids a second search by
    // name.
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setVector3di(value);
    else
        addVector3di(name, value, false);
}

core::vector3d<int> CAttributes::getVector3di(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // Returned by value like the other geometry types, so changing a component means reading,
    // editing and setting the whole vector again.
    return attribute ? attribute->getVector3di() : core::vector3d<int>();
}

core::vector3d<int> CAttributes::getVector3di(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getVector3di() : core::vector3d<int>();
}

void CAttributes::setAttribute(int index, const core::vector3d<int>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setVector3di(value);
}

void CAttributes::addVector4di(const char* name, const core::vector4d<int>& value, bool flag)
{
    appendAttribute(new CVector4DIAttribute(name, flag))->setVector4di(value);
}

void CAttributes::addStringAsVector4di(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CVector4DIAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::vector4d<int>& value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setVector4di(value);
    else
        addVector4di(name, value, false);
}

core::vector4d<int> CAttributes::getVector4di(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // The default constructor of `vector4d` sets X, Y, Z and W to 0, so a missing attribute reads
    // as four zeros.
    return attribute ? attribute->getVector4di() : core::vector4d<int>();
}

core::vector4d<int> CAttributes::getVector4di(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getVector4di() : core::vector4d<int>();
}

void CAttributes::setAttribute(int index, const core::vector4d<int>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setVector4di(value);
}

void CAttributes::addVector2d(const char* name, const core::vector2d<float>& value, bool flag)
{
    // Appends to whichever group is current; to place the vector in a subgroup, `push` must come
    // before this call.
    appendAttribute(new CVector2DAttribute(name, flag))->setVector2d(value);
}

void CAttributes::addStringAsVector2d(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CVector2DAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::vector2d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setVector2d(value);
    else
        addVector2d(name, value, false);
}

core::vector2d<float> CAttributes::getVector2d(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getVector2d() : core::vector2d<float>();
}

core::vector2d<float> CAttributes::getVector2d(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getVector2d() : core::vector2d<float>();
}

void CAttributes::setAttribute(int index, const core::vector2d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setVector2d(value);
}

void CAttributes::addVector3d(const char* name, const core::vector3d<float>& value, bool flag)
{
    // `flag` goes to the new attribute unchanged. The setters by name pass false when they have to
    // add one, so a value that needs the flag set must be added explicitly.
    appendAttribute(new CVector3DAttribute(name, flag))->setVector3d(value);
}

void CAttributes::addStringAsVector3d(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CVector3DAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::vector3d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setVector3d(value);
    else
        addVector3d(name, value, false);
}

core::vector3d<float> CAttributes::getVector3d(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getVector3d() : core::vector3d<float>();
}

core::vector3d<float> CAttributes::getVector3d(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getVector3d() : core::vector3d<float>();
}

void CAttributes::setAttribute(int index, const core::vector3d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setVector3d(value);
}

void CAttributes::addVector4d(const char* name, const core::vector4d<float>& value, bool flag)
{
    appendAttribute(new CVector4DAttribute(name, flag))->setVector4d(value);
}

void CAttributes::addStringAsVector4d(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CVector4DAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::vector4d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setVector4d(value);
    else
        addVector4d(name, value, false);
}

core::vector4d<float> CAttributes::getVector4d(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // Four zeros for a missing attribute, as with the integer variant.
    return attribute ? attribute->getVector4d() : core::vector4d<float>();
}

core::vector4d<float> CAttributes::getVector4d(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getVector4d() : core::vector4d<float>();
}

void CAttributes::setAttribute(int index, const core::vector4d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setVector4d(value);
}

void CAttributes::addPosition2d(const char* name, const core::position2d<int>& value, bool flag)
{
    // Positions have a class and setter of their own, apart from the integer vectors, although
    // both hold a pair of integers.
    appendAttribute(new CPosition2DAttribute(name, flag))->setPosition(value);
}

void CAttributes::addStringAsPosition2d(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CPosition2DAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::position2d<int>& value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setPosition(value);
    else
        addPosition2d(name, value, false);
}

core::position2d<int> CAttributes::getPosition2d(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getPosition() : core::position2d<int>();
}

core::position2d<int> CAttributes::getPosition2d(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getPosition() : core::position2d<int>();
}

void CAttributes::setAttribute(int index, const core::position2d<int>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setPosition(value);
}

void CAttributes::addRect(const char* name, const core::rect<int>& value, bool flag)
{
    appendAttribute(new CRectAttribute(name, flag))->setRect(value);
}

void CAttributes::addStringAsRect(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CRectAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::rect<int>& value)
{
    // The rectangle is replaced as a whole; there is no way here to set a single edge.
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setRect(value);
    else
        addRect(name, value, false);
}

core::rect<int> CAttributes::getRect(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getRect() : core::rect<int>();
}

core::rect<int> CAttributes::getRect(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getRect() : core::rect<int>();
}

void CAttributes::setAttribute(int index, const core::rect<int>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setRect(value);
}

void CAttributes::addMatrix(const char* name, const core::CMatrix4<float>& value, bool flag)
{
    appendAttribute(new CMatrixAttribute(name, flag))->setMatrix(value);
}

void CAttributes::addStringAsMatrix(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CMatrixAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::CMatrix4<float>& value)
{
    // If several matrices share the name, only the first in the list is changed.
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setMatrix(value);
    else
        addMatrix(name, value, false);
}

core::CMatrix4<float> CAttributes::getMatrix(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // Copies the whole matrix on each call, so a caller that needs several elements should fetch
    // it once.
    return attribute ? attribute->getMatrix() : core::CMatrix4<float>();
}

core::CMatrix4<float> CAttributes::getMatrix(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getMatrix() : core::CMatrix4<float>();
}

void CAttributes::setAttribute(int index, const core::CMatrix4<float>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setMatrix(value);
}

void CAttributes::addQuaternion(const char* name, const core::quaternion& value, bool flag)
{
    appendAttribute(new CQuaternionAttribute(name, flag))->setQuaternion(value);
}

void CAttributes::addStringAsQuaternion(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CQuaternionAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::quaternion& value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setQuaternion(value);
    else
        addQuaternion(name, value, false);
}

core::quaternion CAttributes::getQuaternion(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // The fallback is spelled out as (0, 1, 0, 0) instead of being left to the default
    // constructor; both overloads must give the same four numbers.
    return attribute ? attribute->getQuaternion() : core::quaternion(0, 1, 0, 0);
}

core::quaternion CAttributes::getQuaternion(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getQuaternion() : core::quaternion(0, 1, 0, 0);
}

void CAttributes::setAttribute(int index, const core::quaternion& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setQuaternion(value);
}

void CAttributes::addBox3d(const char* name, const core::aabbox3d<float>& value, bool flag)
{
    appendAttribute(new CBBoxAttribute(name, flag))->setBBox(value);
}

void CAttributes::addStringAsBox3d(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CBBoxAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::aabbox3d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setBBox(value);
    else
        addBox3d(name, value, false);
}

core::aabbox3d<float> CAttributes::getBox3d(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // Both corners are given explicitly, so a missing box is one of zero size at the origin. It
    // cannot be told from a stored box of that kind without `existsAttribute`.
    return attribute ? attribute->getBBox()
                     : core::aabbox3d<float>(core::vector3d<float>(0, 0, 0), core::vector3d<float>(0, 0, 0));
}

core::aabbox3d<float> CAttributes::getBox3d(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getBBox()
                     : core::aabbox3d<float>(core::vector3d<float>(0, 0, 0), core::vector3d<float>(0, 0, 0));
}

void CAttributes::setAttribute(int index, const core::aabbox3d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setBBox(value);
}

void CAttributes::addPlane3d(const char* name, const core::plane3d<float>& value, bool flag)
{
    appendAttribute(new CPlaneAttribute(name, flag))->setPlane(value);
}

void CAttributes::addStringAsPlane3d(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CPlaneAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::plane3d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setPlane(value);
    else
        addPlane3d(name, value, false);
}

core::plane3d<float> CAttributes::getPlane3d(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // A missing plane is the one through the origin with the normal (0, 1, 0), not a plane with a
    // zero normal, so the result can be used in calculations.
    return attribute ? attribute->getPlane() : core::plane3d<float>(core::vector3d<float>(0, 1, 0), 0.0f);
}

core::plane3d<float> CAttributes::getPlane3d(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getPlane() : core::plane3d<float>(core::vector3d<float>(0, 1, 0), 0.0f);
}

void CAttributes::setAttribute(int index, const core::plane3d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setPlane(value);
}

void CAttributes::addTriangle3d(const char* name, const core::triangle3d<float>& value, bool flag)
{
    appendAttribute(new CTriangleAttribute(name, flag))->setTriangle(value);
}

void CAttributes::addStringAsTriangle3d(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CTriangleAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::triangle3d<float>& value)
{
    // The three corners are replaced together through one `setTriangle` call.
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setTriangle(value);
    else
        addTriangle3d(name, value, false);
}

core::triangle3d<float> CAttributes::getTriangle3d(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getTriangle() : core::triangle3d<float>();
}

core::triangle3d<float> CAttributes::getTriangle3d(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getTriangle() : core::triangle3d<float>();
}

void CAttributes::setAttribute(int index, const core::triangle3d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setTriangle(value);
}

void CAttributes::addLine2d(const char* name, const core::line2d<float>& value, bool flag)
{
    appendAttribute(new CLine2dAttribute(name, flag))->setLine2d(value);
}

void CAttributes::addStringAsLine2d(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CLine2dAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::line2d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setLine2d(value);
    else
        addLine2d(name, value, false);
}

core::line2d<float> CAttributes::getLine2d(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // A missing line has both ends at the origin and so no length; code that divides by the length
    // has to allow for that.
    return attribute ? attribute->getLine2d() : core::line2d<float>(0, 0, 0, 0);
}

core::line2d<float> CAttributes::getLine2d(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getLine2d() : core::line2d<float>(0, 0, 0, 0);
}

void CAttributes::setAttribute(int index, const core::line2d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setLine2d(value);
}

void CAttributes::addLine3d(const char* name, const core::line3d<float>& value, bool flag)
{
    appendAttribute(new CLine3dAttribute(name, flag))->setLine3d(value);
}

void CAttributes::addStringAsLine3d(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CLine3dAttribute(name, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const core::line3d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setLine3d(value);
    else
        addLine3d(name, value, false);
}

core::line3d<float> CAttributes::getLine3d(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // Six zeros, two end points of three coordinates each, for a missing line.
    return attribute ? attribute->getLine3d() : core::line3d<float>(0, 0, 0, 0, 0, 0);
}

core::line3d<float> CAttributes::getLine3d(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getLine3d() : core::line3d<float>(0, 0, 0, 0, 0, 0);
}

void CAttributes::setAttribute(int index, const core::line3d<float>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setLine3d(value);
}

void CAttributes::addTexture(const char* name, const boost::intrusive_ptr<video::ITexture>& value, bool flag)
{
    // The attribute is created empty but with the container's driver, which it grabs for itself,
    // then given the texture. The driver is needed later, when the texture is read or set as text.
    appendAttribute(new CTextureAttribute(name, nullptr, m_driver, flag))->setTexture(value);
}

void CAttributes::addStringAsTexture(const char* name, const wchar_t* text, bool flag)
{
    // The driver has to be passed at creation, because `setString` resolves the text to a texture
    // through it straight away. Empty text leaves the attribute without a texture.
    appendAttribute(new CTextureAttribute(name, nullptr, m_driver, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const boost::intrusive_ptr<video::ITexture>& value)
{
    // A null texture empties the existing attribute but does not remove it; the name still exists
    // afterwards.
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setTexture(value);
    else
        addTexture(name, value, false);
}

// The returned pointer carries a reference of its own, so the texture remains valid for the caller
// even if the attribute is removed. Null means either no attribute or an attribute without a
// texture.
boost::intrusive_ptr<video::ITexture> CAttributes::getTexture(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getTexture() : nullptr;
}

boost::intrusive_ptr<video::ITexture> CAttributes::getTexture(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getTexture() : nullptr;
}

void CAttributes::setAttribute(int index, const boost::intrusive_ptr<video::ITexture>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setTexture(value);
}

void CAttributes::addLight(const char* name, const boost::intrusive_ptr<video::CLight>& value, bool flag)
{
    // Created without a light and with the driver, like a texture attribute; the light is then set
    // as a counted reference, so the attribute shares it with the caller.
    appendAttribute(new CLightAttribute(name, nullptr, m_driver, flag))->setLight(value);
}

void CAttributes::addStringAsLight(const char* name, const wchar_t* text, bool flag)
{
    appendAttribute(new CLightAttribute(name, nullptr, m_driver, flag))->setString(text);
}

void CAttributes::setAttribute(const char* name, const boost::intrusive_ptr<video::CLight>& value)
{
    // Stores a reference, not a copy of the light's settings: later changes to the light show
    // through the attribute.
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setLight(value);
    else
        addLight(name, value, false);
}

boost::intrusive_ptr<video::CLight> CAttributes::getLight(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    // The conditional turns into a counted pointer in both branches, so the caller gets either its
    // own reference or null.
    return attribute ? attribute->getLight() : nullptr;
}

boost::intrusive_ptr<video::CLight> CAttributes::getLight(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getLight() : nullptr;
}

void CAttributes::setAttribute(int index, const boost::intrusive_ptr<video::CLight>& value)
{
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setLight(value);
}

// The pointer is kept but not owned: removing the attribute leaves what it points to alone, and
// the caller must keep that alive for as long as the pointer is used.
void CAttributes::addUserPointer(const char* name, void* value, bool flag)
{
    appendAttribute(new CUserPointerAttribute(name, nullptr, flag))->setUserPointer(value);
}

void CAttributes::addStringAsUserPointer(const char* name, const wchar_t* text, bool flag)
{
    // Starts from null, which remains if the text does not name an address.
    appendAttribute(new CUserPointerAttribute(name, nullptr, flag))->setString(text);
}

// A null `value` is stored as a null pointer, whereas a null text of type `const char*` removes
// the attribute. The static type of the argument decides which of the two happens.
void CAttributes::setAttribute(const char* name, void* value)
{
    if (IAttribute* attribute = getAttributeP(name))
        attribute->setUserPointer(value);
    else
        addUserPointer(name, value, false);
}

// Gives back the bare pointer without any type; the caller has to know what was stored. Null
// stands for a missing attribute as well as a stored null.
void* CAttributes::getUserPointer(const char* name)
{
    IAttribute* attribute = getAttributeP(name);
    return attribute ? attribute->getUserPointer() : nullptr;
}

void* CAttributes::getUserPointer(int index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getUserPointer() : nullptr;
}

void CAttributes::setAttribute(int index, void* value)
{
    // Overwrites the pointer without releasing the former target, since the attribute never owned
    // it.
    if (IAttribute* attribute = getAttributeP(index))
        attribute->setUserPointer(value);
}

} // namespace io
} // namespace vitrel
