#pragma once

#include "dsp/graph/Buffered.h"

namespace SPKit
{

/** Sums any number of producers (up to kMaxInputs), pulling each into its work buffer in list
    order. With no inputs it outputs silence. */
class Add : public virtual Buffered
{
public:
    Add();

    /** Appends p to the inputs and hands it this unit's rate. */
    virtual void addInput (Processor* p);

    /** Removes the first occurrence of p; the last input moves into its slot. */
    virtual void removeInput (Processor* p);

    /** Returns the number of inputs in use. */
    virtual int getInputCount() const;

    /** Does nothing: inputs come only through addInput. */
    void setInput (Processor* p) override;

    /** Stores hz and passes it to every input not already running at hz. */
    void setSamplingRate (float hz) override;

    /** Outputs the sum of the inputs. */
    void process (float* buffer, int n) override;

protected:
    Processor* inputs[kMaxInputs];
    int count = 0;
};

/** Multiplies any number of producers; with no inputs it outputs ones. */
class Mul : public virtual Add
{
public:
    /** Outputs the product of the inputs. */
    void process (float* buffer, int n) override;

private:
    // The product's starting factor, kept in memory so that the multiply by it is not folded away.
    float unity = 1.0f;
};

}
