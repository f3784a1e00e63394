#include "GMimeSupport.h"

#include <mutex>

namespace lornet {

void ensureGMimeInitialised()
{
    // Never shut down: other threads may still parse while the process ends.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

} // namespace lornet
