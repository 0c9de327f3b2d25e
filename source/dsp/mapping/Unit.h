#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** A source that outputs one constant value, such as a note frequency or a tuning ratio. */
class Unit : public virtual Base
{
public:
    /** Sets the value to output. */
    virtual void setUnit (float value);

    /** Returns the value output. */
    virtual float getUnit() const;

    /** Fills the buffer with the value; there is no input to pull. */
    void process (float* buffer, int n) override;

    /** Does nothing: a source has no input. */
    void setInput (Processor* p) override;

private:
    float unit = 0.0f;
};

}
