// A tool that reaches for the platform's seam.
#include "platform/platform.h"

int ProbePlatformInternal()
{
    return 0;
}
