/*
 * Builds the tables at construction; later calls only copy a handle.
 */
#include "dsp/oscillators/WavetableManager.h"

#include "dsp/oscillators/WavetableBuilder.h"

namespace SPKit
{

WavetableManager::WavetableManager()
{
    wavetable = buildWavetableSet();
}

WavetableManager::~WavetableManager() = default;

Wavetable WavetableManager::getWavetable()
{
    return wavetable;
}

} // namespace SPKit

namespace Halvorn
{

// Static initialisers in other files cannot rely on this being constructed.
SPKit::WavetableManager wavetableManager;

} // namespace Halvorn
