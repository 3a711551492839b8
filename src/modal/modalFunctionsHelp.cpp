/*
 * Builds a read-only viewer around one HTML page from the program's resources. The constructor
 * does all the work, and the window frees itself on closing.
 */
#include "modalFunctionsHelp.h"

#include "classes/Translator.h"

#include <QFile>
#include <QTextEdit>
#include <QVBoxLayout>

modalFunctionsHelp::modalFunctionsHelp(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("modalFunctionsHelp"));
    resize(583, 462);
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(1, 1, 1, 1);
    auto text = new QTextEdit(this);
    text->setObjectName(QStringLiteral("textEdit"));
    text->setReadOnly(true);
    text->setHtml(pageHtml());
    layout->addWidget(text);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(trc(QStringLiteral("Function reference")));
}

QString modalFunctionsHelp::pageHtml()
{
    QFile page(QStringLiteral(":/help/help/functions_ru.html"));
    // A page that cannot be opened gives an empty string, so the window still appears, with an
    // empty text area.
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}
