/* The device has no operating system: the C library's system calls end here.
 * They are pulled in only when the program uses a library function needing them. */
#include <errno.h>
#include <stddef.h>
#include <sys/stat.h>

extern char __quelt_heap_start[], __quelt_heap_end[];

static char *g_heap;

void *_sbrk(ptrdiff_t increment)
{
    if (!g_heap)
        g_heap = __quelt_heap_start;
    if (increment < 0 || __quelt_heap_end - g_heap < increment) {
        errno = ENOMEM;
        return (void *)-1;
    }
    char *previous = g_heap;
    g_heap += increment;
    return previous;
}

int _write(int fd, const char *data, int length)
{
    (void)fd;
    (void)data;
    return length;
}

int _read(int fd, char *data, int length)
{
    (void)fd;
    (void)data;
    (void)length;
    return 0;
}

int _close(int fd)
{
    (void)fd;
    return -1;
}

int _lseek(int fd, int offset, int whence)
{
    (void)fd;
    (void)offset;
    (void)whence;
    return 0;
}

int _fstat(int fd, struct stat *st)
{
    (void)fd;
    st->st_mode = S_IFCHR;
    return 0;
}

int _isatty(int fd)
{
    (void)fd;
    return 1;
}

int _kill(int pid, int sig)
{
    (void)pid;
    (void)sig;
    errno = EINVAL;
    return -1;
}

int _getpid(void)
{
    return 1;
}

void _exit(int status)
{
    (void)status;
    for (;;) {
    }
}
