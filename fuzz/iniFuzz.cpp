// libFuzzer target of the ini files: each input is a project ini, read as the project list and
// the project opening read it (its type and properties) and as the program's ini reader gives it,
// key by key; every value read is then written into a new ini and read back. Besides crashes,
// sanitizer reports and hangs it stops when a value written does not read back as it was read,
// or a key is lost on the way.

#include "fuzzStart.h"

#include "classes/iniFile.h"
#include "classes/projectIni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct World
{
    QTemporaryDir *folder = nullptr; // kept for the life of the process
    QString project;
    QString written;
};

World world;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    world.folder = new QTemporaryDir(QDir::temp().filePath(QStringLiteral("iniFuzz-XXXXXX")));
    if (!world.folder->isValid())
        fuzzFinding("no temporary folder");
    world.project = world.folder->filePath(QStringLiteral("project"));
    QDir().mkpath(world.project);
    world.written = world.folder->filePath(QStringLiteral("written.ini"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QDir(world.project).filePath(projectIni::fileName());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            fuzzFinding("cannot write the input");
    }
    projectIni::readType(world.project);
    projectIni::readProperties(world.project);

    QSettings::SettingsMap read;
    {
        const auto ini = openIniFile(path);
        for (const QString &key : ini->allKeys())
            read.insert(key, ini->value(key));
    }
    QFile::remove(world.written);
    {
        const auto ini = openIniFile(world.written);
        for (auto it = read.constBegin(); it != read.constEnd(); ++it)
            ini->setValue(it.key(), it.value());
        ini->sync();
        if (ini->status() != QSettings::NoError)
            fuzzFinding("the values read cannot be written");
    }
    const auto again = openIniFile(world.written);
    const QStringList keys = again->allKeys();
    if (keys.size() != read.size())
        fuzzFinding("a key read is lost when it is written again");
    for (const QString &key : keys) {
        const auto it = read.constFind(key);
        if (it == read.constEnd())
            fuzzFinding("a key written reads under another name:", key);
        if (again->value(key) != it.value())
            fuzzFinding("a value written reads back otherwise:", key);
    }
    return 0;
}
