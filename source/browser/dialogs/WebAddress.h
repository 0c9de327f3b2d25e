#pragma once

#include <juce_core/juce_core.h>

namespace Halvorn
{
/** Web addresses as the preset details show and store them. */
namespace WebAddress
{
/** The address normalised the way the details dialog stores it: without scheme, port, empty
    query or query parts lacking "=", the remaining query parameters escaped. A host followed
    by a port ("host:8080/x") is read as host and port, not as a scheme. */
juce::String domain (const juce::String& text);

/** What "Visit" opens for the url field's text: "http://" and the normalised address, but
    only when that is a plain web address (a host of letters, digits, dots and hyphens, an
    optional port, and an optional path and query of URL characters, percent-encoded);
    otherwise the empty text, and "Visit" stays disabled. */
juce::String visitTarget (const juce::String& fieldText);

/** True for a host [":" port] ["/" path-and-query] made only of the characters above. */
bool isPlainWebAddress (const juce::String& addressWithoutScheme);
} // namespace WebAddress

} // namespace Halvorn
