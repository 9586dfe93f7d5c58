/*
 * Shows what is selected in either library tree: the item's record is turned into rows for inputs,
 * outputs and the return value, and these go through table models into the tables of the page's
 * form. Each selection first clears the pane, then fills the row lists, then shows just the frames
 * that have rows. A block record brings its pins along, while a standard function is looked up in
 * the block store.
 */
#include "LibraryPropertiesPane.h"

#include "project/LibraryRecords.h"
#include "project/PouInterfaceStore.h"
#include "tree/library/LibraryFavoriteTree.h"
#include "tree/library/LibraryTree.h"
#include "ui_ProgrammingMainWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QPair>
#include <QStandardItem>
#include <QTableView>

LibraryPropertiesPane::LibraryPropertiesPane(Ui::ProgrammingMainWindow &form, QObject *parent)
    : QObject(parent), ui(form)
{
    // The library tree and the favourites share one slot, so a favourite must carry the same
    // record under the same role as the library item it was copied from.
    connect(ui.treeView, &LibraryTree::showSelectFuncItemProperty, this,
            &LibraryPropertiesPane::showTreeViewItemProperity);
    connect(ui.treeView_Favorites, &LibraryFavoriteTree::selectedTreeItem, this,
            &LibraryPropertiesPane::showTreeViewItemProperity);
    connect(ui.treeView, &LibraryTree::showFolderProperty, this, &LibraryPropertiesPane::showTreeFolderProperty);

    m_inOutModel = new PropertiesTableViewModel(m_inOutRows, tr("Input/Output"), this);
    m_localModel = new PropertiesTableViewModel(m_localRows, tr("LocalVaribles"), this);
    m_returnModel = new PropertiesTableViewModel(m_returnRows, tr("Return"), this);
    const QList<QPair<QTableView *, PropertiesTableViewModel *>> tables = {
        {ui.tableViewInOut, m_inOutModel}, {ui.tableViewLocalVaribles, m_localModel},
        {ui.tableViewReturn, m_returnModel}};
    for (const auto &t : tables) {
        QTableView *view = t.first;
        view->setModel(t.second);
        view->horizontalHeader()->setStretchLastSection(true);
        view->verticalHeader()->hide();
        // A narrower column wraps its text onto more lines, so the row heights are worked out
        // again whenever a column changes its width.
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, view, &QTableView::resizeRowsToContents);
    }
    ui.tableViewInOut->setWordWrap(true);
    ui.frame_IN_OUT->hide();
    ui.frame_LocalVaribles->hide();
    ui.frameReturn->hide();
    ui.labelDescribe->setSizePolicy(QSizePolicy::Expanding, ui.labelDescribe->sizePolicy().verticalPolicy());
    // Rich text for the bold headings, which is why other texts must be escaped before they go
    // into this label. The name label is plain text and needs no escaping.
    ui.labelDescribe->setTextFormat(Qt::RichText);
    ui.labelFC_Name->setTextFormat(Qt::PlainText);
}

// Leaves the name label alone, since both callers set it afterwards.
void LibraryPropertiesPane::clearProperties()
{
    ui.frame_IN_OUT->hide();
    ui.frame_LocalVaribles->hide();
    ui.frameReturn->hide();
    m_inOutRows.clear();
    m_localRows.clear();
    m_returnRows.clear();
    ui.labelDescribe->clear();
    ui.labelPouTableName->clear();
}

void LibraryPropertiesPane::showRows(const QList<PropertyRow> &rows, PropertiesTableViewModel *model,
                                     QWidget *table, QWidget *frame)
{
    // The frame was hidden by clearProperties(), so returning here keeps an empty table out of
    // sight.
    if (rows.isEmpty())
        return;
    model->setProperties(rows);
    // The cast is unchecked: the caller must pass a QTableView.
    auto *view = static_cast<QTableView *>(table);
    view->reset();
    // One extra row height makes room for the header: three rows of 30 pixels give 4 * 30 = 120.
    // The model must have its rows by now, because the height is taken from row 0.
    view->setFixedHeight((rows.size() + 1) * view->rowHeight(0));
    frame->show();
}

