// The command line reaching into the page's server.
#include "link_worker.h"

int ProbeCliToUi()
{
    return 0;
}
