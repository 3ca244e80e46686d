// The names window of the search and record selection tests (its meta-object).
#include "NamesWindowFixture.h"
