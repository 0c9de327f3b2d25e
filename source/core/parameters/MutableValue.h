#pragma once

namespace Halvorn
{
/** An abstract float that can be set. */
class MutableValue
{
public:
    /** Sets the value. */
    virtual void setValue (float value) = 0;

    virtual ~MutableValue() = default;
};

}
