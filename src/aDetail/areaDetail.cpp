/*
 * Shows one record of an object read-only on up to eight tabs, with attached files in a list
 * beside the fields. Building the tabs gives fields a position, and that number ties together the
 * column path, the field id, the control and the file row. columnPart hands out the paths to ask
 * for, and FillData spreads the answer over the controls in the same order. The object name given
 * to a control when it is made decides later how its value is written. Editing, copying, going to
 * a linked record, downloads and document export leave as signals.
 */
#include "areaDetail.h"

#include "aDetail/attachedFiles.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omLabelField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omStringField.h"
#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "classes/Translator.h"
#include "classes/fileOpener.h"
#include "classes/makeWritable.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlFile.h"
#include "control/ctrlObjGoto.h"
#include "control/scrollPlainTextEdit.h"
#include "data/requestText.h"
#include "documents/templateCache.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "modal/modalDocuments.h"
#include "modal/modalOpenWith.h"
#include "office/OfficeBackend.h"
#include "office/OfficeSession.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

using namespace Enums;

namespace {

const char *const tabNumberProperty = "tabNumber";
// The narrowest list of attached files.
constexpr int MinimumFileListWidth = 100;

bool isTextString(const omField *field)
{
    return field && field->kind == FFT_String && static_cast<const omStringField *>(field)->subtype == SS_Text;
}

// The -1 stands for a field that is null or not a string, so callers can compare the result with a
// subtype without checking the kind first.
int stringSubtype(const omField *field)
{
    return field && field->kind == FFT_String ? static_cast<const omStringField *>(field)->subtype : -1;
}

QString suffixOf(const omField *field)
{
    if (field && field->kind == FFT_Number)
        return static_cast<const omNumberField *>(field)->suffix;
    if (field && field->kind == FFT_Calculation)
        return static_cast<const omCalcField *>(field)->suffix;
    return QString();
}

// The cast is not checked, so the field must be a calculation; both calls in makeControl make sure
// of that. Result kind 1 is set to the right like a number, the others are centred.
Qt::Alignment calculationAlignment(const omField *field)
{
    const auto calculation = static_cast<const omCalcField *>(field);
    return calculation->resultKind == 1 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter;
}

} // namespace

areaDetail::areaDetail(const WindowHost &host, omObject *object)
    : areaDetail(host, object, Shape())
{
}

areaDetail::areaDetail(const WindowHost &host, omObject *object, const Shape &shape)
    : QWidget(host.window)
    , m_host(host)
    , m_object(object)
    , m_objectId(object ? object->id : -1)
    , m_shape(shape)
{
    // The form comes first because setButtonsEnabled touches the buttons of all eight tabs, which
    // exist only after buildForm. The buttons then stay off until a record id or an answer
    // arrives.
    buildForm();
    setButtonsEnabled(false);
    if (m_object) {
        const QStringList titles = m_object->tabNames();
        // The form has eight pages, so names beyond the eighth are ignored.
        for (int i = 0; i < titles.size() && i < 8; ++i)
            m_tabs->setTabText(i, titles.at(i));
        for (omField *field : qAsConst(m_object->fields))
            m_fieldsByTab[field->tab] << field;
    }
    m_tabs->setCurrentIndex(0);
    if (!m_object || m_object->fields.isEmpty()) {
        // Without fields only the first tab stays, with an empty widget in its grid. Removal runs
        // from the last index down, so the indexes still to be removed do not shift. The early
        // return also means that no attachedFiles object is made, which is why later methods test
        // m_files.
        for (int i = 7; i >= 1; --i)
            m_tabs->removeTab(i);
        qobject_cast<QGridLayout *>(m_tab[0].fieldSide->layout())->addWidget(new QWidget(m_tab[0].fieldSide), 0, 0);
        return;
    }
    buildTabs();

    m_files = new attachedFiles(m_host, this, true);
    connect(m_files, &attachedFiles::DownloadFiles, this, &areaDetail::DownloadFiles);
    connect(m_files, &attachedFiles::FileChanged, this, &areaDetail::FileChanged);
    for (int i = 0; i < 8; ++i) {
        const Tab &tab = m_tab[i];
        // Edit tabs are numbered from 1 while the loop counts from 0: index 2 is allowed by the
        // number 3. The allEdit flag overrides the list.
        if (!m_shape.allEdit && !m_shape.editTabs.contains(i + 1)) {
            tab.edit->hide();
            continue;
        }
        // The buttons can share Ctrl+E because Qt does not fire the shortcut of a button on a page
        // that is not showing.
        tab.edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        connect(tab.edit, &QPushButton::clicked, this, &areaDetail::btnEditClicked);
    }
    if (m_shape.copy)
        connect(m_copy, &QPushButton::clicked, this, &areaDetail::btnCopyClicked);
    else
        m_copy->hide();
    connect(m_documents, &QPushButton::clicked, this, &areaDetail::btnDocumentsClicked);
}

