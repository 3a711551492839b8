#pragma once

#include <QString>

// Root reads and removes whatever the permissions say, so a check of what happens where a user
// may not (an unreadable file, a folder that cannot be listed) tells nothing when the tests run
// as root, as CI and a fresh machine's set-up do. There the test function runs again as the user
// "nobody" in a process of its own, on folders made for it, and its outcome is the test's.
namespace AsNobody {

struct Outcome
{
    bool passed = false;
    // What the run printed, or why it could not run.
    QString output;
};

// True when this process runs as root.
bool needed();
// Runs the current test function (with its data row) of this test program as "nobody": a copy of
// the program in a folder that user owns, with its home, runtime and temporary folders there.
Outcome rerun();

} // namespace AsNobody

// At the start of a test function: as root, the function's outcome is that of its run as nobody.
#define VEXA_AS_NOBODY()                                                                           \
    do {                                                                                           \
        if (AsNobody::needed()) {                                                                  \
            const AsNobody::Outcome vexaOutcome = AsNobody::rerun();                               \
            QVERIFY2(vexaOutcome.passed, qPrintable(vexaOutcome.output));                          \
            return;                                                                                \
        }                                                                                          \
    } while (false)
