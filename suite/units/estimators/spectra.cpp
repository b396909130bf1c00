#include "suite/units/estimators/spectra.h"
