#include "browser/dialogs/WebAddress.h"

namespace Halvorn::WebAddress
{
namespace
{
bool isAsciiLetterOrDigit (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isSchemeCharacter (juce::juce_wchar c)
{
    return isAsciiLetterOrDigit (c) || c == '+' || c == '-' || c == '.';
}

bool isDigits (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

/** Length of the scheme including its colon, or 0 when the address has none. */
int schemeLength (const juce::String& address)
{
    int i = 0;

    while (i < address.length() && isSchemeCharacter (address[i]))
        ++i;

    // Reading a juce::String at its end gives 0, so a text without a colon also returns here.
    if (i == 0 || address[i] != ':')
        return 0;

    // "host:8080" or "host:8080/path": a port, not a scheme.
    const auto afterColon = address.substring (i + 1);
    const auto portEnd = afterColon.indexOfChar ('/');
    if (isDigits (portEnd < 0 ? afterColon : afterColon.substring (0, portEnd)))
        return 0;

    return i + 1;
}

bool isHexDigit (juce::juce_wchar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Characters a path or query may hold as they stand; anything else must be percent-encoded.
bool isPlainUrlCharacter (juce::juce_wchar c)
{
    return isAsciiLetterOrDigit (c) || juce::String ("-._~/?&=+,:@!*#").containsChar (c);
}
} // namespace

juce::String domain (const juce::String& text)
{
    const int queryStart = text.indexOfChar ('?');
    const auto address = queryStart < 0 ? text : text.substring (0, queryStart);

    if (address.isEmpty())
        return {};

    juce::StringArray names, values;

    if (queryStart >= 0)
    {
        for (const auto& part : juce::StringArray::fromTokens (text.substring (queryStart + 1), "&", ""))
        {
            // Only the first "=" splits: "a=b=c" gives the name a and the value "b=c". A part with
            // an empty name, such as "=x", is dropped.
            const int equals = part.indexOfChar ('=');

            if (equals > 0)
            {
                // Decoding first keeps an escaped value from being escaped twice below: "a%20b"
                // becomes "a b" here and "a%20b" again in the result.
                names.add (juce::URL::removeEscapeChars (part.substring (0, equals)));
                values.add (juce::URL::removeEscapeChars (part.substring (equals + 1)));
            }
        }
    }

    int start = schemeLength (address);

    while (address[start] == '/')
        ++start;

    const int slash = address.indexOfChar (start, '/');
    const int colon = address.indexOfChar (start, ':');
    int hostEnd = address.length();

    if (slash >= 0 && colon >= 0)
        hostEnd = juce::jmin (slash, colon);
    else if (slash >= 0)
        hostEnd = slash;
    else if (colon >= 0)
        hostEnd = colon;

    auto result = address.substring (start, hostEnd);
    const auto subPath = slash >= 0 ? address.substring (slash + 1) : juce::String();

    // A lone trailing slash leaves subPath empty and is dropped: "a.org/" becomes "a.org".
    if (subPath.isNotEmpty())
        result << "/" << subPath;

    for (int i = 0; i < names.size(); ++i)
        result << (i == 0 ? "?" : "&") << juce::URL::addEscapeChars (names[i], true, false) << "="
               << juce::URL::addEscapeChars (values[i], true, false);

    return result;
}

bool isPlainWebAddress (const juce::String& address)
{
    auto p = address.getCharPointer();
    int hostLength = 0;

    while (isAsciiLetterOrDigit (*p) || *p == '.' || *p == '-')
    {
        ++hostLength;
        ++p;
    }

    if (hostLength == 0 || address[0] == '-' || address[0] == '.')
        return false;

    if (*p == ':')
    {
        ++p;
        int portLength = 0;

        while (*p >= '0' && *p <= '9')
        {
            ++portLength;
            ++p;
        }

        if (portLength == 0 || portLength > 5)
            return false;
    }

    if (p.isEmpty())
        return true;

    if (*p != '/' && *p != '?')
        return false;

    for (; ! p.isEmpty(); ++p)
    {
        if (*p == '%')
        {
            // At the end of the text p[1] is the terminator and fails, and && then keeps p[2] from
            // being read beyond it. The two digits are plain characters and pass on the next
            // turns.
            if (! (isHexDigit (p[1]) && isHexDigit (p[2])))
                return false;
        }
        else if (! isPlainUrlCharacter (*p))
        {
            return false;
        }
    }

    return true;
}

// Empty text needs no case of its own: domain() returns it empty, and an address without a host is
// refused.
juce::String visitTarget (const juce::String& fieldText)
{
    const auto address = domain (fieldText);
    return isPlainWebAddress (address) ? "http://" + address : juce::String();
}

} // namespace Halvorn::WebAddress
