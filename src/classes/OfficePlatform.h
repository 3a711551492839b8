#pragma once

#include <QString>

// What the office-suite checks at start-up ask of the system. Where the system has a
// class registry and COM automation these answers come from there; on this platform
// Word and Excel are never installed, the OpenDocument template handler comes from the
// desktop's default applications, and LibreOffice is found on the PATH.
//
// Tests put a platform of their own in place with setCurrent.
class OfficePlatform
{
public:
    explicit OfficePlatform(int probeTimeoutMs = 10000);
    virtual ~OfficePlatform();

    // The registered version text ("CurVer") of an automation server such as
    // "Word.Application": false when the server has none; a null value when the CurVer
    // entry holds no text. Here Word and Excel are stood in for by LibreOffice's Writer and
    // Calc: "Word.Application.16" when Writer's module is beside the soffice on the PATH,
    // "Excel.Application.16" for Calc's.
    virtual bool automationCurVer(const QString &progId, QString *value) const;

    // The name of the application that opens OpenDocument text templates (.ott) by
    // default; without one, the name the office beside the soffice on the PATH gives itself
    // (the "ProductKey" of its "bootstraprc", such as "LibreOffice 7.4"); empty when there is
    // neither.
    virtual QString ottHandlerName() const;

    // Whether an OpenOffice or LibreOffice installation answers. officeRunning tells that
    // an office process was already running; such a process is never touched. Returns
    // within the probe time-out; a process this call started and that does not end in
    // time is ended.
    virtual bool officeSuiteAnswers(bool officeRunning) const;

    static OfficePlatform *current();
    // nullptr puts the system's own platform back. The caller keeps ownership.
    static void setCurrent(OfficePlatform *platform);

private:
    int m_probeTimeoutMs;
};

// The folder of the "soffice" on the PATH with symbolic links resolved; empty without one.
QString officeProgramFolder();

// Whether an office of that installation runs ("soffice.bin" started from its folder); an office
// of another installation, or a process that merely has the name, does not count.
bool installedOfficeRuns();

// The major version in a CurVer text: the third of its dot-separated parts
// ("Word.Application.16" gives 16, a part that is no number 0), -1 unless there are
// exactly three parts. A null text stands for "0".
int officeMajorVersion(const QString &curVer);