bool areaDetail::tabShown(int number) const
{
    return m_shape.tabs.isEmpty() || m_shape.tabs.contains(number);
}

int areaDetail::tabCount() const
{
    return m_tabs->count();
}

areaDetail::~areaDetail() = default;

void areaDetail::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("areaDetail"));
    resize(493, 474);
    auto layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs_Detail"));
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::number(i + 1);
        // Widgets in the first tab's button bar carry no number, so the names run btn_Edit,
        // btn_Edit2 and on to btn_Edit8, while the page names start at tab_Det1.
        const QString suffix = i == 0 ? QString() : n;
        Tab &tab = m_tab[i];
        tab.page = new QWidget();
        tab.page->setObjectName(QStringLiteral("tab_Det") + n);
        // The page keeps its own number because its index in the tab widget changes once other
        // tabs are removed; currentTabNumber reads it back.
        tab.page->setProperty(tabNumberProperty, i + 1);
        auto pageLayout = new QVBoxLayout(tab.page);
        pageLayout->setObjectName(i == 0 ? QStringLiteral("verticalLayout") : QStringLiteral("verticalLayout_") + n);
        pageLayout->setContentsMargins(4, 4, 4, 4);
        pageLayout->setSpacing(4);
        auto bar = new QWidget(tab.page);
        bar->setObjectName(QStringLiteral("modalTop") + suffix);
        bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto buttons = new QHBoxLayout(bar);
        buttons->setObjectName(i == 0 ? QStringLiteral("layout_Buttons") : QStringLiteral("layout_Buttons_") + n);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(0);
        tab.edit = new QPushButton(trc(QStringLiteral("Edit")), bar);
        tab.edit->setObjectName(QStringLiteral("btn_Edit") + suffix);
        buttons->addWidget(tab.edit);
        if (i == 0) {
            m_copy = new QPushButton(trc(QStringLiteral("Copy")), bar);
            m_copy->setObjectName(QStringLiteral("btn_Copy"));
            buttons->addWidget(m_copy);
        }
        auto filler = new QFrame(bar);
        filler->setObjectName(QStringLiteral("btn_Up_Det") + suffix);
        filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        buttons->addWidget(filler);
        if (i == 0) {
            m_documents = new QPushButton(trc(QStringLiteral("Documents")), bar);
            m_documents->setObjectName(QStringLiteral("btn_Documents"));
            // Hidden until the templates are known: updateDocumentsButton, ProcessTemplatesList or
            // setDocumentsVisible decides whether it appears.
            m_documents->hide();
            buttons->addWidget(m_documents);
        }
        tab.splitter = new QSplitter(Qt::Horizontal, tab.page);
        tab.splitter->setObjectName(QStringLiteral("splitter") + n);
        tab.splitter->setHandleWidth(4);
        tab.splitter->setChildrenCollapsible(false);
        tab.fieldSide = new QWidget(tab.splitter);
        auto grid = new QGridLayout(tab.fieldSide);
        grid->setObjectName(QStringLiteral("gridLayout") + n);
        grid->setHorizontalSpacing(3);
        grid->setVerticalSpacing(1);
        grid->setContentsMargins(0, 0, 0, 0);
        auto fileSide = new QWidget(tab.splitter);
        tab.filesLayout = new QVBoxLayout(fileSide);
        tab.filesLayout->setObjectName(QStringLiteral("filesLayout") + n);
        tab.filesLayout->setContentsMargins(0, 0, 0, 0);
        tab.splitter->addWidget(tab.fieldSide);
        tab.splitter->addWidget(fileSide);
        pageLayout->addWidget(bar);
        pageLayout->addWidget(tab.splitter, 1);
        m_tabs->addTab(tab.page, n);
    }
    layout->addWidget(m_tabs);
}

