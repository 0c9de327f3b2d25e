#pragma once

#include "dsp/graph/Buffered.h"
#include "dsp/graph/InputAdapter.h"

#include <cmath>
#include <memory>

namespace SPKit
{

/** A delay of a whole number of samples whose repeats run through an outside chain of units (the
    feedback loop) before they are written back, so they can be filtered or shaped. The line holds
    ten seconds at the current rate. prepare() allocates it once for the highest rate to come, after
    which rate changes only change the part of the line in use; without prepare() or reserve(), each
    rate change allocates a new line. prepare() also brings the whole line into memory, zeroed, so
    that no block faults its pages in; a line allocated on a rate change comes that way too. The
    running unit clears the line lazily, one sample per processed sample. */
class FeedbackDelay : public virtual Buffered
{
public:
    /** Shortest delay in samples: longer than any block, so a block's feedback is never read within
        the same block. */
    static constexpr int kMinDelayLength = 256;

    /** Seconds of delay the line holds at any rate. */
    static constexpr float kLineSeconds = 10.0f;

    /** Highest rate a line is ever sized for, in Hz; faster rates get this line. */
    static constexpr float kMaxLineSamplingRate = 768000.0f;

    /** Allocates a line for 44100 Hz, which prepare() brings into memory. */
    FeedbackDelay();

    /** Allocates the line once for rates up to maxSamplingRate (set-up only, never on the audio
        thread) and brings all of it into memory; afterwards setSamplingRate never allocates.
        Resets the unit. */
    virtual void prepare (float maxSamplingRate);

    /** Like prepare(), but leaves the line where it is, for a unit whose rate is not known yet:
        a prepare() once it is brings in only the line the unit keeps. */
    virtual void reserve (float maxSamplingRate);

    /** Outputs the delayed input and writes back the feedback loop's output times the feedback
        level. */
    void process (float* buffer, int n) override;

    /** Stores hz and passes it to the input and the feedback loop; sizes the line for ten seconds
        (allocating only if prepare() was never called and the line has another length) and
        resets. */
    void setSamplingRate (float hz) override;

    /** Starts from the front of the line again with a new clearing pass just ahead of the reads. */
    void reset() override;

    /** True while every index stays inside the line. */
    bool invariant() const override;

    /** Sets the delay to d samples, at least kMinDelayLength and at most the maximum length. */
    virtual void setDelayLength (int d);

    /** Returns the delay in samples. */
    virtual int getDelayLength();

    /** Returns the longest delay in samples, ten seconds at the current rate. */
    virtual int getMaxDelayLength();

    /** Makes start read the block the delay has just produced and end the unit whose output is
        written back; end then runs at this unit's rate. */
    virtual void setFeedbackLoop (Processor* start, Processor* end);

    /** Sets the factor applied to the loop's output before it is written back (not clamped). */
    virtual void setFeedbackLevel (float g);

protected:
    /** Zeroes the next sample of the running clearing pass, if one runs. */
    void clearStep() noexcept
    {
        if (clearIndex < clearLimit)
        {
            line[clearIndex] = 0.0f;

            if (++clearIndex == clearLimit)
            {
                clearIndex = maxLength;
                clearLimit = length;
            }
        }
    }

    /** What the feedback path writes into the line: the sample itself while its magnitude is at
        most kLoopLinearLimit, above that a soft knee toward kLoopLinearLimit + kLoopHeadroom, and
        0 for NaN. A loop whose gain exceeds 1 then settles at a loud but finite level. */
    static float limitLoopSample (float x) noexcept
    {
        if (x >= -kLoopLinearLimit && x <= kLoopLinearLimit)
            return x;

        if (std::isnan (x))
            return 0.0f;

        const float excess = std::fabs (x) - kLoopLinearLimit;
        return std::copysign (kLoopLinearLimit + kLoopHeadroom * std::tanh (excess / kLoopHeadroom), x);
    }

    /** Magnitude up to which fed-back samples are written unchanged, 18 dB above full scale. */
    static constexpr float kLoopLinearLimit = 8.0f;

    /** Room above kLoopLinearLimit that the knee approaches but never reaches. */
    static constexpr float kLoopHeadroom = 8.0f;

    std::unique_ptr<float[]> line;
    int capacity = 0;
    bool lineIsPrepared = false;
    bool lineIsInMemory = false;
    int maxLength = 0;
    int length = 0;
    int position = 0;
    int clearLimit = 0;
    int clearIndex = 0;
    float feedbackLevel = 0.0f;
    Processor* loopEnd = nullptr;
    InputAdapter loopSource;

private:
    void useLineFor (float hz);
};

}
