/*
 * Shows the variables of a VariableTableManager as table rows and carries out edits on them. The
 * list holds the data and judges new values, while m_columns decides which property each column
 * shows. Changes to rows run between matching begin and end calls, without which attached views
 * would lose track of the rows. Cell edits, appending, deleting, pasting and importing are
 * recorded on m_undoStack; moves are not recorded here. While m_replaying is set, setData,
 * appendVar and deleteVar carry out the change without recording a new command.
 */
#include "VarTableModel.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QDataStream>
#include <QDomDocument>
#include <QMimeData>
#include <QTextCodec>

#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "variables/StringLength.h"
#include "variables/Variable.h"
#include "variables/VariableNameEnvironment.h"
#include "VariableUndoCommands.h"
#include "variables/VariableXml.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/XmlTextWriter.h"

VarTableModel::VarTableModel(VariableTableManager *list, const QList<VarColumn> &columns, UserPrompts &prompts,
                             QObject *parent)
    : QAbstractTableModel(parent), m_list(list), m_columns(columns), m_prompts(prompts)
{
    // Views of the list follow setter changes made without the model too.
    if (list) {
        // The signal names just the row, so the whole row is refreshed. Passing this as context
        // ends the connection when the model is destroyed.
        connect(list, &VariableTableManager::variablePropertyChanged, this, [this](int row) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
        });
    }
}

int VarTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() || !m_list ? 0 : m_list->variablesRef().size();
}

int VarTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns.size(); }

int VarTableModel::tableKind() const { return m_list ? m_list->tableKind() : 0; }

bool VarTableModel::isElementaryTypeAt(int row) const
{
    const Variable *v = m_list ? m_list->variableAt(row) : nullptr;
    // The length is stripped first, so STRING[10] is judged as STRING.
    return v && isElementaryTypeName(typeWithoutLength(v->type()));
}

QString VarTableModel::headerText(VarColumn column)
{
    switch (column) {
    case NameColumn: return QStringLiteral("Name");
    case TypeColumn: return QStringLiteral("Type");
    case ArrayColumn: return QStringLiteral("Array");
    case InitValueColumn: return QStringLiteral("Init value");
    case DescriptionColumn: return QStringLiteral("Description");
    case ClassColumn: return QStringLiteral("Class");
    case AddressColumn: return QStringLiteral("Address");
    case AttributeColumn: return QStringLiteral("Attribute");
    }
    return QString();
}

// Each kind has its own format, so a copied row can be pasted only into a table of the same kind.
// An empty result means that the kind has no copy and paste.
QString VarTableModel::clipboardFormat(int kind)
{
    switch (kind) {
    case GlobalTableKind: return QStringLiteral("GlobalVarTableCopy");
    case ProgramTableKind: return QStringLiteral("ProgramVarTableCopy");
    case FunctionTableKind: return QStringLiteral("FCVarTableCopy");
    case FunctionBlockTableKind: return QStringLiteral("FBVarTableCopy");
    default: return QString();
    }
}

QVariant VarTableModel::cellValue(const Variable *v, VarColumn column, int role) const
{
    switch (column) {
    case NameColumn: return v->name();
    case TypeColumn: return v->type();
    case ArrayColumn:
        // Editing needs the definition itself, for the array dialog and for the comparison in
        // setData; display gets text such as "[0..9]".
        if (role == Qt::EditRole)
            return QVariant::fromValue(v->arrayInfo());
        return v->arrayInfo().toText();
    case InitValueColumn: return v->initValue();
    case DescriptionColumn: return v->description();
    case ClassColumn: return v->varClass();
    // The stored form shows AUTO, which address() would report as empty.
    case AddressColumn: return v->storedAddress();
    case AttributeColumn: return v->attribute();
    }
    return QVariant();
}

QVariant VarTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_list || !index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    const Variable *v = m_list->variableAt(index.row());
    if (!v)
        return QVariant();
    const VarColumn column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return cellValue(v, column, role);
    case Qt::BackgroundRole:
        // Grey marks initial values whose type is not elementary, the same test by which flags()
        // makes them read-only.
        if (column == InitValueColumn && !isElementaryTypeName(typeWithoutLength(v->type())))
            return QBrush(QColor(238, 238, 238));
        return QVariant();
    case Qt::ToolTipRole: return column == DescriptionColumn ? QVariant(v->description()) : QVariant();
    default: return QVariant();
    }
}

