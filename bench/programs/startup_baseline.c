/* The floor for one zentra2 run: a static C program that makes the same
 * system calls (the two stream checks, the trap handler, one read and the
 * same writes, one a record) and nothing else. */
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void on_trap(int signal_number) { (void)signal_number; }

static void put(const char *text) { (void)!write(1, text, strlen(text)); }

int main(void)
{
    struct stat status;
    char line[132];
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = on_trap;
    fstat(0, &status);
    fstat(1, &status);
    sigaction(SIGFPE, &action, NULL);
    put("Uneti dva broja u formatu F6.3");
    (void)!read(0, line, sizeof line);
    /* Each record goes out in one write, behind the line end the record
     * before it was owed; the last line end is written at exit. */
    put("\r\n 1.500   2.250");
    put("\r\n       3.750000        3.375000");
    put("\r\nc=      3.75  d=      3.38");
    put("\r\n");
    return 0;
}
