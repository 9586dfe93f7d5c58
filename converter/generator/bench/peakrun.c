/* peakrun PROGRAM [ARGS...]: runs the program as a child of this small process
 * and writes the child's own peak resident memory (kB) and processor time (user,
 * system, seconds) to file descriptor 3, then exits as the child did. A child
 * the kernel counts from exec on carries the peak of the address space it was
 * started from; started from here, that is this process's megabyte or two, not
 * the benchmark's. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const pid_t pid = fork();
    if (pid < 0)
        return 126;
    if (pid == 0) {
        close(3);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid)
        return 126;
    dprintf(3, "%ld %ld.%06ld %ld.%06ld\n", usage.ru_maxrss, (long)usage.ru_utime.tv_sec, (long)usage.ru_utime.tv_usec,
        (long)usage.ru_stime.tv_sec, (long)usage.ru_stime.tv_usec);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
