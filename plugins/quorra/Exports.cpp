// The library's exports over its one application object.
#include "QuorraSteps.h"

namespace {
quorra::Quorra g_app;
}  // namespace

BRELO_WORKER_PLUGIN_EXPORTS(g_app)
