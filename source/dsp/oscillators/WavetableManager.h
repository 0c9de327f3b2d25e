#pragma once

#include "dsp/oscillators/Wavetable.h"

namespace SPKit
{

/** Owns the process-wide wavetable set and hands out handles to it. */
class WavetableManager
{
public:
    /** Builds the set; runs once, during static initialisation. */
    WavetableManager();

    /** Releases the manager's share; the set goes with the last handle. */
    virtual ~WavetableManager();

    /** A new handle sharing the manager's set. */
    virtual Wavetable getWavetable();

private:
    Wavetable wavetable;

    WavetableManager (const WavetableManager&) = delete;
    WavetableManager& operator= (const WavetableManager&) = delete;
};

} // namespace SPKit

namespace Halvorn
{

/** The single set of tables shared by every oscillator of every plug-in instance. */
extern SPKit::WavetableManager wavetableManager;

} // namespace Halvorn
