// Precompiled once for every library above the data layer: the common Qt headers, the core
// units and the Firebird layer. Nothing here changes with the schema: the data module and its
// record headers are included by the units that use them, so that a change there rebuilds
// only those.
#pragma once
#include "core/CorePch.h"
#include "core/Decimal.h"
#include "core/TValue.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/fb/DataSet.h"
#include "data/fb/FbConnection.h"
