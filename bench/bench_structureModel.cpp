// Reading and writing a large structure (200 objects of 50 fields each and 50 forms) through the
// model, against `xmllint --noout` on the same text; and display-path lookups in the link tree of
// an object that reaches 30 objects through 3 links each.
#include "OM/field/omField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/form/omForm.h"
#include "OM/form/omFormLink.h"
#include "OM/formLinkField/omFormLinkField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "data/dbHelper.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace {

// The order matters: makeObject cycles through all 15, the form links use the first seven, and
// LinkedObjects takes the entries 1 to 5, which are 2, 3, 5, 8 and 9.
const int kinds[] = {1, 2, 3, 5, 8, 9, 10, 20, 21, 22, 23, 24, 25, 26, 27};

omObject *makeObject(int id, int fieldCount)
{
    // The caller owns the object. The name holds an ampersand and quotes, so that writing it has
    // to escape them; the last argument is the first field number not in use.
    auto *object = new omObject(id, QStringLiteral("Object %1 & \"more\"").arg(id), fieldCount + 1);
    object->tabTitles = QStringLiteral("Main,Extra,Notes");
    for (int f = 1; f <= fieldCount; ++f) {
        // Field 1 gets kinds[1], which is 2, and field 15 wraps round to kinds[0], which is 1. The
        // angle brackets in the name need escaping as well.
        omField *field = omField::createField(kinds[f % 15], f, QStringLiteral("Field <%1>").arg(f));
        field->tooltip = QStringLiteral("Help for field %1").arg(f);
        // The casts tell which extra values a field can hold; a field that fits none of the four
        // classes keeps just its name and tooltip.
        if (auto string = dynamic_cast<omStringField *>(field))
            string->defaultText = QStringLiteral("default text");
        if (auto number = dynamic_cast<omNumberField *>(field))
            number->initialValue = f * 1.25;
        if (auto radio = dynamic_cast<omRadioField *>(field))
            radio->variants = QStringList{"One", "Two", "Three"};
        if (auto link = dynamic_cast<omObjField *>(field))
            link->linkedObjectId = (id % 200) + 1;
        object->fields << field;
    }
    object->initialRecords << QHash<int, QString>{{1, "first"}, {2, "1"}};
    return object;
}

QString bigStructure()
{
    // Built once per process by the lambda; later calls return the same text, so the benchmarks
    // work on equal input and do not pay for making it.
    static const QString text = []() -> QString {
        // The number 251 is one past the last id below: objects take 1 to 200 and forms 201 to
        // 250.
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB ver=\"4.5\">\n<OO nid=\"251\" seq=\"\">");
        for (int id = 1; id <= 200; ++id) {
            // Each object is freed as soon as its text is appended, so the whole model is never in
            // memory here.
            std::unique_ptr<omObject> object(makeObject(id, 50));
            xml += object->serialize();
        }
        xml += QStringLiteral("</OO>\n<VF>");
        for (int id = 201; id <= 250; ++id) {
            // The first argument runs through 1, 2 and 3: form 201 gets 1, 202 gets 2 and 203 gets
            // 3. The last one runs from 1 to 50.
            std::unique_ptr<omForm> form(omForm::createForm(id % 3 + 1, id, QStringLiteral("Form %1").arg(id), id - 200));
            // Only forms of this class take buttons and fields; the others are written as created.
            if (auto link = dynamic_cast<omFormLink *>(form.get())) {
                link->buttons = {1, 3, 4};
                for (int f = 1; f <= 10; ++f)
                    link->fields << omFormLinkField::createField(kinds[f % 7], f);
            }
            xml += form->Serialize();
        }
        return xml + QStringLiteral("</VF></DB>");
    }();
    return text;
}

struct Loaded
{
    // The struct owns what both lists point to. It must not be copied, since each copy would
    // delete the same objects.
    QList<omObject *> objects;
    QList<omForm *> forms;
    ~Loaded()
    {
        qDeleteAll(objects);
        qDeleteAll(forms);
    }
};

// The objects and forms of the text, read as a structure's load reads them: one pass of the
// stream reader, each object and form made from its own element.
void load(const QString &text, Loaded *into)
{
    // The lists are moved out and parts is left with empty ones, so the objects belong to into
    // alone. It should arrive empty, because its lists are overwritten without deleting what they
    // held.
    DB::StructureParts parts;
    DB::SplitStructureText(text, &parts);
    into->objects = std::exchange(parts.objects, QList<omObject *>());
    into->forms = std::exchange(parts.forms, QList<omForm *>());
}

