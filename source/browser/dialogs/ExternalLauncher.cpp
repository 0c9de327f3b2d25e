#include "browser/dialogs/ExternalLauncher.h"

#include <cerrno>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Halvorn::ExternalLauncher
{
namespace
{
Function& installedLauncher()
{
    static Function launcher;
    return launcher;
}
juce::String findOnPath (const juce::String& name)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", ""))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile (name);

        if (candidate.existsAsFile() && candidate.hasReadAccess())
            return candidate.getFullPathName();
    }

    return {};
}
} // namespace

bool open (const juce::String& target)
{
    if (target.isEmpty())
        return false;

    if (auto& launcher = installedLauncher())
        return launcher (target);

    return openWithXdgOpen (target);
}

void setLauncher (Function launcher)
{
    installedLauncher() = std::move (launcher);
}

bool openWithXdgOpen (const juce::String& target)
{
    const auto program = findOnPath ("xdg-open");

    if (program.isEmpty())
        return false;

    // Everything the child needs is prepared before forking: between fork and exec only
    // async-signal-safe calls are made (the host has other threads running).
    const juce::CharPointer_UTF8 programPath = program.toUTF8();
    const juce::CharPointer_UTF8 argument = target.toUTF8();
    char* const arguments[] = { const_cast<char*> ("xdg-open"), const_cast<char*> (argument.getAddress()), nullptr };

    const pid_t child = fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        // The grandchild runs the launcher and is adopted by init, so the host never keeps
        // a zombie and never waits for the browser.
        if (fork() == 0)
        {
            execv (programPath.getAddress(), arguments);
            _exit (127);
        }

        _exit (0);
    }

    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

} // namespace Halvorn::ExternalLauncher
