/*
 * Lets GMime parse straight from a QIODevice, through a GObject stream class whose read function
 * hands out bytes from a block refilled from the device. Writing and everything that needs a
 * position or a length is refused. newDeviceStream creates the object and then attaches the
 * reader, which lives until the object is finalized. The reader also remembers a failed read, so
 * it can be asked for after parsing.
 */
#include "DeviceStream.h"

#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

struct DeviceReader
{
    static constexpr qsizetype BlockSize = 64 * 1024;

    explicit DeviceReader(QIODevice &device)
        : device(device)
        , block(BlockSize)
    {
    }

    // Refills the block when it is used up; false at the end of input.
    bool fill()
    {
        if (begin < end)
            return true;
        if (atEnd)
            return false;
        // Reached only when the block is used up, so no unread byte is overwritten.
        const qint64 got = device.read(block.data(), BlockSize);
        begin = 0;
        end = got > 0 ? qsizetype(got) : 0;
        // A read of no bytes ends the input for good, just as a failure does, and the device is
        // not read again. Only a negative result is remembered as an error.
        if (got <= 0) {
            atEnd = true;
            readError = got < 0;
        }
        return end > 0;
    }

    QIODevice &device;
    std::vector<char> block;
    // The bytes read but not yet handed out are block[begin, end); the two are equal when the
    // block is used up.
    qsizetype begin = 0;
    qsizetype end = 0;
    bool atEnd = false;
    bool readError = false;
};

struct LornetDeviceStream
{
    // Must stay the first member: GObject and readerOf cast between pointers to the parent and to
    // this struct.
    GMimeStream parent;
    DeviceReader *reader;
};

struct LornetDeviceStreamClass
{
    GMimeStreamClass parentClass;
};

// Defines lornet_device_stream_get_type and lornet_device_stream_parent_class, and expects the
// class_init and init functions below under exactly these names.
G_DEFINE_TYPE(LornetDeviceStream, lornet_device_stream, GMIME_TYPE_STREAM)

DeviceReader &readerOf(GMimeStream *stream)
{
    return *reinterpret_cast<LornetDeviceStream *>(stream)->reader;
}

ssize_t streamRead(GMimeStream *stream, char *buffer, size_t length)
{
    DeviceReader &reader = readerOf(stream);
    if (!reader.fill())
        return reader.readError ? -1 : 0;
    // A read may return less than asked for: with 100 bytes left in the block, a request for 4096
    // gets 100, and the next call refills.
    const qsizetype count = std::min(qsizetype(length), reader.end - reader.begin);
    std::memcpy(buffer, reader.block.data() + reader.begin, size_t(count));
    reader.begin += count;
    stream->position += count;
    return ssize_t(count);
}

ssize_t streamWrite(GMimeStream *, const char *, size_t)
{
    errno = EBADF;
    return -1;
}

int streamFlush(GMimeStream *)
{
    return 0;
}

int streamClose(GMimeStream *)
{
    // Reports success but leaves the device open, since the stream does not own it.
    return 0;
}

gboolean streamEos(GMimeStream *stream)
{
    const DeviceReader &reader = readerOf(stream);
    // Becomes true only after a read has met the end. Right after the last byte is handed out it
    // is still false, and the next read returns 0.
    return reader.atEnd && reader.begin == reader.end;
}

int streamReset(GMimeStream *)
{
    errno = ESPIPE;
    return -1;
}

gint64 streamSeek(GMimeStream *, gint64, GMimeSeekWhence)
{
    errno = ESPIPE;
    return -1;
}

// -1 is what makes the parser treat the stream as not seekable.
gint64 streamTell(GMimeStream *)
{
    errno = ESPIPE;
    return -1;
}

gint64 streamLength(GMimeStream *)
{
    errno = ESPIPE;
    return -1;
}

GMimeStream *streamSubstream(GMimeStream *, gint64, gint64)
{
    return nullptr;
}

void streamFinalize(GObject *object)
{
    delete reinterpret_cast<LornetDeviceStream *>(object)->reader;
    // The parent's finalize comes last, because it goes on to release the object that holds the
    // reader pointer.
    G_OBJECT_CLASS(lornet_device_stream_parent_class)->finalize(object);
}

void lornet_device_stream_class_init(LornetDeviceStreamClass *klass)
{
    G_OBJECT_CLASS(klass)->finalize = streamFinalize;
    GMimeStreamClass *streamClass = GMIME_STREAM_CLASS(klass);
    streamClass->read = streamRead;
    streamClass->write = streamWrite;
    streamClass->flush = streamFlush;
    streamClass->close = streamClose;
    streamClass->eos = streamEos;
    streamClass->reset = streamReset;
    streamClass->seek = streamSeek;
    streamClass->tell = streamTell;
    streamClass->length = streamLength;
    streamClass->substream = streamSubstream;
}

void lornet_device_stream_init(LornetDeviceStream *stream)
{
    // Null until newDeviceStream attaches a reader; finalizing before that is harmless, but
    // readerOf must not be used yet.
    stream->reader = nullptr;
}

} // namespace

namespace lornet {

GMimeStream *newDeviceStream(QIODevice &device)
{
    auto *stream = static_cast<LornetDeviceStream *>(g_object_new(lornet_device_stream_get_type(), nullptr));
    stream->reader = new DeviceReader(device);
    // The stream starts at 0, and the end of -1 means that it has no known bound.
    g_mime_stream_construct(&stream->parent, 0, -1);
    return &stream->parent;
}

bool deviceStreamHadReadError(GMimeStream *stream)
{
    return readerOf(stream).readError;
}

} // namespace lornet
