/*
 * In the child, between fork and exec, asks the kernel for SIGKILL once the parent thread ends.
 */
#include "OfficeProcess.h"

#include <csignal>
#include <sys/prctl.h>

OfficeProcess::OfficeProcess(QObject *parent)
    : QProcess(parent)
{
}

void OfficeProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}
