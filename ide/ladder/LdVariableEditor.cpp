#include "LdVariableEditor.h"

#include <QHash>
#include <QTextDocument>
#include <QTextOption>

#include "LdTextFonts.h"

int LdVariableEditor::measureTextHeight(const QString &shown)
{
    // Measured as the editor's text item lays it out: width 100, centred,
    // wrapped at word boundaries or anywhere, less 3 at the top and bottom.
    static QHash<QString, int> cache;
    const auto it = cache.constFind(shown);
    if (it != cache.constEnd())
        return *it;
    QTextDocument document;
    document.setDefaultFont(ldVariableFont());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setTextWidth(100);
    document.setPlainText(shown);
    const int h = int(document.size().height() - 6);
    if (cache.size() > 4096)
        cache.clear();
    cache.insert(shown, h);
    return h;
}

QString LdVariableEditor::shownText() const
{
    return m_variableName.isEmpty() ? QStringLiteral("<??.?>") : QLatin1Char('"') + m_variableName + QLatin1Char('"');
}

int LdVariableEditor::setVariableName(const QString &name)
{
    m_variableName = name;
    const int h = measureTextHeight(shownText());
    if (!m_below)
        m_y = -(h + m_extraOffset + 12);
    return h;
}
