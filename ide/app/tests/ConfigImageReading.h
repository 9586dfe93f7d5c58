// Reading back a saved configuration image: its nodes' ids and data.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

inline quint32 le(const QByteArray &b, int offset, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v |= quint32(quint8(b[offset + i])) << (8 * i);
    return v;
}

// The ids and data of the nodes of a configuration image.
inline QList<QPair<int, QByteArray>> imageNodes(const QByteArray &image)
{
    QList<QPair<int, QByteArray>> nodes;
    if (image.size() < 41)
        return nodes;
    const int count = int(le(image, 6, 2));
    const int data = 41 + 5 * count;
    for (int i = 0; i < count; ++i) {
        const int entry = 41 + 5 * i;
        nodes.append({quint8(image[entry]), image.mid(data + int(le(image, entry + 3, 2)), int(le(image, entry + 1, 2)))});
    }
    return nodes;
}

inline QList<int> imageNodeIds(const QByteArray &image)
{
    QList<int> ids;
    for (const auto &n : imageNodes(image))
        ids << n.first;
    return ids;
}
