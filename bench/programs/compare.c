/* Runs two commands alternately, each with standard input from a file and
 * standard output to another, and reports the median wall time and the
 * peak resident memory of each. Usage: compare RUNS INPUT OUTPUT A B */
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

static double run_once(const char *program, const char *input, const char *output, long *peak_kb)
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
    if (usage.ru_maxrss > *peak_kb)
        *peak_kb = usage.ru_maxrss;
    return elapsed;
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
    long peak[2] = {0, 0};
    for (int i = 0; i < runs; ++i)
        for (int which = 0; which < 2; ++which)
            times[which][i] = run_once(argv[4 + which], argv[2], argv[3], &peak[which]);
    double median[2];
    for (int which = 0; which < 2; ++which) {
        qsort(times[which], (size_t)runs, sizeof(double), by_value);
        median[which] = times[which][runs / 2];
        printf("%-40s median %8.1f us  peak RSS %6ld KiB\n", argv[4 + which], median[which] * 1e6, peak[which]);
    }
    printf("ratio A/B: wall %.2fx  peak RSS %.2fx\n", median[0] / median[1], (double)peak[0] / (double)peak[1]);
    /* One line for scripts that gather several rounds. */
    printf("figures: %.1f %.1f %ld %ld\n", median[0] * 1e6, median[1] * 1e6, peak[0], peak[1]);
    return 0;
}
