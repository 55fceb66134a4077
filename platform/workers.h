#pragma once
// The program's worker threads (threads/workers.h) under the layer's names,
// for the rooms above the layer. They lie below it and below the resources,
// whose pictures are read ahead on them.

#include "threads/workers.h"

namespace plat {

using threads::Background;
using threads::endWorkers;
using threads::parallelFor;
using threads::processorsAvailable;
using threads::Workers;

} // namespace plat
