#pragma once

#include <QtGlobal>

#include <sys/resource.h>

// Makes this process's writes to regular files fail past `bytes` bytes from
// the start of a file (EFBIG), as a disk that fills up would, for as long as
// it lives. Pipes, devices and FIFOs are not limited.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
};
