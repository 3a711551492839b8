/*
 * Runs a private apache2 for a test, everything it needs lying in one temporary folder. start()
 * lays out the folders, the password file and the certificate once, then makes up to five
 * attempts, each with new ports and a new configuration, until the server runs and both ports
 * accept a connection. The port members belong to the last attempt, so the URLs mean something
 * only after start() has returned true. The process stays a direct child, which lets stop() end it
 * by its process id, both after a failed attempt and on destruction.
 */
#include "WebDavServer.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

// Both paths are those of Debian's apache2 package: start() checks that the binary exists, and the
// module folder goes into the LoadModule lines.
const char apacheBinary[] = "/usr/sbin/apache2";
const char modules[] = "/usr/lib/apache2/modules";

// Listening on port 0 makes the system choose an unused port. The probe closes on return, so the
// number is free for apache but not reserved; start() makes up for a port lost in between by
// trying again with others.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Replaces the whole file, so each attempt's configuration leaves nothing of the one before. A
// short write counts as failure too.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The folders apache writes to belong to the user it works as.
void handTo(const QString &path, uid_t user, gid_t group)
{
    if (::chown(QFile::encodeName(path).constData(), user, group) != 0)
        qWarning() << "cannot hand" << path << "to the server's user";
}

} // namespace

WebDavServer::WebDavServer() = default;

// The body runs before the members are destroyed, so the server ends while its folder still
// exists; only then does m_dir remove the files.
WebDavServer::~WebDavServer()
{
    stop();
}

QString WebDavServer::httpUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_httpPort);
}

QString WebDavServer::httpsUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_httpsPort);
}

// The document root is www, so this folder is what the server shows as root(), "/dav/".
QString WebDavServer::folder() const
{
    return m_dir.filePath(QStringLiteral("www/dav"));
}

