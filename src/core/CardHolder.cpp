#include "core/CardHolder.h"

namespace kavindo {

CardHolder CurrentHolder;

} // namespace kavindo