// Fills the grids from the last tab to the first, so positions are also given out in that order.
// If tab 2 has two fields and tab 1 has three, all with a column path, tab 2 gets positions 0 and
// 1 and tab 1 gets 2 to 4. A tab without fields, not wanted by the shape or with hidden fields
// only is taken out.
void areaDetail::buildTabs()
{
    const bool direct = m_host.project->isFileAccessDirect();
    bool objectHoldsFiles = false;
    for (int index = 7; index >= 0; --index) {
        Tab &tab = m_tab[index];
        const QList<omField *> fields = m_fieldsByTab.value(index + 1);
        if (fields.isEmpty() || !tabShown(index + 1)) {
            // removeTab takes the page out of the tab widget but does not delete it, so the
            // pointers in m_tab stay valid for the later loops over all eight tabs.
            m_tabs->removeTab(m_tabs->indexOf(tab.page));
            continue;
        }
        auto grid = qobject_cast<QGridLayout *>(tab.fieldSide->layout());
        int row = 0;
        bool shown = false;
        bool holdsFiles = false;
        bool holdsText = false;
        for (omField *field : fields) {
            if (field->display == DM_Hidden)
                continue;
            // A password or paint field gets neither a control nor a row, yet it counts as shown,
            // so a tab holding nothing else is kept.
            if (stringSubtype(field) == SS_Password || field->kind == FFT_Paint) {
                shown = true;
                continue;
            }
            shown = true;
            if (field->kind == FFT_Label) {
                QWidget *label = nullptr;
                // A label named with three hyphens is drawn as a horizontal line instead of text.
                if (field->name == QLatin1String("---")) {
                    auto line = new QFrame(tab.fieldSide);
                    line->setObjectName(QStringLiteral("horLine_"));
                    line->setFrameShape(QFrame::HLine);
                    line->setFrameShadow(QFrame::Sunken);
                    label = line;
                } else {
                    auto text = new QLabel(field->name, tab.fieldSide);
                    text->setObjectName(QStringLiteral("ll_"));
                    const QColor colour(static_cast<omLabelField *>(field)->colour);
                    if (colour.isValid())
                        text->setStyleSheet(QStringLiteral("QLabel{color: %1; }").arg(colour.name()));
                    label = text;
                }
                grid->addWidget(label, row, 0, 1, 2);
                ++row;
                continue;
            }
            // A link to a field is laid out like the field it leads to. The target can be null
            // when the link does not resolve; the field itself then decides about the stretch
            // below, and its caption stands without a control.
            const omField *target = field->kind == FFT_LinkToField ? m_host.structure->resolveLinkedField(m_object, field)
                                                                   : field;
            holdsText = holdsText || isTextString(target);
            // With direct file access the field goes into the tab's file list, so it needs no
            // caption and no box, and the null box is never used on that path. Without direct
            // access it falls through and gets a caption and a line like other fields.
            if (field->kind == FFT_File && direct) {
                holdsFiles = true;
                addFieldControl(nullptr, field, index);
                ++row;
                continue;
            }
            auto box = new QHBoxLayout();
            box->setObjectName(QStringLiteral("hl_%1").arg(row));
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(3);
            addFieldControl(box, field, index);
            // The stretch takes up the spare width, so a control of fixed width stays next to its
            // caption.
            if (!omField::isTextLike(target ? target : field, false))
                box->addStretch(1);
            grid->addWidget(new QLabel(field->name, tab.fieldSide), row, 0);
            grid->addLayout(box, row, 1);
            ++row;
        }
        if (!shown) {
            m_tabs->removeTab(m_tabs->indexOf(tab.page));
            continue;
        }
        // A multi-line text grows and fills the height itself. Without one, an expanding spacer
        // below the last row keeps the fields together at the top.
        if (!holdsText)
            grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), row + 1, 0, 1, 2);
        const bool handles = direct && holdsFiles;
        // Handle 1 is the bar between the fields and the files; Qt keeps handle 0 hidden. It can
        // be dragged only when the tab really has a file list.
        tab.splitter->handle(1)->setEnabled(handles);
        tab.splitter->setHandleWidth(handles ? 4 : 1);
        objectHoldsFiles = objectHoldsFiles || holdsFiles;
    }
    // The folders for files and thumbnails are made only when some remaining tab has a file list,
    // so objects without files leave no empty folders behind.
    if (objectHoldsFiles) {
        QDir project = m_host.project->projectSubDir(m_host.project->projectName, true);
        project.mkpath(QStringLiteral("_files"));
        project.mkpath(QStringLiteral("_cache/_thumbs"));
    }
    for (const Tab &tab : m_tab) {
        // With factors of 100 and 1 nearly all extra width goes to the fields rather than to the
        // file list.
        tab.splitter->setStretchFactor(0, 100);
        tab.splitter->setStretchFactor(1, 1);
    }
}

// Measures with the font from the project settings, not with the widget's current font, so widths
// can be fixed before a control is shown.
int areaDetail::textWidth(const QString &text) const
{
    const QFont font(m_host.project->settings.fontFamily, int(m_host.project->settings.fontSize));
    return QFontMetrics(font).horizontalAdvance(text);
}

