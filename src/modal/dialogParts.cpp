/*
 * Builds the recurring parts of the program's dialogs: button rows, top strips, separators, lists,
 * labelled fields and the port tab. The functions create widgets under a given parent, name them
 * and hand them back, some through an output pointer beside the return value. Confirm buttons are
 * returned unconnected, while Cancel is already tied to the dialog's reject(). makeDialogFrame,
 * makeOneLineForm and layOutSettingsDialog each install the dialog's own layout, so only one of
 * them fits a given dialog; the other parts still have to be placed by the caller. Label and
 * button texts are translated here, so callers pass them untranslated.
 */
#include "dialogParts.h"

#include "classes/Str.h"
#include "classes/Translator.h"
#include "widgets/messageBoxes.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QGridLayout>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

QBoxLayout *makeBox(QBoxLayout::Direction direction, QWidget *on, const QString &name, int spacing,
                    const QMargins &margins)
{
    // Given a widget, the constructor installs the layout on it at once. With null it stays free,
    // to be nested in another layout.
    auto layout = new QBoxLayout(direction, on);
    layout->setObjectName(name);
    // A negative spacing keeps the style's own value, whereas zero really closes the gaps. The
    // margins below are always replaced.
    if (spacing >= 0)
        layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QGridLayout *makeTopGrid(QDialog *dialog, QWidget **top)
{
    *top = new QWidget(dialog);
    (*top)->setObjectName(QStringLiteral("modalTop"));
    // The grid is returned for filling, but its widget, handed out through top, is only a child of
    // the dialog and still has to be added to the dialog's layout.
    auto grid = new QGridLayout(*top);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(1);
    grid->setContentsMargins(2, 4, 4, 0);
    return grid;
}

QFrame *makeHorizontalLine(QWidget *parent, const QString &objectName)
{
    auto line = new QFrame(parent);
    line->setObjectName(objectName);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QVBoxLayout *makeDialogFrame(QDialog *dialog, const QSize &size)
{
    // The starting size is also the minimum, so the dialog can be enlarged but not shrunk below
    // its design.
    dialog->resize(size);
    dialog->setMinimumSize(size);
    auto layout = new QVBoxLayout(dialog);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QWidget *makeCentredBottom(QDialog *dialog, const QString &layoutName, int topMargin, const QString &confirmName,
                           const QString &confirmText, QPushButton **confirm)
{
    auto bottom = new QWidget(dialog);
    bottom->setObjectName(QStringLiteral("modalBottom"));
    auto layout = new QHBoxLayout(bottom);
    layout->setObjectName(layoutName);
    layout->setSpacing(0);
    // The style's side margins are read before being overwritten, so left and right stay as the
    // platform wants them and only top and bottom are set.
    const QMargins style = layout->contentsMargins();
    layout->setContentsMargins(style.left(), topMargin, style.right(), 4);
    *confirm = new QPushButton(trc(confirmText), bottom);
    (*confirm)->setObjectName(confirmName);
    auto cancel = new QPushButton(trc(QStringLiteral("Cancel")), bottom);
    cancel->setObjectName(QStringLiteral("ctrl_Cancel"));
    layout->addStretch(1);
    layout->addWidget(*confirm);
    layout->addWidget(cancel);
    layout->addStretch(1);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return bottom;
}

// Makes the right-aligned button row, in contrast to the centred ones. Its confirm button answers
// to Enter as the default button and to the platform's Save shortcut, while its click is left for
// the caller to connect.
QWidget *makeDialogBottom(QDialog *dialog, const QString &confirmName, const QString &confirmText,
                          QPushButton **confirm)
{
    auto bottom = new QWidget(dialog);
    bottom->setObjectName(QStringLiteral("modalBottom"));
    auto layout = new QHBoxLayout(bottom);
    *confirm = new QPushButton(trc(confirmText), bottom);
    (*confirm)->setObjectName(confirmName);
    (*confirm)->setDefault(true);
    (*confirm)->setShortcut(QKeySequence::Save);
    auto cancel = new QPushButton(trc(QStringLiteral("Cancel")), bottom);
    cancel->setObjectName(QStringLiteral("ctrl_Cancel"));
    layout->addStretch(1);
    layout->addWidget(*confirm);
    layout->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return bottom;
}

// Lays out a whole dialog with one labelled field, a line and the button row. The field is
// returned and the confirm button comes out through confirm, both for the caller to connect.
QLineEdit *makeOneLineForm(QDialog *dialog, const QString &labelText, const QString &editName,
                           const QString &lineName, const QString &confirmName, const QString &confirmText,
                           QPushButton **confirm)
{
    auto center = new QWidget(dialog);
    center->setObjectName(QStringLiteral("modalCenter"));
    auto centerLayout = new QHBoxLayout(center);
    auto label = new QLabel(trc(labelText), center);
    label->setObjectName(QStringLiteral("label_Name"));
    auto edit = new QLineEdit(center);
    edit->setObjectName(editName);
    edit->setMinimumWidth(200);
    centerLayout->addWidget(label);
    centerLayout->addWidget(edit, 1);

    auto line = new QFrame(dialog);
    line->setObjectName(lineName);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(center);
    layout->addWidget(line);
    layout->addWidget(makeDialogBottom(dialog, confirmName, confirmText, confirm));
    // Runs once all parts are in the layout, as the size is worked out from their hints.
    dialog->adjustSize();
    return edit;
}

bool showNameVerdict(QLineEdit *edit, ProjectNameRule::Verdict verdict)
{
    // Style and tooltip are both set on every call, so a name that has become valid loses the mark
    // left by an earlier invalid one.
    const bool valid = verdict == ProjectNameRule::Valid;
    edit->setStyleSheet(valid ? QString() : Str::styleInvalid());
    edit->setToolTip(ProjectNameRule::explanation(verdict));
    return valid;
}

bool confirmNameVerdict(QLineEdit *edit, ProjectNameRule::Verdict verdict, QWidget *dialog)
{
    // A valid name returns at once without a message. Otherwise the field is already marked by
    // this call when the message appears, and then gets the focus for correction.
    if (showNameVerdict(edit, verdict))
        return true;
    messageBox(trc(QStringLiteral("Warning")), ProjectNameRule::explanation(verdict), 1, dialog);
    edit->setFocus();
    return false;
}

QWidget *makeListDialogTop(QDialog *dialog, const QList<QWidget *> &buttons)
{
    auto top = new QWidget(dialog);
    top->setObjectName(QStringLiteral("modalTop"));
    // The strip keeps the height of its contents, so extra height in the dialog goes to the other
    // parts.
    top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto layout = new QHBoxLayout(top);
    layout->setObjectName(QStringLiteral("layoutButtons_2"));
    layout->setSpacing(0);
    layout->setContentsMargins(4, 4, 4, 3);
    for (QWidget *button : buttons) {
        // The buttons become children of the strip and are deleted with it, so the caller must not
        // delete them separately.
        button->setParent(top);
        layout->addWidget(button);
    }
    // An empty frame with all the stretch: it pushes the buttons to the left and carries a layout
    // that can be filled later.
    auto up = new QFrame(top);
    up->setObjectName(QStringLiteral("btn_Up"));
    auto upLayout = new QHBoxLayout(up);
    upLayout->setObjectName(QStringLiteral("horizontalLayout"));
    upLayout->setSpacing(0);
    upLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(up, 1);
    return top;
}

QWidget *makeCentredBottom(QDialog *dialog, const QList<QPushButton *> &buttons)
{
    auto bottom = new QWidget(dialog);
    bottom->setObjectName(QStringLiteral("modalBottom"));
    auto layout = new QHBoxLayout(bottom);
    layout->setObjectName(QStringLiteral("horizontalLayout_6"));
    layout->setSpacing(0);
    // A margin of -1 leaves that side to the style; only top and bottom are fixed here.
    layout->setContentsMargins(-1, 0, -1, 4);
    layout->addStretch(1);
    for (QPushButton *button : buttons) {
        button->setParent(bottom);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // The first button in the list becomes the default one, so the order passed in decides what
    // Enter does. An empty list gives a bare row.
    if (!buttons.isEmpty())
        buttons.first()->setDefault(true);
    return bottom;
}

QWidget *makeSeparator(QDialog *dialog, const QString &objectName)
{
    auto center = new QWidget(dialog);
    center->setObjectName(objectName);
    auto layout = new QVBoxLayout(center);
    // The line sits in a widget of its own to get two pixels of space above and below, which a
    // bare frame would not have.
    layout->setContentsMargins(0, 2, 0, 2);
    auto line = new QFrame(center);
    line->setObjectName(QStringLiteral("horLine_2"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    layout->addWidget(line);
    return center;
}

QListWidget *makeListDialogCenter(QDialog *dialog, const QString &listName, int bottomMargin, QWidget **center)
{
    *center = new QWidget(dialog);
    (*center)->setObjectName(QStringLiteral("modalCenter"));
    auto layout = new QHBoxLayout(*center);
    layout->setObjectName(QStringLiteral("horizontalLayout_2"));
    layout->setContentsMargins(4, 0, 4, bottomMargin);
    auto list = new QListWidget(*center);
    list->setObjectName(listName);
    // The list shows no menu by itself: it emits customContextMenuRequested, and the menu appears
    // only if the caller connects to that.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(list);
    return list;
}

QTableWidget *makeRowList(QWidget *parent)
{
    auto table = new QTableWidget(parent);
    table->setObjectName(QStringLiteral("tbl_List"));
    // Lets a layout squeeze the table far below its usual minimum height.
    table->setMinimumHeight(1);
    // The table is for display and choice: cells cannot be edited, and a click selects one whole
    // row.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->verticalHeader()->hide();
    return table;
}

QLabel *label(const QString &objectName, const QString &text, QWidget *parent)
{
    auto widget = new QLabel(trc(text), parent);
    widget->setObjectName(objectName);
    return widget;
}

QLineEdit *lineEdit(const QString &objectName, bool hidden, QWidget *parent)
{
    auto edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    // The limit is the one for project names and applies to every field made here, hidden ones
    // included.
    edit->setMaxLength(ProjectNameRule::MaxLength);
    if (hidden)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPair<QString, QString> yesNoIcons()
{
    // The order matters: choice() gives the first icon to its first button and the second to the
    // other.
    return {QStringLiteral(":/img/img/yes.png"), QStringLiteral(":/img/img/no.png")};
}

QFrame *choice(const QString &frameName, QToolButton **first, const QString &firstName, const QString &firstText,
               QToolButton **second, const QString &secondName, const QString &secondText, QWidget *parent,
               const QPair<QString, QString> &icons)
{
    // Auto-exclusive buttons exclude each other among children of the same parent. The separate
    // frame keeps two choices on one page from unchecking each other.
    auto frame = new QFrame(parent);
    frame->setObjectName(frameName);
    auto layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto make = [&](const QString &name, const QString &text, const QString &icon) {
        auto button = new QToolButton(frame);
        button->setObjectName(name);
        button->setText(trc(text));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        // With an empty icon path the button shows its text alone.
        if (!icon.isEmpty()) {
            button->setIcon(QIcon(icon));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        layout->addWidget(button);
        return button;
    };
    *first = make(firstName, firstText, icons.first);
    *second = make(secondName, secondText, icons.second);
    (*first)->setChecked(true);
    layout->addStretch(1);
    return frame;
}

QSpinBox *spinBox(const QString &objectName, int minimum, int maximum, int value, QWidget *parent)
{
    auto spin = new QSpinBox(parent);
    spin->setObjectName(objectName);
    // The range has to come before the value, because setValue() clamps to the range in force.
    // Under the default 0 to 99 a port of 3320 would end up as 99.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A number below the range becomes the nearest allowed one, so that the box shows what is
    // stored rather than going back to its old value or keeping a number that is not taken.
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return spin;
}

// Brings the label and number box in line with the chosen button. It overwrites the number each
// time, so a stored port has to be put in after this call, not before.
void PortChoice::apply() const
{
    constexpr int proposedPort = 3320;
    const bool specified = fixed->isChecked();
    label->setEnabled(specified);
    value->setEnabled(specified);
    // The minimum moves before the value. Going back to random, 0 would otherwise be raised to 1;
    // going to specified, 0 first becomes 1 and then 3320, so port 0 cannot be entered there.
    value->setMinimum(specified ? 1 : 0);
    value->setValue(specified ? proposedPort : 0);
}

PortChoice addConnectionTab(QTabWidget *tabs)
{
    PortChoice port;
    // Created without a parent because addTab() below takes ownership of the page.
    auto connection = new QWidget;
    connection->setObjectName(QStringLiteral("tab_Connection"));
    auto grid = new QGridLayout(connection);
    grid->addWidget(label(QStringLiteral("labelConnect"), QStringLiteral("Connect to host"), connection), 0, 0, 1, 2);
    grid->addWidget(label(QStringLiteral("labelPortType"), QStringLiteral("Port"), connection), 1, 0);
    grid->addWidget(choice(QStringLiteral("framePortType"), &port.random, QStringLiteral("radio_PortRandom"),
                           QStringLiteral("random"), &port.fixed, QStringLiteral("radio_PortFixed"),
                           QStringLiteral("specified"), connection),
                    1, 1);
    port.label = label(QStringLiteral("labelPortValue"), QStringLiteral("Value"), connection);
    port.value = spinBox(QStringLiteral("spinPortValue"), 0, 65535, 0, connection);
    // The starting state matches the random button that choice() checks first: value 0, both parts
    // disabled. The caller connects the buttons to apply() through the returned struct.
    port.label->setEnabled(false);
    port.value->setEnabled(false);
    grid->addWidget(port.label, 2, 0);
    grid->addWidget(port.value, 2, 1);
    // The empty fourth row takes the spare height and keeps the fields together at the top.
    grid->setRowStretch(3, 1);
    tabs->addTab(connection, trc(QStringLiteral("Connection")));
    return port;
}

QPushButton *layOutSettingsDialog(QDialog *dialog, QTabWidget *tabs)
{
    QPushButton *saveButton = nullptr;
    // Made first to obtain the Save button, but placed last; the order in the layout decides the
    // position.
    QWidget *bottom = makeDialogBottom(dialog, QStringLiteral("ctrl_Save"), QStringLiteral("Save"), &saveButton);
    auto layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto center = new QWidget(dialog);
    center->setObjectName(QStringLiteral("modalCenter"));
    auto centerLayout = new QVBoxLayout(center);
    // Adding the tabs to this layout moves them under the centre widget, whatever parent they had.
    // The centre takes all spare height, so the button row keeps its own.
    centerLayout->addWidget(tabs);
    layout->addWidget(center, 1);
    layout->addWidget(bottom);
    return saveButton;
}