bool VarTableModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!m_list || !index.isValid() || !m_list->variableAt(index.row()) || index.column() >= m_columns.size())
        return false;
    const int row = index.row();
    const VarColumn column = m_columns.at(index.column());
    // Read before the change, since the undo command needs it. Arrays are compared as ArrayDefine
    // below because a QVariant holding a custom type gives no useful string, and different bounds
    // would look equal.
    const QVariant oldValue = data(index, Qt::EditRole);
    // An unchanged value (a cancelled array dialog, the same name) is no edit.
    if (column == ArrayColumn ? oldValue.value<ArrayDefine>() == value.value<ArrayDefine>()
                              : oldValue.toString() == value.toString())
        return false;
    const QString text = value.toString();
    QString error;
    bool done = false;
    // The list may refuse a value; it then returns false and error holds the text for the user.
    switch (column) {
    case NameColumn: done = m_list->setName(row, text, &error); break;
    case TypeColumn: done = m_list->setType(row, text, &error); break;
    case ArrayColumn: done = m_list->setArrayInfo(row, value.value<ArrayDefine>(), &error); break;
    case InitValueColumn: done = m_list->setInitValue(row, text, &error); break;
    case DescriptionColumn: done = m_list->setDescription(row, text, &error); break;
    case ClassColumn: done = m_list->setVarClass(row, text, &error); break;
    case AddressColumn: done = m_list->setAddress(row, text, &error); break;
    case AttributeColumn: done = m_list->setAttribute(row, text, &error); break;
    default: error = QStringLiteral("There is no corresponding data type!"); break;
    }
    if (!done) {
        // Cleared on failure too, or the next edit by the user would go unrecorded.
        m_replaying = false;
        m_prompts.warning(nullptr, QStringLiteral("Warning"), error);
        return false;
    }
    // An edit repeated by an undo command must not push another one. For a new edit, push calls
    // the command's redo at once although the value is already set, so the command must cope with
    // that first call.
    if (m_replaying)
        m_replaying = false;
    else
        m_undoStack.push(new VariableEditCellUndoCommand(this, index, value, oldValue));
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant VarTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row labels are the zero-based row numbers.
    if (orientation == Qt::Vertical)
        return section;
    return section >= 0 && section < m_columns.size() ? headerText(m_columns.at(section)) : QVariant();
}

QMimeData *VarTableModel::mimeData(const QModelIndexList &indexes) const
{
    // The indexes are cells, so just a single dragged cell gives data; with several selected there
    // is nothing to drag.
    const Variable *v = indexes.size() == 1 && m_list ? m_list->variableAt(indexes.first().row()) : nullptr;
    if (!v)
        return nullptr;
    const VariableNameEnvironment *env = m_list->nameEnvironment();
    // A type found among the function block names makes the row an instance. Its payload is the
    // type followed by the name, for example TON then t, while any other variable sends its name
    // alone. A drop target must read the strings in that order and tell the two apart by format.
    const bool isInstance = env && env->functionBlockNames().contains(v->type());
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    if (isInstance)
        stream << v->type();
    stream << v->name();
    auto *mime = new QMimeData;
    mime->setData(isInstance ? QStringLiteral("newBlockOfModel") : QStringLiteral("variable"), payload);
    // Added beside the first format with the same payload, so a target can tell that the variable
    // comes from a global or IO mapping table.
    if (tableKind() == GlobalTableKind || tableKind() == IoMappingTableKind)
        mime->setData(QStringLiteral("globalVariable"), payload);
    // A row of a program's or block's table is watched through the POU: "POU.variable".
    if ((tableKind() == ProgramTableKind || tableKind() == FunctionBlockTableKind) && !m_list->tableName().isEmpty()) {
        QByteArray path;
        QDataStream out(&path, QIODevice::WriteOnly);
        out << m_list->tableName() + QLatin1Char('.') + v->name();
        mime->setData(QStringLiteral("instanceVariable"), path);
    }
    return mime;
}

Qt::ItemFlags VarTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Read-only cells also lack the drag flag, so rows of the fixed lists cannot be dragged.
    const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Qt::ItemFlags editable = readOnly | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    const bool initCell = m_columns.value(index.column()) == InitValueColumn;
    switch (tableKind()) {
    // The fixed lists show what the configuration made; the working status too.
    case IoMappingTableKind:
    case FieldTableKind:
    case ExtendStatusTableKind:
    case ProWorkingTableKind: return readOnly;
    case ModbusDiagnosisTableKind:
        // One cell of this table can be edited: the initial value in the third row, provided that
        // its type is elementary.
        return initCell && index.row() == 2 && isElementaryTypeAt(2) ? editable : readOnly;
    // In the remaining kinds every cell is editable except the initial value of a type that is not
    // elementary.
    default: return initCell && !isElementaryTypeAt(index.row()) ? readOnly : editable;
    }
}

QString VarTableModel::variableXmlText(int row) const
{
    const Variable *v = m_list ? m_list->variableAt(row) : nullptr;
    if (!v)
        return QString();
    QDomDocument doc;
    // isPastableText looks for this root name, so the two must change together.
    QDomElement root = doc.createElement(QStringLiteral("copyVariableData"));
    doc.appendChild(root);
    writeVariableElement(root, *v, QStringLiteral("variable"));
    return xmlDocumentText(doc);
}

