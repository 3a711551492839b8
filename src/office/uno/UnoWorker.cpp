/*
 * Runs a Writer or Calc back end inside the office process and answers the program's calls to it.
 * The office gets a factory from component_getFactory, the factory makes a worker, initialize
 * fills a table from operation names to handlers, and execute reads a name and its arguments from
 * a byte array, runs the handler and streams the outcome back. What the program has to do itself,
 * such as showing a file or taking over clipboard text, is gathered in m_effects and sent ahead of
 * the result. initialize has to come before execute: until then the table is empty and execute
 * throws.
 */
#include "UnoWorker.h"

#include "UnoConnection.h"
#include "office/OfficeClipboard.h"
#include "unoText.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <cppuhelper/factory.hxx>

#include <QDataStream>
#include <QDir>
#include <QUuid>

#include <tuple>
#include <type_traits>

using namespace css;

namespace {

// The answer of the call running now on this thread: the office clipboard's changes go to it.
thread_local workerCalls::Effects *runningEffects = nullptr;

// Every worker of this office hears the office clipboard of this process change.
void followClipboard()
{
    // The static's initializer makes the connection once per process, however many workers are
    // made; a connection for each worker would run the slot several times for one change.
    static const bool following = [] {
        QObject::connect(OfficeClipboard::instance(), &OfficeClipboard::changed, [] {
            // The slot has no receiver object, so it runs on the thread that changed the clipboard
            // and sees that thread's runningEffects. A change made there outside a call belongs to
            // no answer and is passed over.
            if (!runningEffects)
                return;
            runningEffects->clipboardSet = true;
            runningEffects->clipboardText = OfficeClipboard::text();
        });
        return true;
    }();
    (void)following;
}

// A call whose arguments do not read runs nothing.
void checkArguments(const QDataStream &in)
{
    // A stream keeps its first error, so one check after the last read covers all the arguments.
    if (in.status() != QDataStream::Ok)
        throw lang::IllegalArgumentException("the arguments of the operation do not read", nullptr, 0);
}

// P comes from the back end method's own parameter list, so the bytes are read in the order and
// types of its declaration: setCellText(const QString &, int, int) reads a QString and two ints
// into a tuple of plain values. The sender has to stream the same types in the same order.
template <typename R, typename... P, typename Call>
void runCall(QDataStream &in, QDataStream &out, const Call &call)
{
    std::tuple<std::decay_t<P>...> arguments;
    // The fold reads from left to right, as in >> a >> b >> c. For a method without parameters it
    // is just the stream, and the cast to void drops it.
    std::apply([&in](auto &...argument) { (void)(in >> ... >> argument); }, arguments);
    checkArguments(in);
    // A void method writes nothing, so its answer holds the effects and no result bytes.
    if constexpr (std::is_void_v<R>)
        std::apply(call, arguments);
    else
        out << std::apply(call, arguments);
}

} // namespace

// Later workers leave the adopted context as it is, because the static is initialized once per
// process. Should adopt throw, the static stays unset and the next worker tries again.
UnoWorker::UnoWorker(const uno::Reference<uno::XComponentContext> &context)
{
    // The first worker of the office takes its context, whichever thread makes it.
    static const bool adopted = [&context] {
        UnoConnection::instance().adopt(context);
        return true;
    }();
    (void)adopted;
    followClipboard();
}

UnoWorker::~UnoWorker() = default;

// Files a handler under the operation's name; a second one of the same name would replace the
// first. The handler keeps a bare pointer to the back end, so it must not outlive m_writer or
// m_calc.
template <typename B, typename R, typename... P>
void UnoWorker::add(const workerCalls::Operation &operation, B *backend, R (B::*method)(P...))
{
    m_operations.insert(operation.name, [backend, method](QDataStream &in, QDataStream &out) {
        runCall<R, P...>(in, out, [backend, method](auto &...arguments) { return (backend->*method)(arguments...); });
    });
}

