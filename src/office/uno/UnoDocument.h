#pragma once

#include "office/OfficeBackend.h"
#include "UnoDocumentHost.h"

#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QDebug>
#include <QString>

#include <functional>

// What the Writer and Calc documents of the UNO back end share: loading hidden with macros off,
// storing by suffix, showing to the user, closing, office commands. Every document registers with
// the connection, which drops its objects when the office is lost; its host hears of a lost office
// and shows what is finished.
class UnoDocument
{
public:
    enum Kind { Text, Spreadsheet };

    UnoDocument(Kind kind, UnoDocumentHost *host);
    virtual ~UnoDocument();

    // Forgets every object of the office.
    virtual void drop();

protected:
    // Runs f; a lost office fails the job (the host's officeLost), any other failure of
    // the office is a diagnostic line. Either way `otherwise` comes back.
    template <typename R>
    R guarded(const char *operation, R otherwise, const std::function<R()> &f) const;

    bool load(const QString &url, bool asTemplate);
    bool store(const QString &path);
    bool show();
    void close();
    void dispatch(const QString &command, const OfficeProperties &arguments);
    css::uno::Reference<css::frame::XController> controller() const;
    css::uno::Reference<css::frame::XFrame> frame() const;
    // A picture file read by the office; its own size in hundredths of a millimetre (96 dpi
    // when the file gives no resolution).
    css::uno::Reference<css::graphic::XGraphic> loadGraphic(const QString &file) const;
    static css::awt::Size ownSize(const css::uno::Reference<css::graphic::XGraphic> &graphic);
    // hundredths hundredths of a millimetre for each of its pixels, whatever its resolution.
    static css::awt::Size pixelSized(const css::uno::Reference<css::graphic::XGraphic> &graphic, int hundredths);

    Kind m_kind;
    UnoDocumentHost *m_host;
    css::uno::Reference<css::uno::XComponentContext> m_context;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;
    css::uno::Reference<css::frame::XModel> m_model;
    QString m_templateName;
    bool m_msFormat = false; // a Word or Excel template: shown as .docx or .xlsx
    bool m_loadedAsTemplate = false;
    // The content hash of the file the document was loaded from; empty for a new document.
    QByteArray m_contentHash;
    bool m_shown = false;

private:
    bool handleFailure(const char *operation) const;
    // The file loaded hidden, macros off: a spreadsheet or a text in Word's format into a model of
    // its own when the office's detection agrees with its name, else with a view; none when the
    // office cannot load it.
    css::uno::Reference<css::frame::XModel> loadedFile(const QString &url, const OfficeProperties &properties,
                                                       const QString &filter) const;
    bool detectedAs(const QString &url, const QString &filter) const;
    css::uno::Reference<css::frame::XModel> loadedWithView(const rtl::OUString &url,
                                                           const css::uno::Sequence<css::beans::PropertyValue> &arguments) const;
    // A new model of the document's kind loaded with the arguments, no view; none when the office
    // cannot load it.
    css::uno::Reference<css::frame::XModel> loadedModel(const QString &url,
                                                         const css::uno::Sequence<css::beans::PropertyValue> &arguments) const;
    // The office's flat form of a model, whether it keeps all the model has, the form as kept
    // (with the edits the template counts), and a document loaded from it.
    const char *flatFilter() const;
    static bool keepsAllInFlatForm(const css::uno::Reference<css::frame::XModel> &model);
    QByteArray flatFormOf(const css::uno::Reference<css::frame::XModel> &model) const;
    css::uno::Reference<css::frame::XModel> loadedFromFlatForm(const QByteArray &kept,
                                                               const OfficeProperties &properties) const;
    // The model becomes the document; false for none.
    bool adopt(const css::uno::Reference<css::frame::XModel> &model);
    static void withoutBars(const css::uno::Reference<css::frame::XFrame> &frame);
};

template <typename R>
R UnoDocument::guarded(const char *operation, R otherwise, const std::function<R()> &f) const
{
    try {
        return f();
    } catch (...) {
        handleFailure(operation);
        return otherwise;
    }
}
