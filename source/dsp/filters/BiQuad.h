#pragma once

#include "dsp/graph/ChannelPair.h"
#include "dsp/graph/Controlled.h"

namespace SPKit
{

/** A second-order direct-form I filter with seven responses from the audio-equaliser cookbook.
    The control input carries the gain in dB; while one is linked every control sample recomputes
    all coefficients, otherwise only the setters do. reset clears the signal memory. */
class BiQuad : public virtual Controlled
{
public:
    /** The responses, in the order of the equaliser's type control. */
    enum Type
    {
        lowPass = 0,
        highPass,
        bandPass,
        notch,
        peakEQ,
        lowShelf,
        highShelf
    };

    /** A peak EQ at 20 Hz, one octave wide, 0 dB; the argument is not used. */
    explicit BiQuad (int unused = 0);

    /** Filters the input in place, applying a gain from the control input every update interval. */
    void process (float* buffer, int n) override;

    /** Stores hz, passes it on and recomputes the coefficients; the frequency is not limited again. */
    void setSamplingRate (float hz) override;

    /** Clears the signal memory and recomputes the coefficients. */
    void reset() override;

    /** Sets the response type; any value outside 0..6 passes the signal unchanged. */
    virtual void setType (int t);

    /** Returns the response type as set. */
    virtual int getType() const;

    /** Sets the centre or corner frequency in Hz, limited to 0.4 times the rate. With frequency
        smoothing on, the frequency glides there, except the first one after a reset. */
    virtual void setFrequency (float hz);

    /** Lets the frequency glide to each new setting with a one-pole of this time constant in
        seconds, stepped every kFrequencyGlideInterval samples; 0 (the default) jumps. */
    virtual void setFrequencySmoothing (float seconds);

    /** Samples between two steps of a frequency glide, each of which recomputes the coefficients. */
    static constexpr int kFrequencyGlideInterval = 8;

    /** Links p as the control input that carries the gain in dB. */
    virtual void setGainInput (Processor* p);

    /** Sets the gain in dB of the peak and shelf types. */
    virtual void setGain (float db);

    /** Sets Q as one minus the bandwidth in octaves: 0 is one octave wide, 1 the narrowest. */
    virtual void setQ (float newQ);

    /** Returns the frequency as stored. */
    virtual float getFrequency() const;

    /** Returns the gain in dB. */
    virtual float getGain() const;

    /** Returns Q as set. */
    virtual float getQ() const;

    /** Recomputes the five normalised coefficients from type, frequency, Q, gain and rate. */
    virtual void calculateCoeffs();

    /** Runs this filter and other, the two channels of a stereo path, in one loop from now on
        (see ChannelPair); each gives the samples it gives alone. */
    void pairWith (BiQuad& other);

    /** The parts of the cookbook law that depend on frequency, bandwidth and rate only. */
    template <typename Real>
    struct Angles
    {
        Real sn = 0, cs = 1, alpha = 0;
    };

private:
    friend class ChannelPair<BiQuad>;

    /** Coefficients and memory in double precision, used only while the single-precision
        coefficients of the current setting would be unstable. */
    struct PreciseSection
    {
        bool active = false;
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    /** Runs the recursion over buffer[begin..end) with the current coefficients. */
    void filter (float* buffer, int begin, int end) noexcept;

    /** As filter, stepping a frequency glide where one falls due. */
    void filterGliding (float* buffer, int begin, int end) noexcept;

    /** As filterPair, stepping either channel's frequency glide where one falls due. */
    void filterPairGliding (float* buffer, BiQuad& other, float* otherBuffer, int begin, int end) noexcept;

    /** Moves a gliding frequency one step on and recomputes the coefficients. */
    void stepFrequencyGlide() noexcept;

    /** Filters both channels' blocks, applying each one's gains from its control input. */
    void processPair (float* buffer, BiQuad& other, float* otherBuffer, int n);

    /** Runs both recursions over [begin..end) of their blocks with their current coefficients. */
    void filterPair (float* buffer, BiQuad& other, float* otherBuffer, int begin, int end) noexcept;

    int type = peakEQ;
    float frequency = 20.0f;
    float Q = 0.0f;
    float gain = 0.0f;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    PreciseSection precise;
    Angles<float> angles; // of the setting below, while anglesValid
    float anglesFrequency = 0.0f, anglesBandwidth = 0.0f, anglesRate = 0.0f;
    bool anglesValid = false;
    ChannelPair<BiQuad> channelPair;

    // The frequency on its way to the one set last, while gliding.
    struct FrequencyGlide
    {
        bool active = false;
        bool jumpNext = true; // the first frequency after a reset is taken at once
        float target = 0.0f;
        float time = 0.0f;
        float coefficient = 1.0f; // per step
        int samplesToStep = 0;
    };

    FrequencyGlide glide;
};

}