void BM_LoadStructure(benchmark::State &state)
{
    const QString text = bigStructure();
    for (auto _ : state) {
        // Declared inside the loop, so the time of a pass includes deleting the model as well as
        // reading it.
        Loaded loaded;
        load(text, &loaded);
        benchmark::DoNotOptimize(loaded.objects.size());
    }
    // Counted in UTF-8 bytes, the size the text has in a file, not in QString's 16-bit units.
    state.counters["text_KB"] = text.toUtf8().size() / 1024.0;
}
BENCHMARK(BM_LoadStructure)->Unit(benchmark::kMillisecond);

// The stream reader's pass alone (with the checks of a structure text), the part of the load
// the model does not control.
void BM_ParseOnly(benchmark::State &state)
{
    const QString text = bigStructure();
    for (auto _ : state)
        benchmark::DoNotOptimize(DB::StructureTextSafe(text));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_SaveStructure(benchmark::State &state)
{
    // Loaded once before the loop, so only the writing is timed.
    Loaded loaded;
    load(bigStructure(), &loaded);
    for (auto _ : state) {
        // A new string in each pass makes its growth part of the cost. Only the object and form
        // elements are written, without the document around them.
        QString text;
        for (omObject *object : loaded.objects)
            text += object->serialize();
        for (omForm *form : loaded.forms)
            text += form->Serialize();
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_SaveStructure)->Unit(benchmark::kMillisecond);

void BM_XmllintSameText(benchmark::State &state)
{
    if (QStandardPaths::findExecutable("xmllint").isEmpty()) {
        state.SkipWithError("xmllint is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("structure.xml");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bigStructure().toUtf8());
    // Closing flushes the buffer; xmllint must find the whole text on disk.
    file.close();
    for (auto _ : state) {
        QProcess process;
        process.start("xmllint", {"--noout", path});
        // With -1 the wait has no time limit. Each pass includes starting the process.
        process.waitForFinished(-1);
        if (process.exitCode() != 0)
            state.SkipWithError("xmllint refused the text");
    }
}
// The work happens in a child process, which the CPU time of this one would miss, hence the wall
// clock.
BENCHMARK(BM_XmllintSameText)->Unit(benchmark::kMillisecond)->UseRealTime();

// Object i links to 3i+1, 3i+2 and 3i+3 (when they exist): from object 0 the walk reaches all 30.
struct LinkedObjects
{
    QList<omObject *> objects;
    LinkedObjects()
    {
        // Ids run from 0 in the order of the list, so an id is also the object's index, which the
        // lookups in the link tree benchmarks rely on.
        for (int id = 0; id < 30; ++id) {
            auto *object = new omObject(id, QStringLiteral("O%1").arg(id), 9);
            for (int f = 1; f <= 5; ++f)
                object->fields << omField::createField(kinds[f], f, QStringLiteral("F%1").arg(f));
            for (int l = 1; l <= 3; ++l) {
                auto *link = new omObjField(5 + l, QStringLiteral("L%1").arg(l));
                // Object 0 links to 1, 2 and 3; object 9 to 28 and 29, and its third link would be
                // 30, so it gets -1. Objects from 10 on link nowhere.
                link->linkedObjectId = 3 * id + l < 30 ? 3 * id + l : -1;
                object->fields << link;
            }
            objects << object;
        }
    }
    ~LinkedObjects() { qDeleteAll(objects); }
};

void BM_LinkTreeBuild(benchmark::State &state)
{
    LinkedObjects linked;
    for (auto _ : state) {
        // QList::value returns a null pointer for an index out of range, so a link of -1 resolves
        // to no object. The tree is new in each pass, as build adds to it.
        omLinkTree tree([&linked](int id) { return linked.objects.value(id); });
        for (omField *field : linked.objects.first()->fields)
            tree.build(0, field, QString(), QString(), -1, true);
        benchmark::DoNotOptimize(tree.displayPaths.size());
    }
}
BENCHMARK(BM_LinkTreeBuild)->Unit(benchmark::kMicrosecond);

void BM_LinkTreePathLookup(benchmark::State &state)
{
    LinkedObjects linked;
    omLinkTree tree([&linked](int id) { return linked.objects.value(id); });
    for (omField *field : linked.objects.first()->fields)
        tree.build(0, field, QString(), QString(), -1, true);
    // Copied out before the loop, so only indexOfPath is timed, on paths the tree itself produced.
    const QList<QString> paths = tree.displayPaths.values();
    qint64 found = 0;
    for (auto _ : state) {
        // Only paths that are found add to the count, so failed lookups would show as a lower
        // rate.
        for (const QString &path : paths)
            found += tree.indexOfPath(path) >= 0;
    }
    state.counters["entries"] = paths.size();
    // The library divides the total by the elapsed time to get lookups per second.
    state.counters["lookups_per_s"] = benchmark::Counter(double(found), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LinkTreePathLookup)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