QWidget *areaDetail::valueLine(const QString &prefix, int position)
{
    auto line = new QLineEdit(this);
    line->setObjectName(prefix + QString::number(position));
    line->setReadOnly(true);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return line;
}

QWidget *areaDetail::numberFrame(int position, const QString &suffix, Qt::Alignment alignment)
{
    auto frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frameNumber_%1").arg(position));
    auto layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto line = new QLineEdit(frame);
    line->setObjectName(QStringLiteral("line_%1").arg(position));
    line->setReadOnly(true);
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Date lines and short linked fields use this same sample text and margin, so their boxes come
    // out equally wide.
    line->setFixedWidth(textWidth(QStringLiteral("09.09.2009----")) + 61);
    line->setAlignment(alignment);
    layout->addWidget(line);
    layout->addWidget(new QLabel(suffix, frame));
    layout->addStretch(1);
    return frame;
}

// Makes the control for a field and names it with a prefix and its position, such as date_5.
// findControlSetValue picks the way to write a value by that prefix alone, so a new or changed
// prefix has to be handled there too. The result is null for a link that does not resolve and for
// kinds without a case; the field then has no control to fill.
QWidget *areaDetail::makeControl(omField *field, int position)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    switch (field->kind) {
    case FFT_String: {
        const int subtype = stringSubtype(field);
        if (subtype == SS_Text) {
            auto text = new scrollPlainTextEdit(this, false);
            text->setObjectName(QStringLiteral("text_%1").arg(position));
            text->setReadOnly(true);
            text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            return text;
        }
        if (subtype == SS_Email || subtype == SS_WebLink || subtype == SS_FolderLink || subtype == SS_Map
            || subtype == SS_FileLink) {
            auto go = new ctrlObjGoto(this, position, &m_host.project->settings.mapServices,
                                      &m_host.project->settings.mapHosts);
            go->setObjectName(QStringLiteral("goto_%1").arg(position));
            go->setKind(subtype);
            go->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            return go;
        }
        return valueLine(QStringLiteral("line_"), position);
    }
    case FFT_Number:
        return numberFrame(position, suffixOf(field), right);
    case FFT_Date:
    case FFT_Time: {
        const bool date = field->kind == FFT_Date;
        auto line = new QLineEdit(this);
        line->setObjectName((date ? QStringLiteral("date_%1") : QStringLiteral("time_%1")).arg(position));
        line->setReadOnly(true);
        line->setAlignment(Qt::AlignCenter);
        line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        line->setFixedWidth(date ? textWidth(QStringLiteral("09.09.2009----")) + 61 : textWidth(QStringLiteral("00:00")) + 12);
        return line;
    }
    case FFT_Switch:
        return valueLine(QStringLiteral("radio_"), position);
    case FFT_Composite:
        return valueLine(QStringLiteral("composite_"), position);
    case FFT_Object: {
        // A link to an object gets a go-to control only when the shape lets every link go or names
        // this field as a key in gotoTargets. Otherwise its text shows in a plain line.
        if (!m_shape.everyLinkGoes && !m_shape.gotoTargets.contains(field->id))
            return valueLine(QStringLiteral("line_"), position);
        auto go = new ctrlObjGoto(this, position, &m_host.project->settings.mapServices, &m_host.project->settings.mapHosts);
        go->setObjectName(QStringLiteral("goto_%1").arg(position));
        go->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const int linked = m_shape.everyLinkGoes ? static_cast<omObjField *>(field)->linkedObjectId
                                                 : m_shape.gotoTargets.value(field->id);
        // A target of -1 leaves the control without an object id and unconnected, so using it does
        // not lead anywhere.
        if (linked != -1) {
            go->setObjectId(linked);
            connect(go, &ctrlObjGoto::Goto, this, &areaDetail::gotoObjForm);
        }
        return go;
    }
    case FFT_Combination:
        return valueLine(QStringLiteral("combi_"), position);
    case FFT_Calculation:
        return numberFrame(position, suffixOf(field), calculationAlignment(field));
    case FFT_Period:
        return valueLine(QStringLiteral("period_"), position);
    case FFT_LinkToField: {
        const omField *target = m_host.structure->resolveLinkedField(m_object, field);
        if (!target)
            return nullptr;
        if (target->kind == FFT_Number)
            return numberFrame(position, suffixOf(target), right);
        if (target->kind == FFT_Calculation)
            return numberFrame(position, suffixOf(target), calculationAlignment(target));
        if (isTextString(target)) {
            auto text = new scrollPlainTextEdit(this, false);
            text->setObjectName(QStringLiteral("text_%1").arg(position));
            text->setReadOnly(true);
            text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            return text;
        }
        auto line = qobject_cast<QLineEdit *>(valueLine(QStringLiteral("flink_"), position));
        // The line starts out expanding; a target that is not text-like is narrowed to the width
        // of the number and date boxes.
        if (!omField::isTextLike(target, false)) {
            line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            line->setFixedWidth(textWidth(QStringLiteral("09.09.2009----")) + 61);
        }
        if (target->kind == FFT_Date)
            line->setAlignment(Qt::AlignCenter);
        return line;
    }
    default:
        return nullptr;
    }
}