void LibraryPropertiesPane::showTreeViewItemProperity(QStandardItem *item)
{
    if (!item)
        return;
    const QVariant data = item->data(Qt::UserRole + 1);
    const QString text = item->text();
    clearProperties();
    QString name;
    QString description;
    QString typeText;
    // The exact type is compared too, because canConvert() alone also accepts types that can
    // merely be converted. Each record type has its own branch; an item with neither gets no rows.
    if (data.canConvert<FuncBlockPara>() && data.userType() == qMetaTypeId<FuncBlockPara>()) {
        const FuncBlockPara record = data.value<FuncBlockPara>();
        name = record.name;
        description = record.documentation;
        typeText = record.isFunctionBlock ? QStringLiteral("function block") : QStringLiteral("function");
        for (const FuncBlockVarPara &v : record.inputs)
            m_inOutRows << PropertyRow{v.name, QStringLiteral("Input"), v.type, v.documentation};
        for (const FuncBlockVarPara &v : record.outputs)
            m_inOutRows << PropertyRow{v.name, QStringLiteral("Output"), v.type, v.documentation};
        for (const FuncBlockVarPara &v : record.inouts)
            m_inOutRows << PropertyRow{v.name, QStringLiteral("InOut"), v.type, v.documentation};
        // A block without a return type gets no row here, so its return table stays hidden.
        if (!record.returnType.isEmpty())
            m_returnRows << PropertyRow{QStringLiteral("OUT"), QStringLiteral("Return"), record.returnType, QString()};
    } else if (data.userType() == qMetaTypeId<IECStandardFuncPara>() && m_blockStore) {
        // The record is used only for its type; the description is looked up by the text of the
        // item. If the store gives back a block without a name, no pins are shown.
        const BlockDescription block = PropertiesInfo(*m_blockStore).blockDescription(text);
        if (!block.name.isEmpty()) {
            typeText = QStringLiteral("function");
            description = block.comment();
            name = block.name;
            const QList<Variable> pins = block.pins();
            // Joins the pin names of one direction with the pin details by name, the first match
            // winning. A name without a match still gets its row: for IN and N with details for IN
            // only, the row of N has a name and a kind but a blank type and description.
            auto rowsOf = [&pins](const QStringList &names, const QString &kind) {
                QList<PropertyRow> rows;
                for (const QString &pinName : names) {
                    PropertyRow row{pinName, kind, QString(), QString()};
                    for (const Variable &pin : pins) {
                        if (pin.name() == pinName) {
                            row.type = pin.type();
                            row.description = pin.description();
                            break;
                        }
                    }
                    rows << row;
                }
                return rows;
            };
            m_inOutRows << rowsOf(block.inputs, QStringLiteral("Input")) << rowsOf(block.outputs, QStringLiteral("Output"));
        }
    }
    // An item text that differs from the record's name is shown with it: the text Timer on a
    // record named TON gives Timer(TON).
    ui.labelFC_Name->setText(text == name ? name : text + QLatin1Char('(') + name + QLatin1Char(')'));
    // Library texts are data, never markup of this label.
    if (!description.isEmpty() || !typeText.isEmpty())
        ui.labelDescribe->setText(QStringLiteral("<b>Describe:</b>") + description.toHtmlEscaped()
                                   + QStringLiteral("<br><br><b>PouType:</b>") + typeText);
    showRows(m_inOutRows, m_inOutModel, ui.tableViewInOut, ui.frame_IN_OUT);
    showRows(m_returnRows, m_returnModel, ui.tableViewReturn, ui.frameReturn);
}

// A folder has no pins, so the tables stay hidden after the clearing and just the two labels are
// filled.
void LibraryPropertiesPane::showTreeFolderProperty(const QString &itemText, const QString &properity)
{
    clearProperties();
    ui.labelFC_Name->setText(itemText);
    ui.labelDescribe->setText(properity.toHtmlEscaped());
}
