// The stand-in document windows (their meta-objects).
#include "FakeDocuments.h"
#include "moc_FakeDocuments.cpp"