// Registers a field under its position and makes its control. The box may be null only for a file
// field under direct access, because the other paths add widgets to it.
void areaDetail::addFieldControl(QBoxLayout *box, omField *field, int tabIndex)
{
    // The position is the number of columns so far, so it moves on only when a path is stored. A
    // field without a column path does not use up its number, and the next field takes it over.
    const int position = columns.size();
    fieldIds.insert(position, field->id);
    const QString descriptor = m_host.structure->fieldColumnPath(m_object, field, QString());
    if (!descriptor.isEmpty())
        columns.insert(position, descriptor);
    // The condition matches the one that gives the field a go-to control. Dropping the last step
    // turns a path of three steps into one of two, and the value asked for under it is later read
    // as the id of the linked record. A path of one step adds no link column, so gotoObjForm
    // reports record -1 for it.
    if (field->kind == FFT_Object && (m_shape.everyLinkGoes || m_shape.gotoTargets.contains(field->id))) {
        QStringList steps = Req::splitDrop(descriptor, Req::Pair);
        if (steps.size() > 1) {
            steps.removeLast();
            linkColumns.insert(position, steps.join(Req::Pair));
        }
    }
    if (field->kind != FFT_File) {
        if (QWidget *control = makeControl(field, position)) {
            box->addWidget(control, 1);
            m_controls.insert(position, control);
        }
        return;
    }
    if (!m_host.project->isFileAccessDirect()) {
        // The file cannot be fetched over this connection: its name shows, and a note says why.
        QWidget *line = valueLine(QStringLiteral("line_"), position);
        line->setToolTip(ctrlFile::noTransferNote());
        box->addWidget(line, 1);
        m_controls.insert(position, line);
        auto note = new QLabel(ctrlFile::noTransferNote(), this);
        note->setObjectName(QStringLiteral("fileNote_%1").arg(position));
        note->setStyleSheet(QStringLiteral("QLabel{color: gray;}"));
        box->addWidget(note);
        return;
    }
    // One list serves all file fields of a tab and is made when the first of them arrives. Each
    // field adds only its position, and its place among the tab's positions becomes its row.
    if (!m_fileLists.contains(tabIndex)) {
        auto list = new QListWidget(this);
        list->setObjectName(QStringLiteral("ctrlFile_%1").arg(tabIndex));
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setMovement(QListView::Static);
        list->setFlow(QListView::LeftToRight);
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
        list->setViewMode(QListView::IconMode);
        list->setWordWrap(true);
        list->setSelectionRectVisible(false);
        list->setIconSize(QSize(94, 94));
        list->setMinimumWidth(MinimumFileListWidth);
        list->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, &areaDetail::fileContextMenu);
        connect(list, &QListWidget::itemDoubleClicked, this, &areaDetail::fileDoubleClicked);
        m_tab[tabIndex].filesLayout->addWidget(list);
        m_fileLists.insert(tabIndex, list);
    }
    fileIndexes << position;
    m_filePositionsByTab[tabIndex] << position;
}

// The order here is a contract with FillData: first the field columns, then the link columns, both
// in the order of their containers. With three columns and one link column the answer must have
// four parts, the last of them a record id.
QString areaDetail::columnPart() const
{
    QStringList parts = columns.values();
    parts << linkColumns.values();
    return parts.join(Req::Item);
}

// Reads the number stored on the page instead of the tab index: if tab 2 was removed, tab 3 sits
// at index 1 but still reports 3. Without a current page it answers 1.
int areaDetail::currentTabNumber() const
{
    const QWidget *page = m_tabs->currentWidget();
    return page ? page->property(tabNumberProperty).toInt() : 1;
}

