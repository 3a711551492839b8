#include "UnoDocument.h"

#include "classes/PictureDensity.h"
#include "UnoConnection.h"
#include "UnoKeptParts.h"
#include "unoText.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/document/XEmbeddedScripts.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/io/XOutputStream.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XLayoutManager.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/ui/XUIConfigurationManager.hpp>
#include <com/sun/star/ui/XUIConfigurationManagerSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <QDataStream>
#include <QFileInfo>
#include <QUrl>

using namespace css;
using unoText::toOU;
using unoText::fileUrl;
using unoText::toQ;

namespace {

// What the office writes to a stream, kept.
class ByteSink : public cppu::WeakImplHelper1<io::XOutputStream>
{
public:
    void SAL_CALL writeBytes(const uno::Sequence<sal_Int8> &data) override
    {
        bytes.append(reinterpret_cast<const char *>(data.getConstArray()), data.getLength());
    }
    void SAL_CALL flush() override {}
    void SAL_CALL closeOutput() override {}

    QByteArray bytes;
};

// The arguments with one more, whose value is an object of the office.
uno::Sequence<beans::PropertyValue> withObject(uno::Sequence<beans::PropertyValue> arguments, const char *name,
                                               const uno::Any &value)
{
    arguments.realloc(arguments.getLength() + 1);
    arguments[arguments.getLength() - 1] =
        beans::PropertyValue(OUString::createFromAscii(name), 0, value, beans::PropertyState_DIRECT_VALUE);
    return arguments;
}

// Export filters by suffix.
QString filterOf(const QString &suffix)
{
    static const QHash<QString, QString> filters = {
        {"odt", "writer8"},
        {"ott", "writer8_template"},
        {"docx", "MS Word 2007 XML"},
        {"dotx", "MS Word 2007 XML Template"},
        {"docm", "MS Word 2007 XML VBA"},
        {"dotm", "MS Word 2007 XML Template"},
        {"doc", "MS Word 97"},
        {"dot", "MS Word 97 Vorlage"},
        {"ods", "calc8"},
        {"ots", "calc8_template"},
        {"xlsx", "Calc MS Excel 2007 XML"},
        {"xltx", "Calc MS Excel 2007 XML Template"},
        {"xltm", "Calc MS Excel 2007 XML Template"},
        {"xls", "MS Excel 97"},
        {"xlt", "MS Excel 97 Vorlage/Template"},
        {"csv", "Text - txt - csv (StarCalc)"},
    };
    return filters.value(suffix.toLower());
}

} // namespace

UnoDocument::UnoDocument(Kind kind, UnoDocumentHost *host)
    : m_kind(kind)
    , m_host(host)
    , m_context(UnoConnection::instance().context())
    , m_desktop(UnoConnection::instance().desktop())
{
    UnoConnection::instance().add(this);
}

UnoDocument::~UnoDocument()
{
    UnoConnection::instance().remove(this);
    if (m_model.is() && !m_shown) {
        try {
            m_model->unlockControllers();
        } catch (...) {
        }
    }
}

void UnoDocument::drop()
{
    m_model.clear();
    m_desktop.clear();
    m_context.clear();
}

bool UnoDocument::handleFailure(const char *operation) const
{
    try {
        throw;
    } catch (const lang::DisposedException &e) {
        qWarning() << operation << ": the office is lost:" << toQ(e.Message);
        m_host->officeLost();
    } catch (const uno::Exception &e) {
        qWarning() << operation << ":" << toQ(e.Message);
    }
    return false;
}

