/*
 * Builds the editor window of a POU, with the variable table above the body in a splitter.
 * PlcPou::createEditor() picks the editor by POU type, makes the two views and hands them to
 * setupEditor(), which installs the layout. The function editor adds a row with the return type
 * and a drag handle on top.
 */
#include "PlcPouEditor.h"

#include "project/BodyManager.h"
#include "DraggableButton.h"
#include "variables/LocalVarTableManager.h"
#include "PlainBodyView.h"
#include "foundation/Utils.h"
#include "variables/ui/VarTableView.h"
#include "project/plc_pou.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

PlcPouEditor::PlcPouEditor(PlcPou *pou) : QWidget(nullptr), m_pou(pou)
{
    if (pou)
        setWindowTitle(pou->name());
}

void PlcPouEditor::addSplitter(QWidget *bodyView, QWidget *tableView)
{
    m_splitter = new QSplitter(Qt::Vertical, this);
    if (tableView)
        m_splitter->addWidget(tableView);
    if (bodyView)
        m_splitter->addWidget(bodyView);
    // The cast needs a QVBoxLayout already set on the widget, so setLayout() must come before this
    // method.
    static_cast<QVBoxLayout *>(layout())->addWidget(m_splitter);
    // The splitter scales these to the space it has, so they act as a ratio of one to three.
    m_splitter->setSizes({10000, 30000});
    m_bodyWidget = bodyView;
    m_tableWidget = tableView;
}

void PlcPouEditor::setupEditor(QWidget *bodyView, QWidget *tableView)
{
    setLayout(new QVBoxLayout);
    addSplitter(bodyView, tableView);
}

PouFcEditor::PouFcEditor(PlcFc *fc, UserPrompts &prompts)
    : PlcPouEditor(fc), m_pouName(fc ? fc->name() : QString()), m_prompts(prompts)
{
}

// The cast holds because this class's constructor takes a PlcFc. The result can be null, which
// callers check.
PlcFc *PouFcEditor::plcFc() const { return static_cast<PlcFc *>(m_pou.data()); }

void PouFcEditor::setupEditor(QWidget *bodyView, QWidget *tableView)
{
    auto *label = new QLabel(QCoreApplication::translate("QWidget", "Return Type:"), this);
    m_dragButton = new DraggableButton(m_pouName, this, m_prompts, this);
    m_returnTypeEdit = new QLineEdit(plcFc() ? plcFc()->returnType() : QString(), this);
    for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(m_returnTypeEdit),
                       static_cast<QWidget *>(m_dragButton)})
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_returnTypeEdit);
    row->addWidget(m_dragButton);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *column = new QVBoxLayout;
    // Set before addSplitter(), which adds to the widget's layout; the row goes in first so that
    // it stands above the splitter.
    setLayout(column);
    column->addLayout(row);
    addSplitter(bodyView, tableView);
    connect(m_returnTypeEdit, &QLineEdit::editingFinished, this, &PouFcEditor::returnTypeEdited);
}

void PouFcEditor::returnTypeEdited()
{
    PlcFc *fc = plcFc();
    if (!fc)
        return;
    // The type is stored as an element name: a text that cannot be one is not taken.
    const QString text = m_returnTypeEdit->text();
    if (!isValidIdentifier(text)) {
        // Restores the stored type. setText() does not emit editingFinished, so this does not call
        // the method again.
        m_returnTypeEdit->setText(fc->returnType());
        return;
    }
    fc->setReturnType(text);
}

// Each editor returned here must derive from PlcPouEditor, because createEditor() casts the result
// without a check. An unlisted type gives null.
QWidget *PlcPou::createEditorWidget(UserPrompts &prompts)
{
    switch (m_pouType) {
    case FunctionPou: return new PouFcEditor(static_cast<PlcFc *>(this), prompts);
    case FunctionBlockPou: return new PouFbEditor(this);
    case ProgramPou_: return new CfcProgramEditor(this);
    }
    return nullptr;
}

QWidget *PlcPou::createEditor(UserPrompts &prompts)
{
    auto *editor = static_cast<PlcPouEditor *>(createEditorWidget(prompts));
    if (!editor)
        return nullptr;
    QWidget *table = m_variableTableManager->createView(prompts);
    QWidget *body = m_bodyManager ? m_bodyManager->createView() : nullptr;
    // Taken when there is no body manager or it offers no view of its own; PlainBodyView accepts
    // null.
    if (!body)
        body = new PlainBodyView(m_bodyManager);
    editor->setupEditor(body, table);
    return editor;
}
