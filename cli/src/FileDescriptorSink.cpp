/*
 * Writes bytes to a file descriptor, however many calls that takes, and throws when one fails.
 */
#include "lornet/cli/FileDescriptorSink.h"

#include "lornet/analysis/Error.h"
#include "lornet/analysis/Messages.h"

#include <cerrno>
#include <unistd.h>

namespace lornet {

void FileDescriptorSink::write(QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_descriptor, data, size_t(left));
        // A signal came before any byte was written, so the same bytes go again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw Error(messages::streamWriteError());
        data += written;
        left -= written;
    }
}

} // namespace lornet
