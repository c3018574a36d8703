/*
 * Checks a light's default values, where its transformation comes from, and its way through
 * attributes and XML. allocate() and clone() give a light with a matrix of its own, unless the
 * caller passes a slot pointer; then the light reads the matrix that the caller puts into the
 * slot. The serialisation tests write a light into CAttributes and read it into a second light,
 * once directly and once through saveXml() and loadXml(), and expectSameValues() compares the two.
 */
#include "engine/io/CAttributes.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/CXMLAttributesReader.h"
#include "engine/io/CXMLAttributesWriter.h"
#include "engine/io/CXMLWriter.h"
#include "engine/io/IXMLReader.h"
#include "engine/video/CLight.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using namespace vitrel;
using video::CLight;

void expectSameValues(const CLight& a, const CLight& b)
{
    EXPECT_EQ(std::memcmp(&a.AmbientColor, &b.AmbientColor, sizeof(a.AmbientColor)), 0);
    EXPECT_EQ(std::memcmp(&a.DiffuseColor, &b.DiffuseColor, sizeof(a.DiffuseColor)), 0);
    EXPECT_EQ(std::memcmp(&a.SpecularColor, &b.SpecularColor, sizeof(a.SpecularColor)), 0);
    EXPECT_EQ(a.Attenuation, b.Attenuation);
    EXPECT_EQ(a.Radius, b.Radius);
    EXPECT_EQ(a.InnerConeAngle, b.InnerConeAngle);
    EXPECT_EQ(a.OuterConeAngle, b.OuterConeAngle);
    EXPECT_EQ(a.Falloff, b.Falloff);
    EXPECT_EQ(a.Type, b.Type);
    EXPECT_EQ(a.CastShadows, b.CastShadows);
}

