// A tool that reaches for the library's internals: link/ is not on its path.
#include "link/block_size_limits.h"

int ProbeLinkInternal()
{
    return kDefaultBlockSize;
}