// The same for const methods: a pointer to a const method is a type of its own, which the overload
// above does not match.
template <typename B, typename R, typename... P>
void UnoWorker::add(const workerCalls::Operation &operation, B *backend, R (B::*method)(P...) const)
{
    m_operations.insert(operation.name, [backend, method](QDataStream &in, QDataStream &out) {
        runCall<R, P...>(in, out, [backend, method](auto &...arguments) { return (backend->*method)(arguments...); });
    });
}

// Takes exactly two strings, the kind and the folder; a different count or type throws before
// anything of the worker changes.
void UnoWorker::initialize(const uno::Sequence<uno::Any> &arguments)
{
    OUString kind;
    OUString shownFolder;
    if (arguments.getLength() != 2 || !(arguments[0] >>= kind) || !(arguments[1] >>= shownFolder))
        throw lang::IllegalArgumentException("a worker is made with its kind and the folder of shown documents",
                                             static_cast<cppu::OWeakObject *>(this), 0);
    m_shownFolder = unoText::toQ(shownFolder);
    // Handlers of an earlier initialize point into the back end that is replaced below, so they go
    // before it does.
    m_operations.clear();
    if (kind == "writer") {
        m_writer = makeUnoWriter(this);
        addWriterOperations();
    } else if (kind == "calc") {
        m_calc = makeUnoCalc(this);
        addCalcOperations();
    } else {
        // The table is already empty here, so after this throw execute knows no operation, not
        // even servedOperations.
        throw lang::IllegalArgumentException("no worker of the kind " + kind, static_cast<cppu::OWeakObject *>(this), 0);
    }
    // The keys are read when the call comes, not now, so the list names this operation too. Its
    // order is that of a hash and means nothing.
    m_operations.insert(workerCalls::servedOperations.name, [this](QDataStream &, QDataStream &out) {
        out << m_operations.keys();
    });
}

// Takes one argument, whose value holds the call's bytes; the argument's name is not looked at.
// With any other count the call is empty, no operation name can be read from it, and the lookup
// fails.
uno::Any UnoWorker::execute(const uno::Sequence<beans::NamedValue> &arguments)
{
    const QByteArray call = arguments.getLength() == 1 ? workerCalls::fromAny(arguments[0].Value) : QByteArray();
    QDataStream in(call);
    // Both ends set the same stream version, since the byte form of Qt's types can differ between
    // versions.
    in.setVersion(workerCalls::streamVersion);
    QByteArray name;
    in >> name;
    const auto operation = m_operations.constFind(name);
    if (operation == m_operations.constEnd())
        throw lang::IllegalArgumentException("no operation " + unoText::toOU(QString::fromLatin1(name)),
                                             static_cast<cppu::OWeakObject *>(this), 0);
    QByteArray result;
    QDataStream out(&result, QIODevice::WriteOnly);
    out.setVersion(workerCalls::streamVersion);
    // Each call starts with clean effects; otherwise a file shown by one call would be shown again
    // by the answer to the next.
    m_effects = workerCalls::Effects();
    {
        // The clipboard's changes go to this answer while the operation runs, even one that fails.
        struct Running
        {
            // Remembers the effects that were set before, so a call that runs within another on
            // the same thread gives the outer one its place back.
            explicit Running(workerCalls::Effects *effects)
                : outer(runningEffects)
            {
                runningEffects = effects;
            }
            // Runs when the operation throws as well, so a clipboard change after the call is not
            // written to an answer that is over.
            ~Running() { runningEffects = outer; }
            workerCalls::Effects *outer;
        } running(&m_effects);
        operation.value()(in, out);
    }
    // The effects are streamed only now because the operation fills them while it runs. The result
    // follows as bare bytes without a length: the client reads the effects and takes the rest.
    QByteArray answer;
    QDataStream effects(&answer, QIODevice::WriteOnly);
    effects.setVersion(workerCalls::streamVersion);
    effects << m_effects;
    answer += result;
    return workerCalls::toAny(answer);
}

void UnoWorker::officeLost()
{
    // Inside the office a disposed object is only that document's end; the program hears of a
    // lost office from its own bridge.
}

