#pragma once

#include <QString>

#include <vector>

// The id of a running process whose executable file name (without folder) is exactly
// name, the lowest such id; 0 when none runs or the process list cannot be read.
quint32 findProcessId(const QString &name);

// The ids of every running process whose executable file name is exactly name, lowest first.
std::vector<quint32> findProcessIds(const QString &name);

// The folder of the program a running process was started as (the first word of its command
// line; links of the folder resolved, not of the program itself); empty when it cannot be read.
QString processProgramFolder(quint32 id);
