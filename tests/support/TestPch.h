// Precompiled once for all test programs.
#pragma once
#include "data/DataPch.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
