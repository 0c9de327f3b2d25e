#pragma once

namespace Halvorn
{
/** Number of equaliser filter types. */
constexpr int numEqTypes = 7;

/** Display names of the equaliser filter types, in the order of the type numbers. */
extern const char* const eq_types[numEqTypes];

/** The equaliser type of a normalised value, (int) (value * 6) kept inside 0..6;
    NaN gives type 0. */
int eqTypeIndex (float value) noexcept;

} // namespace Halvorn