void areaDetail::setButtonsEnabled(bool enabled)
{
    for (const Tab &tab : m_tab)
        tab.edit->setEnabled(enabled);
    m_copy->setEnabled(enabled);
    // Documents are made by the office: a build without one offers none.
    const bool office = OfficeBackend::current()->canStart();
    m_documents->setEnabled(enabled && office);
    m_documents->setToolTip(office ? QString() : OfficeSession::notInstalledText());
}

// An id of -1 means that there is no record, which switches the buttons off; Edit and Copy test
// for it again before they send anything.
void areaDetail::setRecordId(int id)
{
    m_recordId = id;
    setButtonsEnabled(id != -1);
}

// Sends an empty value through findControlSetValue, so each kind of control is emptied by its own
// rule. File positions get an empty entry in fileValues, and their lists are cleared separately.
void areaDetail::clear(bool enableButtons)
{
    setButtonsEnabled(enableButtons);
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
        findControlSetValue(it.key(), QString());
    clearFileLists();
}

void areaDetail::clearFileLists()
{
    for (QListWidget *list : qAsConst(m_fileLists))
        list->clear();
}

// Spreads one answer over the controls. An empty answer blanks the form but leaves the buttons
// enabled; an answer with the wrong number of parts blanks it and disables them, because its
// values could not be matched to fields.
void areaDetail::FillData(const QString &answer)
{
    if (m_host.project->isLocal())
        updateDocumentsButton();
    clearFileLists();
    fileValues.clear();
    if (answer.isEmpty()) {
        clear(true);
        return;
    }
    const QStringList parts = Req::splitKeep(answer, Req::Pair);
    if (parts.size() != columns.size() + linkColumns.size()) {
        clear(false);
        return;
    }
    setButtonsEnabled(true);
    // The counter runs on from the first loop into the second, so the link ids are read from the
    // parts right after the field values.
    int i = 0;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
        findControlSetValue(it.key(), parts.at(i++));
    for (auto it = linkColumns.constBegin(); it != linkColumns.constEnd() && i < parts.size(); ++it) {
        int id = -1;
        // A part that is not an integer counts as no record and is kept as -1.
        if (!Req::readInt(parts.at(i++), &id))
            id = -1;
        linkRecordIds.insert(it.key(), id);
    }
    // This has to come last: the first loop only collects the file names in fileValues, and here
    // they become list entries.
    setFileValues();
}

QWidget *areaDetail::findControl(int position) const
{
    return m_controls.value(position);
}

void areaDetail::findControlSetValue(int position, const QString &value)
{
    // These positions belong to a shared list and have no control of their own, so the name is put
    // aside for setFileValues. A file field without direct access is not in fileIndexes and shows
    // its name in its line.
    if (fileIndexes.contains(position)) {
        fileValues.insert(position, value);
        return;
    }
    QWidget *control = findControl(position);
    if (!control) {
        qDebug() << "control not found:" << position << "\"" + value + "\"";
        return;
    }
    const omField *field = omObject::fieldById(m_object, fieldIds.value(position));
    const QString name = control->objectName();
    if (name.startsWith(QLatin1String("frameNumber_"))) {
        // The frame holds a single line edit beside the suffix label, so a search by type finds
        // the right one.
        auto line = control->findChild<QLineEdit *>();
        if (line && field) {
            line->setText(m_host.structure->formatFieldValue(value, m_object, field, false, false));
            line->setCursorPosition(0);
        }
    } else if (name.startsWith(QLatin1String("date_"))) {
        auto line = static_cast<QLineEdit *>(control);
        qint64 day = 0;
        bool ok = false;
        day = value.toLongLong(&ok);
        // Dates arrive as Julian day numbers: 2451545 shows as 01.01.2000 in the fallback format.
        // Empty, 0 and text that is not a number leave the line blank.
        if (!value.isEmpty() && value != QLatin1String("0") && ok)
            line->setText(QDate::fromJulianDay(day).toString(usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                                                       : QStringLiteral("dd.MM.yyyy")));
        else
            line->clear();
    } else if (name.startsWith(QLatin1String("time_"))) {
        // The stored form is four digits without a colon: 0930 shows as 09:30. Text that is not a
        // valid time clears the line.
        const QTime time = QTime::fromString(value, QStringLiteral("HHmm"));
        auto line = static_cast<QLineEdit *>(control);
        if (time.isValid())
            line->setText(time.toString(QStringLiteral("HH:mm")));
        else
            line->clear();
    } else if (name.startsWith(QLatin1String("radio_"))) {
        static_cast<QLineEdit *>(control)->setText(value);
    } else if (name.startsWith(QLatin1String("combi_"))) {
        auto line = static_cast<QLineEdit *>(control);
        // Double marks separate the entries and single ones enclose the whole: #red##blue# first
        // becomes #red, blue# and then red, blue. Removing the single marks first would also
        // destroy the separators.
        line->setText(QString(value).replace(QLatin1String("##"), QLatin1String(", ")).remove(QLatin1Char('#')));
        line->setCursorPosition(0);
    } else if (name.startsWith(QLatin1String("line_")) || name.startsWith(QLatin1String("period_"))
               || name.startsWith(QLatin1String("composite_"))) {
        auto line = static_cast<QLineEdit *>(control);
        // An object link without a go-to button shows its record's key as the key's field does.
        line->setText(field && field->kind == FFT_Object ? m_host.structure->formatFieldValue(value, m_object, field, false, false)
                                                         : value);
        line->setCursorPosition(0);
    } else if (name.startsWith(QLatin1String("goto_"))) {
        QLineEdit *line = static_cast<ctrlObjGoto *>(control)->line();
        QString text = value;
        // With linked object 0 the value is itself the id of an object or a form, and its full
        // name is shown. Objects are tried before forms; if neither has the id, the raw value
        // stays.
        if (field && field->kind == FFT_Object && static_cast<const omObjField *>(field)->linkedObjectId == 0) {
            const int id = value.toInt();
            if (const omObject *named = m_host.structure->getObject(id))
                text = named->fullName();
            else if (const omForm *form = m_host.structure->getForm(id))
                text = form->fullName();
        } else if (field) {
            text = m_host.structure->formatFieldValue(value, m_object, field, false, false);
        }
        line->setText(text);
        line->setCursorPosition(0);
    } else if (name.startsWith(QLatin1String("text_"))) {
        auto text = static_cast<scrollPlainTextEdit *>(control);
        text->HideSearchPopup();
        text->setPlainText(value);
    } else if (name.startsWith(QLatin1String("flink_"))) {
        auto line = static_cast<QLineEdit *>(control);
        line->setText(field ? m_host.structure->formatFieldValue(value, m_object, field, true, false) : value);
        line->setCursorPosition(0);
    } else {
        qDebug() << "areaDetail::findControlSetValue NOT FOUND" << "\"" + name + "\"";
    }
}

