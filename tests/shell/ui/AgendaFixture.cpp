// The test windows of the agenda window tests (their meta-objects).
#include "AgendaFixture.h"
#include "moc_AgendaFixture.cpp"
