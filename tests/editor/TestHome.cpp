// The editor keeps its settings, and the processor its default bank, in the user's
// application data folder. The tests get a home folder of their own inside the build tree,
// set before anything asks for it, so they never touch the real user's files.

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace
{
struct TestHome
{
    TestHome()
    {
        const std::string home = std::string (VELMORA_TEST_ARTEFACTS_DIR) + "/../editor-test-home";
        mkdir (home.c_str(), 0755);
        setenv ("HOME", home.c_str(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }
};

const TestHome testHome;
}