QString UnoWorker::shownFolder()
{
    return m_shownFolder;
}

// The template's name and suffix go with the answer, so that the client can ask its own host for
// the final path. The suffix comes without its dot: "odt" gives a hidden file named by a dot, a
// fresh UUID and ".odt", so workers sharing the folder do not meet on one name.
QString UnoWorker::shownFilePath(const QString &templateName, const QString &suffix)
{
    QDir().mkpath(m_shownFolder);
    m_effects.templateName = templateName;
    m_effects.suffix = suffix;
    // A name of its own until the program gives it the template's (see UnoWorkerClient).
    return QDir(m_shownFolder).filePath(QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                        + QLatin1Char('.') + suffix);
}

// Only notes the wish. The program shows the file once the answer arrives, so true here does not
// mean that it was shown; UnoWorkerClient::takeEffects learns that.
bool UnoWorker::showFile(const QString &path, bool forEditing)
{
    m_effects.show = true;
    m_effects.forEditing = forEditing;
    m_effects.path = path;
    return true;
}

// Changing a parameter or return type of one of these WriterBackend methods also changes the bytes
// of its call, since add takes both from the method.
void UnoWorker::addWriterOperations()
{
    WriterBackend *w = m_writer.get();
    add(workerCalls::writer::open, w, &WriterBackend::open);
    add(workerCalls::writer::hasDocument, w, &WriterBackend::hasDocument);
    add(workerCalls::writer::setUnmodified, w, &WriterBackend::setUnmodified);
    add(workerCalls::writer::closeDocument, w, &WriterBackend::closeDocument);
    add(workerCalls::writer::setVisible, w, &WriterBackend::setVisible);
    add(workerCalls::writer::documentText, w, &WriterBackend::documentText);
    add(workerCalls::writer::replaceAll, w, &WriterBackend::replaceAll);
    add(workerCalls::writer::insertText, w, &WriterBackend::insertText);
    add(workerCalls::writer::insertTable, w, &WriterBackend::insertTable);
    add(workerCalls::writer::selectTable, w, &WriterBackend::selectTable);
    add(workerCalls::writer::selectCell, w, &WriterBackend::selectCell);
    add(workerCalls::writer::saveAs, w, &WriterBackend::saveAs);
    add(workerCalls::writer::dispatch, w, &WriterBackend::dispatch);
    add(workerCalls::writer::copyBetween, w, &WriterBackend::copyBetween);
    add(workerCalls::writer::pasteCopied, w, &WriterBackend::pasteCopied);
    add(workerCalls::writer::pasteCopies, w, &WriterBackend::pasteCopies);
    add(workerCalls::writer::insertImage, w, &WriterBackend::insertImage);
    add(workerCalls::writer::replaceRange, w, &WriterBackend::replaceRange);
    add(workerCalls::writer::replaceRanges, w, &WriterBackend::replaceRanges);
    add(workerCalls::writer::pictureAt, w, &WriterBackend::pictureAt);
    add(workerCalls::writer::keepRange, w, &WriterBackend::keepRange);
    add(workerCalls::writer::pasteKept, w, &WriterBackend::pasteKept);
    add(workerCalls::writer::keptPackage, w, &WriterBackend::keptPackage);
    add(workerCalls::writer::insertPackages, w, &WriterBackend::insertPackages);
    add(workerCalls::writer::tableColumnsBefore, w, &WriterBackend::tableColumnsBefore);
}

