#pragma once

#include "MovieTestSupport.h"

#include "flashrt/flashrt_abc.h"
#include "flashrt/flashrt_avm2.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/stream.h"
#include "tests/support/swf/MemoryFile.h"
#include "tools/swf/AbcWriter.h"
#include "tools/swf/SwfWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace abc_test
{

using testsupport::AbcBlock;
using testsupport::AbcBody;
using testsupport::AbcCode;
using testsupport::AbcTrait;

/// A block read from the body of a tag of its own, and where the reading stopped.
struct read_result
{
    flashrt::smart_ptr<flashrt::abc_def> abc;
    bool ok = false;
    int position = 0;
    int tag_end = 0;
};

/// Reads `block` as the whole body of a tag, for the methods of `m` (may be null). A
/// `declared_length` above the block's size makes the tag claim more bytes than the data holds.
inline read_result read_block(const std::vector<std::uint8_t>& block, flashrt::movie_definition_sub* m,
                              std::uint32_t declared_length = 0)
{
    testsupport::SwfWriter w;
    w.writeTag(82, block, true);
    std::vector<std::uint8_t> bytes = w.bytes();
    if (declared_length > block.size())
    {
        // The long form's length follows the two-byte tag code.
        for (int i = 0; i < 4; ++i)
        {
            bytes[2 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(declared_length >> (8 * i));
        }
    }
    testsupport::MemoryFile file(bytes);
    flashrt::stream in(file.file(), false);
    in.open_tag();
    read_result r;
    r.abc = new (swf::MEMHINT_DEFAULT) flashrt::abc_def(nullptr);
    r.ok = r.abc->read(&in, m);
    r.position = in.get_position();
    r.tag_end = in.get_tag_end_position();
    in.close_tag();
    return r;
}

/// Whether a captured log line starts with `prefix`.
inline bool logged_prefix(const std::string& prefix)
{
    for (const std::string& line : script_test::log_capture::lines())
    {
        if (line.compare(0, prefix.size(), prefix) == 0)
        {
            return true;
        }
    }
    return false;
}

/// A block of one class whose constructor (method 0) runs `code`; its string pool holds the
/// names of `names` as QNames (multinames 1 and up, in order) after the strings given.
struct one_class_block
{
    one_class_block() { block.methods.resize(1); }

    /// Multiname index of a new QName.
    std::uint32_t name(const std::string& text) { return block.addQName(text); }

    /// Adds the instance and class records and the constructor body.
    std::vector<std::uint8_t> bytes(const std::vector<std::uint8_t>& code, std::uint32_t local_count = 1)
    {
        AbcBlock b = block;
        if (b.instances.empty())
        {
            testsupport::AbcInstance instance;
            instance.name = class_name != 0 ? class_name : 0;
            instance.iinit = 0;
            instance.traits = traits;
            b.instances.push_back(instance);
            b.classes.resize(1);
            b.classes[0].init = 0;
        }
        AbcBody body;
        body.method = 0;
        body.localCount = local_count;
        body.code = code;
        b.bodies.push_back(body);
        return testsupport::writeAbcBlock(b);
    }

    AbcBlock block;
    std::uint32_t class_name = 0;
    std::vector<AbcTrait> traits;
};

} // namespace abc_test
