/*
 * Forks, counts the child's file steps through the FileSync observer and reads the child's fate
 * from its wait status.
 */
#include "KilledChild.h"

#include "classes/FileSync.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

bool KilledChild::stopsAt(int step, const std::function<void()> &work)
{
    // Output still buffered here would be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        int seen = 0;
        FileSync::setObserver([&seen, step](const QString &) {
            if (++seen == step)
                ::raise(SIGKILL);
        });
        work();
        ::_exit(0);
    }
    int status = 0;
    // A signal can interrupt the wait, so it is repeated.
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
