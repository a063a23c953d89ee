// A tool that reaches for the platform's seam: only the port-device header is
// published.
#include "platform/platform.h"

int ProbePlatformInternal()
{
    return 0;
}
