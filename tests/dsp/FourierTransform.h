#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace FourierTest
{

/** In-place radix-2 FFT of a power-of-two length, forward direction, in the precision of T. */
template <class T>
void fft (std::vector<std::complex<T>>& data)
{
    const size_t n = data.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const T angle = (T) -2 * (T) M_PI / (T) length;
        const std::complex<T> step (std::cos (angle), std::sin (angle));

        for (size_t start = 0; start < n; start += length)
        {
            std::complex<T> twiddle ((T) 1, (T) 0);

            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto even = data[start + k];
                const auto odd = data[start + k + length / 2] * twiddle;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                twiddle *= step;
            }
        }
    }
}

/** Power of each bin from 0 to n/2 of a real signal whose length is a power of two (rectangular window). */
inline std::vector<double> powerPerBin (const std::vector<float>& signal)
{
    std::vector<std::complex<double>> data (signal.begin(), signal.end());
    fft (data);

    std::vector<double> power (data.size() / 2 + 1);

    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm (data[k]);

    return power;
}

} // namespace FourierTest
