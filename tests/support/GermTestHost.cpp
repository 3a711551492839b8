/*
 * Serves the request engine from given lists and one SQLite file, and keeps what the engine
 * answers in order. buildGermFixture comes first: it creates the project's files and closes its
 * own connection, so that a GermTestHost can open the same base. The host connects on the first
 * getDB call; closeBase undoes that, and a later getDB connects again.
 */
#include "GermTestHost.h"

#include "ProjectFixture.h"

#include "OM/field/omObjField.h"
#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "OM/structureLookups.h"
#include "classes/Enums.h"
#include "sqldriver/SQLiteDriver.h"

#include <QFile>

QString buildGermFixture(ProjectFixture *fixture, const QString &dataFolder,
                         const std::function<QString(const QString &)> &editStructure)
{
    QFile structure(dataFolder + QStringLiteral("/structure.xml"));
    QFile script(dataFolder + QStringLiteral("/fixture.sql"));
    if (!structure.open(QIODevice::ReadOnly) || !script.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the fixture files in ") + dataFolder;
    QString text = QString::fromUtf8(structure.readAll());
    // The edit comes before createProject, so the tables follow the edited structure.
    if (editStructure)
        text = editStructure(text);
    if (!fixture->createProject(text))
        return QStringLiteral("cannot create the fixture project");
    if (!fixture->runScript(QString::fromUtf8(script.readAll())))
        return QStringLiteral("a statement of the fixture script failed");
    fixture->closeBase();
    return QString();
}

GermTestHost::GermTestHost(const QList<omObject *> &objects, const QString &basePath, const QList<omForm *> &forms)
    : m_objects(objects)
    , m_forms(forms)
    , m_basePath(basePath)
{
    // Qt registers connections by name, and adding a name twice replaces the first one, so each
    // host takes a number of its own.
    static int counter = 0;
    m_connectionName = QStringLiteral("germ_host_%1").arg(++counter);
}

GermTestHost::~GermTestHost()
{
    closeBase();
}

omObject *GermTestHost::getObject(int id) const
{
    return findById(m_objects, id);
}

omForm *GermTestHost::getForm(int id) const
{
    return findById(m_forms, id);
}

omObject *GermTestHost::findLinkObject(int a, int b) const
{
    return findEqualLinkObject(m_objects, a, b);
}

QSqlDatabase *GermTestHost::getDB(bool)
{
    // After a failed open m_base stays valid, so the next call only tries to open it again.
    if (!m_base.isValid()) {
        m_base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, m_connectionName);
        m_base.setDatabaseName(m_basePath);
        m_base.setConnectOptions(QStringLiteral("SQLITEX_NO_CREATE"));
    }
    if (!m_base.isOpen() && !m_base.open())
        return nullptr;
    return &m_base;
}

void GermTestHost::Response(int code, const QByteArray &payload)
{
    answers.append({code, payload});
    // Code 200 with the lines a and b becomes the single entry "200 a\nb".
    transcript.append(QString::number(code) + QLatin1Char(' ')
                      + QString::fromUtf8(payload).replace(QLatin1Char('\n'), QLatin1String("\\n")));
}

void GermTestHost::showMessage(const QString &text, int)
{
    messages.append(text);
    transcript.append(QLatin1String("! ") + text);
}

void GermTestHost::closeBase()
{
    if (!m_base.isValid())
        return;
    m_base.close();
    // The member must drop its handle first: removeDatabase warns about a connection still in use.
    m_base = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}
