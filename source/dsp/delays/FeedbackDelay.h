#pragma once

#include "dsp/graph/Buffered.h"
#include "dsp/graph/InputAdapter.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace SPKit
{

/** A delay of a whole number of samples whose repeats run through an outside chain of units (the
    feedback loop) before they are written back, so they can be filtered or shaped. The line holds
    ten seconds at the current rate and is written round and round; the delay is the distance the
    read stays behind the write. prepare() allocates it once for the highest rate to come, after
    which rate changes only change the part of the line in use; without prepare() or reserve(), each
    rate change allocates a new line. prepare() also brings the whole line into memory, zeroed, so
    that no block faults its pages in; a line allocated on a rate change comes that way too.

    Nothing on the audio thread clears the line: a read reaching back before the last reset reads
    silence. A new delay length is crossfaded in from the one heard so far over kLengthFadeSeconds,
    so a moving length is heard as clean changes, never as a jump in the signal; a length set while
    a fade runs follows when it ends. */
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

    /** Seconds over which a new delay length is crossfaded in. */
    static constexpr float kLengthFadeSeconds = 0.005f;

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

    /** Forgets what the line holds (reads reaching back before now are silent) and ends a length
        fade: the length set is heard at once. */
    void reset() override;

    /** True while every index stays inside the line. */
    bool invariant() const override;

    /** Sets the delay to d samples, at least kMinDelayLength and at most the maximum length; the
        delay heard fades over to it. */
    virtual void setDelayLength (int d);

    /** Returns the delay set last, in samples (the one heard once a fade has ended). */
    virtual int getDelayLength();

    /** Returns the longest delay in samples, ten seconds at the current rate. */
    virtual int getMaxDelayLength();

    /** Makes start read the block the delay has just produced and end the unit whose output is
        written back; end then runs at this unit's rate. */
    virtual void setFeedbackLoop (Processor* start, Processor* end);

    /** Sets the factor applied to the loop's output before it is written back (not clamped). */
    virtual void setFeedbackLevel (float g);

protected:
    /** Writes the delayed signal of the next n samples (n at most kMaxBlockSize, at most the
        delay) into out, crossfading while a length fade runs. Reads only; advance() moves on. */
    void readDelayed (float* out, int n) noexcept;

    /** Moves the write position on by n samples once they are written. */
    void advance (int n) noexcept;

    /** Calls write (lineSamples, offset, run) for each stretch of the n line samples from the
        write position on, offset counting from the first of them. */
    template <typename Write>
    void forEachStretch (int n, Write&& write) noexcept
    {
        int p = position;

        for (int i = 0; i < n;)
        {
            if (p >= maxLength)
                p = 0;

            const int run = std::min (n - i, maxLength - p);
            write (line.get() + p, i, run);
            i += run;
            p += run;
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
    int maxLength = 0; // samples of the line in use, which the writes go round
    int length = 0;    // the delay set last
    int position = 0;  // where the next sample is written
    int written = 0;   // samples written since the last reset, at most maxLength
    float feedbackLevel = 0.0f;
    Processor* loopEnd = nullptr;
    InputAdapter loopSource;
    alignas (kBufferAlignment) float delayed[kMaxBlockSize] = {}; // a block read by a stereo pair

private:
    void useLineFor (float hz);

    /** Copies the samples distance behind the writes of block samples [from, from + n) into out
        at the same offsets; silence where that reaches back before the last reset. */
    void readAt (float* out, int distance, int from, int n) const noexcept;

    /** Starts fading from the delay heard to the one set, at block sample offset; at once when
        neither could be heard during the fade. */
    void startLengthFade (int offset) noexcept;

    int heardLength = 0;     // the delay heard, or faded in while a fade runs
    int fadingOutLength = 0; // the delay faded out while a fade runs
    int fadeSamples = 1;     // length of a fade at the present rate
    int fadeRemaining = 0;   // samples of the running fade still to come; 0 when none runs
    alignas (kBufferAlignment) float fadingOut[kMaxBlockSize] = {};
};

}
