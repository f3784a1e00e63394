#include "FileSizeLimit.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // Past the limit the kernel also sends SIGXFSZ, which would end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    if (::getrlimit(RLIMIT_FSIZE, &m_previous) != 0) {
        std::perror("getrlimit");
        std::abort();
    }
    rlimit limit = m_previous;
    limit.rlim_cur = rlim_t(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::perror("setrlimit");
        std::abort();
    }
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_previous);
}
