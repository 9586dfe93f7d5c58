/*
 * Lets the user swap the instruction or data type of a block from a combo box inside the scene.
 * loadFor has to come first: it fills the box and sets the target only if there is something to
 * choose. handleChange then uses that target once and applies the text as an undoable edit, while
 * leaving or hiding the chooser drops the target without a change.
 */
#include "ContactSelectCombo.h"

#include <QAbstractItemView>
#include <QComboBox>

#include "LdBasicBlock.h"
#include "LdContactDefineManager.h"
#include "LdNetItems.h"
#include "LdNetwork.h"

ContactSelectCombo::ContactSelectCombo(bool dataType) : m_dataType(dataType), m_combo(new QComboBox)
{
    m_combo->setMinimumSize(90, 20);
    setWidget(m_combo);
    setZValue(9999);
    hide();
    // textActivated is sent for a choice by the user only, so filling the box in loadFor does not
    // start an edit.
    connect(m_combo, &QComboBox::textActivated, this, &ContactSelectCombo::handleChange);
}

bool ContactSelectCombo::loadFor(LdElementItem *item)
{
    m_target = nullptr;
    m_combo->clear();
    // A null from the inner cast passes through the outer one, so an element of another type ends
    // in the same early return.
    auto *b = item ? dynamic_cast<LdBasicBlock *>(dynamic_cast<LdBlockElement *>(item->element())) : nullptr;
    if (!b)
        return false;
    const LdContactDefine *define = LdContactDefineManager::instance()->findDefine(b->instructionName());
    if (!m_dataType) {
        if (!define) {
            return false;
        }
        const QStringList names = LdContactDefineManager::instance()->namesInGroup(define->group);
        if (names.contains(b->instructionName())) {
            m_target = item;
            m_combo->addItems(names);
        } else {
            // An instruction missing from its own group is shown alone and without a target, so
            // the result is false.
            m_combo->addItem(b->instructionName());
        }
        m_combo->setCurrentText(b->instructionName());
    } else {
        if (define && define->dataTypeSelect) {
            m_target = item;
            m_combo->addItems(define->dataTypeSyncSelection);
        }
        m_combo->setCurrentText(b->dataType());
    }
    return !m_target.isNull();
}

void ContactSelectCombo::myHide()
{
    m_target = nullptr;
    hide();
}

void ContactSelectCombo::handleChange(const QString &text)
{
    // The target is taken and cleared before anything else, so a further signal finds none. It is
    // null if the item has been deleted meanwhile.
    LdElementItem *item = m_target;
    m_target = nullptr;
    hide();
    if (!item || !item->network())
        return;
    auto *b = dynamic_cast<LdBasicBlock *>(dynamic_cast<LdBlockElement *>(item->element()));
    LdNetwork *n = item->network();
    if (!m_dataType) {
        n->replaceBlockWithUndo(b, text);
    } else {
        // The change is made inside the callback so that the network can record it for undo.
        n->editWithUndo([b, text] {
            b->setDataType(text);
            return true;
        });
    }
}

void ContactSelectCombo::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    QGraphicsProxyWidget::hoverLeaveEvent(event);
    // The open list is a window of its own: the pointer on it has left the chooser,
    // which stays until the list is closed.
    if (!m_combo->view()->isVisible())
        myHide();
}
