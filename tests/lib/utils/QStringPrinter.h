#pragma once
// Readable QString and QByteArray values in failure messages of these tests.

#include "support/QtPrinters.h"
