#pragma once

#include <gtest/gtest.h>

/// Runs `install` once, before the first test of the program: a test program that runs the game's
/// libraries installs their services as the program's start-up does, with the same installers.
/// Tests that want other services install their doubles over these and put these back after.
class InstallServicesEnvironment : public testing::Environment
{
public:
    explicit InstallServicesEnvironment(void (*install)()) : m_install(install) {}
    void SetUp() override { m_install(); }

private:
    void (*m_install)();
};