// Empty until start() has made the certificate, or when the file cannot be read.
QByteArray WebDavServer::certificate() const
{
    QFile file(m_dir.filePath(QStringLiteral("cert.pem")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Read anew on each call, so it also shows what the server logged since the last one; empty while
// there is no log.
QString WebDavServer::errorLog() const
{
    QFile file(m_dir.filePath(QStringLiteral("run/error.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Makes a new key and a self-signed certificate valid for two days. The address stands in
// subjectAltName as an IP entry because clients match an address against that, not against the
// common name. The key is left unencrypted (-nodes), as nobody is there to type a passphrase when
// apache starts.
bool WebDavServer::makeCertificate(QString *error)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   m_dir.filePath(QStringLiteral("cert.pem"))});
    // waitForFinished() also returns false when openssl could not be started, so a missing program
    // ends here as well.
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl could not make the certificate: ") + QString::fromUtf8(openssl.readAllStandardError());
        return false;
    }
    return true;
}

// Writes httpd.conf for one pair of ports. Every path points into the temporary folder, so an
// installed apache's own configuration and state are not touched. The virtual host adds only TLS:
// the document root and the Directory rules come from the main server, so both ports serve the
// same files under the same login.
bool WebDavServer::writeConfiguration(quint16 httpPort, quint16 httpsPort, QString *error)
{
    const QString dir = m_dir.path();
    QStringList lines;
    // The two-argument arg() fills both places of %1 at once: "dav_fs" gives "LoadModule
    // dav_fs_module /usr/lib/apache2/modules/mod_dav_fs.so".
    for (const char *module : {"mpm_event", "authn_core", "authn_file", "authz_core", "authz_user", "auth_basic", "dav",
                               "dav_fs", "socache_shmcb", "ssl"})
        lines << QStringLiteral("LoadModule %1_module %2/mod_%1.so").arg(QLatin1String(module), QLatin1String(modules));
    lines << QStringLiteral("ServerName 127.0.0.1") << QStringLiteral("ServerRoot %1").arg(dir)
          << QStringLiteral("DefaultRuntimeDir %1/run").arg(dir) << QStringLiteral("PidFile %1/run/httpd.pid").arg(dir)
          << QStringLiteral("ErrorLog %1/run/error.log").arg(dir) << QStringLiteral("LogLevel warn")
          << QStringLiteral("Mutex file:%1/run default").arg(dir)
          << QStringLiteral("StartServers 1") << QStringLiteral("ServerLimit 1")
          << QStringLiteral("Listen 127.0.0.1:%1").arg(httpPort) << QStringLiteral("Listen 127.0.0.1:%1 https").arg(httpsPort)
          << QStringLiteral("DocumentRoot %1/www").arg(dir) << QStringLiteral("DavLockDB %1/lock/DavLock").arg(dir)
          << QStringLiteral("<Directory %1/www>").arg(dir) << QStringLiteral("    Dav On")
          << QStringLiteral("    AuthType Basic") << QStringLiteral("    AuthName dav")
          << QStringLiteral("    AuthUserFile %1/users").arg(dir) << QStringLiteral("    Require valid-user")
          << QStringLiteral("</Directory>")
          << QStringLiteral("<VirtualHost 127.0.0.1:%1>").arg(httpsPort) << QStringLiteral("    SSLEngine on")
          << QStringLiteral("    SSLCertificateFile %1/cert.pem").arg(dir)
          << QStringLiteral("    SSLCertificateKeyFile %1/key.pem").arg(dir) << QStringLiteral("</VirtualHost>");
    // Apache can change its user only when started as root; otherwise it works as the user who
    // runs the test.
    if (::geteuid() == 0)
        lines << QStringLiteral("User www-data") << QStringLiteral("Group www-data");
    if (!writeFile(m_dir.filePath(QStringLiteral("httpd.conf")), lines.join(QLatin1Char('\n')).toUtf8() + '\n')) {
        *error = QStringLiteral("cannot write the server's configuration");
        return false;
    }
    return true;
}

// Returns true once the server answers on both ports. error must not be null, as failures are
// written through it unchecked. Calling it needs no running event loop: it runs a local one while
// it waits, so other events of the test may be handled meanwhile.
bool WebDavServer::start(QString *error)
{
    if (!m_dir.isValid() || !QFile::exists(QLatin1String(apacheBinary))) {
        *error = QStringLiteral("apache2 is not installed (scripts/install-deps.sh installs it)");
        return false;
    }
    const QString dir = m_dir.path();
    QDir(dir).mkpath(QStringLiteral("www/dav"));
    QDir(dir).mkpath(QStringLiteral("lock"));
    QDir(dir).mkpath(QStringLiteral("run"));
    // The server's user must reach its files through the private folder.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                   | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    // Only a server started as root changes to www-data, and that user must then be able to create
    // files in the collection and the lock database. mkpath() made these folders as root's.
    if (::geteuid() == 0) {
        const passwd *user = ::getpwnam("www-data");
        const group *grp = ::getgrnam("www-data");
        if (!user || !grp) {
            *error = QStringLiteral("no user www-data for the server to work as");
            return false;
        }
        for (const QString &sub : {QStringLiteral("www"), QStringLiteral("www/dav"), QStringLiteral("lock")})
            handTo(m_dir.filePath(sub), user->pw_uid, grp->gr_gid);
    }
    // The "{SHA}" form of an apache password file: the Base64 of the raw 20-byte SHA-1 digest, not
    // of its hexadecimal text.
    const QByteArray hash = QCryptographicHash::hash(password().toUtf8(), QCryptographicHash::Sha1).toBase64();
    if (!writeFile(m_dir.filePath(QStringLiteral("users")), login().toUtf8() + ":{SHA}" + hash + '\n')
        || !makeCertificate(error))
        return false;
    // Mode 0644, because the server process that checks a login may run as www-data and reads this
    // file itself.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("users")),
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    for (int attempt = 0; attempt < 5; ++attempt) {
        m_httpPort = freePort();
        m_httpsPort = freePort();
        // The first probe is already closed when the second asks, so the system may give the same
        // number twice; such a pair costs an attempt.
        if (m_httpPort == m_httpsPort || !writeConfiguration(m_httpPort, m_httpsPort, error))
            continue;
        // Error output is merged into standard output, so the readAll() below picks up startup
        // errors that never reach the log file.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // With -DFOREGROUND apache does not detach, so m_process stays the server's parent process
        // and its state and process id can be relied on.
        m_process.start(QLatin1String(apacheBinary),
                        {QStringLiteral("-f"), m_dir.filePath(QStringLiteral("httpd.conf")), QStringLiteral("-DFOREGROUND")});
        if (!m_process.waitForStarted(5000)) {
            *error = QStringLiteral("apache2 did not start");
            return false;
        }
        // The server writes its pid file once its ports listen; a port taken meanwhile ends it.
        const QString pidFile = m_dir.filePath(QStringLiteral("run/httpd.pid"));
        // The wait ends when the pid file appears, when the process ends or after ten seconds. The
        // conditions are checked again afterwards, since the loop does not tell which of them it
        // was.
        QEventLoop loop;
        QFileSystemWatcher watcher({m_dir.filePath(QStringLiteral("run"))});
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&loop, &pidFile]() {
            if (QFile::exists(pidFile))
                loop.quit();
        });
        QObject::connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                         &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // Looked up only after the watcher is set: a file written before that would give no
        // signal, and the loop would sit out its full time.
        if (!QFile::exists(pidFile))
            loop.exec();
        bool ready = m_process.state() == QProcess::Running && QFile::exists(pidFile);
        // A pid file alone does not prove that connections are taken, so each port is tried too.
        // Once ready is false, the remaining waits are skipped.
        for (const quint16 port : {m_httpPort, m_httpsPort}) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            ready = ready && probe.waitForConnected(5000);
        }
        if (ready)
            return true;
        *error = QStringLiteral("apache2 did not come up: ") + QString::fromUtf8(m_process.readAll()) + errorLog();
        // m_process can run one program at a time, so the old server must be gone before the next
        // attempt. The output and log were read into error first.
        stop();
    }
    return false;
}

// Does nothing when no server runs, so the destructor may call it whether or not start()
// succeeded. Waiting for the end keeps the ports and files from being in use after the return.
void WebDavServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The parent stops its children on TERM.
    ::kill(pid_t(m_process.processId()), SIGTERM);
    // A server still running after ten seconds is killed outright, which gives it no chance to end
    // its children.
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
