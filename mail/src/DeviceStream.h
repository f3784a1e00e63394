#pragma once

#include <gmime/gmime.h>

class QIODevice;

namespace lornet {

// A read-only GMimeStream over a QIODevice, read forward in blocks. It tells
// GMime it cannot seek, so the parser copies each part's content rather than
// keeping a window on the stream: a pipe works, and a parsed message holds no
// reference into the input. The device must outlive the stream.
GMimeStream *newDeviceStream(QIODevice &device);

// Whether a read from the device under `stream` (made by newDeviceStream) failed.
bool deviceStreamHadReadError(GMimeStream *stream);

} // namespace lornet
