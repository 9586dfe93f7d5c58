/*
 * Turns each row of the property table into a fitting editor and the editor's result into undoable
 * writes. createEditor picks the editor from the row's value and property and ties it to the item;
 * setEditorData fills it, and setModelData writes it back if the table still shows that item. The
 * buttons for format, image and visibility only leave their result on the editor, as its text and
 * as dynamic properties whose names start with "hmi", and setModelData reads them at commit. Fonts
 * and string lists take another path: the first are chosen without a cell editor, the second are
 * edited on the item itself.
 */
#include "DisplayItemDelegate.h"

#include "DisplayGraphicsObject.h"
#include "DisplayGraphicsStringList.h"
#include "DisplayGraphicsVariable.h"
#include "DisplayItemModel.h"
#include "DisplayMainWindow.h"
#include "DisplayManager.h"
#include "DisplayPropertyTable.h"
#include "DisplaySetFormatDialog.h"
#include "hmi_resources/LcdRendering.h"
#include "hmi_resources/TrailingButton.h"
#include "foundation/SharedTables.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "variables/assistant/VarAssistantDialog.h"
#include "variables/assistant/VariableAssistant.h"

#include <QApplication>
#include <QCompleter>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace {
// The edit text of an enumeration row: the literal prefix, the property's name, then digits.
// "QMetaEnumfontType1" yields "fontType" as the second capture, which createEditor looks up in the
// item's meta-object.
const QRegularExpression enumEditPattern(QStringLiteral("^(QMetaEnum)([A-Za-z]+)(\\d+)$"));

// The item an editor was opened for; the editor closes when the item goes.
DisplayGraphicsObject *editorItem(const QWidget *editor)
{
    return qobject_cast<DisplayGraphicsObject *>(editor->property("hmiItem").value<QObject *>());
}

// Matches the whole name, with numbers that do not start at 0: "AI1", "EXT2_DI3", "KEY4" and
// "FDI1_counter" are inputs, "AI0" and "KEY10" are not. writeVariable uses it to choose read-only
// access.
bool isInputName(const QString &name)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("^(AI|DI)[1-9]\\d*$")),
        QRegularExpression(QStringLiteral("^EXT[1-9]_(DI|AI)[1-9]\\d*$")),
        QRegularExpression(QStringLiteral("^KEY[1-9]$")),
        QRegularExpression(QStringLiteral("^FDI[1-9]_(counter|frequency)$"))};
    for (const QRegularExpression &p : patterns)
        if (p.match(name).hasMatch())
            return true;
    return false;
}
} // namespace

VarDelegateEditor::VarDelegateEditor(UserPrompts *prompts, VariableAssistant *assistant, QWidget *parent)
    : QLineEdit(parent), m_prompts(prompts), m_assistant(assistant)
{
    // Typing is blocked, so that a name reaches the field only with the data type picked along
    // with it.
    setReadOnly(true);
    QPushButton *button = addTrailingButton(this);
    connect(button, &QPushButton::clicked, this, &VarDelegateEditor::pick);
}

void VarDelegateEditor::pick()
{
    VarAssistantDialog *dialog = m_assistant ? m_assistant->showDialog(true) : nullptr;
    if (!dialog)
        return;
    if (handedPrompts(m_prompts, "The variable field of a display item").exec(dialog) != QDialog::Accepted)
        return;
    m_name = dialog->varName();
    m_dataType = dialog->dataType();
    setText(m_name);
    // Must be set before the signal: the connected slot commits at once, and writeVariable ignores
    // an editor without a choice.
    m_chosen = true;
    emit selectedVarSignal();
}

EnumComboBox::EnumComboBox(QWidget *parent, const QMetaEnum &enumeration) : QComboBox(parent), m_enum(enumeration)
{
    for (int i = 0; i < enumeration.keyCount(); ++i)
        addItem(QString::fromLatin1(enumeration.key(i)));
}

// Goes from the key's text to its value, not from the list position, because enumeration values
// need not run from 0 without gaps.
int EnumComboBox::currentEnumValue() { return m_enum.keyToValue(currentText().toLatin1().constData()); }

DisplayItemDelegate::DisplayItemDelegate(QObject *parent) : QStyledItemDelegate(parent) { }

void DisplayItemDelegate::setItem(DisplayGraphicsObject *item, DisplayItemModel *model)
{
    m_item = item;
    m_model = model;
}

DisplayGraphicsObject *DisplayItemDelegate::item() const { return m_item; }

