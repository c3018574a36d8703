/*
 * Exercises the null driver as a device of type EDT_NULL creates it, then a second null driver
 * built on top of a first one. The fixture installs the library's hooks, creates a 1024 by 600
 * device and takes the driver from it, so those tests go through the real creation path, while the
 * last test constructs both drivers directly without a device. The hook table is shared with the
 * rest of the process, so it is saved before the hooks are installed and put back once the device
 * has been dropped.
 */
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CNullShader.h"
#include "engine/video/IShaderManager.h"
#include "engine/video/SDriverRenderState.h"
#include "engine/video/SRenderPass.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

/// A device made through the real hooks of this library.
class NullDriverDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before installDeviceHooks changes the table; a later copy would make TearDown
        // restore the installed hooks instead of the earlier ones.
        saved = getDeviceHooks();
        installDeviceHooks();
        device = createDevice(EDT_NULL, {1024, 600});
        ASSERT_NE(device, nullptr);
        // The cast has no runtime check and relies on EDT_NULL yielding a CNullDriver.
        driver = static_cast<CNullDriver*>(device->getVideoDriver());
        ASSERT_NE(driver, nullptr);
    }
    void TearDown() override
    {
        // googletest runs TearDown even after a fatal failure in SetUp, so the device can still be
        // null here.
        if (device)
            device->drop();
        getDeviceHooks() = saved;
    }

    test::LogCapture log;
    SDeviceHooks saved;
    IDevice* device = nullptr;
    // Borrowed from the device without adding a reference; not to be used after TearDown drops the
    // device.
    CNullDriver* driver = nullptr;
};

TEST_F(NullDriverDevice, DeviceMakesTheNullDriverWithAWindowSizedFramebuffer)
{
    EXPECT_EQ(driver->getDriverType(), 0u);
    EXPECT_EQ(driver->getDevice(), device);
    // getVideoDriver hands out a plain pointer and the fixture adds no reference, so a higher
    // count would mean an extra holder.
    EXPECT_EQ(driver->getReferenceCount(), 1);
    EXPECT_NE(device->getFileSystem(), nullptr);
    ASSERT_NE(driver->getCurrentRenderTarget(), nullptr);
    EXPECT_EQ(driver->getCurrentRenderTarget()->getSize(), (core::dimension2d<int>(1024, 600)));
    EXPECT_EQ(driver->getScissor(), (core::rect<int>(0, 0, 1024, 600)));
    EXPECT_NE(driver->getShaderManager(), nullptr);
}

TEST_F(NullDriverDevice, TransformsOfStatesZeroToTwoAreKeptOthersIgnored)
{
    core::CMatrix4<float> moved;
    moved.setTranslation({1.0f, 2.0f, 3.0f});
    driver->setTransform(ETS_WORLD, moved);
    EXPECT_EQ(driver->getTransform(ETS_WORLD).getTranslation(), (core::vector3d<float>(1.0f, 2.0f, 3.0f)));
    // A matrix moved by (1, 2, 3) is no identity, so its flag must arrive as false, while the two
    // slots not yet written still report true.
    EXPECT_FALSE(driver->getTransform(ETS_WORLD).IdentityFlag);
    EXPECT_TRUE(driver->getTransform(ETS_VIEW).IdentityFlag);
    EXPECT_TRUE(driver->getTransform(ETS_PROJECTION).IdentityFlag);
    // The identity flag travels with the matrix.
    driver->setTransform(ETS_VIEW, core::CMatrix4<float>());
    EXPECT_TRUE(driver->getTransform(ETS_VIEW).IdentityFlag);

    // State 7 is outside the three kept slots: the write must be dropped and the read must answer
    // an identity matrix. The world matrix is compared again to show that the stray write did not
    // land there.
    const E_TRANSFORMATION_STATE beyond = static_cast<E_TRANSFORMATION_STATE>(7);
    driver->setTransform(beyond, moved);
    EXPECT_TRUE(driver->getTransform(beyond).isIdentity());
    EXPECT_EQ(driver->getTransform(ETS_WORLD).getTranslation(), (core::vector3d<float>(1.0f, 2.0f, 3.0f)));
}

