#include "MessageBoxWidth.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

void widenForTitle(QMessageBox *box)
{
    // Room for the title beside the frame's buttons, so that a short text does not cut it.
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    const int width = box->fontMetrics().horizontalAdvance(box->windowTitle()) + 160;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
