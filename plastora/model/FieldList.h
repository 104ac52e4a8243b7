// The design's data fields (CGFld) and the global field list.
#pragma once
#include "model/CGFld.h"
