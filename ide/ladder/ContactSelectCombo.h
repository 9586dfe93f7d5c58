#pragma once

#include <QGraphicsProxyWidget>
#include <QPointer>

class LdElementItem;
class QComboBox;

// The instruction (or data type) list of a contact or coil; the target is
// guarded, and the scene hides the list whenever a network is rebuilt.
class ContactSelectCombo : public QGraphicsProxyWidget
{
    Q_OBJECT

public:
    explicit ContactSelectCombo(bool dataType);
    // Fills the list for the element's item; false when the element offers no choice.
    bool loadFor(LdElementItem *item);
    LdElementItem *target() const { return m_target; }
    QComboBox *combo() const { return m_combo; }

public slots:
    void myHide();
    void handleChange(const QString &text);

protected:
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    bool m_dataType;
    QComboBox *m_combo;
    QPointer<LdElementItem> m_target;
};
