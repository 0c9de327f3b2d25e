#pragma once

#include "core/display/ParamConvert.h"

namespace Halvorn
{
/** The identity: parameters without a grid. */
class QuantizeParamConvert : public ParamConvert
{
public:
    using ParamConvert::ParamConvert;
    float convert (float value, bool fine) const override;
};

/** Catches a bipolar control at its centre, unless the control is in fine mode. */
class CenterQuantizeParamConvert : public ParamConvert
{
public:
    using ParamConvert::ParamConvert;
    float convert (float value, bool fine) const override;
};

/** Whole semitones of pitch-bend range, 0 to 24. */
class BendQuantizeParamConvert : public ParamConvert
{
public:
    using ParamConvert::ParamConvert;
    float convert (float value, bool fine) const override;
};

/** Positions that reach every tempo-sync note length. */
class NoteQuantizeParamConvert : public ParamConvert
{
public:
    using ParamConvert::ParamConvert;
    float convert (float value, bool fine) const override;
};

/** Positions that reach every equaliser type. */
class EqQuantizeParamConvert : public ParamConvert
{
public:
    using ParamConvert::ParamConvert;
    float convert (float value, bool fine) const override;
};

} // namespace Halvorn
