#include "shell/CardHolder.h"

namespace kavindo {

CardHolder CurrentHolder;

} // namespace kavindo
