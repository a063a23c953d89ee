// The page's server reaching into the command line's front end.
#include "terminal_line.h"

int ProbeUiToCli()
{
    return 0;
}
