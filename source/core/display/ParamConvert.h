#pragma once

#include "core/display/StringConvert.h"

#include <memory>

namespace Halvorn
{
/** Snaps a value that a control is being dragged to onto its parameter's grid. Every
    kind keeps the parameter index and the source of other parameter values (the
    processor or the editor); values are never clamped. */
class ParamConvert
{
public:
    /** Makes a converter for index that reads other parameters through parameterSource, which
        must outlive it (it may be null, and then every other parameter reads 0). */
    ParamConvert (int index, const StringConvert::Parameters* parameterSource) noexcept;
    virtual ~ParamConvert() = default;

    /** The value snapped to the grid; fine is true while the control is in its fine
        (zoomed) mode. NaN, infinities and values too large for the grid come back as
        they are. */
    virtual float convert (float value, bool fine) const = 0;

    /** (int) (steps * value + 0.5) / steps in single precision: for value >= 0 the
        nearest of steps + 1 positions per unit, halves upwards. */
    static float snapToSteps (float value, float steps) noexcept;

protected:
    /** The current value of another parameter, 0 when there is no parameter source. */
    float readParameter (int otherIndex) const;

    const int index;
    const StringConvert::Parameters* const parameterSource;
};

/** The converter the controls of parameter index use: a new object of the kind that
    index needs, reading other parameters through parameterSource. Any index without a grid
    (including negative ones and the host placeholders) gets the identity kind. */
std::shared_ptr<ParamConvert> getParamConvert (int index, const StringConvert::Parameters* parameterSource);

} // namespace Halvorn
