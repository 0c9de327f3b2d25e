#pragma once

#include <juce_core/juce_core.h>

namespace Halvorn
{
/** Turns a normalised parameter value into the text a person reads on a control or in
    the host. */
class StringConvert
{
public:
    /** What a display converter may read besides its own value: other parameters (the
        sync switches) and the sample rate. The processor and the editor implement it. */
    class Parameters
    {
    public:
        virtual ~Parameters() = default;

        /** The current value of the parameter at index; 0 for an index without one. */
        virtual float getParameter (int index) const = 0;

        /** The sample rate the plug-in runs at, in Hz. */
        virtual float getSampleRate() const = 0;
    };

    virtual ~StringConvert() = default;

    /** The display text of value; any float gives a short, non-empty text. */
    virtual juce::String convert (float value) const = 0;
};

} // namespace Halvorn
