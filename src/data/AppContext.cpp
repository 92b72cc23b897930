/*
 * Holds the one process-wide context; resetting replaces it with a default-constructed one.
 */
#include "data/AppContext.h"

namespace {
AppContext instance;
}

AppContext& appContext()
{
    return instance;
}

void resetAppContext()
{
    instance = AppContext();
}
