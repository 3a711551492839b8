#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The real program started as a user starts it, not linked into the test: in a home folder of
// its own (with nothing of the test's environment but the search path), offscreen, in the C
// locale, with the UiDriver (tests/support/driver) taking it through steps. Whatever it leaves
// running that belongs to that home (its office) is ended with it.
class DrivenProgram
{
public:
    // Without: the program starts with no HOME at all; the folder is its working folder still.
    enum class Home { Given, Without };
    explicit DrivenProgram(const QString &home, Home kind = Home::Given);

    // Runs program with the arguments until it ends (at most timeoutMs); false when it did not
    // end by itself with exit code 0, or left a process of its own running.
    bool run(const QString &program, const QStringList &arguments, const QStringList &steps, int timeoutMs = 180000);
    // Runs a launcher (a desktop's opener, given the environment variables added) that starts
    // the program and ends, or waits for it; then waits for every process of this home to end
    // (at most timeoutMs). False when the launcher failed or a process of this home was left.
    bool launch(const QString &launcher, const QStringList &arguments, const QStringList &variables,
                const QStringList &steps, int timeoutMs = 180000);
    // Puts the UiDriver with these steps into the program that the environment starts.
    static void addDriver(QProcessEnvironment *environment, const QStringList &steps);
    // The rest of each "driver: KIND ..." line the driver wrote in the last run.
    QStringList said(const QString &kind) const;
    // All the last run printed.
    QString output() const { return m_output; }

    // The example project of the request engine's tests, with the files (path in the project
    // folder, source file) added, packed into a project archive as the program exports one, under
    // the project name given (an empty one: the import proposes the archive's file name); false,
    // with the reason in *problem, when it cannot be made.
    static bool makeExampleArchive(const QString &archive, const QList<QStringList> &files, QString *problem,
                                   const QString &name = QStringLiteral("Shop"));

private:
    QProcessEnvironment environment(const QStringList &steps) const;
    // The processes of this home that run, by their ids.
    QStringList processesLeft() const;
    // Ends the processes of this home still running; false when there were any.
    bool endWhatIsLeft();

    QString m_home;
    Home m_kind;
    QString m_output;
};
