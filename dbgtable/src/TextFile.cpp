/*
 * Reads and writes whole text files while converting their line ends, so that callers meet only
 * "\n" in memory. Reading collects the raw bytes first and normalises them afterwards. Writing
 * builds the complete CR LF text, puts it in a temporary file and renames that over the target.
 * Both return false with a message made of the path and the system's error text.
 */
#include "TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tabwright {

std::string joinPath(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool readTextFile(const std::string &path, std::string &text, std::string &error)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string raw;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        raw.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    // errno is kept here because fclose may change it before the message is built.
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        error = path + ": " + std::strerror(readErrno);
        return false;
    }
    text.clear();
    text.reserve(raw.size());
    // A CR writes the line end itself and swallows an LF right behind it, so "a\r\n\rb" becomes
    // "a\n\nb".
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            text.push_back('\n');
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            text.push_back(raw[i]);
        }
    }
    return true;
}

bool replaceTextFileCrLf(const std::string &path, const std::string &text, std::string &error)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out.push_back(c);
    }

    // The temporary file lies in the target's folder, since rename cannot cross file systems.
    std::string tmpl = path + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const std::string tmpPath = tmpl;
    size_t done = 0;
    // write may take fewer bytes than asked, so done moves on until all are out.
    while (done < out.size()) {
        const ssize_t w = ::write(fd, out.data() + done, out.size() - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            error = path + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmpPath.c_str());
            return false;
        }
        done += static_cast<size_t>(w);
    }
    // mkstemp creates the file for the owner only; give it the usual rights.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // A delayed write error can show up at close, so it is checked before the rename.
    if (::close(fd) != 0) {
        error = path + ": " + std::strerror(errno);
        ::unlink(tmpPath.c_str());
        return false;
    }
    if (std::rename(tmpPath.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        ::unlink(tmpPath.c_str());
        return false;
    }
    return true;
}

} // namespace tabwright
