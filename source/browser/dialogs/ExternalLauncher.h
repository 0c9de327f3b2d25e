#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Halvorn
{
/** Hands a web address or mail link to the desktop ("xdg-open" with the target as its one
    argument, started directly and never through a shell, so no character of the target can
    run a command). Tests replace the launcher so that nothing is started. */
namespace ExternalLauncher
{
using Function = std::function<bool (const juce::String& target)>;

/** Opens target with the installed launcher; false when it could not be started. */
bool open (const juce::String& target);

/** The launcher used from now on; an empty function restores the system launcher. */
void setLauncher (Function launcher);

/** Starts "xdg-open target" without a shell and without waiting for it. */
bool openWithXdgOpen (const juce::String& target);
} // namespace ExternalLauncher

/** Installs a launcher for the lifetime of the object, then restores the system one. */
class ScopedLauncher
{
public:
    explicit ScopedLauncher (ExternalLauncher::Function launcher)
    {
        ExternalLauncher::setLauncher (std::move (launcher));
    }

    ~ScopedLauncher()
    {
        ExternalLauncher::setLauncher ({});
    }
};

} // namespace Halvorn
