// Uses the office's UNO runtime as the office layer does (its start, its texts, values and property
// lists, and the types of the office's interfaces, which the runtime describes once and keeps past
// the end), and with the argument "strings" keeps 100 texts of its own by taking each once more
// than it gives back. tst_leakSuppressions runs it under
// the leak checker with the suppressions of the sanitized builds: the runtime's own type objects
// must pass, the texts kept must be reported.
#include "office/uno/unoText.h"

#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <typelib/typedescription.hxx>

#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    // The runtime of the installed office, with its type library, as the office layer starts it
    // and keeps it for the life of the process.
    setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" VEXA_LO_PROGRAM "/fundamentalrc", 1);
    static const auto *context =
        new css::uno::Reference<css::uno::XComponentContext>(cppu::defaultBootstrap_InitialComponentContext());
    // Types described from the type library, as a call through the bridge to the office asks for
    // them, and kept past the end, as the runtime keeps those its bridges hold when it ends.
    int members = 0;
    for (const char *name : {"com.sun.star.frame.XComponentLoader", "com.sun.star.text.XTextDocument",
                             "com.sun.star.sheet.XSpreadsheetDocument"}) {
        css::uno::TypeDescription type(OUString::createFromAscii(name));
        type.makeComplete();
        if (type.is()) {
            typelib_typedescription_acquire(type.get());
            ++members;
        }
    }
    const css::uno::Sequence<css::beans::PropertyValue> properties = unoText::toProperties(
        {{QStringLiteral("Hidden"), true}, {QStringLiteral("FilterName"), QStringLiteral("writer8")},
         {QStringLiteral("Pages"), 3}, {QStringLiteral("Size"), 2.5}});
    int length = 0;
    for (const css::beans::PropertyValue &property : properties)
        length += property.Name.getLength();
    if (argc > 1 && std::strcmp(argv[1], "strings") == 0) {
        for (int i = 0; i < 100; ++i) {
            const OUString text = unoText::toOU(QStringLiteral("kept text %1").arg(i));
            rtl_uString_acquire(text.pData);
        }
    }
    return length > 0 && members == 3 && context->is() ? 0 : 1;
}
