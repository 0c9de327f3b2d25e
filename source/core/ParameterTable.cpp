#include "VelmoraParameterIndex.h"