bool UnoDocument::load(const QString &url, bool asTemplate)
{
    close();
    const QString factory = m_kind == Text ? QStringLiteral("private:factory/swriter") : QStringLiteral("private:factory/scalc");
    const bool isFactory = url == factory;
    const QFileInfo file(url);
    m_templateName = isFactory ? QString() : file.completeBaseName();
    const QString suffix = file.suffix().toLower();
    m_msFormat = suffix.startsWith(QLatin1String("do")) || suffix.startsWith(QLatin1String("xl"));
    m_loadedAsTemplate = asTemplate;
    m_shown = false;
    // Texts keep packages of their parts by it; spreadsheets only their templates' flat forms.
    m_contentHash = isFactory || (m_kind == Spreadsheet && !asTemplate) ? QByteArray() : UnoKeptParts::contentHash(url);
    return guarded<bool>("UnoDocument::load", false, [&] {
        const OfficeProperties properties = {{QStringLiteral("Hidden"), true},
                                             {QStringLiteral("AsTemplate"), asTemplate},
                                             {QStringLiteral("MacroExecutionMode"), int(document::MacroExecMode::NEVER_EXECUTE)}};
        if (isFactory)
            return adopt(loadedWithView(toOU(url), unoText::toProperties(properties)));
        // A template of the office's own formats, or a workbook, is read from the office's flat
        // form of it, made the first time the template is read: the office reads that in about
        // half the time of the package or workbook. Word's formats keep more than the flat form
        // holds.
        static const QStringList flatSuffixes = {QStringLiteral("ott"), QStringLiteral("odt"), QStringLiteral("ots"),
                                                 QStringLiteral("ods"), QStringLiteral("xltx"), QStringLiteral("xlsx")};
        const QByteArray key = asTemplate && flatSuffixes.contains(suffix)
                                   ? UnoKeptParts::wholeKey(m_contentHash, flatFilter())
                                   : QByteArray();
        const QByteArray kept = key.isEmpty() ? QByteArray() : UnoKeptParts::instance().find(key);
        if (!kept.isEmpty() && adopt(loadedFromFlatForm(kept, properties)))
            return true;
        const uno::Reference<frame::XModel> model = loadedFile(url, properties, filterOf(suffix));
        if (!model.is()) {
            qWarning() << "UnoDocument::load: cannot open" << url;
            return false;
        }
        // This document is the file as read; the next ones of the template are read from the
        // flat form of it. A template whose flat form would lose something, or is too big to
        // keep, is read as it is, and its form is tried once.
        UnoKeptParts &keptParts = UnoKeptParts::instance();
        if (!key.isEmpty() && kept.isEmpty() && !keptParts.refused(key))
            keptParts.insert(key, keepsAllInFlatForm(model) ? flatFormOf(model) : QByteArray());
        return adopt(model);
    });
}

uno::Reference<frame::XModel> UnoDocument::loadedFile(const QString &url, const OfficeProperties &properties,
                                                      const QString &filter) const
{
    // A spreadsheet goes into a model of its own, with no frame or view (which cost the office as
    // much as reading a small workbook), when the office takes it for what its name says. So does
    // a text in Word's format: with a view the office lays out every page of it when storing it
    // in that format, even with its controllers locked (a list of 10000 table rows: 10-15 s to
    // store, 3-4 s without a view). An OpenDocument text keeps its view: without one the office
    // lays it out to store it.
    if ((m_kind == Spreadsheet || m_msFormat) && !filter.isEmpty() && detectedAs(url, filter)) {
        OfficeProperties withFile = properties;
        withFile << qMakePair(QStringLiteral("URL"), QVariant(toQ(fileUrl(url))))
                 << qMakePair(QStringLiteral("FilterName"), QVariant(filter));
        const uno::Reference<frame::XModel> model = loadedModel(url, unoText::toProperties(withFile));
        if (model.is())
            return model;
    }
    return loadedWithView(fileUrl(url), unoText::toProperties(properties));
}

