/*
 * Builds a two-row form for a name and a value and hands the typed texts to its owner through one
 * signal. The constructor gives both fields the same character filter; SetConst, called before the
 * dialog is shown, fills them and remembers the name to be replaced. Saving reads the fields,
 * swaps double quotes for apostrophes, emits the result and then closes the dialog.
 */
#include "modalConst.h"

#include "classes/Translator.h"
#include "dialogParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>

namespace {

// In stored values a double quote would end the attribute early in older readers.
QString withoutQuotes(QString text)
{
    // The replacement is two single apostrophes: a"b, three characters long, becomes a''b with
    // four.
    return text.replace(QLatin1Char('"'), QLatin1String("''"));
}

} // namespace

modalConst::modalConst(QWidget *parent, const QString &iniPath)
    : sizeSavingDialog(parent)
{
    setObjectName(QStringLiteral("modalConst"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(trc(QStringLiteral("Constant")));
    QVBoxLayout *frame = makeDialogFrame(this, QSize(300, 101));
    setMinimumSize(300, 0);

    QWidget *top = nullptr;
    QGridLayout *grid = makeTopGrid(this, &top);
    auto validator = new QRegExpValidator(QRegExp(QStringLiteral("([^<>()&]+$)")), this);
    auto addRow = [&](int row, const QString &labelName, const QString &caption, const QString &editName) {
        auto label = new QLabel(trc(caption), top);
        label->setObjectName(labelName);
        auto edit = new QLineEdit(top);
        edit->setObjectName(editName);
        edit->setValidator(validator);
        edit->setAcceptDrops(false);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    m_name = addRow(0, QStringLiteral("label_Name"), QStringLiteral("Name"), QStringLiteral("editName"));
    m_value = addRow(1, QStringLiteral("label_Value"), QStringLiteral("Value"), QStringLiteral("editValue"));
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0, 1, 2);

    QPushButton *saveButton = nullptr;
    QWidget *bottom = makeCentredBottom(this, QStringLiteral("horizontalLayout"), 2, QStringLiteral("ctrl_Save"),
                                        QStringLiteral("Save"), &saveButton);
    // Enter in either field and the platform's save shortcut both end in the same clicked signal,
    // and so in save().
    saveButton->setDefault(true);
    saveButton->setShortcut(QKeySequence::Save);
    frame->addWidget(top);
    frame->addWidget(makeSeparator(this, QStringLiteral("modalCenter_2")));
    frame->addWidget(bottom);
    connect(saveButton, &QPushButton::clicked, this, &modalConst::save);
    restoreSize(iniPath, false, false);
}

void modalConst::SetConst(const QString &name, const QString &value)
{
    // Kept exactly as given, without the quote replacement, so that the receiver can still find
    // the constant under the name it handed in.
    m_oldName = name;
    m_name->setText(name);
    m_value->setText(value);
}

void modalConst::save()
{
    const QString name = withoutQuotes(m_name->text());
    const QString value = withoutQuotes(m_value->text());
    // Emitted before accept(), so directly connected receivers run while the dialog is still open.
    emit SaveConst(name, value, m_oldName);
    accept();
}