void DisplayItemDelegate::commitAndCloseEditor()
{
    // The editor is known only as the sender of the signal, so a direct call does nothing.
    auto *editor = qobject_cast<QWidget *>(sender());
    if (!editor)
        return;
    // Commit comes first, as the view needs the editor still open to read its result.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QWidget *DisplayItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    auto *model = qobject_cast<const DisplayItemModel *>(index.model());
    if (!index.isValid() || !model || !model->item())
        return QStyledItemDelegate::createEditor(parent, option, index);
    DisplayGraphicsObject *item = model->item();
    const QVariant value = index.data(Qt::EditRole);
    QWidget *editor = nullptr;
    if (value.type() == QVariant::Font) {
        // The chooser keeps its own window and no editor stays in the cell: it runs once
        // the view is done with the edit, and writes what was chosen.
        if (!m_choosingFont) {
            m_choosingFont = true;
            QMetaObject::invokeMethod(
                const_cast<DisplayItemDelegate *>(this),
                [this, cell = QPersistentModelIndex(index), owner = QPointer<DisplayGraphicsObject>(item),
                 window = QPointer<QWidget>(parent)] {
                    // Cleared before the owner is tested; otherwise an item that went meanwhile
                    // would leave the font row blocked for good.
                    m_choosingFont = false;
                    if (owner)
                        chooseFont(cell, owner, window);
                },
                Qt::QueuedConnection);
        }
        return nullptr;
    } else if (value.type() == QVariant::String && index.data(enumRowRole).toString() == QLatin1String("QMetaEnum")) {
        const QRegularExpressionMatch m = enumEditPattern.match(value.toString());
        if (!m.hasMatch())
            return QStyledItemDelegate::createEditor(parent, option, index);
        // The property named in the edit text supplies the enumeration for the list. A text that
        // does not parse, or a name the item lacks, gets the default editor.
        const int p = item->metaObject()->indexOfProperty(m.captured(2).toLatin1().constData());
        if (p < 0)
            return QStyledItemDelegate::createEditor(parent, option, index);
        editor = new EnumComboBox(parent, item->metaObject()->property(p).enumerator());
    } else if (value.type() == QVariant::String) {
        const QString label = index.sibling(index.row(), 0).data(Qt::DisplayRole).toString();
        // The property is found through the label in column 0, so labels and the key table must
        // stay in step; an unknown label gives 0.
        const int id = propertyIdByKey.value(propertyKeyOfLabel(label), 0);
        if (id == PropVariable) {
            auto *var = new VarDelegateEditor(m_display->prompts(), m_display->variableAssistant(), parent);
            connect(var, &VarDelegateEditor::selectedVarSignal, this, &DisplayItemDelegate::commitAndCloseEditor);
            editor = var;
        } else if (id == PropFormat || id == PropStrList || id == PropImageOrText || id == PropVisibleItem) {
            auto *edit = new QLineEdit(parent);
            QPushButton *button = addTrailingButton(edit);
            // The line edit is the connection's context, so the lambda cannot run after the editor
            // is destroyed.
            connect(button, &QPushButton::clicked, edit, [this, edit, id] {
                if (id == PropFormat)
                    chooseFormat(edit);
                else if (id == PropStrList)
                    editStrings(edit);
                else if (id == PropImageOrText)
                    chooseImage(edit);
                else
                    chooseVisibility(edit);
            });
            editor = edit;
        } else if (id == PropImageList) {
            auto *combo = new QComboBox(parent);
            if (m_display)
                combo->addItems(m_display->imageListNames());
            editor = combo;
        } else if (id == PropActionPar) {
            auto *combo = new QComboBox(parent);
            // The choices are suggestions: any text can be entered, and the completer finds a
            // match anywhere in a choice, whatever its case.
            combo->setEditable(true);
            const QStringList choices = item->actionParameterChoices();
            combo->addItems(choices);
            auto *completer = new QCompleter(choices, combo);
            completer->setFilterMode(Qt::MatchContains);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            combo->setCompleter(completer);
            editor = combo;
        }
    }
    if (!editor)
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (!editor)
        return nullptr;
    // setModelData and the button handlers get the item back from this property, not from the
    // delegate's current item, which may have changed since.
    editor->setProperty("hmiItem", QVariant::fromValue<QObject *>(item));
    // An item that goes (deleted, its deletion redone) takes its editor with it.
    QPointer<QWidget> guard(editor);
    // A view deletes editors later, not at once, so the guard covers a close that arrives after
    // the editor has gone. The cast is needed because this method is const and the signal is not.
    auto close = [this, guard] {
        if (guard)
            emit const_cast<DisplayItemDelegate *>(this)->closeEditor(guard, QAbstractItemDelegate::NoHint);
    };
    connect(item, &QObject::destroyed, editor, close);
    connect(item, &DisplayGraphicsObject::deleteItemSelfAll, editor, close);
    return editor;
}

void DisplayItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Derived editors are tested before their base classes: an EnumComboBox is also a QComboBox,
    // and a VarDelegateEditor also a QLineEdit, so another order would take the wrong branch. The
    // display text is used here because the edit text is the coded form.
    if (auto *combo = qobject_cast<EnumComboBox *>(editor)) {
        combo->setCurrentText(index.data(Qt::DisplayRole).toString());
        return;
    }
    if (auto *var = qobject_cast<VarDelegateEditor *>(editor)) {
        // A view fills an open editor again when its cell's data changes. The tests here and on
        // "hmiEdited" keep that from overwriting a choice that is not committed yet.
        if (!var->isChosen())
            var->setText(index.data(Qt::EditRole).toString());
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        if (!edit->property("hmiEdited").toBool())
            edit->setText(index.data(Qt::EditRole).toString());
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setCurrentText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DisplayItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *itemModel = qobject_cast<DisplayItemModel *>(model);
    DisplayGraphicsObject *item = editorItem(editor);
    // The editor belongs to an item that has gone, or to another table: nothing to write.
    if (!itemModel || !item || itemModel->item() != item) {
        if (!itemModel)
            QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const int row = index.row();
    const int id = item->propertyAt(row);
    if (auto *combo = qobject_cast<EnumComboBox *>(editor)) {
        // Written as the key's integer value, and only while the cell still holds the coded text
        // of an enumeration.
        if (enumEditPattern.match(index.data(Qt::EditRole).toString()).hasMatch())
            model->setData(index, combo->currentEnumValue(), Qt::EditRole);
        return;
    }
    // editStrings has already worked on the list item itself, so the text in the field is not a
    // result.
    if (id == PropStrList)
        return;
    if (auto *var = qobject_cast<VarDelegateEditor *>(editor)) {
        writeVariable(var, item, row);
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (id == PropVisibleItem && edit) {
        writeVisible(edit, item, row);
        return;
    }
    if (id == PropImageOrText && edit) {
        const QString t = edit->text();
        // An unchanged field must stop here. The cell shows a bare name such as "logo.png", which
        // is normally no path to a file, so going on would clear the button's image content and
        // write the name as plain text.
        if (t == index.data(Qt::DisplayRole).toString())
            return;
        const QFileInfo file(t);
        // An existing file counts as an image: its full path goes to the button content and only
        // the file name to the cell, "logo.png" for "/img/logo.png". Other text clears the content
        // and is written as it stands.
        if (file.isFile()) {
            item->setButtonContentUndoable(t, true);
            model->setData(index, file.fileName(), Qt::EditRole);
        } else {
            item->setButtonContentUndoable(QString(), false);
            model->setData(index, t, Qt::EditRole);
        }
        return;
    }
    if (id == PropFormat && edit) {
        const QVariant type = edit->property("hmiFormatType");
        // Present only after the format dialog was accepted; a format typed by hand leaves the
        // format type alone.
        if (type.isValid())
            if (auto *variable = qobject_cast<DisplayGraphicsVariable *>(item))
                variable->setFormatTypeUndoable(type.toInt());
        model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    // Enumeration combos have returned above, so here the text itself is the value, as for image
    // lists and action parameters.
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void DisplayItemDelegate::writeVariable(VarDelegateEditor *editor, DisplayGraphicsObject *item, int row) const
{
    // Only a pick writes: an edit ended without one leaves the item as it was.
    if (!editor->isChosen())
        return;
    const QString name = editor->chosenName();
    const QString chosenType = editor->chosenDataType();
    struct Write
    {
        QString key;
        QVariant value;
        int row;
    };
    // The writes are collected first because the loop must know which is the first and which the
    // last.
    QList<Write> writes;
    const int typeRow = item->indexOfProperty(PropDataType);
    if (typeRow >= 0) {
        const QString old = item->property("dataType").toString();
        writes.append({QStringLiteral("dataType"), chosenType, typeRow});
        // An empty type on either side counts as a change. The format then returns to the new
        // type's default, since an old one may not fit: "%.1f" suits REAL but fails the integer
        // check. With the same type, the user's format and access stay.
        const bool same = !chosenType.isEmpty() && !old.isEmpty() && sameTypeNumber(chosenType, old);
        const int formatRow = item->indexOfProperty(PropFormat);
        if (formatRow >= 0 && !same)
            writes.append({QStringLiteral("format"), defaultDisplayFormat(chosenType), formatRow});
        const int accessRow = item->indexOfProperty(PropWrAccess);
        if (accessRow >= 0 && isInputName(name) && !same)
            writes.append({QStringLiteral("wrAccess"), int(DisplayGraphicsObject::RO), accessRow});
    }
    writes.append({QStringLiteral("variable"), name, row});
    for (int i = 0; i < writes.size(); ++i) {
        // State 2 is set before the first write of a group and state 4 before the last. Picking
        // "AI1" for an item that had another type can give four writes: 2 comes before dataType, 4
        // before variable, and format and wrAccess lie between. A single write sets no state.
        if (writes.size() > 1 && i == 0)
            item->setSetVariableState(2);
        if (writes.size() > 1 && i == writes.size() - 1)
            item->setSetVariableState(4);
        item->setPropertyUndoable(writes.at(i).key, writes.at(i).value, writes.at(i).row);
    }
}

void DisplayItemDelegate::writeVisible(QLineEdit *edit, DisplayGraphicsObject *item, int row) const
{
    const QVariant flag = edit->property("hmiVisibleFlag");
    // The flag exists only after a choice in the visibility dialog; text typed by hand is written
    // without touching the item's flag.
    if (flag.isValid())
        item->setVisibleFlagUndoable(flag.toBool());
    item->setPropertyUndoable(QStringLiteral("visibleItem"), edit->text(), row);
}

void DisplayItemDelegate::chooseVisibility(QLineEdit *edit) const
{
    QString v;
    QString variable;
    // The result stays on the editor until writeVisible applies it. "True" is recognised in any
    // case and sets the flag; the other choice clears it and takes the variable's name as text.
    if (m_display->chooseVisibility({VAR_TYPE_BOOL}, {QStringLiteral("True"), QStringLiteral("Variable")}, &v,
                                    &variable)) {
        if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            edit->setProperty("hmiVisibleFlag", true);
            edit->setText(v);
        } else {
            edit->setProperty("hmiVisibleFlag", false);
            QString s = variable;
            if (!stripAllWhitespace(s))
                edit->setText(s);
        }
        edit->setProperty("hmiEdited", true);
    }
    edit->setFocus();
}

void DisplayItemDelegate::chooseFormat(QLineEdit *edit) const
{
    auto *variable = qobject_cast<DisplayGraphicsVariable *>(editorItem(edit));
    if (!variable)
        return;
    DisplaySetFormatDialog dialog(variable->format(), variable->dataType(), int(variable->formatType()),
                                  m_display->enumNames());
    if (m_display->userPrompts().exec(&dialog) == QDialog::Accepted) {
        // The type is kept beside the text because the line edit can carry only the pattern;
        // setModelData writes both.
        edit->setProperty("hmiFormatType", dialog.formatType());
        edit->setText(dialog.format());
        edit->setProperty("hmiEdited", true);
    }
    edit->setFocus();
}

void DisplayItemDelegate::chooseImage(QLineEdit *edit) const
{
    // A cancelled dialog gives an empty path, which leaves the field as it was. The full path is
    // put in the field, as setModelData needs it to find the file.
    const QString path = m_display->userPrompts().openFileName(
        nullptr, tr("Select Image"), QApplication::applicationDirPath() + QStringLiteral("/cfg/BW"),
        QStringLiteral("image(*.png *.jpg *.jpeg *.bmp)"));
    if (!path.isEmpty()) {
        edit->setText(path);
        edit->setProperty("hmiEdited", true);
    }
    edit->setFocus();
}

void DisplayItemDelegate::editStrings(QLineEdit *edit) const
{
    if (auto *list = qobject_cast<DisplayGraphicsStringList *>(editorItem(edit)))
        list->editStrings();
    edit->setFocus();
}

void DisplayItemDelegate::chooseFont(const QPersistentModelIndex &cell, DisplayGraphicsObject *item,
                                     QWidget *parent) const
{
    // The chooser lists installed families by point size: it starts at the size a choice is
    // written back with, on the family the item is drawn with when its own is not installed.
    const QFont current = cell.data(Qt::EditRole).value<QFont>();
    QFont start = current;
    // Pixels become points at 96 dots per inch: 16 pixels give 16 * 72 / 96 = 12 points.
    if (start.pointSize() <= 0 && start.pixelSize() > 0)
        start.setPointSize(std::max(1, qRound(start.pixelSize() * 72.0 / 96)));
    if (!QFontDatabase().families().contains(start.family()))
        start.setFamily(QFontInfo(current).family());
    bool accepted = false;
    QFont font = m_display->userPrompts().font(parent, start, &accepted);
    // The item's table, still showing it once the chooser closed: an item deleted or
    // another one's table meanwhile takes nothing.
    auto *model = qobject_cast<DisplayItemModel *>(const_cast<QAbstractItemModel *>(cell.model()));
    if (!accepted || !cell.isValid() || !model || model->item() != item)
        return;
    // The reverse conversion, cut to a whole number: 12 points give 16 pixels and 11 give 14.
    // Rounding when the chooser opens makes up for the cut, as 14 pixels are 10.5 points and read
    // as 11 again, so reopening does not shrink the font.
    if (font.pointSize() > 0)
        font.setPixelSize(font.pointSize() * 96 / 72);
    model->setData(cell, font, Qt::EditRole);
}
