#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** A unit with a work buffer of its own, for pulling producers it combines or resamples.
    The buffer is 16-byte aligned and zero-filled; it is allocated only by the constructor and by
    setBufferSize, never while processing. */
class Buffered : public virtual Base
{
public:
    /** Allocates a work buffer of kMaxBlockSize floats. */
    Buffered();
    ~Buffered() override;

    /** Replaces the work buffer with n zeroed floats; throws std::bad_alloc when memory runs out. */
    virtual void setBufferSize (int n);

    /** Returns the number of floats in the work buffer. */
    virtual int getBufferSize() const;

protected:
    float* buffer = nullptr;
    int size = 0;
};

}