// A position without a stored link id gives record -1. Object id 0 is not a place to go to, so
// nothing is sent for it.
void areaDetail::gotoObjForm(int position, int objectId)
{
    const int record = linkRecordIds.value(position, -1);
    if (objectId != 0)
        emit Goto(objectId, record);
}

void areaDetail::btnEditClicked()
{
    if (m_recordId != -1)
        emit OpenModal(m_objectId, m_recordId, currentTabNumber(), false);
}

void areaDetail::btnCopyClicked()
{
    // The same signal serves Edit and Copy; only the last argument tells them apart, true meaning
    // a copy.
    if (m_recordId != -1)
        emit OpenModal(m_objectId, m_recordId, currentTabNumber(), true);
}

// --- Documents

void areaDetail::updateDocumentsButton()
{
    const QString project = m_host.project->projectFolder(m_host.project->projectName);
    const templateCache cache(project, templateFolderName());
    m_documents->setVisible(documentsAllowed()
                            && cache.offersDocuments(m_host.office->officeSuites(), m_shape.form != nullptr));
}

QString areaDetail::templateFolderName() const
{
    // A form's name takes precedence over the object's, so a detail area shown for a form uses the
    // form's own template folder.
    if (m_shape.form)
        return m_shape.form->fullName();
    return m_object ? m_object->fullName() : QString();
}

QString areaDetail::documentsFolder() const
{
    return QString();
}

bool areaDetail::documentsAllowed() const
{
    // The Documents button sits in the bar of the first tab. Asking tabShown is not enough, since
    // buildTabs also removes a wanted tab that has nothing to show; indexOf then gives -1.
    return tabShown(1) && m_tabs->indexOf(m_tab[0].page) >= 0;
}

void areaDetail::setDocumentsVisible(bool visible)
{
    m_documents->setVisible(visible && documentsAllowed());
}

void areaDetail::btnDocumentsClicked()
{
    const QString folder = documentsFolder();
    const QString chosen =
        modalDocuments::chooseTemplate(m_host, m_object, m_shape.form, templates.usableIn(folder), folder);
    if (!chosen.isEmpty())
        emit ExportToOffice(chosen, folder);
}

