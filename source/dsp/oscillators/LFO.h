#pragma once

#include "dsp/oscillators/Oscillator.h"
#include "dsp/simd/Vector.h"

namespace SPKit
{

/** A sine modulator by the coupled two-variable recursion (the magic circle): two multiply-adds
    per sample, one sine only when the frequency or rate changes. Starts at 1.0 and continues
    without a jump when the frequency changes. */
class LFO : public virtual Oscillator
{
public:
    /** Outputs n samples; a linked frequency input sets the frequency at samples 0, 8, 16, ... of the pull. */
    void process (float* buffer, int n) override;

    /** Stores the rate and recomputes the coefficient for the stored frequency. */
    void setSamplingRate (float hz) override;

    /** Restarts the wave: the next output is exactly 1.0. */
    void reset() override;

    /** Stores the frequency in Hz and recomputes the coefficient. */
    void setFrequency (float f) override;

    /** Four modulators without frequency inputs, stepped side by side in the lanes of one
        vector: each lane gives exactly what its modulator's own process would. The modulators'
        state is taken on construction and handed back by storeTo. A plain value holding only
        its three vectors, without a destructor, so that a kernel holding it in a local keeps it in
        registers. */
    class FourWide
    {
    public:
        // Defined here, so that the kernel sees every step.
        explicit FourWide (LFO* const modulators[4])
            : coefficients ({ modulators[0]->coefficient, modulators[1]->coefficient, modulators[2]->coefficient, modulators[3]->coefficient })
            , xs ({ modulators[0]->x, modulators[1]->x, modulators[2]->x, modulators[3]->x })
            , ys ({ modulators[0]->y, modulators[1]->y, modulators[2]->y, modulators[3]->y })
        {
        }

        /** Hands the state back to the four modulators it was taken from. */
        void storeTo (LFO* const modulators[4]) const
        {
            alignas (16) float xOut[4];
            alignas (16) float yOut[4];
            xs.store_aligned (xOut);
            ys.store_aligned (yOut);

            for (int k = 0; k < 4; ++k)
            {
                modulators[k]->x = xOut[k];
                modulators[k]->y = yOut[k];
            }
        }

        /** The next output of all four. */
        Simd::Float4 next() noexcept
        {
            xs = xs - coefficients * ys;
            ys = coefficients * xs + ys;
            return xs;
        }

    private:
        Simd::Float4 coefficients, xs, ys;
    };

private:
    float coefficientFor (float f) const;

    float coefficient = coefficientFor (kDefaultFrequency);
    float x = 1.0f; // the output variable
    float y = 0.0f; // the quadrature variable
};

} // namespace SPKit
