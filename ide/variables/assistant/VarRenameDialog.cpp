/*
 * Lets a user enter a variable's name, either to rename one or to create one with direction, type
 * and address. Both dialogs embed the same name field and read its text when asked, so the name
 * has no second copy. In the create dialog the chosen type refills the location list, and the
 * chosen location enables the address fields. Direction, type and address parts are copied out of
 * the widgets in accept(), so callers read them after the dialog was accepted.
 */
#include "VarRenameDialog.h"

#include "variables/ui/InitGroupFram.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "VarAssistantDialog.h"
#include "VariableAssistant.h"
#include "variables/ui/VariableDialogForms.h"
#include "variables/StringLength.h"
#include "variables/VariableNameEnvironment.h"
#include "foundation/UserPrompts.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

VarRenameFrame::VarRenameFrame(const QStringList &knownNames, const QString &text, UserPrompts &prompts,
                               VariableAssistant *assistant, QWidget *parent)
    : QFrame(parent), m_prompts(prompts), m_assistant(assistant)
{
    setObjectName(QStringLiteral("VarRenameFrame"));
    resize(212, 25);
    setWindowTitle(QStringLiteral("Frame"));
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(9);
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit_varName"));
    m_selectButton = new QPushButton(QStringLiteral("..."), this);
    m_selectButton->setObjectName(QStringLiteral("pushButton_selectExist"));
    m_selectButton->setMaximumWidth(30);
    row->addWidget(m_lineEdit);
    row->addWidget(m_selectButton);
    outer->addLayout(row);
    // Set before the connections below, so the initial text sends out no inputTextChanged.
    m_lineEdit->setText(text);
    m_completer = new QCompleter(new QStringListModel(knownNames, this), this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_lineEdit->setCompleter(m_completer);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &VarRenameFrame::on_lineEdit_varName_textChanged);
    connect(m_selectButton, &QPushButton::clicked, this, &VarRenameFrame::on_pushButton_selectExist_clicked);
}

QString VarRenameFrame::text() const { return m_lineEdit->text(); }

void VarRenameFrame::on_lineEdit_varName_textChanged(const QString &text) { emit inputTextChanged(text); }

void VarRenameFrame::on_pushButton_selectExist_clicked()
{
    // False asks for bare names. No assistant, no bound project or a type cycle gives no dialog,
    // and the click changes nothing. The dialog stays with the assistant, which uses it again, so
    // it is not deleted here.
    VarAssistantDialog *dialog = m_assistant ? m_assistant->showDialog(false) : nullptr;
    if (!dialog || m_prompts.exec(dialog) != QDialog::Accepted)
        return;
    QString name = dialog->varName();
    // The stripped copy serves the test for a blank pick; the field gets the name as it was
    // picked, and a changed text emits inputTextChanged just as typing does.
    QString stripped = name;
    stripAllWhitespace(stripped);
    if (!stripped.isEmpty())
        m_lineEdit->setText(name);
}

