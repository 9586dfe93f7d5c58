/*
 * Supplies the editors of a variable table and carries values between them and the model. Column
 * numbers are turned into VarColumn values, and that column, with the model's table kind, decides
 * which widget opens, how it is filled and how its value is read back. Results go through the
 * model's setData, so the delegate stores no cell values itself. The array definition is the
 * exception in form: it is edited in a separate dialog that reports its own end instead of being
 * closed by the view's usual key and focus handling.
 */
#include "VarTableModelDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>

#include "ArrayDefineDialog.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "VarTableModel.h"
#include "VarTypeIndexEditor.h"
#include "variables/VariableNameEnvironment.h"

// The columns must be in the same order as the model's, because cells are matched to them by
// position alone. The prompts are held by reference and must outlive the delegate.
VarTableModelDelegate::VarTableModelDelegate(const QList<VarColumn> &columns, VarTableModel *model,
                                             UserPrompts &prompts, QObject *parent)
    : QStyledItemDelegate(parent), m_columns(columns), m_model(model), m_prompts(prompts)
{ }

VarColumn VarTableModelDelegate::columnAt(const QModelIndex &index) const
{
    // A position outside the list counts as NameColumn, so callers get a usable column even for an
    // invalid index, whose column is -1.
    return m_columns.value(index.column(), NameColumn);
}

// The model is held weakly, so 0 is returned once it is gone.
int VarTableModelDelegate::kind() const { return m_model ? m_model->tableKind() : 0; }

// The names are sorted because they come from a shared table in that table's order. DATE and DT
// are offered only in program, function and function block tables.
QStringList VarTableModelDelegate::typeNames(int kind)
{
    QStringList names = varTypeIndexNames.values();
    names.sort();
    if (kind != ProgramTableKind && kind != FunctionTableKind && kind != FunctionBlockTableKind) {
        names.removeAll(QStringLiteral("DATE"));
        names.removeAll(QStringLiteral("DT"));
    }
    return names;
}

void VarTableModelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const VarColumn column = columnAt(index);
    const bool editable = index.flags() & Qt::ItemIsEditable;
    if (column == ClassColumn || column == AttributeColumn || (column == TypeColumn && editable)) {
        // Only the combo box frame is drawn here; the base class paints the cell text over it
        // afterwards. Reversing the two would let the frame cover the text. A type cell gets the
        // frame only while it can be edited, whereas class and attribute cells get it regardless.
        QStyleOptionComboBox box;
        box.rect = option.rect;
        box.state = option.state;
        box.editable = column == TypeColumn;
        box.currentText = index.data().toString();
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, option.widget);
    }
    QStyledItemDelegate::paint(painter, option, index);
}

const VariableNameEnvironment *VarTableModelDelegate::names() const
{
    // Both the model and its list may be gone, so the result can be null and is looked up afresh
    // on each call.
    return m_model && m_model->list() ? m_model->list()->nameEnvironment() : nullptr;
}

QWidget *VarTableModelDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int k = kind();
    switch (columnAt(index)) {
    case NameColumn: {
        // This range test relies on the order of the table kind values. Kinds outside it get the
        // base class's plain editor.
        if (k < GlobalTableKind || k > FunctionBlockTableKind)
            break;
        QStringList words;
        // A global table completes from the environment's global names, the others from the names
        // already in their own list. Without a source the word list stays empty and the field
        // still opens.
        if (k == GlobalTableKind) {
            if (const VariableNameEnvironment *env = names())
                words = env->globalVariableNames();
        } else if (m_model && m_model->list()) {
            words = m_model->list()->variableNames();
        }
        return createCompleterLineEdit(words, parent);
    }
    case TypeColumn: {
        auto *box = new QComboBox(parent);
        box->addItems(typeNames(k));
        if (k == ProgramTableKind || k == FunctionTableKind || k == FunctionBlockTableKind) {
            box->setEditable(true);
            // The combo box takes ownership of this line edit and deletes the one that setEditable
            // created. The other kinds keep a fixed list without free typing.
            box->setLineEdit(new VarTypeIndexEditor(box, names(), m_prompts, box));
        }
        return box;
    }
    case ArrayColumn: {
        // The dialog receives the cell's definition here, which is why setEditorData only wires up
        // its closing and fills in nothing.
        auto *dialog = new ArrayDefineDialog(index.data(Qt::EditRole).value<ArrayDefine>(), m_prompts, nullptr);
        // The view opens only editors that take the focus.
        dialog->setFocusPolicy(Qt::StrongFocus);
        return dialog;
    }
    case ClassColumn: {
        auto *box = new QComboBox(parent);
        box->addItems({QStringLiteral("VAR"), QStringLiteral("VAR_INPUT"), QStringLiteral("VAR_OUTPUT"),
            QStringLiteral("VAR_IN_OUT")});
        return box;
    }
    case AttributeColumn: {
        auto *box = new QComboBox(parent);
        box->addItems({QStringLiteral("---"), QStringLiteral("CONSTANT"), QStringLiteral("RETAIN")});
        return box;
    }
    default: break;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void VarTableModelDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    switch (columnAt(index)) {
    case TypeColumn:
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // An editable box also shows a type that is not in its list; a fixed box can only
            // select a listed one.
            box->setCurrentText(text);
            return;
        }
        break;
    case ClassColumn:
    case AttributeColumn:
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // A text that is not listed gives index -1, which leaves the box with no choice.
            box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
            return;
        }
        break;
    case ArrayColumn:
        if (auto *dialog = qobject_cast<ArrayDefineDialog *>(editor)) {
            // Either button ends the edit; after Cancel the definition is the cell's own.
            if (!dialog->property("commitsOnClose").toBool()) {
                // The view can call setEditorData again while the editor is open, for instance
                // when the cell's data changes. The mark keeps the connection single, so one
                // closing commits once.
                dialog->setProperty("commitsOnClose", true);
                connect(dialog, &QDialog::finished, this, [this, dialog] {
                    auto *self = const_cast<VarTableModelDelegate *>(this);
                    // The commit must come before the close: it makes the view call setModelData,
                    // which still reads the definition from the dialog.
                    emit self->commitData(dialog);
                    emit self->closeEditor(dialog, QAbstractItemDelegate::NoHint);
                });
            }
            return;
        }
        break;
    default: break;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void VarTableModelDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    switch (columnAt(index)) {
    case ArrayColumn:
        if (auto *dialog = qobject_cast<ArrayDefineDialog *>(editor)) {
            model->setData(index, QVariant::fromValue(dialog->arrayDefine()), Qt::EditRole);
            return;
        }
        break;
    case TypeColumn:
    case ClassColumn:
    case AttributeColumn:
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        break;
    default: break;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void VarTableModelDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (qobject_cast<ArrayDefineDialog *>(editor)) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect desktop = screen ? screen->availableGeometry() : QRect();
        // Only the size of this rectangle matters, as it is moved to the screen's centre. With an
        // available area of 1920 by 1040 at the origin and a dialog of 400 by 300, the centre is
        // (959, 519) and the dialog goes to (760, 370).
        QRect frame(QPoint(), editor->size());
        frame.moveCenter(desktop.center());
        editor->move(frame.topLeft());
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

bool VarTableModelDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Returning false also leaves Enter, Escape and Tab to the dialog, so its finished signal is
    // what ends the edit.
    if (qobject_cast<ArrayDefineDialog *>(object))
        return false;
    return QStyledItemDelegate::eventFilter(object, event);
}