uno::Reference<frame::XModel> UnoDocument::loadedWithView(const OUString &url,
                                                          const uno::Sequence<beans::PropertyValue> &arguments) const
{
    uno::Reference<frame::XComponentLoader> loader(m_desktop, uno::UNO_QUERY_THROW);
    const uno::Reference<lang::XComponent> component = loader->loadComponentFromURL(url, "_blank", 0, arguments);
    const bool right = m_kind == Text ? uno::Reference<text::XTextDocument>(component, uno::UNO_QUERY).is()
                                      : uno::Reference<sheet::XSpreadsheetDocument>(component, uno::UNO_QUERY).is();
    if (!right) {
        uno::Reference<util::XCloseable> closeable(component, uno::UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        return uno::Reference<frame::XModel>();
    }
    return uno::Reference<frame::XModel>(component, uno::UNO_QUERY_THROW);
}

uno::Reference<frame::XModel> UnoDocument::loadedFromFlatForm(const QByteArray &kept,
                                                              const OfficeProperties &properties) const
{
    QDataStream in(kept);
    qint16 editingCycles = 0;
    QByteArray flatForm;
    in >> editingCycles >> flatForm;
    if (in.status() != QDataStream::Ok)
        return uno::Reference<frame::XModel>();
    const uno::Any flatBytes(uno::Sequence<sal_Int8>(reinterpret_cast<const sal_Int8 *>(flatForm.constData()),
                                                     flatForm.size()));
    const uno::Reference<io::XInputStream> stream(
        m_context->getServiceManager()->createInstanceWithArgumentsAndContext("com.sun.star.io.SequenceInputStream",
                                                                              uno::Sequence<uno::Any>(&flatBytes, 1),
                                                                              m_context),
        uno::UNO_QUERY_THROW);
    OfficeProperties fromFlat = properties;
    fromFlat << qMakePair(QStringLiteral("FilterName"), QVariant(QString::fromLatin1(flatFilter())));
    if (m_kind == Spreadsheet)
        fromFlat << qMakePair(QStringLiteral("URL"), QVariant(QStringLiteral("private:stream")));
    const uno::Sequence<beans::PropertyValue> arguments =
        withObject(unoText::toProperties(fromFlat), "InputStream", uno::Any(stream));
    const uno::Reference<frame::XModel> model =
        m_kind == Spreadsheet ? loadedModel(QStringLiteral("private:stream"), arguments)
                              : loadedWithView("private:stream", arguments);
    // The document counts the edits of its template, not the store that made the flat form; it
    // is as unchanged as a document just loaded.
    if (model.is()) {
        uno::Reference<document::XDocumentPropertiesSupplier>(model, uno::UNO_QUERY_THROW)
            ->getDocumentProperties()
            ->setEditingCycles(editingCycles);
        uno::Reference<util::XModifiable>(model, uno::UNO_QUERY_THROW)->setModified(false);
    }
    return model;
}

bool UnoDocument::detectedAs(const QString &url, const QString &filter) const
{
    // Only a file the office's detection takes for what its name says, as loading with a view
    // would: a model loads whatever it is given with the filter it is given.
    const uno::Reference<document::XTypeDetection> detection(
        m_context->getServiceManager()->createInstanceWithContext("com.sun.star.document.TypeDetection", m_context),
        uno::UNO_QUERY_THROW);
    uno::Sequence<beans::PropertyValue> descriptor = unoText::toProperties({{QStringLiteral("URL"), toQ(fileUrl(url))}});
    detection->queryTypeByDescriptor(descriptor, true);
    for (const beans::PropertyValue &property : qAsConst(descriptor)) {
        if (property.Name == "FilterName")
            return toQ(property.Value.get<OUString>()) == filter;
    }
    return false;
}

uno::Reference<frame::XModel> UnoDocument::loadedModel(const QString &url,
                                                       const uno::Sequence<beans::PropertyValue> &arguments) const
{
    const uno::Reference<frame::XLoadable> loadable(
        m_context->getServiceManager()->createInstanceWithContext(
            m_kind == Text ? OUString("com.sun.star.text.TextDocument") : OUString("com.sun.star.sheet.SpreadsheetDocument"),
            m_context),
        uno::UNO_QUERY_THROW);
    try {
        loadable->load(arguments);
    } catch (const lang::DisposedException &) {
        throw;
    } catch (const uno::Exception &e) {
        // A broken file, or one that asks something: the office's own loading takes it, as it
        // takes any other file.
        qDebug() << "UnoDocument::load:" << url << "is loaded with a view:" << toQ(e.Message);
        uno::Reference<util::XCloseable> closeable(loadable, uno::UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        return uno::Reference<frame::XModel>();
    }
    return uno::Reference<frame::XModel>(loadable, uno::UNO_QUERY_THROW);
}

const char *UnoDocument::flatFilter() const
{
    return m_kind == Text ? "OpenDocument Text Flat XML" : "OpenDocument Spreadsheet Flat XML";
}

bool UnoDocument::keepsAllInFlatForm(const uno::Reference<frame::XModel> &model)
{
    // The flat form keeps macros, but has no room for dialogs, bars of the document's own or its
    // fonts.
    try {
        const uno::Reference<document::XEmbeddedScripts> scripts(model, uno::UNO_QUERY);
        const uno::Reference<container::XNameAccess> dialogs(scripts.is() ? scripts->getDialogLibraries() : nullptr,
                                                              uno::UNO_QUERY);
        if (!dialogs.is())
            return false;
        for (const OUString &name : dialogs->getElementNames()) {
            const uno::Reference<container::XElementAccess> library(dialogs->getByName(name), uno::UNO_QUERY);
            if (!library.is() || library->hasElements())
                return false;
        }
        const uno::Reference<ui::XUIConfigurationManagerSupplier> bars(model, uno::UNO_QUERY);
        if (!bars.is() || bars->getUIConfigurationManager()->getUIElementsInfo(0).hasElements())
            return false;
        const uno::Reference<lang::XMultiServiceFactory> factory(model, uno::UNO_QUERY_THROW);
        const uno::Reference<beans::XPropertySet> settings(factory->createInstance("com.sun.star.document.Settings"),
                                                           uno::UNO_QUERY_THROW);
        return !settings->getPropertyValue("EmbedFonts").get<bool>();
    } catch (const lang::DisposedException &) {
        throw;
    } catch (const uno::Exception &e) {
        qDebug() << "UnoDocument::load: the template is kept as it is:" << toQ(e.Message);
        return false;
    }
}

QByteArray UnoDocument::flatFormOf(const uno::Reference<frame::XModel> &model) const
{
    const rtl::Reference<ByteSink> sink(new ByteSink);
    const uno::Sequence<beans::PropertyValue> arguments =
        withObject(unoText::toProperties({{QStringLiteral("FilterName"), QString::fromLatin1(flatFilter())}}),
                   "OutputStream", uno::Any(uno::Reference<io::XOutputStream>(sink.get())));
    qint16 editingCycles = 0;
    try {
        editingCycles = uno::Reference<document::XDocumentPropertiesSupplier>(model, uno::UNO_QUERY_THROW)
                            ->getDocumentProperties()
                            ->getEditingCycles();
        uno::Reference<frame::XStorable>(model, uno::UNO_QUERY_THROW)->storeToURL("private:stream", arguments);
    } catch (const lang::DisposedException &) {
        throw;
    } catch (const uno::Exception &e) {
        qDebug() << "UnoDocument::load: the office makes no flat form of the template:" << toQ(e.Message);
        return QByteArray();
    }
    if (sink->bytes.isEmpty())
        return QByteArray();
    QByteArray kept;
    QDataStream out(&kept, QIODevice::WriteOnly);
    out << editingCycles << sink->bytes;
    return kept;
}

bool UnoDocument::adopt(const uno::Reference<frame::XModel> &model)
{
    if (!model.is())
        return false;
    m_model = model;
    m_model->lockControllers();
    const uno::Reference<frame::XController> view = m_model->getCurrentController();
    if (view.is())
        withoutBars(view->getFrame());
    // Nobody undoes what is made here: the office keeps no record of the edits.
    uno::Reference<document::XUndoManagerSupplier>(m_model, uno::UNO_QUERY_THROW)->getUndoManager()->lock();
    return true;
}

void UnoDocument::withoutBars(const uno::Reference<frame::XFrame> &frame)
{
    // The frame is never shown, and without a layout manager it gets no bars. Else the office
    // makes them right after loading, and the status bar then asks the view for its page and
    // the place of the cursor after each change, which lays out the text up to the cursor:
    // for a long list, most of the time the document takes.
    uno::Reference<beans::XPropertySet>(frame, uno::UNO_QUERY_THROW)
        ->setPropertyValue("LayoutManager", uno::Any(uno::Reference<frame::XLayoutManager>()));
}

bool UnoDocument::store(const QString &path)
{
    if (!m_model.is())
        return false;
    return guarded<bool>("UnoDocument::store", false, [&] {
        uno::Reference<frame::XStorable> storable(m_model, uno::UNO_QUERY_THROW);
        OfficeProperties properties = {{QStringLiteral("Overwrite"), true}, {QStringLiteral("Author"), QStringLiteral("TLM")}};
        const QString filter = filterOf(QFileInfo(path).suffix());
        if (!filter.isEmpty())
            properties.append({QStringLiteral("FilterName"), filter});
        storable->storeAsURL(fileUrl(path), unoText::toProperties(properties));
        return true;
    });
}

bool UnoDocument::show()
{
    if (!m_model.is())
        return false;
    return guarded<bool>("UnoDocument::show", false, [&] {
        // The document is stored and closed here either way: its controllers stay locked, so the
        // office lays out no page of it for a view that never shows.
        uno::Reference<frame::XStorable> storable(m_model, uno::UNO_QUERY_THROW);
        uno::Reference<util::XModifiable> modifiable(m_model, uno::UNO_QUERY_THROW);
        if (!modifiable->isModified() && storable->hasLocation() && !m_loadedAsTemplate) {
            const QString path = QUrl::fromEncoded(toQ(storable->getLocation()).toUtf8()).toLocalFile();
            close();
            m_shown = true;
            return m_host->showFile(path, true);
        }
        QString name = m_templateName;
        if (name.isEmpty()) {
            uno::Reference<frame::XTitle> title(m_model, uno::UNO_QUERY);
            name = title.is() ? toQ(title->getTitle()) : QStringLiteral("Document");
        }
        const QString suffix = m_kind == Text ? (m_msFormat ? QStringLiteral("docx") : QStringLiteral("odt"))
                                              : (m_msFormat ? QStringLiteral("xlsx") : QStringLiteral("ods"));
        const QString path = m_host->shownFilePath(name, suffix);
        // No page picture of the document goes into the file: drawing it lays out the first page,
        // which costs an OpenDocument file more than storing its contents.
        const OfficeProperties properties = {{QStringLiteral("FilterName"), filterOf(suffix)},
                                             {QStringLiteral("Overwrite"), true},
                                             {QStringLiteral("NoThumbnail"), true}};
        storable->storeToURL(fileUrl(path), unoText::toProperties(properties));
        close();
        m_shown = true;
        return m_host->showFile(path, false);
    });
}

void UnoDocument::close()
{
    if (!m_model.is())
        return;
    const uno::Reference<frame::XModel> model = m_model;
    m_model.clear();
    guarded<bool>("UnoDocument::close", false, [&] {
        uno::Reference<util::XCloseable> closeable(model, uno::UNO_QUERY_THROW);
        closeable->close(true);
        return true;
    });
}

uno::Reference<frame::XController> UnoDocument::controller() const
{
    if (!m_model.is())
        return uno::Reference<frame::XController>();
    uno::Reference<frame::XController> current = m_model->getCurrentController();
    if (current.is())
        return current;
    // A spreadsheet, or a text in Word's format, is loaded without a view: most of its work is on
    // the model alone. What needs a view gets one here, hidden as a document loaded with one.
    uno::Reference<frame::XComponentLoader> loader(m_desktop, uno::UNO_QUERY_THROW);
    const OfficeProperties properties = {{QStringLiteral("Hidden"), true}};
    loader->loadComponentFromURL("private:object", "_blank", 0,
                                 withObject(unoText::toProperties(properties), "Model", uno::Any(m_model)));
    current = m_model->getCurrentController();
    if (!current.is())
        return current;
    withoutBars(current->getFrame());
    // A text's lock holds for the layouts that existed when it was taken: taken again, it holds
    // for the new view's layout too.
    if (m_kind == Text) {
        m_model->unlockControllers();
        m_model->lockControllers();
    }
    return current;
}

uno::Reference<frame::XFrame> UnoDocument::frame() const
{
    const uno::Reference<frame::XController> c = controller();
    return c.is() ? c->getFrame() : uno::Reference<frame::XFrame>();
}

void UnoDocument::dispatch(const QString &command, const OfficeProperties &arguments)
{
    if (!m_model.is())
        return;
    guarded<bool>("UnoDocument::dispatch", false, [&] {
        uno::Reference<frame::XDispatchProvider> provider(frame(), uno::UNO_QUERY_THROW);
        uno::Reference<frame::XDispatchHelper> helper = frame::DispatchHelper::create(m_context);
        helper->executeDispatch(provider, toOU(command), "", 0, unoText::toProperties(arguments));
        return true;
    });
}

css::uno::Reference<css::graphic::XGraphic> UnoDocument::loadGraphic(const QString &file) const
{
    using namespace css;
    uno::Reference<graphic::XGraphicProvider> provider = graphic::GraphicProvider::create(m_context);
    const OfficeProperties properties = {{"URL", QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded())}};
    return provider->queryGraphic(unoText::toProperties(properties));
}

css::awt::Size UnoDocument::pixelSized(const css::uno::Reference<css::graphic::XGraphic> &graphic, int hundredths)
{
    using namespace css;
    uno::Reference<beans::XPropertySet> properties(graphic, uno::UNO_QUERY_THROW);
    const awt::Size pixels = properties->getPropertyValue("SizePixel").get<awt::Size>();
    // A picture drawn finer than 96 dots an inch counts its pixels at that resolution.
    const awt::Size own = properties->getPropertyValue("Size100thMM").get<awt::Size>();
    const auto factor = [](sal_Int32 count, sal_Int32 length) {
        return length > 0 ? PictureDensity::factor(count * 100000.0 / length) : 1;
    };
    return awt::Size(pixels.Width * hundredths / factor(pixels.Width, own.Width),
                     pixels.Height * hundredths / factor(pixels.Height, own.Height));
}

css::awt::Size UnoDocument::ownSize(const css::uno::Reference<css::graphic::XGraphic> &graphic)
{
    using namespace css;
    uno::Reference<beans::XPropertySet> properties(graphic, uno::UNO_QUERY_THROW);
    awt::Size size = properties->getPropertyValue("Size100thMM").get<awt::Size>();
    if (size.Width <= 0 || size.Height <= 0) {
        const awt::Size pixels = properties->getPropertyValue("SizePixel").get<awt::Size>();
        size.Width = pixels.Width * 2540 / 96;
        size.Height = pixels.Height * 2540 / 96;
    }
    return size;
}
