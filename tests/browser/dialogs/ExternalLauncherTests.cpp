// The system launcher hands the target to "xdg-open" as one argument, without a shell. A
// stand-in "xdg-open" records what it received, so nothing is opened.

#include "browser/dialogs/ExternalLauncher.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Halvorn;

TEST (ExternalLauncher, TargetReachesXdgOpenAsOneArgumentWithoutAShell)
{
    const auto folder = juce::File::createTempFile ("launcher");
    ASSERT_TRUE (folder.createDirectory());
    const auto record = folder.getChildFile ("received");
    const auto witness = folder.getChildFile ("shell-ran");

    const auto fake = folder.getChildFile ("xdg-open");
    fake.replaceWithText ("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record.getFullPathName() + ".tmp'\n/bin/mv '" + record.getFullPathName() + ".tmp' '" + record.getFullPathName() + "'\n",
                          false, false, "\n");
    ASSERT_TRUE (fake.setExecutePermission (true));

    const auto savedPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);

    const juce::String target ("http://halvorn.example/$(touch " + witness.getFullPathName() + ")`id` \"x\" 'y'\nz");
    EXPECT_TRUE (ExternalLauncher::openWithXdgOpen (target));

    setenv ("PATH", savedPath.toRawUTF8(), 1);

    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (! record.existsAsFile() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (20);

    EXPECT_EQ (record.loadFileAsString(), "1|" + target);
    EXPECT_FALSE (witness.exists());

    // Without an xdg-open on the path nothing starts, and the failure is reported.
    setenv ("PATH", folder.getChildFile ("empty").getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE (ExternalLauncher::openWithXdgOpen ("http://halvorn.example"));
    setenv ("PATH", savedPath.toRawUTF8(), 1);

    folder.deleteRecursively();
}