TEST(CLight, DefaultsAndOwnIdentityMatrix)
{
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    EXPECT_EQ(light->getReferenceCount(), 1);
    EXPECT_EQ(light->AmbientColor.r, 0.0f);
    EXPECT_EQ(light->AmbientColor.a, 1.0f);
    EXPECT_EQ(light->DiffuseColor.g, 1.0f);
    EXPECT_EQ(light->SpecularColor.b, 1.0f);
    EXPECT_EQ(light->Attenuation, (core::vector3d<float>(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(light->Radius, 3.4028234663852886e38f);
    EXPECT_EQ(light->InnerConeAngle, 0.0f);
    EXPECT_EQ(light->OuterConeAngle, 45.0f);
    EXPECT_EQ(light->Falloff, 2.0f);
    EXPECT_EQ(light->Type, 0);
    EXPECT_TRUE(light->CastShadows);
    EXPECT_FALSE(light->getTransformationSource().External);
    EXPECT_TRUE(light->getTransformation().isIdentity());
    EXPECT_EQ(light->getPosition(), (core::vector3d<float>(0.0f, 0.0f, 0.0f)));
}

TEST(CLight, ExternalSlotFollowsTheCallersMatrixAndCloneGetsItsOwn)
{
    // Declared before the lights, so it is destroyed after them; an external light keeps a bare
    // pointer to it.
    core::CMatrix4<float> nodeMatrix;
    nodeMatrix.setTranslation(core::vector3d<float>(1.0f, 2.0f, 3.0f));
    CLight::STransformationSource* slot = nullptr;
    // Passing a slot makes the transformation external. The light hands back the address of its
    // own source record, and Matrix has to be set there before the position is read. The light
    // follows the pointer and makes no copy, so the second setTranslation() shows up at once.
    boost::intrusive_ptr<CLight> light = CLight::allocate(&slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->External);
    slot->Matrix = &nodeMatrix;
    EXPECT_EQ(light->getPosition(), (core::vector3d<float>(1.0f, 2.0f, 3.0f)));
    nodeMatrix.setTranslation(core::vector3d<float>(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(light->getPosition(), (core::vector3d<float>(4.0f, 5.0f, 6.0f)));

    light->Type = 1;
    light->Radius = 7.0f;
    light->CastShadows = false;
    light->DiffuseColor = video::SColorf(0.25f, 0.5f, 0.75f, 1.0f);
    // Without a slot the clone starts with an identity matrix of its own, so its position is the
    // origin and not the (4, 5, 6) of the original.
    boost::intrusive_ptr<CLight> copy = light->clone();
    expectSameValues(*copy, *light);
    EXPECT_FALSE(copy->getTransformationSource().External);
    EXPECT_NE(copy->getTransformationSource().Matrix, &nodeMatrix);
    EXPECT_EQ(copy->getPosition(), (core::vector3d<float>(0.0f, 0.0f, 0.0f)));

    CLight::STransformationSource* copySlot = nullptr;
    // The slot lies inside the new light, so copySlot is valid only as long as that light lives.
    boost::intrusive_ptr<CLight> external = light->clone(&copySlot);
    EXPECT_EQ(copySlot, &external->getTransformationSource());
    EXPECT_TRUE(copySlot->External);
    // Releasing an external light leaves the caller's matrix alone (the sanitiser would report a
    // pool free of a stack matrix).
    light.reset();
    copySlot->Matrix = &nodeMatrix;
    external.reset();
}

// The objects made with new start with one reference, which drop() gives back. The inner block
// ends the attribute writer before its XML writer is dropped, and the bytes are copied out while
// this function still holds its reference to the file.
std::vector<unsigned char> saveXml(io::IAttributes* attributes)
{
    io::CMemoryWriteFile* file = new io::CMemoryWriteFile();
    io::CXMLWriter* xml = new io::CXMLWriter(file);
    {
        io::CXMLAttributesWriter writer(xml, true, nullptr);
        EXPECT_TRUE(writer.write(attributes));
    }
    xml->drop();
    std::vector<unsigned char> bytes(file->getBuffer(), file->getBuffer() + file->getBufferSize());
    file->drop();
    return bytes;
}

// The vector keeps its memory, so it has to stay alive until reading is done. The file can be
// dropped right after the XML reader is created, because the reader holds a reference of its own.
void loadXml(std::vector<unsigned char>& bytes, io::IAttributes* attributes)
{
    io::IReadFile* file =
        io::createMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), "light.xml", false);
    io::IXMLReader* xml = io::createIXMLReader(file);
    file->drop();
    {
        io::CXMLAttributesReader reader(xml, false, nullptr);
        EXPECT_TRUE(reader.read(attributes));
    }
    xml->drop();
}

TEST(CLight, DefaultLightWritesItsKeysInOrderAndReadsBackEqual)
{
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    // The false takes over the reference that a new object already has; adding another would leak
    // the attributes.
    boost::intrusive_ptr<io::CAttributes> written(new io::CAttributes(), false);
    light->serializeAttributes(written.get());
    const char* order[] = {"Type",   "AmbientColor",   "DiffuseColor",   "SpecularColor", "Attenuation",
                           "Radius", "InnerConeAngle", "OuterConeAngle", "Falloff",       "CastShadows"};
    ASSERT_EQ(written->getAttributeCount(), 10u);
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_STREQ(written->getAttributeName(static_cast<int>(i)), order[i]);
    EXPECT_STREQ(written->getEnum("Type"), "Point");
    EXPECT_EQ(written->getFloat("Radius"), 3.4028234663852886e38f);
    EXPECT_TRUE(written->getBool("CastShadows"));

    boost::intrusive_ptr<CLight> back = CLight::allocate();
    // The second light starts with values unlike the defaults, so the comparison fails if
    // deserializeAttributes() skips one of these three fields.
    back->Type = 2;
    back->Radius = 1.0f;
    back->CastShadows = false;
    back->deserializeAttributes(written.get());
    expectSameValues(*back, *light);
}

TEST(CLight, AttributesRoundTripThroughXml)
{
    // Values whose six-digit text form is exact: the text form has no room for the default
    // radius's exponent.
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    light->Type = 3;
    light->Radius = 250.5f;
    light->Falloff = 0.5f;
    light->InnerConeAngle = 12.25f;
    light->CastShadows = false;
    light->AmbientColor = video::SColorf(0.125f, 0.25f, 0.5f, 0.75f);
    light->Attenuation = core::vector3d<float>(1.0f, 0.5f, 0.0625f);
    boost::intrusive_ptr<io::CAttributes> written(new io::CAttributes(), false);
    light->serializeAttributes(written.get());
    EXPECT_STREQ(written->getEnum("Type"), "Ambient");

    // The light now passes through text, so the values read back are parsed from digits and not
    // copied as floats.
    std::vector<unsigned char> bytes = saveXml(written.get());
    boost::intrusive_ptr<io::CAttributes> read(new io::CAttributes(), false);
    loadXml(bytes, read.get());
    boost::intrusive_ptr<CLight> back = CLight::allocate();
    back->deserializeAttributes(read.get());
    expectSameValues(*back, *light);
}

TEST(CLight, UnknownOrMissingTypeReadsAsAllOnes)
{
    boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes(), false);
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    light->deserializeAttributes(attributes.get());
    EXPECT_EQ(light->Type, 0xFFFF);

    attributes->addString("Type", "Sun");
    // The first half left 0xFFFF here. Setting 0 makes sure that the value checked next comes from
    // the unknown name.
    light->Type = 0;
    light->deserializeAttributes(attributes.get());
    EXPECT_EQ(light->Type, 0xFFFF);
}

} // namespace
