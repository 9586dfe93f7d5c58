/*
 * Adds pages to the display from a typed name, from the clipboard or from an XML file. Each way
 * ends alike: the display manager creates the scene, a page component is built around it, the
 * manager takes the component in, and the component's tree item goes under the root item. The ways
 * differ in how they treat the name: inserting refuses a bad one, pasting asks the manager for a
 * unique one, and importing may replace the page that has it.
 */
#include "PageRootComponent.h"

#include "DisplayGraphicsScene.h"
#include "DisplayManager.h"
#include "DisplayPageComponent.h"
#include "DisplayPropertyTable.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/UserPrompts.h"
#include "foundation/XmlDocumentReader.h"

#include <QApplication>
#include <QClipboard>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>

PageRootComponent::PageRootComponent(DisplayManager *display) : m_display(display) { }

PageRootComponent::~PageRootComponent() { deleteTreeItem(m_treeItem); }

TreeItemWithComponent *PageRootComponent::treeItem()
{
    // Built on the first request and kept, so that pages added later hang under the same root.
    if (!m_treeItem) {
        m_treeItem = new TreeItemWithComponent(this, 36);
        m_treeItem->setText(0, tr("Pages"));
        m_treeItem->setIcon(0, QIcon(QStringLiteral(":/VantrelIcon/display_page_root.png")));
    }
    return m_treeItem;
}

void PageRootComponent::showContextMenu(const QPoint &pos)
{
    // The menu lives on the stack, so menu() must be done with it by the time it returns.
    QMenu menu;
    connect(menu.addAction(tr("Paste page")), &QAction::triggered, this, &PageRootComponent::pastePage);
    connect(menu.addAction(tr("Insert page")), &QAction::triggered, this, &PageRootComponent::insertPage);
    menu.addSeparator();
    connect(menu.addAction(QIcon(QStringLiteral(":/VantrelIcon/import.png")), tr("Import page")), &QAction::triggered,
            this, &PageRootComponent::importPage);
    m_display->userPrompts().menu(&menu, pos);
}

void PageRootComponent::insertPage()
{
    bool ok = false;
    const QString name = m_display->userPrompts().text(nullptr, tr("New Display Page"), tr("Page Name:"),
                                                        QLineEdit::Normal, QString(), &ok);
    // Cancelling and an empty name both end here without a warning.
    if (!ok || name.isEmpty())
        return;
    // Set by checkPageName through the reference, then used as the key of the error text.
    int reason = 0;
    if (!m_display->checkPageName(name, reason)) {
        m_display->userPrompts().warning(nullptr, tr("Warning"), namingErrorTexts.value(reason));
        return;
    }
    DisplayGraphicsScene *page = m_display->createPage(name);
    DisplayPageComponent *node = DisplayPageComponent::createWithItems(page, m_display->mdiArea(), m_display);
    m_display->addPageNode(node);
    treeItem()->addChild(node->treeItem());
}

void PageRootComponent::pastePage()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QStringLiteral("displayPageCopyData")))
        return;
    QDomDocument document;
    if (!XmlDocumentReader::parse(QString::fromUtf8(mime->data(QStringLiteral("displayPageCopyData"))), &document))
        return;
    // The first page element: other nodes (comments, text) are not a page.
    const QDomElement element = document.documentElement().firstChildElement(QStringLiteral("DisplayPage"));
    if (element.isNull())
        return;
    // The element still carries the name of the copied page, so the unique name is worked out
    // first and set on the new page once it is created.
    const QString name = m_display->uniquePageName(element.attribute(QStringLiteral("name")));
    DisplayGraphicsScene *page = m_display->createPageFromXml(element);
    page->setPageName(name);
    DisplayPageComponent *node = DisplayPageComponent::createWithItems(page, m_display->mdiArea(), m_display);
    m_display->addPageNode(node);
    treeItem()->addChild(node->treeItem());
}

void PageRootComponent::importPage()
{
    const QString path = m_display->userPrompts().openFileName(nullptr, tr("Import Page"), QString(),
                                                               QStringLiteral("Import Page(*xml)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    QString error;
    // A parse error stops the import before any page is touched, and the parser's message goes
    // into the warning.
    if (!XmlDocumentReader::parse(QString::fromUtf8(file.readAll()), &document, &error)) {
        m_display->userPrompts().warning(
            nullptr, QStringLiteral("warning"),
            tr("The page file \"%1\" could not be read. %2").arg(QFileInfo(path).fileName(), error));
        return;
    }
    const QDomNodeList children = document.documentElement().childNodes();
    for (int i = 0; i < children.size(); ++i) {
        const QDomElement e = children.at(i).toElement();
        // toElement gives a null element for comments and text, which are skipped like elements
        // with another tag.
        if (e.isNull() || e.tagName() != QLatin1String("DisplayPage"))
            continue;
        const QString name = e.attribute(QStringLiteral("name"));
        int reason = 0;
        // Checked for each element in turn, after the pages before it in the file have been added.
        if (m_display->checkPageName(name, reason)) {
            DisplayGraphicsScene *page = m_display->createPageFromXml(e);
            DisplayPageComponent *node = DisplayPageComponent::createWithItems(page, m_display->mdiArea(), m_display);
            m_display->addPageNode(node);
            treeItem()->addChild(node->treeItem());
        } else if (reason == 2) {
            const QString text = QStringLiteral("Page") + name + QStringLiteral("already exists in project.\nOverwrite?");
            // No is the default answer, and it skips this page only: the loop goes on with the
            // next element.
            if (m_display->userPrompts().question(nullptr, tr("Warning"), text, QMessageBox::Yes | QMessageBox::No,
                                                  QMessageBox::No)
                != QMessageBox::Yes)
                continue;
            // Filled by deletePageNamed and used to put the new page in the old one's place, both
            // in the display and in the tree. The old page has to go first; if it can't be
            // deleted, this element is not imported.
            int index = -1;
            if (!m_display->deletePageNamed(name, index))
                continue;
            DisplayGraphicsScene *page = m_display->createPageFromXml(e);
            DisplayPageComponent *node = DisplayPageComponent::createWithItems(page, m_display->mdiArea(), m_display);
            m_display->placePageAt(node, index);
            // The index is capped at the number of children: with index 5 and 3 children left, the
            // item goes in at 3, the end.
            treeItem()->insertChild(qMin(index, treeItem()->childCount()), node->treeItem());
        } else {
            m_display->userPrompts().warning(nullptr, QStringLiteral("warning"),
                                             tr("The imported page name is invalid!"));
        }
    }
}
