#pragma once

#include "tools/swf/SwfWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

// ActionScript 3 blocks (the body of a DoABC tag after its flags and name), written field by field
// as the ABC format lays them out. Every variable-length integer is a u30: 7 bits per byte, least
// significant group first; values above 28 bits take 5 bytes.

struct AbcNamespace
{
    std::uint8_t kind = 0x08;
    std::uint32_t name = 0;
};

/// A multiname: the operands written follow the kind (QName: ns, name; Multiname: name, ns set;
/// RTQName: name; MultinameL: ns set; the parameterised type 0x1D: name, then `params`; any other
/// kind: nothing).
struct AbcMultiname
{
    std::uint8_t kind = 0x07;
    std::uint32_t ns = 0;
    std::uint32_t name = 0;
    std::uint32_t nsSet = 0;
    std::vector<std::uint32_t> params;
};

/// A trait: slots and constants (kinds 0, 6) write slot id, type name (`index`), value index and,
/// when that is not 0, the value kind; kinds 1 to 5 write the id and `index`; kinds 7 to 15
/// nothing. The metadata list follows when the attributes have bit 0x4.
struct AbcTrait
{
    std::uint32_t name = 0;
    std::uint8_t kind = 0;
    std::uint8_t attributes = 0;
    std::uint32_t slotId = 0;
    std::uint32_t index = 0;
    std::uint32_t valueIndex = 0;
    std::uint8_t valueKind = 0;
    std::vector<std::uint32_t> metadata;
};

/// A method info: options are written under flag 0x08, parameter names under flag 0x80.
struct AbcMethodInfo
{
    std::vector<std::uint32_t> paramTypes;
    std::uint32_t returnType = 0;
    std::uint32_t name = 0;
    std::uint8_t flags = 0;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> options;
    std::vector<std::uint32_t> paramNames;
};

struct AbcMetadata
{
    std::uint32_t name = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> items;
};

/// An instance info: the protected namespace is written under flag 0x08.
struct AbcInstance
{
    std::uint32_t name = 0;
    std::uint32_t superName = 0;
    std::uint8_t flags = 0;
    std::uint32_t protectedNs = 0;
    std::vector<std::uint32_t> interfaces;
    std::uint32_t iinit = 0;
    std::vector<AbcTrait> traits;
};

/// A class info or a script info: the initializer and the traits.
struct AbcInitTraits
{
    std::uint32_t init = 0;
    std::vector<AbcTrait> traits;
};

struct AbcException
{
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::uint32_t target = 0;
    std::uint32_t type = 0;
    std::uint32_t name = 0;
};

struct AbcBody
{
    std::uint32_t method = 0;
    std::uint32_t maxStack = 1;
    std::uint32_t localCount = 1;
    std::uint32_t initScopeDepth = 0;
    std::uint32_t maxScopeDepth = 1;
    std::vector<std::uint8_t> code;
    std::vector<AbcException> exceptions;
    std::vector<AbcTrait> traits;
};

/// The counted tables of a block, for count overrides.
enum AbcTable
{
    ABC_INTEGERS,
    ABC_UINTEGERS,
    ABC_DOUBLES,
    ABC_STRINGS,
    ABC_NAMESPACES,
    ABC_NS_SETS,
    ABC_MULTINAMES,
    ABC_METHODS,
    ABC_METADATA,
    ABC_CLASSES,
    ABC_SCRIPTS,
    ABC_BODIES,
    ABC_TABLE_COUNT
};

/// A whole block. The pools list their stored entries (1 and up): a pool's count is written as
/// entries + 1, or 0 for an empty pool. The class count is the number of instances; `classes`
/// must be as long.
struct AbcBlock
{
    std::uint16_t minorVersion = 16;
    std::uint16_t majorVersion = 46;
    std::vector<std::uint32_t> integers;
    std::vector<std::uint32_t> uintegers;
    std::vector<double> doubles;
    std::vector<std::string> strings;
    std::vector<AbcNamespace> namespaces;
    std::vector<std::vector<std::uint32_t>> nsSets;
    std::vector<AbcMultiname> multinames;
    std::vector<AbcMethodInfo> methods;
    std::vector<AbcMetadata> metadata;
    std::vector<AbcInstance> instances;
    std::vector<AbcInitTraits> classes;
    std::vector<AbcInitTraits> scripts;
    std::vector<AbcBody> bodies;
    /// A count to write in place of the computed one (entries are written as listed); -1: computed.
    long long countOverride[ABC_TABLE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    /// Appends a string and answers its pool index.
    std::uint32_t addString(const std::string& text);
    /// Appends a QName of a new string in namespace 0 and answers its multiname index.
    std::uint32_t addQName(const std::string& text);
};

/// The bytes of `block`.
std::vector<std::uint8_t> writeAbcBlock(const AbcBlock& block);
void writeAbcU30(SwfWriter& w, std::uint32_t value);

/// AVM2 code for method bodies.
class AbcCode
{
public:
    AbcCode& op(std::uint8_t opcode)
    {
        m_bytes.push_back(opcode);
        return *this;
    }
    AbcCode& u8(std::uint8_t value) { return op(value); }
    AbcCode& u30(std::uint32_t value);

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

/// DoABC (82): u32 flags, 0-terminated name, the block.
void writeDoAbc(SwfWriter& w, const std::string& name, const std::vector<std::uint8_t>& block,
                std::uint32_t flags = 1);
/// SymbolClass (76): the count, then each character id with its class name.
void writeSymbolClass(SwfWriter& w, const std::vector<std::pair<std::uint16_t, std::string>>& symbols);

} // namespace testsupport
