/* Runs two commands alternately, each with standard input from a file and
 * standard output to another, and reports the median wall time and the
 * median of the runs' peak resident memory of each (the median, since the
 * first run after the drop below reads the file and can map more).
 * Usage: compare RUNS INPUT OUTPUT A B
 *
 * Both programs are first dropped from the page cache, so that both are
 * read back from the disk by their first run and sit in the cache alike:
 * how many pages a run maps around each page fault depends on how the
 * file's pages were cached, and a file just written by the linker or by a
 * copy is cached differently from one read from the disk, which would
 * favour one side. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static double run_once(const char *program, const char *input, const char *output, double *peak_kb)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char *argv[] = {(char *)program, NULL};
    double start = now();
    pid_t child;
    if (posix_spawn(&child, program, &actions, NULL, argv, environ) != 0) {
        perror(program);
        exit(1);
    }
    int status;
    struct rusage usage;
    wait4(child, &status, 0, &usage);
    double elapsed = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    *peak_kb = (double)usage.ru_maxrss;
    return elapsed;
}

static void drop_from_page_cache(const char *path)
{
    int fd = open(path, O_RDONLY);
    if (fd < 0) {
        perror(path);
        exit(1);
    }
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

static int by_value(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: compare RUNS INPUT OUTPUT A B\n");
        return 2;
    }
    int runs = atoi(argv[1]);
    double *times[2] = {calloc((size_t)runs, sizeof(double)), calloc((size_t)runs, sizeof(double))};
    double *peaks[2] = {calloc((size_t)runs, sizeof(double)), calloc((size_t)runs, sizeof(double))};
    drop_from_page_cache(argv[4]);
    drop_from_page_cache(argv[5]);
    for (int i = 0; i < runs; ++i)
        for (int which = 0; which < 2; ++which)
            times[which][i] = run_once(argv[4 + which], argv[2], argv[3], &peaks[which][i]);
    double median[2];
    double peak[2];
    for (int which = 0; which < 2; ++which) {
        qsort(times[which], (size_t)runs, sizeof(double), by_value);
        median[which] = times[which][runs / 2];
        qsort(peaks[which], (size_t)runs, sizeof(double), by_value);
        peak[which] = peaks[which][runs / 2];
        printf("%-40s median %8.1f us  peak RSS %6.0f KiB\n", argv[4 + which], median[which] * 1e6, peak[which]);
    }
    printf("ratio A/B: wall %.2fx  peak RSS %.2fx\n", median[0] / median[1], peak[0] / peak[1]);
    /* One line for scripts that gather several rounds. */
    printf("figures: %.1f %.1f %.0f %.0f\n", median[0] * 1e6, median[1] * 1e6, peak[0], peak[1]);
    return 0;
}
