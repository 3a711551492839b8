#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <functional>

class QLocalServer;

// The application object with the single-instance guard. The first instance of a user listens
// on a local socket named by the application key; a later start connects to it, and when it was
// given a file it hands the text "1." followed by the file's absolute path over and ends. Without
// a file a later start runs as a full instance of its own (without the guard).
//
// A socket left behind by an instance that crashed is found by a failed connection, removed and
// taken over, so a crash never sends later starts to a dead instance.
//
// Asked to end (SIGTERM, SIGINT, SIGHUP: the session ends, or kill), the program closes its
// windows as the user would, so that the project is closed and the settings kept; the main window
// may put that off until the work in progress ends.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(int &argc, char **argv, const QString &key);
    ~SingleApplication() override;

    // Another instance held the guard when this one started.
    bool anotherInstanceRunning() const { return m_isRunning; }

    // The window that handed-over files reach: it comes to the front and imports the file.
    void setHandOverTarget(QWidget *window, std::function<void(const QString &path)> importFile);

    // Hands the message to the running instance. False, and nothing sent, when no other
    // instance runs or it cannot be reached. Messages are cut at maxMessageBytes.
    bool postMessage(const QString &message);

    // Where the guard of a key listens: a socket in the user's runtime folder.
    static QString serverName(const QString &key);

    // The hand-over of a file: "1." and the file's absolute path.
    static QString handOverMessage(const QString &file);

    static constexpr int maxMessageBytes = 4095;

public slots:
    // Reads what waiting connections handed over and acts on it: the main window comes to the
    // front and imports a handed-over file that exists.
    void checkForMessage();

private:
    void handleMessage(const QString &message);
    void closeOnTermination();

    QString m_name;
    QLocalServer *m_server = nullptr;
    bool m_isRunning = false;
    QPointer<QWidget> m_target;
    std::function<void(const QString &)> m_importFile;
};