void areaDetail::ProcessTemplatesList(const QByteArray &answer)
{
    if (!documentsAllowed())
        return;
    const templateCache::ListResult result = templateCache::syncFromAnswer(
        m_host.project->projectFolder(m_host.project->projectName), templateFolderName(),
        m_shape.form ? m_shape.form->id : m_objectId,
        Req::payloadText(answer), !m_host.project->isLocal(), m_host.office->officeSuites());
    // A list that was not applied leaves the earlier templates and the button as they were.
    if (!result.applied)
        return;
    templates = result;
    m_documents->setVisible(!templates.isEmpty());
}

// --- Attached files

bool areaDetail::findFileRow(int position, QListWidget **list, int *row) const
{
    // The row is the field's place among the file positions of its tab: with positions 4, 6 and 9,
    // position 6 gives row 1. The result is false when no tab holds the position or its list is
    // missing, so callers use list and row only after true.
    for (auto it = m_filePositionsByTab.constBegin(); it != m_filePositionsByTab.constEnd(); ++it) {
        const int index = it.value().indexOf(position);
        if (index < 0)
            continue;
        *list = m_fileLists.value(it.key());
        *row = index;
        return *list != nullptr;
    }
    return false;
}

void areaDetail::setFileValues()
{
    QStringList toFetch;
    for (auto it = fileValues.constBegin(); it != fileValues.constEnd(); ++it) {
        QListWidget *list = nullptr;
        int row = 0;
        if (!findFileRow(it.key(), &list, &row))
            continue;
        const omField *field = omObject::fieldById(m_object, fieldIds.value(it.key()));
        if (QListWidgetItem *item = m_files->entry(it.value(), field ? field->name : QString(),
                                                   QStringLiteral(":/img/img/load.png"), &toFetch))
            list->insertItem(row, item);
    }
    for (QListWidget *list : qAsConst(m_fileLists))
        fitFileNames(list);
    // Until m_files reports itself as fetched, the entries keep the icon they were made with:
    // neither thumbnails nor downloads are started. After that, thumbnails are drawn at once if
    // nothing is left to fetch, else the collected names go out for download.
    if (!m_files->fetched())
        return;
    if (toFetch.isEmpty())
        refreshThumbnails();
    else
        emit DownloadFiles(toFetch, true);
}

void areaDetail::fitFileNames(QListWidget *list)
{
    // The widest name is shown whole, up to a long one; the list never grows past the pane.
    const QFontMetrics metrics(list->font());
    int widest = list->iconSize().width();
    for (int row = 0; row < list->count(); ++row)
        widest = qMax(widest, metrics.horizontalAdvance(list->item(row)->text()));
    // Adds to the text width what the list itself takes up: both borders, the spacing on both
    // sides, a fixed margin and the scroll bar.
    const int frame = 2 * list->frameWidth() + 2 * list->spacing() + 16
                      + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // The result stays between 100 pixels and 40 average characters. With characters 7 pixels wide
    // the upper limit is 280: a need of 190 is kept, while 340 is cut to 280.
    list->setMinimumWidth(qBound(MinimumFileListWidth, widest + frame, metrics.averageCharWidth() * 40));
}

void areaDetail::refreshThumbnails()
{
    for (auto it = fileValues.constBegin(); it != fileValues.constEnd(); ++it) {
        // Only entries with a plain file name that is a picture get a thumbnail; the others keep
        // their icon.
        if (it.value().isEmpty() || !Req::isPlainName(it.value()) || !attachedFiles::isPicture(it.value()))
            continue;
        QListWidget *list = nullptr;
        int row = 0;
        if (!findFileRow(it.key(), &list, &row) || !list->item(row))
            continue;
        list->item(row)->setIcon(m_files->thumbnailIcon(it.value()));
        // Shrinking the list by a pixel and restoring it leaves its size unchanged but makes the
        // list, which is set to adjust on resize, arrange its items again around the new icon.
        list->resize(list->width() - 1, list->height());
        list->resize(list->width() + 1, list->height());
    }
}

QFileSystemWatcher *areaDetail::watcher() const
{
    // Null when the object has no fields, so callers must test the result.
    return m_files ? m_files->watcher() : nullptr;
}

void areaDetail::markUnsent(const QString &path, bool unsent)
{
    if (m_files)
        m_files->setUnsent(path, unsent);
}

void areaDetail::fileDoubleClicked(QListWidgetItem *item)
{
    if (item && m_files)
        m_files->open(item->text());
}

void areaDetail::OpenFileReady()
{
    if (m_files)
        m_files->openFetched();
}

void areaDetail::fileContextMenu(const QPoint &point)
{
    // All tabs' lists share this slot, and sender() tells which one asked. It therefore works only
    // when called through the signal.
    if (m_files)
        m_files->showMenu(qobject_cast<QListWidget *>(sender()), point);
}
