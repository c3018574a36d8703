#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

/// Runs the installers once, in the order given, before the first test of the program: a test
/// program that runs the game's libraries installs their services as the program's start-up does,
/// with the same installers, lowest library first. Tests that want other services install their
/// doubles over these and put these back after.
class InstallServicesEnvironment : public testing::Environment
{
public:
    explicit InstallServicesEnvironment(std::initializer_list<void (*)()> installers)
        : m_installers(installers)
    {
    }
    void SetUp() override
    {
        for (void (*install)() : m_installers)
            install();
    }

private:
    std::vector<void (*)()> m_installers;
};

/// Registers the installers with GoogleTest, to run once before the first test; the environment it
/// answers belongs to GoogleTest.
inline testing::Environment* InstallServicesBeforeTheTests(std::initializer_list<void (*)()> installers)
{
    return testing::AddGlobalTestEnvironment(new InstallServicesEnvironment(installers));
}
