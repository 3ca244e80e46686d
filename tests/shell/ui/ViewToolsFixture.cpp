// The test window of the view editor and views manager tests (its meta-object).
#include "ViewToolsFixture.h"
#include "moc_ViewToolsFixture.cpp"
