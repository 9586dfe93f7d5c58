/*
 * Writes output by filling a temporary file, syncing it and renaming it over the target, so a
 * reader sees either the old content or the complete new one. Every failure after creation removes
 * the temporary file and throws.
 */
#include "OutputFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace plcconv {

std::string TablePath(const std::string &programPath) { return programPath + ".lst"; }

void WriteFileReplacing(const std::string &path, const std::string &text)
{
    // Lies in the target's directory because rename cannot cross file systems.
    std::string pattern = path + ".XXXXXX";
    std::string tmp(pattern.begin(), pattern.end());
    // mkstemp rewrites the X characters in place and needs a terminated, writable buffer; the
    // extra null is dropped again afterwards.
    tmp.push_back('\0');
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot create a file beside " + path);
    tmp.pop_back();
    const char *data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, since close and unlink may change errno.
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw std::system_error(err, std::generic_category(), "cannot write " + path);
        }
        // write may accept fewer bytes than asked, so the loop continues with the rest.
        data += n;
        left -= static_cast<size_t>(n);
    }
    // mkstemp gives 0600; output files are ordinary user files.
    ::fchmod(fd, 0644);
    int err = ::fsync(fd) == 0 ? 0 : errno;
    // Closed in every case, also when the data did not reach the disk.
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        throw std::system_error(err, std::generic_category(), "cannot write " + path);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        throw std::system_error(err, std::generic_category(), "cannot replace " + path);
    }
}

void RemoveProgramFiles(const std::string &programPath)
{
    ::unlink(programPath.c_str());
    ::unlink(TablePath(programPath).c_str());
}

} // namespace plcconv
