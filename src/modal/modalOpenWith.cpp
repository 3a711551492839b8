/*
 * Starts a program the user picks on one file. The constructor fills the list from the
 * applications found for the path, and each row stores its index in m_applications, so that list
 * must not change while the dialog is open. The Open button and the activation of a row both end
 * in itemActivated, which starts the choice, notes the result in m_started and closes the dialog.
 * openFile wraps the whole exchange and reads that result after exec.
 */
#include "modalOpenWith.h"

#include "classes/Translator.h"
#include "classes/fileOpenWith.h"
#include "widgets/fileChooser.h"
#include "dialogParts.h"

#include <QFileInfo>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int applicationRole = Qt::UserRole;
// The row of "Other..." carries no application.
constexpr int otherRow = -1;

// An absolute path is loaded as a picture file, while a bare name such as "text-editor" is looked
// up in the icon theme. An empty name, or one the theme lacks, gets the generic picture.
QIcon applicationIcon(const QString &icon)
{
    if (icon.isEmpty())
        return QIcon(QStringLiteral(":/img/img/unknown_file.png"));
    if (QFileInfo(icon).isAbsolute())
        return QIcon(icon);
    return QIcon::fromTheme(icon, QIcon(QStringLiteral(":/img/img/unknown_file.png")));
}

} // namespace

modalOpenWith::modalOpenWith(QWidget *parent, const QString &path)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_path(path)
    , m_applications(mimeApplications::forFile(path))
{
    setObjectName(QStringLiteral("modalOpenWith"));
    setWindowTitle(trc(QStringLiteral("Open with")) + QStringLiteral(": ") + QFileInfo(path).fileName());
    resize(360, 320);
    QBoxLayout *layout = makeBox(QBoxLayout::TopToBottom, this, QStringLiteral("verticalLayout"), 0, QMargins());
    auto center = new QWidget(this);
    center->setObjectName(QStringLiteral("modalCenter"));
    QBoxLayout *centerLayout = makeBox(QBoxLayout::TopToBottom, center, QStringLiteral("verticalLayout_2"), -1,
                                       QMargins(4, 4, 4, 4));
    m_list = new QListWidget(center);
    m_list->setObjectName(QStringLiteral("list_Applications"));
    m_list->setIconSize(QSize(24, 24));
    for (int i = 0; i < m_applications.size(); ++i) {
        auto item = new QListWidgetItem(applicationIcon(m_applications.at(i).icon), m_applications.at(i).name, m_list);
        item->setData(applicationRole, i);
        item->setToolTip(m_applications.at(i).exec);
    }
    auto other = new QListWidgetItem(trc(QStringLiteral("Other...")), m_list);
    other->setData(applicationRole, otherRow);
    // Row 0 exists even when no application was found, since "Other..." is then the first row.
    m_list->setCurrentRow(0);
    centerLayout->addWidget(m_list);
    layout->addWidget(center, 1);
    layout->addWidget(makeDialogBottom(this, QStringLiteral("ctrl_Open"), QStringLiteral("Open"), &m_open));
    connect(m_open, &QPushButton::clicked, this, &modalOpenWith::openSelected);
    connect(m_list, &QListWidget::itemActivated, this, &modalOpenWith::itemActivated);
}

// Blocks until the dialog closes; a cancelled dialog gives false.
bool modalOpenWith::openFile(QWidget *parent, const QString &path)
{
    modalOpenWith dialog(parent, path);
    dialog.exec();
    return dialog.started();
}

void modalOpenWith::openSelected()
{
    if (QListWidgetItem *item = m_list->currentItem())
        itemActivated(item);
}

void modalOpenWith::itemActivated(QListWidgetItem *item)
{
    const int index = item->data(applicationRole).toInt();
    if (index == otherRow) {
        const QString program = fileChooser::openFile(this, trc(QStringLiteral("Choose a program")),
                                                      QStringLiteral("/usr/bin"));
        // Cancelling the file chooser leaves this dialog open for another choice.
        if (program.isEmpty())
            return;
        // The path is passed as an argument of its own, so spaces in it do not split it.
        m_started = fileOpenWith::start(program, {m_path});
    } else if (index >= 0 && index < m_applications.size()) {
        m_started = fileOpenWith::startApplication(m_applications.at(index), m_path);
    }
    accept();
}
