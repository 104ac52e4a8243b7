// The library's exports over its one application object.
#include "OstrelSteps.h"

namespace {
ostrel::Ostrel g_app;
}  // namespace

BRELO_WORKER_PLUGIN_EXPORTS(g_app)