VarRenameDialog::VarRenameDialog(const QStringList &knownNames, const QString &currentName, UserPrompts &prompts,
                                 VariableAssistant *assistant, QWidget *parent)
    : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("VarRenameDialog"));
    resize(239, 80);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *group = new InitGroupFram(this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setTitle(QString());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setToolTip(QStringLiteral("Variable Rename"));
    layout->addWidget(group);
    layout->addWidget(buttons);
    setWindowTitle(QStringLiteral("Rename Variable"));
    connect(buttons, &QDialogButtonBox::accepted, this, &VarRenameDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_frame = new VarRenameFrame(knownNames, currentName, prompts, assistant);
    group->setContentWidget(m_frame);
}

QString VarRenameDialog::variableName() const { return m_frame->text(); }

// A refused name is reported and the dialog stays open with the text in place, because
// QDialog::accept() is not reached.
void VarRenameDialog::accept()
{
    if (!isValidIdentifierWithIndex(m_frame->text())) {
        m_prompts.warning(this, QStringLiteral("warning!"), QStringLiteral("The variable name is not valid."));
        return;
    }
    QDialog::accept();
}

CreateVariableDialog::CreateVariableDialog(const QStringList &knownNames, const VariableNameEnvironment *names,
                                           UserPrompts &prompts, VariableAssistant *assistant, QWidget *parent)
    : QDialog(parent), m_ui(new Ui_CreateVariableDialog), m_names(names), m_prompts(prompts)
{
    m_ui->setupUi(this);
    // The address fields of an IEC direct address: a byte-sized block and a 16-bit index.
    m_blockValidator = new QIntValidator(0, 255, this);
    m_indexValidator = new QIntValidator(0, 65535, this);
    m_ui->lineEdit_dataBlock->setValidator(m_blockValidator);
    m_ui->lineEdit_index->setValidator(m_indexValidator);
    m_ui->lineEdit_stringLength->setPlaceholderText(QStringLiteral("Length 1 to %1").arg(maxStringLength));
    // Sorted by name, so a row of this list is not a type index; the type handler goes back to the
    // index through the row's text.
    QStringList typeNames = varTypeIndexNames.values();
    typeNames.sort();
    m_ui->comboBox_dataType->addItems(typeNames);
    // Type first, then location: the type handler fills the location list with AUTO at the top,
    // and the location handler then reads that entry and switches the address fields off.
    on_comboBox_dataType_currentIndexChanged(m_ui->comboBox_dataType->currentIndex());
    on_comboBox_locationSize_currentIndexChanged(m_ui->comboBox_locationSize->currentIndex());
    // Kept in upper case, the form checkExistingName() compares in, so a known Speed is also found
    // as speed.
    for (const QString &name : knownNames)
        m_knownNames.insert(name.toUpper());
    m_frame = new VarRenameFrame(knownNames, QString(), prompts, assistant, m_ui->groupBox_varInput);
    m_ui->groupBox_varInput->setContentWidget(m_frame);
    connect(m_frame, &VarRenameFrame::inputTextChanged, this, &CreateVariableDialog::checkExistingName);
    // The lists drop down under their fields: a list laid over its field with the current
    // entry on it moves with that entry and with the screen's edge, and a click where the
    // last choice stood picks its neighbour.
    for (QComboBox *list : {m_ui->comboBox_dataType, m_ui->comboBox_locationSize})
        list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // The name is typed first.
    QWidget::setTabOrder(m_frame->lineEdit(), m_frame->selectButton());
    QWidget::setTabOrder(m_frame->selectButton(), m_ui->radioButton_input);
    m_frame->lineEdit()->setFocus();
}

CreateVariableDialog::~CreateVariableDialog() { delete m_ui; }

QString CreateVariableDialog::variableName() const { return m_frame->text(); }

// A known name, in whatever case, stands for an existing variable, so the type and address group
// is disabled; typing on to an unknown name enables it again.
void CreateVariableDialog::checkExistingName(const QString &text)
{
    if (text.isEmpty())
        return;
    m_existing = m_knownNames.contains(text.toUpper());
    m_ui->groupBox_TypeAndAddress->setEnabled(!m_existing);
}

void CreateVariableDialog::on_comboBox_dataType_currentIndexChanged(int index)
{
    m_ui->comboBox_locationSize->clear();
    // Only a STRING takes a length.
    const bool string = m_ui->comboBox_dataType->itemText(index) == QLatin1String("STRING");
    m_ui->lineEdit_stringLength->setEnabled(string);
    if (!string)
        m_ui->lineEdit_stringLength->clear();
    if (index < 0)
        return;
    QStringList entries {QStringLiteral("AUTO")};
    // The row's text leads to the type index and that to the width. A type without a width in the
    // table gives an empty string and is offered AUTO alone.
    const QString width = addressWidthByTypeIndex.value(varTypeIndexOf(m_ui->comboBox_dataType->itemText(index)));
    if (!width.isEmpty()) {
        for (const QString &area : addressAreaLetters)
            entries << area + width;
    }
    m_ui->comboBox_locationSize->addItems(entries);
    m_ui->comboBox_locationSize->setCurrentIndex(0);
}

void CreateVariableDialog::on_comboBox_locationSize_currentIndexChanged(int index)
{
    // -1 comes from an emptied list; the fields keep their state until a real entry is chosen.
    if (index < 0)
        return;
    const bool automatic = m_ui->comboBox_locationSize->itemText(index) == QLatin1String("AUTO");
    m_ui->lineEdit_dataBlock->setEnabled(!automatic);
    m_ui->lineEdit_index->setEnabled(!automatic);
}

// Checks the name, then the string length, and closes the dialog when both pass. A refusal returns
// with the box still open for another try.
void CreateVariableDialog::accept()
{
    const QString name = m_frame->text();
    // Without an environment there are no block names to collide with, and the other two checks
    // decide.
    const bool blockName = m_names && m_names->blockNames().contains(name, Qt::CaseInsensitive);
    if (!isValidIdentifier(name) || isReservedIecName(name) || blockName) {
        m_prompts.warning(this, QStringLiteral("warning!"), QStringLiteral("The input variable name is invalid."));
        return;
    }
    // 0 is input, 1 output and 2 in-out; input is also the answer when neither of the other
    // buttons is checked.
    if (m_ui->radioButton_output->isChecked())
        m_direction = 1;
    else if (m_ui->radioButton_inOut->isChecked())
        m_direction = 2;
    else
        m_direction = 0;
    QString type = m_ui->comboBox_dataType->currentText();
    const QString length = m_ui->lineEdit_stringLength->text().trimmed();
    // The length field is cleared for other types, so a length here goes with STRING. With 80
    // typed, STRING[80] is tested; an empty refusal means it is accepted. A blank length leaves
    // the plain type name.
    if (!length.isEmpty()) {
        const QString withLength = type + QLatin1Char('[') + length + QLatin1Char(']');
        const QString refusal = stringLengthRefusal(withLength);
        if (!refusal.isEmpty()) {
            m_prompts.warning(this, QStringLiteral("warning!"), refusal);
            return;
        }
        type = QStringLiteral("STRING[%1]").arg(declaredStringLength(withLength));
    }
    m_dataType = type;
    m_location = m_ui->comboBox_locationSize->currentText();
    // An empty field converts to 0. For AUTO these numbers are stored too, but address() does not
    // use them.
    m_dataBlock = m_ui->lineEdit_dataBlock->text().toInt();
    m_index = m_ui->lineEdit_index->text().toInt();
    QDialog::accept();
}

// Empty for AUTO and also before an accepted run, when no location is stored yet.
QString CreateVariableDialog::address() const
{
    if (m_location == QLatin1String("AUTO") || m_location.isEmpty())
        return QString();
    // The first percent sign is literal, as QString::arg sees a placeholder only where a digit
    // follows; the second begins %1. Location QW with block 3 and index 7 gives %QW3.7.
    return QStringLiteral("%%1%2.%3").arg(m_location).arg(m_dataBlock).arg(m_index);
}
