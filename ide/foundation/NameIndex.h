// The names a list holds, counted as the list changes, so that a free name is
// found without gathering every name of the list again for each one asked.
#pragma once

#include <QHash>
#include <QString>

#include <functional>

class NameIndex
{
public:
    explicit NameIndex(Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive) : m_sensitivity(sensitivity) { }

    void add(const QString &name);
    // One holder of the name fewer; the name stays while another holds it.
    void remove(const QString &name);
    void rename(const QString &from, const QString &to);
    void clear();
    bool contains(const QString &name) const { return m_counts.contains(key(name)); }
    // Holders counted, duplicates too: a list compares it with its own row count.
    int count() const { return m_count; }

    // base when it is free, else the first free of stem + first, stem + (first + 1), ...;
    // free: held by none here and not refused by taken (names held outside the list).
    QString freeName(const QString &base, const QString &stem, int first,
                     const std::function<bool(const QString &)> &taken = {}) const;

private:
    QString key(const QString &name) const { return m_sensitivity == Qt::CaseSensitive ? name : name.toUpper(); }
    void forgetSuffixes(const QString &name);

    Qt::CaseSensitivity m_sensitivity;
    QHash<QString, int> m_counts;
    int m_count = 0;
    // Per stem: every suffix from the first below this one was held here when last asked.
    mutable QHash<QString, int> m_nextSuffix;
};