bool VarTableModel::isKnownType(const QString &type) const
{
    // A string with a declared length is accepted here by its own test. Function block names are
    // known only through the environment, so without one they are refused.
    if (isElementaryTypeName(type) || declaredStringLength(type))
        return true;
    const VariableNameEnvironment *env = m_list ? m_list->nameEnvironment() : nullptr;
    return env && env->functionBlockNames().contains(type);
}

// Decides whether clipboard text may enter the table. pasteFromText announces one new row before
// the list reads the text, so text that would not yield exactly one variable has to be turned away
// first.
bool VarTableModel::isPastableText(const QString &text) const
{
    if (!m_list)
        return false;
    QDomDocument doc;
    if (!XmlDocumentReader::parse(text, &doc))
        return false;
    const QDomElement root = doc.documentElement();
    // Exactly one variable element may stand under the root; a second element of whatever name
    // refuses the text.
    const QDomElement element = root.firstChildElement();
    if (root.tagName() != QLatin1String("copyVariableData") || element.tagName() != QLatin1String("variable")
        || !element.nextSiblingElement().isNull())
        return false;
    const QString name = element.attribute(QStringLiteral("name"));
    if (!isValidIdentifier(name) || isReservedIecName(name))
        return false;
    // A throwaway variable reads the type, so pasted text is interpreted by the same code as a
    // stored variable.
    Variable probe;
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        probe.readTypeXml(c);
    if (!isKnownType(probe.type()))
        return false;
    // A missing address is fine, but one that is present must fit the type, even if it is empty.
    const QString address = element.attribute(QStringLiteral("address"));
    if (element.hasAttribute(QStringLiteral("address")) && !VariableTableManager::isAddressFitting(probe.type(), address))
        return false;
    const QDomElement array = element.firstChildElement(QStringLiteral("type")).firstChildElement(QStringLiteral("array"));
    if (array.isNull())
        return true;
    QList<QPair<qint32, qint32>> ranges;
    for (QDomElement d = array.firstChildElement(QStringLiteral("dimension")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("dimension"))) {
        bool lowerOk = false;
        bool upperOk = false;
        // Unlike readXml, which takes an unreadable bound as 0, this refuses the text.
        ranges.append(qMakePair(d.attribute(QStringLiteral("lower")).toInt(&lowerOk),
            d.attribute(QStringLiteral("upper")).toInt(&upperOk)));
        if (!lowerOk || !upperOk)
            return false;
    }
    ArrayDefine define;
    // Also refuses an array with no dimension or more than three, a size below 1, and totals
    // beyond 32 bits.
    return define.fromRanges(ranges);
}

void VarTableModel::pasteFromText(const QString &text)
{
    if (!m_list)
        return;
    beginAppendRow();
    m_list->appendFromXml(text);
    endInsertRow();
}

void VarTableModel::insertFromText(const QString &text, int row)
{
    if (!m_list)
        return;
    // The row is announced as given, without clamping, so it must lie between 0 and rowCount().
    beginInsertRowAt(row);
    m_list->insertFromXml(text, row);
    endInsertRow();
}

void VarTableModel::recordPastedVariable(const QString &text)
{
    // Records a row that is already in the table; it does not insert one itself.
    m_undoStack.push(new VariablePasteUndoCommand(this, text));
}

// Removes the row and hands the variable to the caller, who must put it back, pass it on or delete
// it. Null means that nothing was removed.
Variable *VarTableModel::takeRow(int row)
{
    if (!m_list || !m_list->variableAt(row))
        return nullptr;
    beginRemoveRows(QModelIndex(), row, row);
    Variable *v = m_list->takeVariableAt(row);
    endRemoveRows();
    return v;
}

void VarTableModel::putRow(Variable *variable, int row)
{
    if (!m_list || !variable)
        return;
    // Clamped so that a row beyond the end appends: with 3 rows, 7 becomes 3. The view is told the
    // same position that the list uses.
    const int at = qBound(0, row, rowCount());
    beginInsertRowAt(at);
    m_list->putVariableAt(variable, at);
    endInsertRow();
}

void VarTableModel::beginResetTable() { beginResetModel(); }

void VarTableModel::endResetTable() { endResetModel(); }

void VarTableModel::beginAppendRow() { beginInsertRows(QModelIndex(), rowCount(), rowCount()); }

void VarTableModel::beginInsertRowAt(int row) { beginInsertRows(QModelIndex(), row, row); }

void VarTableModel::endInsertRow() { endInsertRows(); }

