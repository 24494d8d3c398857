// Includes one header chosen by the build: the layer rule tests compile it
// against one layer's target to see whether that header is within its reach.
#include LAYER_PROBE_HEADER
