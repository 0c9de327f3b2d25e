// Normalising preset web addresses and deciding what "Visit" may open.

#include "browser/dialogs/WebAddress.h"

#include <gtest/gtest.h>

using namespace Halvorn;

TEST (WebAddress, DomainKeepsHostPathAndParameters)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };

    const Case cases[] = {
        { "https://www.halvorn.example:8080/dir/page?a=1&b", "www.halvorn.example/dir/page?a=1" },
        { "www.halvorn.example/dir/", "www.halvorn.example/dir/" },
        { "http://www.halvorn.example/", "www.halvorn.example" },
        { "mailto:someone", "someone" },
        { "?", "" },
        { "", "" },
        { "halvorn.example?q=a b&x=", "halvorn.example?q=a%20b&x=" },
        // A host with a port is a host, not a scheme.
        { "halvorn.example:8080/x", "halvorn.example/x" },
        { "localhost:8080", "localhost" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (WebAddress::domain (c.text), juce::String (c.expected)) << c.text;
}

// visitTarget builds the address anew instead of passing the text on: "https" becomes "http" and
// the port goes. Text with a space, quote, shell character, line break or broken escape is refused
// whole, not repaired, so "a%20b" passes and "%zz" gives an empty result.
TEST (WebAddress, VisitOpensOnlyPlainWebAddresses)
{
    struct Case
    {
        juce::String fieldText;
        juce::String launched; // empty: "Visit" is disabled
    };

    const Case cases[] = {
        { "www.halvorn.example", "http://www.halvorn.example" },
        { "https://www.halvorn.example/velmora/", "http://www.halvorn.example/velmora/" },
        { "halvorn.example:8080/presets", "http://halvorn.example/presets" },
        { "halvorn.example/a%20b", "http://halvorn.example/a%20b" },
        { "halvorn.example/my presets", "" },
        { "halvorn.example/\"quoted\"", "" },
        { "halvorn.example/'quoted'", "" },
        { "halvorn.example/$(touch /tmp/x)", "" },
        { "$(touch /tmp/x)", "" },
        { "halvorn.example/`id`", "" },
        { "halvorn.example\nrm -rf", "" },
        { "halvorn.example/x;id", "" },
        { "javascript:alert(1)", "" },
        { "halvorn.example/%zz", "" },
        { "-oProxyCommand=x", "" },
        { "", "" },
        { "   ", "" },
    };

    // The field's text is streamed so that a failure names its case.
    for (const auto& c : cases)
        EXPECT_EQ (WebAddress::visitTarget (c.fieldText), c.launched) << c.fieldText;
}