TEST_F(NullDriverDevice, ClonedOwningBufferHasItsOwnCopy)
{
    std::uint8_t* data = new std::uint8_t[4]{1, 2, 3, 4};
    // The last argument hands the block over to the buffer, so the test never deletes `data`
    // itself. It stays readable for the comparison below because the buffer is released only at
    // the end.
    boost::intrusive_ptr<IBuffer> buffer = driver->createBuffer(EBT_VERTEX, EBU_STATIC, 4, data, true);
    EXPECT_EQ(buffer->getReferenceCount(), 1);
    boost::intrusive_ptr<IBuffer> copy = buffer->clone();
    ASSERT_NE(copy->getData(), nullptr);
    EXPECT_NE(copy->getData(), buffer->getData());
    EXPECT_EQ(std::memcmp(copy->getData(), data, 4), 0);
    EXPECT_TRUE(copy->getFlags() & IBuffer::EBF_OWNS_DATA);
    // Each frees its own block (the sanitiser reports a double free otherwise).
    buffer.reset();
    copy.reset();
}

TEST_F(NullDriverDevice, FixedAnswers)
{
    E_BLEND_FACTOR source, destination;
    driver->getBlendFunc(source, destination);
    EXPECT_EQ(source, EBF_ONE);
    EXPECT_EQ(destination, EBF_ZERO);
    // Both getters report a pair; only the second value of each pair, farValue and units, is
    // compared.
    float nearValue, farValue, factor, units;
    driver->getDepthRange(nearValue, farValue);
    driver->getPolygonOffset(factor, units);
    EXPECT_EQ(farValue, 1.0f);
    EXPECT_EQ(units, 1.0f);
    EXPECT_EQ(driver->getDepthFunc(), ECF_LESS);
    EXPECT_EQ(driver->getStencilFunc(), ECF_ALWAYS);
    EXPECT_EQ(driver->getStencilMask(), 0xFF);
    EXPECT_TRUE(driver->getDepthMask());
    EXPECT_FALSE(driver->getDepthTestEnable());
    EXPECT_EQ(driver->getColorFormat(), 5);
    // Setters keep nothing.
    driver->setDepthTestEnable(true);
    EXPECT_FALSE(driver->getDepthTestEnable());
    detail::driver::SRenderState state;
    // A marker value: the call must leave the caller's struct as it found it, so the same word has
    // to come back.
    state.Word0 = 0x12345678u;
    driver->getRenderState(state);
    EXPECT_EQ(state.Word0, 0x12345678u);
    EXPECT_TRUE(driver->dropTexturesData());
    EXPECT_TRUE(driver->ReinitDriver());
    EXPECT_EQ(driver->createMultipleRenderTarget(), nullptr);
}

TEST(CNullDriver, SharingConstructorTakesTheRealDriversDeviceAndLight)
{
    // The casts choose the constructor. A bare nullptr would fit both the IDevice and the
    // IVideoDriver pointer, and only the second form shares another driver's parts.
    boost::intrusive_ptr<CNullDriver> real(new CNullDriver(static_cast<IDevice*>(nullptr)));
    boost::intrusive_ptr<CNullDriver> recorder(new CNullDriver(static_cast<IVideoDriver*>(real.get())));
    EXPECT_EQ(recorder->getDevice(), real->getDevice());
    EXPECT_EQ(recorder->getDefaultDynamicLight(), real->getDefaultDynamicLight());
    // Unlike the device, the light and the three managers compared below, the shader manager is
    // not shared.
    EXPECT_NE(recorder->getShaderManager(), real->getShaderManager());
    EXPECT_EQ(recorder->getRenderTargetCount(), 1u);
    EXPECT_TRUE(recorder->getVendorName().empty());
    // All three managers are the real driver's, and the technique-map state of each driver points
    // at its renderer manager from construction on, with no map current.
    EXPECT_EQ(recorder->getMaterialRendererManager(), real->getMaterialRendererManager());
    EXPECT_EQ(recorder->getTextureManager(), real->getTextureManager());
    EXPECT_EQ(recorder->getGlobalMaterialParameterManager(), real->getGlobalMaterialParameterManager());
    for (const CNullDriver* driver : {real.get(), recorder.get()})
    {
        EXPECT_EQ(driver->getTechniqueMapManager(), real->getMaterialRendererManager());
        EXPECT_EQ(driver->getCurrentTechniqueMap(), nullptr);
    }
}

} // namespace
