// Precompiled once for every library above the data layer: the common Qt headers and the data
// module, which nearly every window and rule includes.
#pragma once
#include "core/CorePch.h"
#include "core/Decimal.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/fb/DataSet.h"
