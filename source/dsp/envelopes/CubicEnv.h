#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** A multi-segment envelope whose slopes follow parabolas: each slope has a duration, a target
    level and a curve (0.5 straight, lower starts slowly, higher starts fast). It multiplies its
    input by its level. The slope array (256 slopes) is allocated by the constructor. */
class CubicEnv : public virtual Base
{
public:
    CubicEnv();
    ~CubicEnv() override;

    /** Pulls the input and multiplies each sample by the running level. */
    void process (float* buffer, int n) override;

    /** Stores the rate and rescales every slope's duration in samples to it. */
    void setSamplingRate (float hz) override;

    /** Puts the envelope at its last slope's level, idle and at rest. */
    void reset() override;

    /** Appends a slope and makes the envelope idle at its level. */
    virtual void addSlope (float ms, float level, float curve);

    /** Changes slope i's time and level, keeping its curve. */
    virtual void setSlope (float ms, float level, int i);

    /** Changes slope i; a running slope continues as a straight line that reaches the new level at
        its new end. A running slope that has arrived at its level (a sustain) moves to the new
        level at once, or glides there when level smoothing is on. */
    virtual void setSlope (float ms, float level, float curve, int i);

    /** Lets a running slope that has arrived at its level glide to a new one with a one-pole of
        this time constant in seconds, as a smoothed gain does; 0 (the default) jumps. */
    virtual void setLevelSmoothing (float seconds);

    /** Starts slope i from the present level. */
    virtual void setCurrentSlope (int i);

    /** The running slope, or the slope count when idle. */
    virtual int getCurrentSlope() const;

    /** The number of slopes added. */
    virtual int getNumSlopes() const;

    /** The present level. */
    virtual float getCurrentLevel() const;

private:
    struct Slope
    {
        float duration; // samples
        float level;
        float curve;
    };

    int slopeCount = 0;
    int currentSlope = 0;
    int counter = 0;
    // The running curve is kept in double: summed in single precision over the millions of samples
    // of a long slope at a high rate, it would drift by up to a tenth and land with a step.
    double level = 0.0;
    double velocity = 0.0;     // change of the level per sample
    double acceleration = 0.0; // change of the velocity per sample
    float msPerSample;
    Slope* slopes;

    // A level change of an arrived slope, on its way while gliding.
    bool gliding = false;
    double glideTarget = 0.0;
    float glideTime = 0.0f;
    float glideCoefficient = 1.0f;

    /** Runs the glide over buffer[i..n) until it settles, the block ends or the slope does (then
        true); count and value are the running slope's. */
    bool runGlide (float* buffer, int& i, int n, int& count, float duration, double& value) noexcept;

    CubicEnv (const CubicEnv&) = delete;
    CubicEnv& operator= (const CubicEnv&) = delete;
};

} // namespace SPKit