// Qt's destination is the row before which the moved one lands, so moving row 3 up names row 2.
void VarTableModel::beginMoveRowUp(int row) { beginMoveRows(QModelIndex(), row, row, QModelIndex(), row - 1); }

void VarTableModel::beginMoveRowDown(int row)
{
    // Moving a row down is announced as its lower neighbour moving up: for row 2, row 3 lands
    // before row 2. The resulting order is the same, and naming row + 1 as the destination of row
    // itself would be rejected by Qt.
    beginMoveRows(QModelIndex(), row + 1, row + 1, QModelIndex(), row);
}

void VarTableModel::endMoveRow() { endMoveRows(); }

void VarTableModel::beginOutsideChange() { beginResetModel(); }

void VarTableModel::endOutsideChange()
{
    endResetModel();
    // Recorded commands refer to rows and values as they were before the outside change, so
    // undoing them afterwards could hit the wrong variable.
    m_undoStack.clear();
}

bool VarTableModel::editCell(int row, VarColumn column, const QVariant &value)
{
    // Turns the property into this table's column position. A table without that column gives -1
    // and the edit is refused; otherwise it is checked and recorded like one typed by the user.
    const int c = m_columns.indexOf(column);
    return c >= 0 && setData(index(row, c), value, Qt::EditRole);
}

void VarTableModel::deleteRow(int row) { deleteVar(row); }

void VarTableModel::appendVar()
{
    if (!m_list)
        return;
    // Read and cleared before the work, so the flag covers this one call and later appends are
    // recorded again.
    const bool record = !m_replaying;
    m_replaying = false;
    beginAppendRow();
    const Variable *added = m_list->appendNewVariable();
    endInsertRow();
    if (added && record)
        m_undoStack.push(new VariableAppendUndoCommand(this));
}

void VarTableModel::deleteVar(int row)
{
    if (!m_list || !m_list->variableAt(row))
        return;
    const bool record = !m_replaying;
    m_replaying = false;
    Variable *v = takeRow(row);
    // After takeRow no list owns the variable. It goes to the new command, or is deleted when a
    // replay creates none.
    if (record)
        m_undoStack.push(new VariableDeleteUndoCommand(this, row, v));
    else
        delete v;
}

void VarTableModel::moveUpRows(int row)
{
    if (!m_list || row < 1 || row >= rowCount())
        return;
    beginMoveRowUp(row);
    // Moving row 3 up is the same exchange as moving row 2 down, so the list needs one operation
    // for both directions.
    m_list->moveVariableDown(row - 1);
    endMoveRow();
}

void VarTableModel::moveDownRows(int row)
{
    // The last row has no lower neighbour to change places with.
    if (!m_list || row < 0 || row + 1 >= rowCount())
        return;
    beginMoveRowDown(row);
    m_list->moveVariableDown(row);
    endMoveRow();
}

void VarTableModel::copyVar(int row)
{
    const QString format = clipboardFormat(tableKind());
    const QString text = variableXmlText(row);
    // Leaves the clipboard untouched when the kind has no format or the row does not exist.
    if (format.isEmpty() || text.isEmpty())
        return;
    auto *mime = new QMimeData;
    mime->setData(format, text.toUtf8());
    // pasteVar reads just the table's own format; the plain text lets the XML be pasted into other
    // programs.
    mime->setText(text);
    QApplication::clipboard()->setMimeData(mime);
}

void VarTableModel::pasteVar()
{
    const QString format = clipboardFormat(tableKind());
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (format.isEmpty() || !mime || !mime->hasFormat(format))
        return;
    QByteArray bytes = mime->data(format);
    // The text ends at the first zero byte; what follows would make the XML unreadable.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // Bytes that are not valid UTF-8 are read again as Latin-1, which has a character for every
    // byte. A lone E9 before a quote, for example, then reads as é.
    if (state.invalidChars > 0)
        text = QString::fromLatin1(bytes);
    if (!isPastableText(text))
        return;
    pasteFromText(text);
    // The command keeps the XML text rather than a pointer, so it does not depend on the pasted
    // variable staying alive.
    m_undoStack.push(new VariablePasteUndoCommand(this, text));
}

void VarTableModel::appendImported(const QList<Variable *> &variables)
{
    // A file of nothing but the header leaves no empty undo step.
    if (variables.isEmpty())
        return;
    // The macro joins the pushes below into one step, so a single undo takes back the whole
    // import.
    m_undoStack.beginMacro(QStringLiteral("improtVarCommand"));
    for (Variable *v : variables) {
        // The list takes over the variable here. rowCount() is the position after the last row,
        // which keeps the variables in their given order.
        putRow(v, rowCount());
        // The text is taken from the row just added, so the import is recorded in the same form as
        // a paste.
        recordPastedVariable(variableXmlText(rowCount() - 1));
    }
    m_undoStack.endMacro();
}
