// The folder and file names under which JUCE includes the 2.4 plug-in ABI.
#pragma once
#include "abi24.h"
