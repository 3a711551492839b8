#pragma once

#include <QString>

// The id of a running process whose executable file name (without folder) is exactly
// name, the lowest such id; 0 when none runs or the process list cannot be read.
quint32 findProcessId(const QString &name);
