#pragma once

namespace Halvorn
{
/** Told on its own call queue whenever a parameter it listens to changes. */
class ParameterListener
{
public:
    /** The parameter with this index now has this value (normalised, never clamped). */
    virtual void parameterChanged (int index, float value) = 0;

    virtual ~ParameterListener() = default;
};

}