// Each name in workerCalls::calc::all needs an entry here: UnoOfficeBackend::connect forgets a
// worker that lacks one, and all documents then go through the bridge.
void UnoWorker::addCalcOperations()
{
    CalcBackend *c = m_calc.get();
    add(workerCalls::calc::open, c, &CalcBackend::open);
    add(workerCalls::calc::saveAs, c, &CalcBackend::saveAs);
    add(workerCalls::calc::setVisible, c, &CalcBackend::setVisible);
    add(workerCalls::calc::closeDocument, c, &CalcBackend::closeDocument);
    add(workerCalls::calc::allCellTexts, c, &CalcBackend::allCellTexts);
    add(workerCalls::calc::setCellText, c, &CalcBackend::setCellText);
    add(workerCalls::calc::findReplace, c, &CalcBackend::findReplace);
    add(workerCalls::calc::selectRows, c, &CalcBackend::selectRows);
    add(workerCalls::calc::replaceInRows, c, &CalcBackend::replaceInRows);
    // Written by hand because the method answers through pointers, which add cannot stream. All
    // four values are written even when nothing is found, in the order in which
    // UnoWorkerCalc::findMarkerCell reads them.
    m_operations.insert(workerCalls::calc::findMarkerCell.name, [c](QDataStream &in, QDataStream &out) {
        QString marker;
        in >> marker;
        checkArguments(in);
        int sheet = 0;
        int row = 0;
        int column = 0;
        const bool found = c->findMarkerCell(marker, &sheet, &row, &column);
        out << found << sheet << row << column;
    });
    add(workerCalls::calc::deleteRow, c, &CalcBackend::deleteRow);
    add(workerCalls::calc::insertBlockCopies, c, &CalcBackend::insertBlockCopies);
    add(workerCalls::calc::sheetCount, c, &CalcBackend::sheetCount);
    add(workerCalls::calc::sheetTexts, c, &CalcBackend::sheetTexts);
    add(workerCalls::calc::setSheetCellText, c, &CalcBackend::setSheetCellText);
    add(workerCalls::calc::pictureAtCell, c, &CalcBackend::pictureAtCell);
    add(workerCalls::calc::insertRowsCopies, c, &CalcBackend::insertRowsCopies);
    add(workerCalls::calc::removeRows, c, &CalcBackend::removeRows);
    add(workerCalls::calc::removeRowRuns, c, &CalcBackend::removeRowRuns);
    add(workerCalls::calc::hiddenColumns, c, &CalcBackend::hiddenColumns);
    add(workerCalls::calc::setColumnHidden, c, &CalcBackend::setColumnHidden);
    add(workerCalls::calc::setOptimalColumnWidth, c, &CalcBackend::setOptimalColumnWidth);
    add(workerCalls::calc::columnWidth, c, &CalcBackend::columnWidth);
    add(workerCalls::calc::setSheetBlock, c, &CalcBackend::setSheetBlock);
    add(workerCalls::calc::replaceInBlock, c, &CalcBackend::replaceInBlock);
    add(workerCalls::calc::sheetFormulas, c, &CalcBackend::sheetFormulas);
    add(workerCalls::calc::setSheetFormulas, c, &CalcBackend::setSheetFormulas);
    add(workerCalls::calc::numberFormats, c, &CalcBackend::numberFormats);
    add(workerCalls::calc::setNumberFormats, c, &CalcBackend::setNumberFormats);
    add(workerCalls::calc::decimalSeparator, c, &CalcBackend::decimalSeparator);
}

namespace {

// The cast picks one of the several XInterface bases a worker inherits; without it the conversion
// is ambiguous. The returned reference holds the new object.
uno::Reference<uno::XInterface> createWorker(const uno::Reference<uno::XComponentContext> &context)
{
    return static_cast<cppu::OWeakObject *>(new UnoWorker(context));
}

} // namespace

// The office's loader asks the library for the worker's factory by the implementation's name.
extern "C" SAL_DLLPUBLIC_EXPORT void *component_getFactory(const char *name, void *, void *)
{
    if (rtl_str_compare(name, workerCalls::implementationName) != 0)
        return nullptr;
    const OUString implementation = OUString::createFromAscii(workerCalls::implementationName);
    uno::Sequence<OUString> services(1);
    services[0] = implementation;
    const uno::Reference<lang::XSingleComponentFactory> factory =
        cppu::createSingleComponentFactory(createWorker, implementation, services);
    // The caller gets a bare pointer and owns one reference to it. Without this acquire the local
    // reference would release the factory on return and leave the pointer dangling.
    factory->acquire();
    return factory.get();
}
