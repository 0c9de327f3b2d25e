#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** A multi-segment envelope of straight lines that multiplies its input by its level. Each slope
    has a duration and a target level; once started the unit runs through the slopes in turn and
    then holds the last level. The slope array (256 slopes) is allocated by the constructor. */
class Envelope : public virtual Base
{
public:
    Envelope();
    ~Envelope() override;

    /** Pulls the input and multiplies each sample by the running level. */
    void process (float* buffer, int n) override;

    /** Stores the rate and rescales every slope's duration in samples to it. */
    void setSamplingRate (float hz) override;

    /** Puts the envelope at its last slope's level, idle. */
    void reset() override;

    /** Appends a slope and makes the envelope idle at its level. */
    virtual void addSlope (float ms, float level);

    /** Changes slope i; a running slope is re-aimed so that it reaches the new level at its new end. */
    virtual void setSlope (float ms, float level, int i);

    /** How far a restart from the last slope first moves the level toward that slope's level (0 to 1). */
    virtual void setResetFactor (float f);

    /** Starts slope i from the present level. */
    virtual void setCurrentSlope (int i);

    /** The running slope, or the slope count when idle. */
    virtual int getCurrentSlope() const;

    /** The present level. */
    virtual float getCurrentLevel() const;

    /** The number of slopes added. */
    virtual int getNumSlopes() const;

    /** Slope i's duration in milliseconds. */
    virtual float getSlopeDuration (int i) const;

    /** Slope i's target level. */
    virtual float getSlopeLevel (int i) const;

private:
    struct Slope
    {
        float duration; // samples
        float level;
    };

    int slopeCount = 0;
    // The running level is kept in double: summed in single precision over the millions of samples
    // of a long slope at a high rate, it would drift by a hundredth and land with a step.
    double level = 0.0;
    double increment = 0.0; // added to the level per sample
    int currentSlope = 0;
    int counter = 0;
    float msPerSample;
    float resetFactor = 0.0f;
    Slope* slopes;

    Envelope (const Envelope&) = delete;
    Envelope& operator= (const Envelope&) = delete;
};

} // namespace SPKit
