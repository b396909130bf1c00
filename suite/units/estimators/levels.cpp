#include "suite/units/estimators/levels.h"
