/*
 * Writes skins, morphs, coronas and modular skins as records of fixed size, addressing each word
 * by its byte offset. writeControllers() and writeCoronas() fill libraries that hang on the root,
 * while writeModularSkin() returns its record for the caller to refer to. Blocks are allocated,
 * filled and then linked from their parent record. In skins and morphs, an empty list gets no
 * block and its reference word is not written.
 */
#include "tools/vdae/VdaeControllers.h"

namespace testsupport
{

namespace
{

// Sizes in bytes, also used as strides in the library and category arrays. Every offset written
// must stay inside them: the last word of a skin is at 152 and ends at 156.
const std::uint32_t ControllerSize = 12;
const std::uint32_t SkinSize = 156;
const std::uint32_t MorphSize = 32;
const std::uint32_t CoronasSize = 36;
const std::uint32_t CategorySize = 16;

// Used for joints that have a name but no inverse bind matrix.
const std::array<float, 16> Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Takes 64 bytes and keeps the array's element order; nothing is transposed.
void putMatrix(VdaeWriter& writer, VdaePlace at, const std::array<float, 16>& m)
{
    for (std::uint32_t i = 0; i < 16; ++i)
        writer.putFloat(at + 4 * i, m[i]);
}

// The number of joint names sizes both the matrix and the name array. Without joints neither is
// written, but the bind shape matrix, the source, the joint count and maxInfluences still are.
void writeSkin(VdaeWriter& writer, VdaePlace at, const VdaeSkin& skin)
{
    const std::uint32_t joints = static_cast<std::uint32_t>(skin.jointNames.size());
    if (joints)
    {
        const VdaePlace matrices = writer.alloc(64 * joints);
        // The matrix list may be shorter than the name list, in which case the remaining joints
        // get the identity; surplus matrices are ignored.
        for (std::uint32_t j = 0; j < joints; ++j)
            putMatrix(writer, matrices + 64 * j,
                      j < skin.inverseBindMatrices.size() ? skin.inverseBindMatrices[j] : Identity);
        writer.ref(at + 4, matrices);
        const VdaePlace names = writer.alloc(4 * joints);
        for (std::uint32_t j = 0; j < joints; ++j)
            writer.refStr(names + 4 * j, skin.jointNames[j]);
        writer.ref(at + 120, names);
    }
    putMatrix(writer, at + 16, skin.bindShapeMatrix);
    writer.refStr(at + 112, skin.source);
    // An override of 0 or more changes only the stated count, not the arrays written above.
    writer.put32(at + 116,
                 skin.jointCountOverride >= 0 ? static_cast<std::uint32_t>(skin.jointCountOverride) : joints);
    // One word of joint numbers plus one float per influence: maxInfluences 3 gives 16 bytes per
    // vertex.
    const std::uint32_t stride = (skin.maxInfluences + 1u) * 4u;
    if (!skin.influences.empty())
    {
        const VdaePlace records = writer.alloc(stride * static_cast<std::uint32_t>(skin.influences.size()));
        for (std::uint32_t v = 0; v < skin.influences.size(); ++v)
        {
            const VdaeInfluence& influence = skin.influences[v];
            const VdaePlace record = records + stride * v;
            // Packs four joint numbers into one word, the first in the lowest byte, so 1, 2, 3, 4
            // become 0x04030201. Each must stay below 256 to keep to its own byte.
            writer.put32(record, std::uint32_t(influence.joints[0]) |
                                     std::uint32_t(influence.joints[1]) << 8 |
                                     std::uint32_t(influence.joints[2]) << 16 |
                                     std::uint32_t(influence.joints[3]) << 24);
            // At most four weights are written, although the stride grows with maxInfluences: for
            // 6, a record has 28 bytes, of which the first 20 are filled here.
            for (std::uint32_t k = 0; k < skin.maxInfluences && k < 4; ++k)
                writer.putFloat(record + 4 + 4 * k, influence.weights[k]);
        }
        writer.ref(at + 128, records);
    }
    if (!skin.jointBoxes.empty())
    {
        const VdaePlace boxes = writer.alloc(24 * static_cast<std::uint32_t>(skin.jointBoxes.size()));
        // Each box is six consecutive floats. The boxes have a count of their own, so their number
        // need not equal that of the joints.
        for (std::uint32_t j = 0; j < skin.jointBoxes.size(); ++j)
            for (std::uint32_t k = 0; k < 6; ++k)
                writer.putFloat(boxes + 24 * j + 4 * k, skin.jointBoxes[j][k]);
        writer.put32(at + 140, static_cast<std::uint32_t>(skin.jointBoxes.size()));
        writer.ref(at + 144, boxes);
    }
    writer.put32(at + 152, skin.maxInfluences);
}

// The number of targets governs both arrays. With none, the count is written as 0 and neither
// reference is set.
void writeMorph(VdaeWriter& writer, VdaePlace at, const VdaeMorph& morph)
{
    writer.refStr(at, morph.source);
    writer.put32(at + 4, morph.method);
    const std::uint32_t count = static_cast<std::uint32_t>(morph.targets.size());
    writer.put32(at + 16, count);
    if (count)
    {
        const VdaePlace targets = writer.alloc(4 * count);
        for (std::uint32_t k = 0; k < count; ++k)
            writer.put32(targets + 4 * k, morph.targets[k]);
        // The targets are geometry indices in the file; post-load processing makes them
        // references, so the cell itself is a reference to the index array.
        writer.ref(at + 20, targets);
        const VdaePlace weights = writer.alloc(4 * count);
        // Targets beyond the end of the weight list get 0 and surplus weights are ignored, so both
        // arrays have the same length.
        for (std::uint32_t k = 0; k < count; ++k)
            writer.putFloat(weights + 4 * k, k < morph.weights.size() ? morph.weights[k] : 0.0f);
        writer.ref(at + 28, weights);
    }
}

} // namespace

// Each library entry holds a kind word (1 for a morph, 0 for a skin), the id and a reference to a
// separately allocated record. The morph flag decides which half of the controller is read; the
// other half is ignored.
void writeControllers(VdaeWriter& writer, const std::vector<VdaeController>& controllers)
{
    const VdaePlace library =
        writer.array(writer.root() + 108, static_cast<std::uint32_t>(controllers.size()), ControllerSize);
    for (std::uint32_t i = 0; i < controllers.size(); ++i)
    {
        const VdaeController& controller = controllers[i];
        const VdaePlace at = library + ControllerSize * i;
        writer.put32(at, controller.morph ? 1 : 0);
        writer.refStr(at + 4, controller.morph ? controller.morphRecord.id : controller.skin.id);
        const VdaePlace record = writer.alloc(controller.morph ? MorphSize : SkinSize);
        if (controller.morph)
            writeMorph(writer, record, controller.morphRecord);
        else
            writeSkin(writer, record, controller.skin);
        writer.ref(at + 8, record);
    }
}

// Each entry takes two strings, then four floats from offset 8 up to 24; the last 12 of its 36
// bytes are not filled here.
void writeCoronas(VdaeWriter& writer, const std::vector<VdaeCoronas>& coronas)
{
    const VdaePlace library =
        writer.array(writer.root() + 140, static_cast<std::uint32_t>(coronas.size()), CoronasSize);
    for (std::uint32_t i = 0; i < coronas.size(); ++i)
    {
        const VdaeCoronas& c = coronas[i];
        const VdaePlace at = library + CoronasSize * i;
        writer.refStr(at, c.id);
        writer.refStr(at + 4, c.name);
        writer.putFloats(at + 8, {c.width, c.height, c.spinRate, c.spinOffset});
    }
}

// Builds a tree of categories, their modules and the materials of each module. Nothing refers to
// the returned record until the caller links it in.
VdaePlace writeModularSkin(VdaeWriter& writer, const VdaeModularSkin& skin)
{
    const VdaePlace record = writer.alloc(24);
    const std::uint32_t count = static_cast<std::uint32_t>(skin.categories.size());
    const VdaePlace categories = writer.array(record, count, CategorySize);
    // Has to follow array(), which is given the real number of categories; only the count word is
    // replaced and all categories are still written.
    if (skin.categoryCountOverride >= 0)
        writer.put32(record, static_cast<std::uint32_t>(skin.categoryCountOverride));
    writer.put32(record + 8, skin.extraSlots);
    writer.put32(record + 20, static_cast<std::uint32_t>(skin.layer));
    for (std::uint32_t c = 0; c < count; ++c)
    {
        const VdaeCategory& category = skin.categories[c];
        const VdaePlace at = categories + CategorySize * c;
        writer.refStr(at, category.name);
        writer.refStr(at + 4, category.defaultModule);
        const VdaePlace modules =
            writer.array(at + 8, static_cast<std::uint32_t>(category.modules.size()), 8);
        for (std::uint32_t m = 0; m < category.modules.size(); ++m)
        {
            const VdaeModule& module = category.modules[m];
            // A module's 8-byte cell holds a reference in its second word to this instance, which
            // carries the url and the material array.
            const VdaePlace instance = writer.alloc(24);
            writer.refStr(instance + 4, module.url);
            const VdaePlace bound =
                writer.array(instance + 12, static_cast<std::uint32_t>(module.materials.size()), 60);
            // Of each 60-byte material entry, only the word at offset 8 is filled, with the
            // material's number from the list.
            for (std::uint32_t k = 0; k < module.materials.size(); ++k)
                writer.put32(bound + 60 * k + 8, module.materials[k]);
            writer.ref(modules + 8 * m + 4, instance);
        }
    }
    return record;
}

} // namespace testsupport
