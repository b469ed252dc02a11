#pragma once
// At start, before the program works on its database: a database of an older schema revision
// is upgraded with the operator's yes (after a verified backup, with progress), a newer one or
// one that cannot be upgraded is refused with the reason. False: the program ends, the
// database as it was.

#include "data/fb/FbConnection.h"

class QWidget;

bool EnsureCurrentSchema(QWidget *parent, const fb::ConnectParams &params);
